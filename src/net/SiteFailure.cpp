/*
 * Sorts a failed site request into one cause and turns that cause into the text the user sees. The
 * HTTP status is judged first, then libcurl's result, and the scripts' reply last. The overloads
 * that take a transfer only read its last result and pass it on, so they must run before that
 * transfer is used for another request. All descriptions end in the overload that takes a cause,
 * which shows either the cause's own sentence or, where there is none, the detail chosen by its
 * caller. Nothing here keeps state between calls.
 */
#include "net/SiteFailure.h"

#include "net/UrlTransfer.h"

#include <curl/curl.h>
#include <wx/intl.h>

namespace {

// The scripts answer "ERROR: <reason>"; these two reasons have causes of their own.
bool ReplySays(const wxString& reply, const char* reason)
{
    // The reason must be passed in lower case, since only the reply is lowered. The prefix is
    // compared as it stands, so a page that merely contains the words somewhere does not count as
    // a script's answer.
    return reply.StartsWith("ERROR") && reply.Lower().Contains(reason);
}

// libcurl's results that name a cause of their own.
const struct CurlCause {
    // A CURLcode, held as int to compare directly with the curlCode that ClassifySiteFailure
    // receives. A code without a row here is classified as Other.
    int code;
    SiteFailureCause cause;
} kCurlCauses[] = {
    {CURLE_LOGIN_DENIED, SiteFailureCause::LoginRefused},
    {CURLE_REMOTE_ACCESS_DENIED, SiteFailureCause::Forbidden},
    {CURLE_REMOTE_FILE_NOT_FOUND, SiteFailureCause::NotFound},
    {CURLE_COULDNT_RESOLVE_PROXY, SiteFailureCause::NoConnection},
    {CURLE_COULDNT_RESOLVE_HOST, SiteFailureCause::NoConnection},
    {CURLE_COULDNT_CONNECT, SiteFailureCause::NoConnection},
    {CURLE_SEND_ERROR, SiteFailureCause::NoConnection},
    {CURLE_RECV_ERROR, SiteFailureCause::NoConnection},
    {CURLE_GOT_NOTHING, SiteFailureCause::NoConnection},
    {CURLE_PARTIAL_FILE, SiteFailureCause::NoConnection},
    {CURLE_WEIRD_SERVER_REPLY, SiteFailureCause::NoConnection},
    {CURLE_OPERATION_TIMEDOUT, SiteFailureCause::TimedOut},
    {CURLE_PEER_FAILED_VERIFICATION, SiteFailureCause::Certificate},
    // A certificate that fails verification is CURLE_PEER_FAILED_VERIFICATION;
    // a handshake that fails otherwise says nothing of the certificate.
    {CURLE_SSL_CONNECT_ERROR, SiteFailureCause::SecureConnection},
    {CURLE_SSL_CIPHER, SiteFailureCause::SecureConnection},
    {CURLE_USE_SSL_FAILED, SiteFailureCause::SecureConnection},
    {CURLE_SSL_CACERT_BADFILE, SiteFailureCause::Certificate},
    {CURLE_SSL_CERTPROBLEM, SiteFailureCause::Certificate},
    {CURLE_SSL_ISSUER_ERROR, SiteFailureCause::Certificate},
    {CURLE_SSL_PINNEDPUBKEYNOTMATCH, SiteFailureCause::Certificate},
};

// The translated sentence of a cause with "%s" for the address; empty for
// the causes that show the failure's own text instead.
wxString CauseSentence(SiteFailureCause cause, SiteFailurePlace place)
{
    // Every sentence is used as a format string with the address as its single argument, so each
    // one, and each translation of it, needs exactly one %s and no stray percent sign.
    switch (cause) {
    case SiteFailureCause::LoginRefused:
        return _("The site '%s' refused the login: the user name or password is wrong. Enter the site's login and "
                 "try again.");
    case SiteFailureCause::CodeRefused:
        // This is the one cause whose words depend on the place; the others ignore it.
        if (place == SiteFailurePlace::SiteProfile)
            return _("The meeting scripts on the site '%s' refused the login: the login name or password for the "
                     "site's scripts is wrong. Enter the login the site was prepared with in the site profile, and "
                     "try again.");
        return _("The meeting scripts on the site '%s' refused the request: the room's code or the site password "
                 "is wrong. Check the room's login in its properties, or enter the room again.");
    case SiteFailureCause::ProxyLoginRefused:
        return _("The proxy server refused its login on the way to the site '%s'. Check the proxy's user name and "
                 "password under Edit > Options > Network.");
    case SiteFailureCause::Forbidden:
        return _("The site '%s' forbids this request. Check the access rights of the site's folders with your "
                 "hosting provider.");
    case SiteFailureCause::NotFound:
        return _("'%s' was not found on the site. Check the Web address of the meeting folder.");
    case SiteFailureCause::NoConnection:
        return _("Couldn't connect to the site '%s'. Check that the site is running, your network connection, "
                 "that no firewall blocks the program, and the proxy settings (Edit > Options > Network).");
    case SiteFailureCause::TimedOut:
        return _("The site '%s' did not answer in time. Try again later, or raise the time-outs under "
                 "Edit > Options > Network.");
    case SiteFailureCause::Certificate:
        return _("The certificate of the site '%s' could not be verified. Check the site's HTTPS certificate, or "
                 "use the address that the certificate names.");
    case SiteFailureCause::SecureConnection:
        return _("Couldn't make a secure connection to the site '%s': the HTTPS handshake failed. Check that the "
                 "address's port serves HTTPS, or that the server offers a current TLS version.");
    case SiteFailureCause::StaleScripts:
        return _("The scripts on the site '%s' are out of date. Update the meeting room, or put this version's "
                 "scripts on the site, and try again.");
    // The empty string returned for these two tells DescribeSiteFailure to show the detail.
    case SiteFailureCause::None:
    case SiteFailureCause::Other:
        break;
    }
    return wxString();
}

}  // namespace

