// The application's answers to the meeting properties dialog: the main
// window's meeting state, busy flag, scheduled start and help links, the
// options' audio conference and the profile's telephone and VoIP values.
// NApp installs it once the main window exists.
#pragma once

#include "meeting/MeetingDialogHost.h"

class NApp;

class AppMeetingDialogHost : public MeetingDialogHost {
public:
    explicit AppMeetingDialogHost(const NApp& app) : app_(app) {}

    bool IsMeetingRunning() const override;
    bool IsBusy() const override;
    void StartScheduledMeeting(NMeetingInfoDlg& meeting) override;
    wxString GetHelpUrl(const wxString& topic) const override;
    wxString GetConferencePhone() const override;
    wxString GetConferenceAttendeeCode() const override;
    wxString GetProfilePhone() const override;
    wxString GetProfileVoipService() const override;
    wxString GetProfileVoipId() const override;

private:
    const NApp& app_;
};
