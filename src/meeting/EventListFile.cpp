#include "meeting/EventListFile.h"

#include "meeting/MeetingEventContent.h"
#include "meeting/MeetingEventXml.h"
#include "meeting/NMeetingInfoDlg.h"
#include "util/Log.h"

#include <cwchar>

EventListFile::EventListFile(const wxString& path, SiteConnection* site, NMeetingInfoDlg* meeting)
    : XmlFile(path, site, false), meeting_(meeting)
{
}

bool EventListFile::Write(XmlNode& root)
{
    XmlNode list = eventxml::AppendElement(root, L"eventlist");
    const int64_t origin = meeting_->eventsStart;
    for (const std::unique_ptr<MeetingEvent>& event : meeting_->events) {
        event->time += origin;
        event->WriteXml(list);
        event->time -= origin;
    }
    return true;
}

bool EventListFile::Read(XmlNode& root)
{
    NMeetingInfoDlg& meeting = *meeting_;
    // The old events go all at once after the new are made: made in memory
    // that a freed list leaves in pieces, they took half as long again.
    std::vector<std::unique_ptr<MeetingEvent>> old;
    old.swap(meeting.events);
    const XmlNode list = root.FindElement(L"eventlist");
    if (list.IsEmpty()) return true;
    meeting.events.reserve(list.GetChildCount());
    for (unsigned i = 0; i < list.GetChildCount(); ++i) {
        const XmlNode node = list.GetChild(i);
        if (!eventxml::HasName(node, L"event")) continue;
        std::unique_ptr<MeetingEvent> event = CreateMeetingEvent(node);
        if (!event) {
            Log("unknown event %s", eventxml::GetText(node, L"type"));
            continue;
        }
        event->ReadXml(node);
        const wchar_t* type = event->GetType();
        const int64_t time = event->time;
        if (wcscmp(type, L"StartMeeting") == 0)
            meeting.eventsStart = time;
        else if (wcscmp(type, L"EndMeeting") == 0)
            meeting.eventsLength = time - meeting.eventsStart;
        event->time = time - meeting.eventsStart;
        // Labels filled here are for display: the present flags stay as read,
        // so they are written back only when the event carried one.
        if (event->label.empty() && wcscmp(type, L"SendSlide") == 0)
            event->label = static_cast<const SendSlideEvent&>(*event).title;
        if (event->label.empty()) {
            event->label.reserve(wcslen(type) + 2);
            event->label.append(L"[").append(type).append(L"]");
        }
        meeting.events.push_back(std::move(event));
    }
    return true;
}
