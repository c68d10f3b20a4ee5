/*
 * Fetches the attendee list from the site and turns each "attendee" element into a heap Attendee
 * appended to the caller's vector. Load makes the request; CheckAttendee reads the parsed root.
 * The vector's owner has to delete the attendees, and entries already in it stay.
 */
#include "meeting/AttendeeListFile.h"

#include "meeting/MeetingEventXml.h"
#include "meeting/MeetingHost.h"
#include "net/SiteConnection.h"
#include "util/Log.h"
#include "util/TextUtil.h"
#include "xml/XmlAttribute.h"

#include <cwchar>
#include <new>

using namespace eventxml;

namespace {

// An attribute's value as the file holds it; empty when missing.
wxString RawText(const XmlNode& element, const wchar_t* name)
{
    XmlAttributeRecord* record = element.FindAttribute(name);
    return record ? XmlAttribute(record).GetValue() : wxString();
}

}  // namespace

AttendeeListFile::AttendeeListFile(const wxString& request, SiteConnection* site, std::vector<Attendee*>* attendees,
                                   const wxString& programName)
    : XmlFile(request, site, false), attendees_(attendees), programName_(programName)
{
}

bool AttendeeListFile::Load()
{
    SiteConnection* site = GetSite();
    if (!site) return XmlFile::Load();
    const wxString request = GetPath();
    // The authentication query is in the path only during the load. Restoring the path after
    // success and failure alike keeps a second Load from appending it twice.
    SetPath(request + site->GetAuthQuery());
    const bool ok = XmlFile::Load();
    SetPath(request);
    return ok;
}

bool AttendeeListFile::CheckAttendee(XmlNode& root)
{
    const XmlNode list = root.FindElement(L"attendeelist");
    for (unsigned i = 0; i < list.GetChildCount(); ++i) {
        const XmlNode node = list.GetChild(i);
        // Skips text and other nodes between the attendees.
        if (node.GetType() != XmlTypeElement || node.GetName() != "attendee") continue;
        Attendee* attendee = new (std::nothrow) Attendee;
        if (!attendee) FatalError("CheckAttendee: can't allocate memory");
        const wxString agent = GetText(node, L"useragent");
        attendee->ipAddress = RawText(node, L"userip");
        attendee->userId = RawText(node, L"userid");
        // Missing or non-numeric text converts to 0, which is also the value stored for an
        // unusable time.
        const long long start = wcstoll(RawText(node, L"startTime").wc_str(), nullptr, 10);
        // An attendee joins after 1970; the lists show the time as a date.
        attendee->startTime = start > 0 && IsCalendarTime(start) ? start : 0;
        // The results go through references, so both start out defined. BitHost is not set here.
        bool hand = false, presenter = false;
        ReadBool(node, L"raiseHand", hand);
        ReadBool(node, L"isPresenter", presenter);
        attendee->SetFlag(Attendee::BitDrawing, GetBool(node, L"drawing"));
        attendee->SetFlag(Attendee::BitDravoAgent, GetMeetingHost().IsDravoAgent(agent));
        attendee->SetFlag(Attendee::BitPresenter, presenter);
        attendee->SetFlag(Attendee::BitRaisedHand, hand);
        const XmlNode card = node.FindElement(L"attendeeinfo");
        // Without a card element the card's texts stay empty.
        if (!card.IsEmpty()) {
            attendee->card.fullName = GetText(card, L"fullname");
            attendee->card.company = GetText(card, L"company");
            attendee->card.title = GetText(card, L"title");
            attendee->card.phone = GetText(card, L"phone");
            attendee->card.email = GetText(card, L"email");
            attendee->card.voipService = GetText(card, L"ipphone");
            attendee->card.voipId = GetText(card, L"ipphoneID");
        }
        attendees_->push_back(attendee);
    }
    // An empty list is logged but still counts as success.
    if (attendees_->empty()) Log("Empty attendee list");
    return true;
}
