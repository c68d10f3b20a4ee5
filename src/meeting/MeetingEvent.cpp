// The event header, its stored form and the post of an event to the event script.
#include "meeting/MeetingEvent.h"

#include "meeting/EventPostQueue.h"
#include "meeting/MeetingEventXml.h"
#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "net/XmlFile.h"
#include "util/Log.h"
#include "util/TextUtil.h"
#include "xml/XmlDocument.h"

#include <cstdlib>
#include <string>
#include <wx/intl.h>

using namespace eventxml;

namespace {

// Seconds a post waits for the earlier ones before a display offers Cancel.
constexpr int kEarlierPostsDisplayDelay = 1;

// The meeting's post target. The parts of a post's address that stay the same
// for the whole meeting are encoded once, here, not at every post.
struct EventContext {
    UrlTransfer* transfer = nullptr;
    wxString userId;
    // The script's address up to the event type's value: "...&evtdir=<folder>&type=".
    wxString addressHead;
    // The user id, encoded.
    wxString encodedUserId;
    // "&key=<host key>", encoded, or nothing without a key.
    wxString keyField;
};

EventContext& Context()
{
    static EventContext context;
    return context;
}

// A value of the C library's generator in 0..32767, the range the event ids
// and the request counter were made for.
int SmallRandom() { return std::rand() & 0x7FFF; }

}  // namespace

void SetEventContext(UrlTransfer* transfer, const wxString& userId, const wxString& scriptUrl,
                     const wxString& eventFolder, const wxString& hostKey)
{
    EventContext& context = Context();
    context.transfer = transfer;
    context.userId = userId;
    // Every value is percent-encoded as UTF-8, so that an id or a name holding
    // "&", "=" or "#" stays one value and non-ASCII text arrives whole.
    context.addressHead = scriptUrl + wxS("&evtdir=") + EncodeUrlText(eventFolder) + wxS("&type=");
    context.encodedUserId = EncodeUrlText(userId);
    context.keyField = hostKey.empty() ? wxString() : wxS("&key=") + EncodeUrlText(hostKey);
}

MeetingEvent::MeetingEvent()
{
    const int first = SmallRandom();
    eventId = first + SmallRandom();
}

void MeetingEvent::WriteBody(XmlNode&) const {}
void MeetingEvent::ReadBody(const XmlNode&) {}
void MeetingEvent::WriteStoredBody(XmlNode&) const {}

void MeetingEvent::WriteXml(XmlNode& parent) const
{
    XmlNode event = AppendElement(parent, L"event");
    PutNumber(event, L"time", long(time));
    event.AppendAttribute(L"type", GetType());
    PutNumber(event, L"id", eventId);
    if (presentFlags & EventHasUserAgent) PutText(event, L"useragent", userAgent);
    if (presentFlags & EventHasSenderId) PutText(event, L"from", senderId);
    if (presentFlags & EventHasSenderName) PutText(event, L"fromname", senderName);
    if (presentFlags & EventHasShowLabel) PutBool(event, L"showLabel", showLabel);
    if (presentFlags & EventHasLabel) PutText(event, L"label", label);
    WriteStoredBody(event);
}

void MeetingEvent::ReadXml(const XmlNode& event)
{
    // Times are 64-bit seconds: a server's clock after 2038 still reads.
    time = XmlAttribute(event.FindAttribute(L"time")).GetLong();
    if (ReadText(event, L"useragent", userAgent)) presentFlags |= EventHasUserAgent;
    if (ReadText(event, L"from", senderId)) presentFlags |= EventHasSenderId;
    if (ReadText(event, L"fromname", senderName)) presentFlags |= EventHasSenderName;
    ReadNumber(event, L"id", eventId);
    if (ReadBool(event, L"showLabel", showLabel)) presentFlags |= EventHasShowLabel;
    if (ReadText(event, L"label", label)) presentFlags |= EventHasLabel;
    ReadBody(event);
}

PreparedEventPost MeetingEvent::Prepare(const wxString& recipientId, const wxString& senderId,
                                        const wxString& senderName) const
{
    const EventContext& context = Context();
    XmlDocument document;
    XmlNode root = document.GetRoot();
    WriteBody(root);
    wxString body;
    XmlToString(root, body);
    const wxScopedCharBuffer bytes = body.utf8_str();

    if (senderId.empty() && context.userId.empty()) Log("Send event error. Empty user id.");

    const wxString type = GetType();
    wxString address;
    address.reserve(context.addressHead.length() + context.keyField.length() + 64);
    address += context.addressHead;
    address += EncodeUrlText(type);
    address += wxS("&from=");
    address += senderId.empty() ? context.encodedUserId : EncodeUrlText(senderId);
    address += wxS("&id=");
    address += std::to_wstring(int(eventId));
    if (!senderName.empty()) address << wxS("&fromName=") << EncodeUrlText(senderName);
    if (!recipientId.empty()) address << wxS("&to=") << EncodeUrlText(recipientId);
    if (IsKey()) address += wxS("&isKey=1");
    address += context.keyField;
    // A nameless counter makes every request URL different for caches on the way.
    address += wxS('&');
    address += std::to_wstring(SmallRandom());
    return {type, address, std::string(bytes.data(), bytes.length())};
}

bool MeetingEvent::Send(const wxString& recipientId, const wxString& senderId, const wxString& senderName)
{
    const EventContext& context = Context();
    lastReply_.clear();
    if (!context.transfer) {
        lastReply_ = _("No meeting is running.");
        Log("Send event type=%s %s", GetType(), lastReply_);
        return false;
    }
    SiteBusyCursor busy;
    // The posts the host made before this one go first; a host who gives up
    // waiting for a stalled site gives up this post too.
    if (!EventPostQueue::Get().WaitUntilIdleShowingProgress(kEarlierPostsDisplayDelay)) {
        lastReply_ = _("Cancelled while earlier events were still being sent.");
        Log("Send event type=%s %s", GetType(), lastReply_);
        return false;
    }
    return PostPreparedEvent(*context.transfer, Prepare(recipientId, senderId, senderName), true, lastReply_);
}

void MeetingEvent::SendLater(const wxString& recipientId, EventPostDone done, bool afterPrevious)
{
    const EventContext& context = Context();
    if (!context.transfer) {
        EventPostQueue::Get().AddRefused(GetType(), _("No meeting is running."), std::move(done));
        return;
    }
    EventPostQueue::Get().Add(Prepare(recipientId, wxString(), wxString()), context.transfer->GetLoginText(),
                              std::move(done), afterPrevious);
}
