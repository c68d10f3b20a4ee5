// "nmeeting.xml": a meeting's settings as stored in its folder on the site and
// in an exported recording. GUI thread only.
#pragma once

#include "net/XmlFile.h"

class NMeetingInfoDlg;

class MeetingFile : public XmlFile {
public:
    // path may be empty (the text is only produced), local (site null) or
    // site-relative; meeting is not owned.
    MeetingFile(const wxString& path, SiteConnection* site, NMeetingInfoDlg* meeting);

    // Appends the "meeting" element with the meeting's settings.
    bool Write(XmlNode& root) override;
    // Fills the meeting from the first "meeting" element. False, logged and
    // with the meeting unchanged, without one or without its "id".
    bool Read(XmlNode& root) override;

private:
    NMeetingInfoDlg* meeting_;
};
