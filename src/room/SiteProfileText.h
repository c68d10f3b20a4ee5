// How the site-profile wizard tidies what the user typed: the web address of
// the meeting folder, the FTP server and the folder path on it. Pure text
// functions, safe on any thread.
#pragma once

#include <wx/string.h>

// An address without a scheme gets "http://" in front, and every non-empty
// address ends with "/". An empty text stays empty.
wxString NormalizeFolderUrl(const wxString& text);
// The server name without the "ftp://" the user may have typed with it.
wxString NormalizeFtpServer(const wxString& text);
// A non-empty folder path begins and ends with "/". An empty text stays empty.
wxString NormalizeFolderPath(const wxString& text);
// The folder path seen from the FTP home folder: a leading home folder (whole
// path parts only) is taken off; any other path, and every path when the home
// is "/" or empty, is returned as it is.
wxString RemoveHomeFolder(const wxString& path, const wxString& home);
