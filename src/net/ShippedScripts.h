// The site's scripts as this build ships them (files/scripts): each file that
// deployment sends, by its path in the version folder and its SHA-256, read
// from the files at build time. The stub check answers the same digests for
// the files on the site, so the program tells its own scripts from others by
// their content, whatever version folder they lie in.
#pragma once

#include <cstddef>
#include <wx/string.h>

struct ShippedScript {
    const char* path;    // below the version folder, "/" between folders
    const char* sha256;  // 64 lower-case hexadecimal digits
};

extern const ShippedScript kShippedScripts[];
extern const size_t kShippedScriptCount;

// The name a shipped file gets on a site whose scripts run under phpExt
// (without the dot; empty or "php": unchanged): a .php file takes that
// extension, except the shared includes, which the scripts require by name.
wxString DeployedScriptName(const wxString& path, const wxString& phpExt);

// Whether path names one of the shared includes ("ninclude.php" and its parts
// "ninclude-<part>.php"), which keep their .php name on every site.
bool IsSharedInclude(const wxString& path);
