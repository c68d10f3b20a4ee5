// The answer to a "dravo://" link that the program cannot understand: a link
// is opened from a browser or the desktop, where nobody reads standard error,
// so the user is told in a window as well. Runs before the application
// object exists, from the program's entry.
#pragma once

#include <wx/string.h>

// Shows the mistake (the parser's own words in details) in a message box
// titled with the program's name, in the system's language, and returns when
// the user has closed it. False, showing nothing, when no display can be opened.
bool ShowLinkMistake(const wxString& programName, const wxString& details);
