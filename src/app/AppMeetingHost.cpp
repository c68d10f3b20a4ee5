/*
 * Collects what meetings ask for from two places. User id, profile, options, help links and the
 * running state come through app_.mainFrame, which is tested on each call, so a missing window or
 * dialog yields an empty string, null, false or a default-built value. Display name, version,
 * locale and initialisation file come from the application object itself and need no main window.
 */
#include "app/AppMeetingHost.h"

#include "app/NApp.h"
#include "mainframe/MainFrm.h"
#include "net/WebLinks.h"
#include "options/NProfileDlg.h"
#include "options/OptionsDlg.h"

wxString AppMeetingHost::GetUserID() const { return app_.mainFrame ? app_.mainFrame->GetUserID() : wxString(); }

wxString AppMeetingHost::GetProfileFullName() const
{
    const NProfileDlg* profile = app_.mainFrame ? app_.mainFrame->GetProfileDialog() : nullptr;
    return profile ? profile->GetFullName() : wxString();
}

// Without a main window this is null, which wxWidgets takes as no parent.
wxWindow* AppMeetingHost::GetParentWindow() const { return app_.mainFrame; }

MeetingHostOptions AppMeetingHost::GetOptions() const
{
    MeetingHostOptions options;
    const NOptionsDlg* dialog = app_.mainFrame ? app_.mainFrame->GetOptionsDialog() : nullptr;
    // Without an options dialog the caller gets MeetingHostOptions as it is default-built, not an
    // error.
    if (!dialog) return options;
    options.attendeeSoundIndex = dialog->AttendeeSoundIndex;
    options.raiseHandSoundIndex = dialog->RaiseHandSoundIndex;
    options.messageSoundIndex = dialog->MessageSoundIndex;
    options.videoServerUrl = dialog->GetVideoServerUrl();
    options.enableVideoChoice = dialog->EnableVideoChoice;
    options.videoHost = dialog->VideoHost;
    // GetVideoServer may give null; options.videoServer then keeps its default value.
    if (const VideoServer* server = dialog->GetVideoServer()) options.videoServer = *server;
    return options;
}

wxString AppMeetingHost::GetProfilePicturePath() const
{
    const NProfileDlg* profile = app_.mainFrame ? app_.mainFrame->GetProfileDialog() : nullptr;
    // The && binds before the ?:, so the path is given only when a profile exists and it has a
    // picture; otherwise the result is empty.
    return profile && profile->HasPicture() ? profile->GetPicturePath() : wxString();
}

const NProfileDlg* AppMeetingHost::GetProfile() const
{
    return app_.mainFrame ? app_.mainFrame->GetProfileDialog() : nullptr;
}

AttendeeInfo AppMeetingHost::GetProfileCard() const
{
    AttendeeInfo card;
    if (const NProfileDlg* profile = GetProfile()) profile->GetProfile(card);
    return card;
}

wxString AppMeetingHost::GetHelpUrl(const wxString& topic) const
{
    const WebLinks* links = app_.mainFrame ? app_.mainFrame->GetWebLinks() : nullptr;
    return links ? links->GetHelpUrl(topic) : wxString();
}

bool AppMeetingHost::IsMeetingRunning() const { return app_.mainFrame && app_.mainFrame->IsMeetingRunning(); }

void AppMeetingHost::KeepSiteLogin(const wxString& roomUrl, const wxString& user, const wxString& password,
                                   bool remember)
{
    if (app_.mainFrame) app_.mainFrame->KeepSiteLogin(roomUrl, user, password, remember);
}

// The file counts as loaded when the start-up read its switches.
const InitFile* AppMeetingHost::GetInitFile() const { return app_.GetDeployment() ? app_.initFile : nullptr; }

wxString AppMeetingHost::GetDisplayName() const { return app_.displayName; }

wxString AppMeetingHost::GetVersionText() const { return app_.version.GetText(); }

wxString AppMeetingHost::GetLocaleName() const { return app_.language.GetLocaleName(); }

wxString AppMeetingHost::GetCreatedWithFooter() const
{
    // Uses GetInitFile() rather than app_.initFile, so the footer is built with a null file as
    // long as GetDeployment() gives nothing.
    return FormatCreatedWithFooter(app_.displayName, app_.version.GetText(), GetInitFile());
}

// The NApp:: qualifier matters: the bare name would find this member and call itself without end.
bool AppMeetingHost::IsDravoAgent(const wxString& agent) const { return NApp::IsDravoAgent(agent); }
