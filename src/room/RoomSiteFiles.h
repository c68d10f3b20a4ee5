// The room's documents on the site: nmeetingroom.xml (the room as attendees
// see it) and nmeetinglist.xml (the meetings a visitor may see).
#pragma once

#include "net/XmlFile.h"

class NMeetingInfoDlg;
class NRoomDlg;

class MeetingRoomFile : public XmlFile {
public:
    MeetingRoomFile(const wxString& path, SiteConnection* site, bool viaFtp, NRoomDlg* room);
    bool Write(XmlNode& root) override;
    // Sets the fields present in the first "meetingroom" element; true also
    // when there is none (nothing changes then).
    bool Read(XmlNode& root) override;

private:
    NRoomDlg* room_;
};

class MeetingListFile : public XmlFile {
public:
    MeetingListFile(const wxString& path, SiteConnection* site, bool viaFtp, NRoomDlg* room);
    // One "meeting" with its id per published meeting, in the room's order.
    bool Write(XmlNode& root) override;
    // Loads each listed meeting from the site and adds those that load.
    bool Read(XmlNode& root) override;

private:
    NRoomDlg* room_;
};

// A new meeting object of the room (not yet in its list; the caller owns it).
NMeetingInfoDlg* NewRoomMeeting(NRoomDlg& room);
// Loads the meeting's record from its folder on the site.
bool LoadRoomMeeting(NMeetingInfoDlg& meeting);
