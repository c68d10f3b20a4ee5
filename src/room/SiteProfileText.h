// How the site-profile wizard tidies what the user typed: the web address of
// the meeting folder, the FTP server and the folder path on it. Pure text
// functions, safe on any thread.
#pragma once

#include "options/ProfileRules.h"  // RemoveHomeFolder

#include <wx/string.h>

// An address without a scheme gets "http://" in front, and every non-empty
// address ends with "/". An empty text stays empty.
wxString NormalizeFolderUrl(const wxString& text);
// The server name without the "ftp://" the user may have typed with it.
wxString NormalizeFtpServer(const wxString& text);
// A non-empty folder path begins and ends with "/". An empty text stays empty.
wxString NormalizeFolderPath(const wxString& text);
