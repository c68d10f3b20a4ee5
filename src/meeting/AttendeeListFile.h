// The attendee list of a running meeting, read from the meeting's attendee
// script. The request carries the room's id and code: the list holds the
// attendees' addresses and cards. GUI thread only; the fetch blocks.
#pragma once

#include "meeting/Attendee.h"
#include "net/XmlFile.h"

#include <vector>

class AttendeeListFile : public XmlFile {
public:
    // request: the script path relative to the site, with its query; attendees
    // (not owned) receives one new record per listed attendee, which the
    // caller owns. The program name is kept for callers that pass it; the
    // reader asks the meeting host which agents are this program.
    AttendeeListFile(const wxString& request, SiteConnection* site, std::vector<Attendee*>* attendees,
                     const wxString& programName);

    // Fetches the list with the room's id and code added to the request.
    bool Load() override;
    bool Read(XmlNode& root) override { return CheckAttendee(root); }
    // Appends one record per "attendee" of the first "attendeelist"; true.
    bool CheckAttendee(XmlNode& root);

private:
    std::vector<Attendee*>* attendees_;
    wxString programName_;
};
