// The connection trace: what libcurl reports about a connection while the
// connection log is switched on, written to the "Connection Logs" window.
// Credentials that pass by (Authorization headers, the FTP password, the
// queries of addresses, which carry the site scripts' codes) are masked.
#pragma once

#include <cstddef>
#include <curl/curl.h>
#include <wx/string.h>

// The text one piece of libcurl's debug information becomes in the trace: a
// marker for its kind and at most the first 254 bytes of it, UTF-8 decoded,
// with credentials masked. Pure; any thread.
wxString FormatTracePiece(int kind, const char* bytes, size_t count);

// libcurl's debug function. Writes the piece into the connection log window;
// a piece reported on another thread is handed to the GUI thread. Returns 0.
int DebugLog(CURL* handle, curl_infotype kind, char* bytes, size_t count, void* user);
