// The rules of site profiles and the audio-conference service that need no
// window: settings group names, the proposed file name of an exported
// profile, what an imported profile may carry, the login test's folder name,
// and the service's phone number form. Pure; any thread.
#pragma once

#include <cstddef>
#include <wx/string.h>

// The settings subgroup of the own-site profile at index: "Profile0%d" below
// 10, "Profile%d" from 10 on, so that an alphabetical store keeps list order.
wxString ProfileGroupName(size_t index);

// An index into a list of count entries: one past the end or more becomes
// the last entry (-1 for an empty list); below 0 becomes 0 unless the list is empty.
int ClampProfileIndex(int index, size_t count);

// The file name proposed when a profile is exported: every "." becomes "_",
// one trailing "/" goes, "http://" and "https://" go, every "/" becomes "_".
wxString ProfileFileName(const wxString& profileName);

// True for a PHP extension the site scripts can carry: 1 to 8 ASCII letters
// or digits. Anything else would enter script addresses and the script stub.
bool IsValidPhpExtension(const wxString& extension);

// The login test's folder name: two numbers from the system's secure random
// source written one after the other in decimal, like rand()'s output.
wxString MakeTestFolderName();

// The folder path seen from the FTP home folder: a leading home folder (whole
// path parts only) is taken off; any other path, and every path when the home
// is "/" or empty, is returned as it is.
wxString RemoveHomeFolder(const wxString& path, const wxString& home);

// A phone number of exactly 10 characters as "ddd-ddd-dddd"; any other text unchanged.
wxString FormatPhoneNumber(const wxString& text);
// The text with every "-" removed.
wxString StripDashes(const wxString& text);
