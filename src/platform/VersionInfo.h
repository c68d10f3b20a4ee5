// The version record of the program's executables. Linux binaries carry no
// version block, so the record is compiled in from the build's values.
#pragma once

#include <wx/string.h>

struct VersionInfo {
    wxString Comments;
    wxString CompanyName;
    wxString FileVersion;  // "2, 0, 31, 0"
    wxString InternalName;
    wxString OriginalFilename;
    wxString ProductName;
};

// The record built into this program.
VersionInfo BuiltInVersionInfo();

// The file this process runs from, links resolved; empty when unknown.
wxString RunningProgramPath();

// Reads the version record of an executable: true and the built-in record when
// the path is the running program itself (under any name or link) or names one
// of this product's programs that exists (or is the bare name of one); false,
// with the record untouched, otherwise.
bool ReadExecutableVersion(const wxString& path, VersionInfo& info);
