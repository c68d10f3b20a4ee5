// Why a request to the meeting site failed, in words a host can act on: one
// table maps libcurl's results, HTTP statuses and the site scripts' replies to
// a cause, and each cause to one translated sentence that names it and says
// what to do. Every operation a host starts on his site reports through it.
#pragma once

#include <wx/string.h>

class UrlTransfer;

enum class SiteFailureCause {
    None,           // the request did not fail, or nothing is known of why
    LoginRefused,   // HTTP 401 or a refused FTP login: the web server's or FTP server's own login
    CodeRefused,    // the scripts' "not authorized": the room's code, a meeting's key or password
    ProxyLoginRefused,  // HTTP 407: the proxy server, not the site, wants its login
    Forbidden,      // HTTP 403 or an FTP access refusal
    NotFound,       // HTTP 404 or a missing FTP file
    NoConnection,   // the server could not be resolved, reached or kept
    TimedOut,
    Certificate,    // the HTTPS peer's certificate could not be verified
    SecureConnection,  // the TLS handshake failed for another reason (no HTTPS there, no common protocol)
    StaleScripts,   // the site's scripts do not know the program's command
    Other,
};

// Where the host meets a failure, which decides the words of a refused
// login: in a room, whose id and code the scripts check, or checking a site
// profile, whose login to the site's scripts they check (no room is involved).
enum class SiteFailurePlace { Room, SiteProfile };

// The cause of a failure from libcurl's result, the HTTP status (0 for none)
// and the reply text of the site's scripts (may be empty). Pure; any thread.
SiteFailureCause ClassifySiteFailure(int curlCode, long httpStatus, const wxString& reply);
// The cause of the last request of a transfer; reply as above.
SiteFailureCause ClassifySiteFailure(const UrlTransfer& transfer, const wxString& reply = wxString());

// False for the causes that another attempt of the same request cannot mend
// (a refused login, the proxy's included, a certificate, old scripts): the resume question is not
// asked for them. A missing or forbidden file may be put right meanwhile.
bool ResumeCanHelp(SiteFailureCause cause);

// One translated sentence naming the cause and what to do; address is the
// site or file concerned (shown without a login or query). For Other and
// None, detail (the transfer's or the script's own text) is shown instead.
// Every text of a failed site request is made here.
wxString DescribeSiteFailure(SiteFailureCause cause, const wxString& address, const wxString& detail = wxString(),
                             SiteFailurePlace place = SiteFailurePlace::Room);
// The text of a failed request from what is known of it: libcurl's result and
// its own text (curlText, may be empty), the HTTP status (0 for none) and the
// scripts' reply (may be empty). The detail shown for an unknown cause is
// libcurl's text, the HTTP status or the reply, whichever tells. Any thread.
wxString DescribeSiteFailure(int curlCode, long httpStatus, const wxString& reply, const wxString& curlText,
                             const wxString& address, SiteFailurePlace place = SiteFailurePlace::Room);
// The same for the last request of a transfer.
wxString DescribeSiteFailure(const UrlTransfer& transfer, const wxString& address, const wxString& reply = wxString(),
                             SiteFailurePlace place = SiteFailurePlace::Room);

// The message for a failed site operation: the cause first, then what could
// not be done (action, a "Couldn't ..." line, may be empty), then the
// transfer's own text where it adds something.
wxString SiteFailureMessage(const UrlTransfer& transfer, const wxString& address, const wxString& action,
                            const wxString& reply = wxString());
