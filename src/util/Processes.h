// The running processes by executable name: how the start-up finds another
// running copy of the program. Any thread.
#pragma once

#include <wx/string.h>

// Base name of the process's executable, or "<unknown>" when the process is
// gone or belongs to someone who does not let us look.
wxString GetProcessName(long pid);

// How many running processes have exactly that executable name (case
// sensitive) and, when pid is above 0, that id.
int CountProcesses(const wxString& name, long pid);
