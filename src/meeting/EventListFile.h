// "nevents.xml": the events a meeting recorded, as the site's event script
// stores them. In memory an event's time counts from the meeting's start (the
// list's "StartMeeting" event); on disk it is the writer's clock.
// GUI thread only.
#pragma once

#include "net/XmlFile.h"

class NMeetingInfoDlg;

class EventListFile : public XmlFile {
public:
    // path may be empty (the text is only produced) or site-relative; meeting
    // is not owned.
    EventListFile(const wxString& path, SiteConnection* site, NMeetingInfoDlg* meeting);

    // Appends "eventlist" with the meeting's events at their stored times.
    bool Write(XmlNode& root) override;
    // Replaces the meeting's events by those of the first "eventlist" element
    // (none without one); types the program does not know are logged and
    // skipped. True. Only a list that was read comes here: a failed load
    // leaves the events as they were.
    bool Read(XmlNode& root) override;

private:
    NMeetingInfoDlg* meeting_;
};
