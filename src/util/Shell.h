// Starting other programs: file associations, running, waiting for and ending
// programs, opening documents and links with their programs, alert sounds and
// the desktop snapshot. Programs always get an argument array, never a shell
// command line. GUI thread only.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// The results ShellOpen gives, after the system shell's numbering: above 32
// means the document was handed to its program.
constexpr int kShellOpenDone = 42;
constexpr int kShellFileNotFound = 2;
constexpr int kShellNoAssociation = 31;
// The opener failed and the user was told why.
constexpr int kShellFailureReported = 30;

// Full path of the program that opens the type: a name beginning with "."
// is an extension (".txt"), any other name a program looked up on the path.
// Empty when there is none.
wxString GetAssociatedProgram(const wxString& name);

// Runs args[0] with the other entries as its arguments, the program's windows
// disabled during the launch. mode 0: returns at once with the process id, 0
// on failure; mode 1: waits and returns the exit code, -1 on failure. A
// failure is logged, not shown.
long RunProgram(const wxArrayString& args, int mode);

// Sends signal to the process when it exists; a failure is logged and
// followed by a 3-second pause.
void KillProcess(long pid, int signal);

// Opens file with its program ("xdg-open file") when parameters is empty;
// otherwise runs the program file with parameters as its one argument.
// Returns kShellOpenDone or a code of 32 and below. xdg-open that cannot be
// found (kShellFailureReported) or that ends with an error later is reported
// with its cause, in a box that leaves the keyboard where the user types.
int ShellOpen(const wxString& file, const wxString& parameters);

// Starts the program for extension (see GetAssociatedProgram) on file without
// waiting. Returns the process id; 0 when none was found (reported) or it
// could not start (logged).
long OpenFileWith(const wxString& extension, const wxString& file);

// Opens a link, help page, log file or document: links with the system's
// handler, logs and forced texts with the text editor, everything else with
// its own program. False, reported, when nothing could open it.
bool OpenUrlOrFile(const wxString& text, bool preferBrowser, bool forceText);

// Plays a WAVE file to its end; an empty path does nothing. A file that
// cannot be played is logged.
void PlaySoundFile(const wxString& path);

// Writes the screen rectangle to file as a BMP through the Fennigrab program
// and waits for it. False, reported, only when Fennigrab cannot be started;
// the caller checks the file.
bool TakeDesktopSnapshot(const wxString& file, int x, int y, int width, int height);