SiteFailureCause ClassifySiteFailure(int curlCode, long httpStatus, const wxString& reply)
{
    // The status goes first because libcurl reports a refused page just as
    // CURLE_HTTP_RETURNED_ERROR, which has no row in the table: a 407 would otherwise end as Other
    // instead of ProxyLoginRefused. A status not listed, such as 200, 500 or 0, leaves the
    // decision to the steps below.
    switch (httpStatus) {
    case 401:
        return SiteFailureCause::LoginRefused;
    case 407:
        return SiteFailureCause::ProxyLoginRefused;
    case 403:
        return SiteFailureCause::Forbidden;
    case 404:
    case 410:
        return SiteFailureCause::NotFound;
    default:
        break;
    }
    // CURLE_HTTP_RETURNED_ERROR says no more than the status did, so it goes on to the reply.
    // Every other error is settled inside this block, and the reply is not looked at.
    if (curlCode != CURLE_OK && curlCode != CURLE_HTTP_RETURNED_ERROR) {
        for (const CurlCause& known : kCurlCauses) {
            if (known.code == curlCode)
                return known.cause;
        }
        return SiteFailureCause::Other;
    }
    // A script can refuse with an ordinary status: CURLE_OK, 200 and "ERROR: Not authorized" pass
    // both steps above and give CodeRefused here.
    if (ReplySays(reply, "not authorized"))
        return SiteFailureCause::CodeRefused;
    if (ReplySays(reply, "unknown command"))
        return SiteFailureCause::StaleScripts;
    // What is left failed without a known cause: a status 500 with an empty reply, or "ERROR: disk
    // full" under a 200. A 200 with the reply "OK" gives None.
    if (curlCode != CURLE_OK || (httpStatus >= 400) || reply.StartsWith("ERROR"))
        return SiteFailureCause::Other;
    return SiteFailureCause::None;
}

SiteFailureCause ClassifySiteFailure(const UrlTransfer& transfer, const wxString& reply)
{
    return ClassifySiteFailure(transfer.GetLastCode(), transfer.GetResponseCode(), reply);
}

bool ResumeCanHelp(SiteFailureCause cause)
{
    switch (cause) {
    // A missing or forbidden file the host can put right while the question
    // waits; a login, a certificate or the site's scripts he cannot.
    case SiteFailureCause::LoginRefused:
    case SiteFailureCause::CodeRefused:
    case SiteFailureCause::ProxyLoginRefused:
    case SiteFailureCause::Certificate:
    case SiteFailureCause::StaleScripts:
        return false;
    // Other and None land here too, so an unexplained failure still gets the resume question, and
    // so does a cause added later unless it is listed above.
    default:
        return true;
    }
}

wxString DescribeSiteFailure(SiteFailureCause cause, const wxString& address, const wxString& detail,
                             SiteFailurePlace place)
{
    const wxString shown = UrlTransfer::AddressForLog(address);
    const wxString sentence = CauseSentence(cause, place);
    if (!sentence.empty())
        return wxString::Format(sentence, shown);
    if (detail.empty())
        return wxString::Format(_("The site '%s' reported an error."), shown);
    // The detail is an argument, not part of the format, so percent signs in a server's text are
    // shown as they are.
    return wxString::Format(_("The site '%s' reported an error:\n%s"), shown, detail);
}

wxString DescribeSiteFailure(int curlCode, long httpStatus, const wxString& reply, const wxString& curlText,
                             const wxString& address, SiteFailurePlace place)
{
    const SiteFailureCause cause = ClassifySiteFailure(curlCode, httpStatus, reply);
    // Shown only when the cause turns out to be Other or None; for the rest it is dropped.
    wxString detail;
    // With status 500 the user reads "status 500" instead of libcurl's general wording. A status
    // of 0 falls to libcurl's text, and a request that libcurl completed shows the reply.
    if (curlCode == CURLE_HTTP_RETURNED_ERROR && httpStatus >= 400)
        detail = wxString::Format(_("The server answered with status %ld."), httpStatus);
    else if (curlCode != CURLE_OK)
        detail = curlText.empty() ? wxString::FromUTF8(curl_easy_strerror(CURLcode(curlCode))) : curlText;
    else
        detail = reply;
    return DescribeSiteFailure(cause, address, detail, place);
}

wxString DescribeSiteFailure(const UrlTransfer& transfer, const wxString& address, const wxString& reply,
                             SiteFailurePlace place)
{
    return DescribeSiteFailure(transfer.GetLastCode(), transfer.GetResponseCode(), reply, transfer.GetErrorText(),
                               address, place);
}

wxString SiteFailureMessage(const UrlTransfer& transfer, const wxString& address, const wxString& action,
                            const wxString& reply)
{
    // No place is passed, so a refused code is described in the words for a room.
    wxString message = DescribeSiteFailure(transfer, address, reply);
    if (!action.empty())
        message += "\n" + action;
    return message;
}
