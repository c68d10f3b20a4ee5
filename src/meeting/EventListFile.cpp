#include "meeting/EventListFile.h"

#include "meeting/MeetingEventContent.h"
#include "meeting/MeetingEventXml.h"
#include "meeting/NMeetingInfoDlg.h"
#include "util/Log.h"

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
    const XmlNode list = root.FindElement(L"eventlist");
    if (list.IsEmpty()) return true;
    NMeetingInfoDlg& meeting = *meeting_;
    for (unsigned i = 0; i < list.GetChildCount(); ++i) {
        const XmlNode node = list.GetChild(i);
        if (node.GetName() != "event") continue;
        const wxString type = eventxml::GetText(node, L"type");
        std::unique_ptr<MeetingEvent> event = CreateMeetingEvent(type);
        if (!event) {
            Log("unknown event %s", type);
            continue;
        }
        event->ReadXml(node);
        const int64_t time = event->time;
        if (type == "StartMeeting")
            meeting.eventsStart = time;
        else if (type == "EndMeeting")
            meeting.eventsLength = time - meeting.eventsStart;
        event->time = time - meeting.eventsStart;
        // Labels filled here are for display: the present flags stay as read,
        // so they are written back only when the event carried one.
        if (event->label.empty() && type == "SendSlide")
            event->label = static_cast<const SendSlideEvent&>(*event).title;
        if (event->label.empty()) event->label = wxString::Format("[%s]", type);
        meeting.events.push_back(std::move(event));
    }
    return true;
}
