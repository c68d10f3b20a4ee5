/*
 * Runs the real wizard and login dialog on behalf of the options dialog and supplies the sample
 * data and store readers the tests compare with. A test sets its callbacks on the host before the
 * click that opens the wizard; the host then queues the wizard's callback, runs the modal loop,
 * copies the profile back if finished, and calls the follow-up last. The readers work on the
 * global config object, so a test's settings must be installed first.
 */
#include "ProfilesFixture.h"

#include "net/FtpProfile.h"
#include "room/NLoginDlg.h"
#include "room/NSiteProfileWiz.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/stattext.h>

bool ProfilesHost::RunSiteProfileWizard(wxWindow* parent, FtpProfile& profile)
{
    ++wizardRuns;
    auto* wizard = new NSiteProfileWiz(parent, NSiteProfileWiz::ID_WIZARD);
    wizard->GetProfile() = profile;
    // Queued before Run, because Run blocks until the wizard ends; the call is then delivered by
    // the wizard's own event loop.
    wizard->CallAfter([this, wizard] {
        if (wizardActs)
            wizardActs(wizard);
        else
            CancelWizard(wizard);
    });
    const bool finished = wizard->Run();
    // The wizard works on its own copy, so after Cancel the caller's profile is unchanged.
    if (finished)
        profile = wizard->GetProfile();
    wizard->Destroy();
    if (afterWizard) {
        // Taken out and cleared before the call, so that another wizard opened by the callback
        // does not run it again.
        const std::function<void()> once = std::move(afterWizard);
        afterWizard = nullptr;
        once();
    }
    return finished;
}

bool ProfilesHost::AskSiteLogin(wxWindow* parent, const wxString& siteUrl, wxString& user, wxString& password,
                                bool& remember)
{
    loginSites.push_back(siteUrl.utf8_string());
    // The leading "::" picks the free function; without it the method would be looked up here
    // instead.
    return ::AskSiteLogin(parent, siteUrl, user, password, &remember);
}

namespace {

void Press(wxWindow* wizard, int id)
{
    wxWindow* button = wizard->FindWindow(id);
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

void FinishWizard(NSiteProfileWiz* wizard)
{
    for (int page = 0; page < 4; ++page)
        Press(wizard, wxID_FORWARD);
}

void CancelWizard(NSiteProfileWiz* wizard)
{
    Press(wizard, wxID_CANCEL);
}

FtpProfile SampleProfile(int n)
{
    FtpProfile p(wxString::Format("Site %d", n));
    p.server = wxString::Format("ftp%d.example.org", n);
    p.user = wxString::Format("host%d", n);
    p.password = wxString::Format("pw-%d-secret", n);
    p.folderPath = wxString::Format("/www/rooms%d/", n);
    p.folderUrl = wxString::Format("http://site%d.example.org/rooms%d/", n, n);
    // Even numbers are passive and odd ones are not, so a series of samples covers both values.
    p.passive = n % 2 == 0;
    p.phpExtension = "php5";
    p.defaultPage = "default.htm";
    p.permission = "755";
    return p;
}

void ExpectSameSite(const FtpProfile& actual, const FtpProfile& expected)
{
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.server, expected.server);
    EXPECT_EQ(actual.user, expected.user);
    EXPECT_EQ(actual.password, expected.password);
    EXPECT_EQ(actual.folderPath, expected.folderPath);
    EXPECT_EQ(actual.folderUrl, expected.folderUrl);
    EXPECT_EQ(actual.passive, expected.passive);
    EXPECT_EQ(actual.phpExtension, expected.phpExtension);
    EXPECT_EQ(actual.defaultPage, expected.defaultPage);
    EXPECT_EQ(actual.permission, expected.permission);
}

std::vector<std::string> ProfileGroups()
{
    std::vector<std::string> groups;
    wxConfigBase* config = wxConfigBase::Get(false);
    // Listing groups works on the current path, which other users of the config share; it is put
    // back afterwards.
    const wxString old = config->GetPath();
    config->SetPath("/FtpProfiles");
    wxString group;
    long cookie = 0;
    for (bool more = config->GetFirstGroup(group, cookie); more; more = config->GetNextGroup(group, cookie))
        groups.push_back(group.utf8_string());
    config->SetPath(old);
    return groups;
}

std::vector<std::string> Entries(const wxChoice* choice)
{
    std::vector<std::string> texts;
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        texts.push_back(choice->GetString(i).utf8_string());
    return texts;
}
