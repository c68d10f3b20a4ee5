// An attendee's card: what a meeting shows about one participant. The host's
// own card is filled from the host's profile; attendee lists keep cards too.
#pragma once

#include <wx/string.h>

struct AttendeeInfo {
    wxString fullName;
    wxString title;
    wxString company;
    wxString email;
    wxString phone;
    wxString voipService;
    wxString voipId;
};
