#include "net/SiteFailure.h"

#include "net/UrlTransfer.h"

#include <curl/curl.h>
#include <wx/intl.h>

namespace {

// The scripts answer "ERROR: <reason>"; these two reasons have causes of their own.
bool ReplySays(const wxString& reply, const char* reason)
{
    return reply.StartsWith("ERROR") && reply.Lower().Contains(reason);
}

}  // namespace

SiteFailureCause ClassifySiteFailure(int curlCode, long httpStatus, const wxString& reply)
{
    switch (httpStatus) {
    case 401:
    case 407:
        return SiteFailureCause::LoginRefused;
    case 403:
        return SiteFailureCause::Forbidden;
    case 404:
    case 410:
        return SiteFailureCause::NotFound;
    default:
        break;
    }
    switch (curlCode) {
    case CURLE_OK:
    case CURLE_HTTP_RETURNED_ERROR:
        break;
    case CURLE_LOGIN_DENIED:
        return SiteFailureCause::LoginRefused;
    case CURLE_REMOTE_ACCESS_DENIED:
        return SiteFailureCause::Forbidden;
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return SiteFailureCause::NotFound;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
        return SiteFailureCause::NoConnection;
    case CURLE_OPERATION_TIMEDOUT:
        return SiteFailureCause::TimedOut;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return SiteFailureCause::Certificate;
    default:
        return SiteFailureCause::Other;
    }
    if (ReplySays(reply, "not authorized"))
        return SiteFailureCause::LoginRefused;
    if (ReplySays(reply, "unknown command"))
        return SiteFailureCause::StaleScripts;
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
    case SiteFailureCause::Certificate:
    case SiteFailureCause::StaleScripts:
        return false;
    default:
        return true;
    }
}

wxString DescribeSiteFailure(SiteFailureCause cause, const wxString& address, const wxString& detail)
{
    const wxString shown = UrlTransfer::AddressForLog(address);
    switch (cause) {
    case SiteFailureCause::LoginRefused:
        return wxString::Format(_("The site '%s' refused the login: the user name or password is wrong. Enter the "
                                  "site's login and try again."),
                                shown);
    case SiteFailureCause::Forbidden:
        return wxString::Format(_("The site '%s' forbids this request. Check the access rights of the site's "
                                  "folders with your hosting provider."),
                                shown);
    case SiteFailureCause::NotFound:
        return wxString::Format(_("'%s' was not found on the site. Check the Web address of the meeting folder."),
                                shown);
    case SiteFailureCause::NoConnection:
        return wxString::Format(_("Couldn't connect to the site '%s'. Check that the site is running, your network "
                                  "connection and the proxy settings (Edit/Options/Network)."),
                                shown);
    case SiteFailureCause::TimedOut:
        return wxString::Format(_("The site '%s' did not answer in time. Try again later, or raise the time-outs "
                                  "under Edit/Options/Network."),
                                shown);
    case SiteFailureCause::Certificate:
        return wxString::Format(_("The certificate of the site '%s' could not be verified. Check the site's HTTPS "
                                  "certificate, or use the address that the certificate names."),
                                shown);
    case SiteFailureCause::StaleScripts:
        return wxString::Format(_("The scripts on the site '%s' are out of date. Update the meeting room, or put "
                                  "this version's scripts on the site, and try again."),
                                shown);
    case SiteFailureCause::None:
    case SiteFailureCause::Other:
        break;
    }
    if (detail.empty())
        return wxString::Format(_("The site '%s' reported an error."), shown);
    return wxString::Format(_("The site '%s' reported an error:\n%s"), shown, detail);
}

wxString SiteFailureMessage(const UrlTransfer& transfer, const wxString& address, const wxString& action,
                            const wxString& reply)
{
    const SiteFailureCause cause = ClassifySiteFailure(transfer, reply);
    const wxString detail = transfer.GetLastCode() != CURLE_OK ? transfer.GetErrorText() : reply;
    wxString message = DescribeSiteFailure(cause, address, detail);
    if (!action.empty())
        message += "\n" + action;
    return message;
}
