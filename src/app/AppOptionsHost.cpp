/*
 * Serves the options dialog from the application object and, for help, from the main window. Help
 * does nothing while no address can be found, and the wizard and the login prompt run with the
 * parent window that the caller passes in.
 */
#include "app/AppOptionsHost.h"

#include "app/NApp.h"
#include "mainframe/MainFrm.h"
#include "net/WebLinks.h"
#include "room/NLoginDlg.h"
#include "room/NSiteProfileWiz.h"
#include "util/Shell.h"

#include <wx/stattext.h>

// Hands out the file without the GetDeployment() test that AppMeetingHost::GetInitFile makes.
const InitFile* AppOptionsHost::GetInitFile() const { return app_.initFile; }

wxString AppOptionsHost::HelpUrl(const wxString& topic) const
{
    const WebLinks* links = app_.mainFrame ? app_.mainFrame->GetWebLinks() : nullptr;
    return links ? links->GetHelpUrl(topic) : wxString();
}

void AppOptionsHost::OpenHelp(const wxString& topic)
{
    const wxString url = HelpUrl(topic);
    if (!url.empty())
        OpenUrlOrFile(url, app_.mainFrame && app_.mainFrame->IsMeetingRunning(), false);
}

bool AppOptionsHost::RunSiteProfileWizard(wxWindow* parent, FtpProfile& profile)
{
    NSiteProfileWiz wizard(parent, NSiteProfileWiz::ID_WIZARD);
    wizard.SetHelpUrl(HelpUrl("Options"));
    // The wizard edits its own profile, and the result is copied back only after Run() succeeds,
    // so a cancelled wizard leaves the caller's profile unchanged.
    wizard.GetProfile() = profile;
    if (!wizard.Run())
        return false;
    profile = wizard.GetProfile();
    return true;
}

bool AppOptionsHost::AskSiteLogin(wxWindow* parent, const wxString& siteUrl, wxString& user, wxString& password,
                                  bool& remember)
{
    // The leading :: picks the free function; the bare name would find this member instead.
    return ::AskSiteLogin(parent, siteUrl, user, password, &remember);
}
