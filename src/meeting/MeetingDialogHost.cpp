/*
 * Keeps a pointer to the registered host and falls back to a built-in one while it is null, so
 * callers get a reference and need no null check.
 */
#include "meeting/MeetingDialogHost.h"

namespace {

class EmptyMeetingDialogHost : public MeetingDialogHost {
public:
    bool IsMeetingRunning() const override { return false; }
    bool IsBusy() const override { return false; }
    void StartScheduledMeeting(NMeetingInfoDlg&) override {}
    wxString GetHelpUrl(const wxString&) const override { return {}; }
    wxString GetConferencePhone() const override { return {}; }
    wxString GetConferenceAttendeeCode() const override { return {}; }
    wxString GetProfilePhone() const override { return {}; }
    wxString GetProfileVoipService() const override { return {}; }
    wxString GetProfileVoipId() const override { return {}; }
};

EmptyMeetingDialogHost builtInHost;
MeetingDialogHost* registeredHost = nullptr;

}  // namespace

// A host must be replaced or cleared here before it is destroyed, since only its address is kept.
void SetMeetingDialogHost(MeetingDialogHost* host) { registeredHost = host; }

MeetingDialogHost& GetMeetingDialogHost() { return registeredHost ? *registeredHost : builtInHost; }
