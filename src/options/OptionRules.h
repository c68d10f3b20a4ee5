// The rules of the options store that need no window: which alert sound plays
// and how a stored list index is brought into the list. Pure; any thread.
#pragma once

#include <cstddef>
#include <wx/string.h>

// Entries of a sound choice: the default sound, silence, the user's file.
enum SoundEntry { kDefaultSoundEntry = 0, kSilenceEntry = 1, kUserSoundEntry = 2 };

// The file to play for an alert: empty for silence, the user's file for its
// entry when one is set, else the default file. A selection of -1 (nothing
// selected yet) follows the stored index instead.
wxString PickAlertSound(int selection, int storedIndex, const wxString& userFile, const wxString& defaultFile);

// A stored index into a list of count entries: one past the end or more
// becomes the last entry (-1 for an empty list), below 0 becomes 0.
int ClampToLastEntry(int index, size_t count);

// A stored index into a control of count entries: kept when it names one, else 0.
int IndexOrFirst(int index, size_t count);

// The name of a user sound as its choice shows it: the file's name without
// folder and extension, then the translated " (user-defined)".
wxString UserSoundLabel(const wxString& path);

// True for the audio-conference vendor whose service the Request, Verify and
// Delete buttons reach: its name holds "Telvaro" (case counts).
bool IsServiceVendor(const wxString& name);
