/*
 * Turns dialog texts and choices into meeting values and back, and duplicates event lists. The
 * functions keep no state between calls and work on their arguments alone. Copying a list hands
 * each event to the single-event copy, which stores the event as XML, reads that into a new event
 * of the same type and then sets the header directly.
 */
#include "meeting/MeetingDialogRules.h"

#include "xml/XmlDocument.h"

#include <cwchar>

namespace {

bool IsDigit(wxUniChar c) { return c >= '0' && c <= '9'; }

// The highest number a free title is looked for with.
constexpr int kLastTitleNumber = 998;

}  // namespace

wxString FreeMeetingTitle(const wxString& base, const std::function<bool(const wxString&)>& taken)
{
    wxString title = base;
    // Each round tests the title of the round before: with "Weekly" and "Weekly 1" taken, i = 2
    // makes "Weekly 2", whose test ends the loop. The title made at i = 998 is returned untested.
    for (int i = 1; i <= kLastTitleNumber && taken(title); ++i)
        title = wxString::Format("%s %d", base, i);
    return title;
}

bool ReadHourMinute(const wxString& text, int& hours, int& minutes)
{
    const wxString trimmed = wxString(text).Trim(true).Trim(false);
    const int colon = trimmed.Find(':');
    // A missing colon gives -1 and fails here too. "9:05" has its colon at 1 and length 4, so it
    // passes; "9:5" is too short.
    if (colon < 1 || colon > 2 || trimmed.length() != size_t(colon) + 3) return false;
    // ToLong would also take a sign, as in "+9:05", so digits are checked first; the conversions
    // below then cannot fail.
    for (size_t i = 0; i < trimmed.length(); ++i)
        if (i != size_t(colon) && !IsDigit(trimmed[i])) return false;
    long h = 0;
    long m = 0;
    trimmed.Left(colon).ToLong(&h);
    trimmed.Mid(colon + 1).ToLong(&m);
    if (h > 23 || m > 59) return false;
    hours = int(h);
    minutes = int(m);
    return true;
}

LoginControls LoginControlsForMode(int loginMode)
{
    switch (loginMode) {
    case 1: return {0, true};
    case 2: return {1, false};
    case 3: return {2, false};
    case 4: return {1, true};
    default: return {0, false};
    }
}

int LoginModeForControls(int choice, bool password)
{
    // Modes 0 to 4 survive the round trip: 4 gives {1, true} and comes back as 4. Choice 2 ignores
    // the password switch.
    if (choice == 0) return password ? 1 : 0;
    if (choice == 1) return password ? 4 : 2;
    return 3;
}

bool IsLabelSwitchable(const MeetingEventList& events, size_t position)
{
    if (position == 0 || position >= events.size()) return true;
    const wxString type = events[position]->GetType();
    if (type == "PauseScreenSharing" || type == "EndScreenSharing") return true;
    // Walks from position - 1 down to 0; the nearest start or end decides, and a pause does not
    // close the span. The decrement inside the test keeps the unsigned index from wrapping.
    for (size_t i = position; i-- > 0;) {
        const wxString earlier = events[i]->GetType();
        if (earlier == "StartScreenSharing") return false;
        if (earlier == "EndScreenSharing") return true;
    }
    return true;
}

std::unique_ptr<MeetingEvent> CopyMeetingEvent(const MeetingEvent& event)
{
    // The body goes through the stored form, which every type reads back.
    XmlDocument document;
    XmlNode root = document.GetRoot();
    event.WriteXml(root);
    std::unique_ptr<MeetingEvent> copy = CreateMeetingEvent(event.GetType());
    if (!copy) return nullptr;
    if (root.GetChildCount() > 0) copy->ReadXml(root.GetChild(0));
    // The header as it stands, display labels and unwritten flags included.
    copy->presentFlags = event.presentFlags;
    // WriteXml leaves out optional values whose flag is unset, so these assignments must follow
    // ReadXml to carry them over.
    copy->time = event.time;
    copy->userAgent = event.userAgent;
    copy->senderId = event.senderId;
    copy->senderName = event.senderName;
    copy->showLabel = event.showLabel;
    copy->label = event.label;
    copy->eventId = event.eventId;
    return copy;
}

MeetingEventList CopyMeetingEvents(const MeetingEventList& events)
{
    MeetingEventList copies;
    copies.reserve(events.size());
    // An event whose type cannot be created is left out, so later copies may sit at lower
    // positions than their originals.
    for (const auto& event : events)
        if (auto copy = CopyMeetingEvent(*event)) copies.push_back(std::move(copy));
    return copies;
}
