// What the options dialog needs of the application: the product
// initialisation file and the help pages. The application registers its
// host; until then a built-in one answers that there is no initialisation
// file and opens no help, so the dialog also stands on its own (tests).
#pragma once

#include <wx/string.h>

class FtpProfile;
class InitFile;
class wxWindow;

class OptionsHost {
public:
    virtual ~OptionsHost() = default;
    // The product initialisation file, or null when none was read. Owned by the host.
    virtual const InitFile* GetInitFile() const = 0;
    // Opens the help page of a topic; a new browser process while a meeting runs.
    virtual void OpenHelp(const wxString& topic) = 0;
    // Runs the site-profile wizard over a copy of profile; true when the user
    // finished it, the result then standing in profile. The built-in host has
    // no wizard and answers false.
    virtual bool RunSiteProfileWizard(wxWindow* parent, FtpProfile& profile);
    // Asks for the user name and password of a password-protected site whose
    // address is shown; true when the user answered with OK. remember receives
    // "Remember my password". The built-in host answers false.
    virtual bool AskSiteLogin(wxWindow* parent, const wxString& siteUrl, wxString& user, wxString& password,
                              bool& remember);
};

// Registers the host (not owned; null goes back to the built-in one). GUI thread only.
void SetOptionsHost(OptionsHost* host);
OptionsHost& GetOptionsHost();
