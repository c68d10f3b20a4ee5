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

    // In an exported recording only: the login mode of the meeting it was
    // made from (the copy itself is for playback), so that an import keeps
    // a password meeting closed. -1 elsewhere, and when the file has none.
    int sourceLogin = -1;

private:
    NMeetingInfoDlg* meeting_;
};
