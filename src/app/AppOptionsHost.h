// The application's answers to what the options dialog needs of it: the
// product initialisation file, help pages, the site-profile wizard and the
// site login. NApp installs it before the main window builds its dialogs.
#pragma once

#include "options/OptionsHost.h"

class NApp;

class AppOptionsHost : public OptionsHost {
public:
    explicit AppOptionsHost(const NApp& app) : app_(app) {}

    const InitFile* GetInitFile() const override;
    void OpenHelp(const wxString& topic) override;
    bool RunSiteProfileWizard(wxWindow* parent, FtpProfile& profile) override;
    bool AskSiteLogin(wxWindow* parent, const wxString& siteUrl, wxString& user, wxString& password,
                      bool& remember) override;

private:
    // The help address of a topic; empty before the main window exists.
    wxString HelpUrl(const wxString& topic) const;

    const NApp& app_;
};
