/*
 * Looks up its answers at the time of the call and keeps no copy of them; apart from the busy flag
 * they go through app_.mainFrame. Where the main window, the dialog behind it or the links object
 * is null, the answer is false or an empty string, and a request to start a meeting does nothing.
 * A caller therefore can't tell a missing main window from an empty setting.
 */
#include "app/AppMeetingDialogHost.h"

#include "app/NApp.h"
#include "mainframe/MainFrm.h"
#include "net/WebLinks.h"
#include "options/NProfileDlg.h"
#include "options/OptionsDlg.h"

namespace {

const NOptionsDlg* Options(const NApp& app) { return app.mainFrame ? app.mainFrame->GetOptionsDialog() : nullptr; }
const NProfileDlg* Profile(const NApp& app) { return app.mainFrame ? app.mainFrame->GetProfileDialog() : nullptr; }

}  // namespace

bool AppMeetingDialogHost::IsMeetingRunning() const { return app_.mainFrame && app_.mainFrame->IsMeetingRunning(); }

// MainFrameBusy is read without going through app_.mainFrame, so this answer needs no null check.
bool AppMeetingDialogHost::IsBusy() const { return MainFrameBusy; }

void AppMeetingDialogHost::StartScheduledMeeting(NMeetingInfoDlg& meeting)
{
    // The const of app_ covers the mainFrame pointer, not the window it points to, so the window
    // can still be told to act.
    if (app_.mainFrame) app_.mainFrame->StartScheduledMeeting(meeting);
}

wxString AppMeetingDialogHost::GetHelpUrl(const wxString& topic) const
{
    const WebLinks* links = app_.mainFrame ? app_.mainFrame->GetWebLinks() : nullptr;
    return links ? links->GetHelpUrl(topic) : wxString();
}

wxString AppMeetingDialogHost::GetConferencePhone() const
{
    const NOptionsDlg* options = Options(app_);
    return options ? options->GetPhoneNumber() : wxString();
}

wxString AppMeetingDialogHost::GetConferenceAttendeeCode() const
{
    const NOptionsDlg* options = Options(app_);
    return options ? options->GetAttendeeCode() : wxString();
}

wxString AppMeetingDialogHost::GetProfilePhone() const
{
    const NProfileDlg* profile = Profile(app_);
    return profile ? profile->GetPhone() : wxString();
}

wxString AppMeetingDialogHost::GetProfileVoipService() const
{
    const NProfileDlg* profile = Profile(app_);
    return profile ? profile->GetIPPhoneName() : wxString();
}

wxString AppMeetingDialogHost::GetProfileVoipId() const
{
    const NProfileDlg* profile = Profile(app_);
    return profile ? profile->GetIPPhoneID() : wxString();
}
