// The program's command line: its table of switches and options, the
// "dravo://" link form and the command fields a parse yields. No window types,
// so tests and fuzzers run it without a display.
#pragma once

#include <wx/cmdline.h>
#include <wx/string.h>

// The arguments (without the program name) joined with single blanks, in their
// order and unquoted: an argument holding a blank becomes two words again.
wxString JoinArguments(const wxArrayString& args);

// Resolves the link form: when the text holds "dravo://", its first occurrence
// is removed, every "&" becomes a blank and a final "/" is dropped from a text
// longer than one character. fromLink, when given, tells whether that happened.
wxString ResolveUrlForm(const wxString& text, bool* fromLink = nullptr);

// Adds the program's switches, options and input files to a parser that
// already holds the toolkit's own entries ("help", "verbose").
void AddCommandLineEntries(wxCmdLineParser& parser);

// Splits text (the arguments without the program name) by the toolkit's rules
// and parses it quietly. The parser's result: 0 parsed, -1 help asked, any
// other value an error that the parser has already described.
int ParseCommandText(wxCmdLineParser& parser, const wxString& text);

// The arguments with every file they name made absolute against folder (the
// caller's working folder): input files and the response file. A running
// copy works in whatever folder it was started from, so a relative name would
// be read there. Blanks of the folder are written "%20", as the program reads
// file arguments. A link form is left as it is: a web page names no local
// file.
wxArrayString AbsoluteFileArguments(const wxArrayString& args, const wxString& folder);

// What the command line is answered with before any window or running copy
// is involved: the usage for "--help" or "-h" and the version for
// "--version" on out, exit code 0; a mistake's message on err, exit code 2.
// Any other command line starts the program: kStartProgram.
// The last line of a mistake's message, for a terminal's user; a link's
// user, who has no terminal, is not shown it.
wxString CommandLineHelpHint(const wxString& programName);
constexpr int kStartProgram = -1;
// The program's exit statuses besides 0 (done, or the command handed to the
// running copy); the manual page lists each.
constexpr int kCouldNotStart = 1;        // no display, damaged resources, or no copy took the command
constexpr int kCommandLineMistake = 2;
constexpr int kNoCopyToQuit = 3;         // --quit or --Quit while no copy runs
int AnswerWithoutWindow(const wxArrayString& args, const wxString& programName, const wxString& version,
                        wxString& out, wxString& err);

// The command fields of the application object.
struct CommandLineFields {
    wxString command;          // "open", "quit", ...; empty when none
    wxString commandArgument;  // the joined input files
    wxString responseFile;
    wxString loginName;
    wxString userIdOption;
    int loginModeOverride = -1;  // 0 when a login name was given
    bool hidden = false;
    bool fromLink = false;  // the command came as a "dravo://" link
};

// What a parse asks of a main window that already exists.
struct CommandLineEffect {
    bool hide = false;
    bool show = false;
};

// Stores the values of a successful parse in fields. A command line that came
// as a "dravo://" link cannot name the response file or the login: a web page
// must not be able to choose a file that the program writes, nor the name the
// host logs in with.
CommandLineEffect ApplyCommandLine(const wxCmdLineParser& parser, bool fromLink,
                                   CommandLineFields& fields);

// True when a user agent names this program ("Dravo", case-sensitive).
bool IsDravoAgent(const wxString& agent);
