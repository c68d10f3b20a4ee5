/*
 * Builds web addresses by appending query keys to base addresses that Setup stores, so Setup has
 * to run before a link getter can return anything but empty text. The getters share two special
 * cases: an empty base gives an empty link, and a local page is returned without a query. Only
 * GetLatestVersion goes on to make a request, with a UrlTransfer that lives for that one call.
 */
#include "net/WebLinks.h"

#include "net/InitFile.h"
#include "net/UrlTransfer.h"
#include "util/TextUtil.h"

#include <wx/intl.h>

namespace {

// An empty address leaves the field as it was, so a repeated Setup replaces addresses but cannot
// clear them.
void TakeAddress(wxString& field, const wxString& address)
{
    if (!address.empty())
        field = address;
}

// The newest-version reply is a short version text, never a page.
constexpr size_t kMaxVersionReply = 15;

// The page of the shipped manual that describes a dialog's help topic.
struct ManualTopic {
    const char* topic;
    const char* page;
};
const ManualTopic kManualTopics[] = {
    {"EditMeetingRoom", "rooms.html"},
    {"CheckMeetingRoom", "rooms.html"},
    {"EditMeeting", "meetings.html"},
    {"Polling", "meetings.html"},
    {"AudioDevices", "sharing.html"},
    {"Options", "site.html"},
    {"Profile", "index.html#first-start"},
};

// The manual page of a topic next to a local help page; the help page itself
// for a topic without a page of its own.
wxString ManualPageFor(const wxString& helpPage, const wxString& topic)
{
    // The match is exact and case-sensitive. For "Polling", a help page ending in
    // "/manual/index.html" becomes one ending in "/manual/meetings.html".
    for (const ManualTopic& entry : kManualTopics) {
        if (topic == entry.topic)
            return helpPage.BeforeLast('/') + "/" + entry.page;
    }
    return helpPage;
}

}  // namespace

void WebLinks::Setup(const wxString& agent, const wxString& locale, const InitFile* init)
{
    agent_ = agent;
    locale_ = locale;
    if (!init)
        return;
    TakeAddress(helpUrl_, init->getHelpUrl);
    TakeAddress(updateUrl_, init->checkUpdateUrl);
    TakeAddress(latestVersionUrl_, init->getVersionUrl);
    TakeAddress(reportUrl_, init->reportProblemUrl);
}

bool IsLocalPage(const wxString& address)
{
    return address.StartsWith("file://");
}

wxString WebLinks::FormatBase(const wxString& base) const
{
    if (IsLocalPage(base))
        return base;
    return base + "?agent=" + agent_ + "&locale=" + locale_;
}

wxString WebLinks::LinkWith(const wxString& base, const char* key, const wxString& value) const
{
    // This test must precede FormatBase, which would turn an empty base into "?agent=...", a
    // non-empty link that callers would open.
    if (base.empty())
        return wxString();
    if (IsLocalPage(base))
        return base;
    // With agent A, locale de, key topic and value Polling, the base gains
    // "?agent=A&locale=de&topic=Polling".
    wxString link = FormatBase(base);
    if (!value.empty())
        link += wxString("&") + key + "=" + value;
    return link;
}

wxString WebLinks::GetHelpUrl(const wxString& topic) const
{
    // Local help is handled here because LinkWith would return the start page and drop the topic.
    if (IsLocalPage(helpUrl_))
        return ManualPageFor(helpUrl_, topic);
    return LinkWith(helpUrl_, "topic", topic);
}

wxString WebLinks::GetUpdateUrl(const wxString& version) const
{
    return LinkWith(updateUrl_, "version", version);
}

wxString WebLinks::GetReportProblemUrl(const wxString& version, const wxString& resellerId,
                                       const wxString& logFile) const
{
    if (reportUrl_.empty())
        return wxString();
    // FormatBase alone would not be enough: the keys appended below would still end up in the
    // file's name.
    if (IsLocalPage(reportUrl_))
        return reportUrl_;
    // The service's form also takes an "os" key, which names Windows versions only.
    wxString link = FormatBase(reportUrl_) + "&version=" + version;
    if (!resellerId.empty())
        link += "&reseller=" + resellerId;
    if (!logFile.empty())
        link += "&log_file=" + logFile;
    return link;
}

wxString WebLinks::GetLatestVersionUrl() const
{
    return latestVersionUrl_.empty() ? wxString() : FormatBase(latestVersionUrl_);
}

bool WebLinks::GetLatestVersion(wxString& version) const
{
    const wxString link = GetLatestVersionUrl();
    if (link.empty())
        return false;
    UrlTransfer transfer;
    transfer.showDefaultProgress = true;
    transfer.progressDelay = 5;
    // The link is encoded only here, as FormatBase joins its values unescaped. The false means a
    // failure is not followed by a question whether to try again.
    if (!transfer.Get(EncodeUrlText(link, UrlEncoding::Link), false))
        return false;
    size_t count = 0;
    const char* reply = transfer.GetResponseData(count);
    // The limit counts bytes before decoding: 15 pass, 16 are refused.
    if (!reply || count == 0 || count > kMaxVersionReply)
        return false;
    const wxString text = TextFromUtf8(reply, count);
    if (text.empty())
        return false;
    // Assigned only after every check, so the caller's text is unchanged whenever the result is
    // false.
    version = text;
    return true;
}

wxString FormatCreatedWithFooter(const wxString& displayName, const wxString& versionText, const InitFile* init)
{
    wxString product;
    if (init && !init->purchaseUrl.empty())
        product = wxString::Format("<a href=\"%s\">%s</a> %s", init->purchaseUrl, displayName, versionText);
    else
        product = displayName + " " + versionText;
    // The product text goes in as an argument, so a percent sign in it is not read as a format
    // specifier.
    return wxString::Format(_("Created with %s"), product);
}
