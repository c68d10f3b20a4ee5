// The meeting logs of a room as the site's file service lists them: one line
// per file, "<name> <size in bytes>", turned into what the Reports page shows.
#pragma once

#include <wx/string.h>

struct ListedLog {
    wxString fileName;     // the name as listed, the only name the site file is reached by
    wxString displayName;  // what the list shows: the name without number and random part
    unsigned long number = 0;  // the run's number after the last "_"; 0 when none
    wxString sizeText;     // "%dKB", a file below 1 KB counting as 1 KB
};

// Reads one listing line; false when the line names no log the page may show
// (no size, not an ".xml" file, a name with a folder part or a leading ".").
// A name may hold blanks: the size follows the last blank.
bool ParseLogListing(const wxString& line, ListedLog& log);

// A file name the site listed that names a file of that very folder.
bool IsPlainListedName(const wxString& name);
