// What the meeting properties dialog needs of the main window, the options
// and the profile: whether a meeting runs or the window is busy, the start of
// a scheduled meeting, the help address and the proposals for the voice
// fields. The application registers its host; until then a built-in host
// answers as a program with no meeting running and nothing configured (tests
// register their own).
#pragma once

#include <wx/string.h>

class NMeetingInfoDlg;

class MeetingDialogHost {
public:
    virtual ~MeetingDialogHost() = default;

    // A meeting runs in the main window.
    virtual bool IsMeetingRunning() const = 0;
    // A handler of the main window runs (a modal loop of its own may be open):
    // no question may come up over it now.
    virtual bool IsBusy() const = 0;
    // Selects the meeting in the meetings list and starts it.
    virtual void StartScheduledMeeting(NMeetingInfoDlg& meeting) = 0;
    // The help address of the topic; empty when none is configured.
    virtual wxString GetHelpUrl(const wxString& topic) const = 0;
    // The audio-conference number and attendee code of the options.
    virtual wxString GetConferencePhone() const = 0;
    virtual wxString GetConferenceAttendeeCode() const = 0;
    // The user profile's telephone, VoIP service name and VoIP user id.
    virtual wxString GetProfilePhone() const = 0;
    virtual wxString GetProfileVoipService() const = 0;
    virtual wxString GetProfileVoipId() const = 0;
};

// Registers the application's host (not owned; null goes back to the built-in
// one). GUI thread only.
void SetMeetingDialogHost(MeetingDialogHost* host);
MeetingDialogHost& GetMeetingDialogHost();
