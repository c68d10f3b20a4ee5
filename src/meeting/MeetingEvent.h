// Meeting events: the common header of every event type, its stored form (one
// "event" element of an event list), the post of an event to the meeting's
// event script, and the process-wide context that tells every post where to go.
// Events are made, read, written and sent on the GUI thread only; SendLater's
// posts run on the meeting's post worker (EventPostQueue.h).
#pragma once

#include "xml/XmlNode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <wx/string.h>

class UrlTransfer;
struct PreparedEventPost;

// What became of a post of SendLater, on the GUI thread: true when the site
// answered "OK". A failure has been reported to the host already.
using EventPostDone = std::function<void(bool ok)>;

// Bits of MeetingEvent::presentFlags: the optional header values an event carries.
enum : uint32_t {
    EventHasUserAgent = 0x02,
    EventHasSenderId = 0x04,
    EventHasShowLabel = 0x10,
    EventHasLabel = 0x20,
    EventHasSenderName = 0x40,
    // Every optional header value (the low 16 bits, as label events are made).
    EventHasAll = 0xFFFF,
};

class MeetingEvent {
public:
    MeetingEvent();
    virtual ~MeetingEvent() = default;
    MeetingEvent(const MeetingEvent&) = delete;
    MeetingEvent& operator=(const MeetingEvent&) = delete;

    // Posts the event to the event script of the context (SetEventContext).
    // Each argument may be empty; an empty sender id means the context's own
    // user id. True only when the site answered exactly "OK"; otherwise the
    // last reply says why. Holds the GUI thread for the transfer, and first
    // for the posts of SendLater still waiting, which go before it; the
    // windows paint meanwhile, and a slow wait offers Cancel (no post then).
    bool Send(const wxString& recipientId, const wxString& senderId, const wxString& senderName);
    // The same post, made by the meeting's post worker behind the posts given
    // before it: returns at once, whatever the site does. A post that finally
    // fails is reported to the host and logged; done, when given, then runs
    // with the result on the GUI thread. Without a running meeting the
    // failure comes the same way. With afterPrevious, the post is made only
    // when the one before it went; else it fails without a report of its own.
    void SendLater(const wxString& recipientId, EventPostDone done = {}, bool afterPrevious = false);

    // Appends the body that is posted to node; bodiless types append nothing.
    virtual void WriteBody(XmlNode& node) const;
    // The type name, fixed per class.
    virtual const wchar_t* GetType() const = 0;
    // Key events are posted with "isKey=1".
    virtual bool IsKey() const { return false; }

    // Reads the stored header of an "event" element, then the body.
    void ReadXml(const XmlNode& event);
    // Appends one stored "event" element with header and body to parent.
    void WriteXml(XmlNode& parent) const;

    // The site's reply of the last send when it was not "OK", or the transfer's error text.
    wxString GetLastReply() const { return lastReply_; }

    // The header, read and set directly by event lists and the meeting's dialog.
    uint32_t presentFlags = 0;
    int64_t time = 0;  // seconds
    wxString userAgent;
    wxString senderId;
    wxString senderName;
    bool showLabel = false;
    wxString label;
    int32_t eventId;

protected:
    // Reads the type's body from the descendants of the stored "event" element.
    virtual void ReadBody(const XmlNode& event);
    // Appends the stored body to the new "event" element.
    virtual void WriteStoredBody(XmlNode& event) const;

private:
    // The post as it goes to the context's script.
    PreparedEventPost Prepare(const wxString& recipientId, const wxString& senderId,
                              const wxString& senderName) const;

    wxString lastReply_;
};

// A new event of the stored type name (exact, case-sensitive), owned by the
// caller, with its factory defaults; null for a name it does not know.
std::unique_ptr<MeetingEvent> CreateMeetingEvent(const wxString& type);
// The same for the type a stored "event" element names, read in place; null
// when it names none or none the program knows.
std::unique_ptr<MeetingEvent> CreateMeetingEvent(const XmlNode& element);

// Where every Send goes: the HTTP transfer of the running meeting's site
// connection (not owned), the own user id used when a send names no sender,
// the event script URL (ending in its query separator) and the event folder.
// hostKey is the running meeting's key code when this program hosts it (sent
// as "key" with every post), empty for an attendee's posts.
// The texts are copied; the values stay until the next call. GUI thread only.
void SetEventContext(UrlTransfer* transfer, const wxString& userId, const wxString& scriptUrl,
                     const wxString& eventFolder, const wxString& hostKey = wxString());
