// Fixtures of the site-profile and audio-service tests: a host that runs the
// real site-profile wizard and login dialog, and a dialog under a private
// settings file.
#pragma once

#include "OptionsFixture.h"

#include <functional>
#include <string>
#include <vector>

class NSiteProfileWiz;

// The application's part as NApp plays it: the wizard runs modally over the
// profile; the login dialog asks for the site's login.
class ProfilesHost : public TestOptionsHost {
public:
    explicit ProfilesHost(const char* initXml = nullptr) : TestOptionsHost(initXml) {}
    bool RunSiteProfileWizard(wxWindow* parent, FtpProfile& profile) override;
    bool AskSiteLogin(wxWindow* parent, const wxString& siteUrl, wxString& user, wxString& password,
                      bool& remember) override;

    // Runs inside the wizard's loop and finishes or cancels it; without one, Cancel.
    std::function<void(NSiteProfileWiz*)> wizardActs;
    // Runs once, after the next wizard has closed and before its answer reaches the dialog.
    std::function<void()> afterWizard;
    int wizardRuns = 0;
    std::vector<std::string> loginSites;  // the address each login dialog showed
};

// Presses the wizard's Next through its four pages, Finish on the last.
void FinishWizard(NSiteProfileWiz* wizard);
// Presses Cancel on the wizard.
void CancelWizard(NSiteProfileWiz* wizard);

// A profile whose every field differs from the defaults; numbered by n.
FtpProfile SampleProfile(int n);
// Expects every field of the two profiles but the id and the from-init flag equal.
void ExpectSameSite(const FtpProfile& actual, const FtpProfile& expected);

// The names of the subgroups of "/FtpProfiles", in the store's order.
std::vector<std::string> ProfileGroups();
// The entries' texts of a choice, in order.
std::vector<std::string> Entries(const wxChoice* choice);
