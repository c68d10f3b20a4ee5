// The application's answers to what meetings need of it: the user id, the
// profile, the options, the product initialisation file, the language and
// the footer of published pages. NApp installs it once the main window exists.
#pragma once

#include "meeting/MeetingHost.h"

class NApp;

class AppMeetingHost : public MeetingHost {
public:
    explicit AppMeetingHost(const NApp& app) : app_(app) {}

    wxString GetUserID() const override;
    wxString GetProfileFullName() const override;
    wxWindow* GetParentWindow() const override;
    MeetingHostOptions GetOptions() const override;
    wxString GetProfilePicturePath() const override;
    const NProfileDlg* GetProfile() const override;
    AttendeeInfo GetProfileCard() const override;
    wxString GetHelpUrl(const wxString& topic) const override;
    bool IsMeetingRunning() const override;
    void KeepSiteLogin(const wxString& roomUrl, const wxString& user, const wxString& password,
                       bool remember) override;
    const InitFile* GetInitFile() const override;
    wxString GetDisplayName() const override;
    wxString GetVersionText() const override;
    wxString GetLocaleName() const override;
    wxString GetCreatedWithFooter() const override;
    bool IsDravoAgent(const wxString& agent) const override;

private:
    const NApp& app_;
};
