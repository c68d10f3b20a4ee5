// Site profiles in the options store: the lists and "/FtpProfiles", the
// settings of an earlier version, the deployment's presets, export and import
// of ".nfi" files, and the profile buttons with the real site-profile wizard.
#include "ProfilesFixture.h"

#include "net/LocalSite.h"
#include "net/FtpInfoFile.h"
#include "net/FtpProfile.h"
#include "options/ProfileRules.h"
#include "room/NSiteProfileWiz.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wizard.h>

using namespace testsupport;

namespace {

// Two hosting services, own sites allowed.
const char kPresetsInitFile[] = R"(<dravoInit vendor="Vendor Ltd" vendorId="R-7">
  <ftpProfile profileName="Hosted A" serverAddress="nftp" loginName="a" password="pa" ftpDirURL="http://a.example/" allowEdit="true"/>
  <ftpProfile profileName="Hosted B" serverAddress="nftp" loginName="b" password="pb" ftpDirURL="http://b.example/" allowEdit="true"/>
</dravoInit>)";

// One hosting service; the host may not use his own site.
const char kServiceOnlyInitFile[] = R"(<dravoInit vendor="Vendor Ltd">
  <ftpProfile profileName="Hosted A" serverAddress="nftp" loginName="a" password="pa" ftpDirURL="http://a.example/" allowEdit="false"/>
</dravoInit>)";

// Writes own-site profiles the way the dialog does and flushes the store.
void StoreProfiles(NOptionsDlg& dialog, int count)
{
    // The assignment overwrites whatever entry is selected, so it relies on AddProfile leaving the
    // new one selected. SampleProfile(i) carries the same "Site i" name, which keeps the label in
    // the list and the name in the profile equal.
    for (int i = 0; i < count; ++i) {
        dialog.AddProfile(wxString::Format("Site %d", i));
        *dialog.GetSelectedProfile() = SampleProfile(i);
    }
    // SaveSettings puts the profiles into the global config object and Flush brings them to disk.
    // Without the flush, a test that reads the file's bytes or opens it a second time could miss
    // them.
    dialog.SaveSettings();
    wxConfigBase::Get()->Flush();
}

// Answers modal dialogs without showing them: file dialogs get the path,
// message boxes the answer; their texts are kept.
class DialogAnswers : public wxModalDialogHook {
public:
    // The hook is active exactly as long as the object lives, so a test decides by the place of
    // its declaration from which point on dialogs are answered.
    DialogAnswers() { Register(); }
    ~DialogAnswers() override { Unregister(); }
    wxString filePath;           // empty: Cancel
    int messageAnswer = wxID_NO;
    std::vector<std::string> fileNames;  // the names file dialogs proposed
    std::vector<std::string> messages;

protected:
    // wxWidgets calls this before a modal dialog is shown. wxID_NONE lets the dialog run as usual;
    // any other value becomes the result of ShowModal and the dialog never appears.
    int Enter(wxDialog* dialog) override
    {
        // The options dialog, known by its title, and the wizard are what the tests operate, so
        // both must really run.
        if (dialog->GetTitle() == "Options" || dynamic_cast<wxWizard*>(dialog))
            return wxID_NONE;
        if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
            // The proposal is noted before the path is looked at, so a cancelled file dialog
            // leaves its name here too.
            fileNames.push_back(files->GetFilename().utf8_string());
            if (filePath.empty())
                return wxID_CANCEL;
            // The caller asks the dialog for its path after wxID_OK, so the path has to be set on
            // the dialog itself.
            files->SetPath(filePath);
            return wxID_OK;
        }
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            messages.push_back(box->GetMessage().utf8_string());
            return messageAnswer;
        }
        // An unforeseen dialog fails the test but is still cancelled; shown, it would wait for a
        // user who isn't there.
        ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// The wizard's first page, which carries the note on a site of one's own.
const WSPage* LocalSiteNotePage(NSiteProfileWiz* wizard)
{
    // Children are listed in the order of their creation, so the first WSPage among them is the
    // page that was created first. Buttons and other children fail the cast and are passed over.
    for (wxWindow* child : wizard->GetChildren()) {
        if (auto* page = dynamic_cast<const WSPage*>(child))
            return page;
    }
    return nullptr;
}

}  // namespace

// Writes twelve profiles, then loads them through a second store opened on the same file. Twelve
// goes past index 9, where names without a leading zero would sort "Profile10" before "Profile2"
// and mix up the order.
TEST(SiteProfileStore, TwelveProfilesComeBackInTheirOrder)
{
    TempSettings settings;
    ProfilesHost host;
    NOptionsDlg* dialog = MakeOptionsDialog();
    StoreProfiles(*dialog, 12);
    dialog->Destroy();
    EXPECT_EQ(ProfileGroups(), (std::vector<std::string>{"Profile00", "Profile01", "Profile02", "Profile03",
                                                         "Profile04", "Profile05", "Profile06", "Profile07",
                                                         "Profile08", "Profile09", "Profile10", "Profile11"}));
    // The passwords are in the file, but never in the clear.
    EXPECT_EQ(ReadBytes(settings.FilePath()).find("pw-3-secret"), std::string::npos);

    // The second store has only what reached the file. It becomes the global config, so the next
    // dialog loads from it and not from the memory of the first store.
    std::unique_ptr<SettingsStore> again = settings.Reopen();
    wxConfigBase* previous = wxConfigBase::Set(again.get());
    dialog = MakeOptionsDialog();
    // An assertion and not an expectation, because the loop below asks for the client data of the
    // entries 0 to 11 and dereferences it.
    ASSERT_EQ(dialog->siteProfileChoice->GetCount(), 12u);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const auto* profile = static_cast<FtpProfile*>(dialog->siteProfileChoice->GetClientData(i));
        ExpectSameSite(*profile, SampleProfile(i));
        EXPECT_EQ(dialog->siteProfileChoice->GetString(i), SampleProfile(i).name);
    }
    dialog->Destroy();
    // The global pointer must leave the second store before that store is destroyed at the end of
    // the test, and the fixture gets back the config it had set.
    wxConfigBase::Set(previous);
}

// Builds the earlier layout by saving with the present code and then exchanging keys, loads it,
// and checks the result three times: in the dialog's fields, in the store right after loading, and
// after a save.
TEST(SiteProfileStore, SettingsOfAnEarlierVersionAreCarriedOver)
{
    // With a defaultName the old index counted the service as entry 0. So 0 means the service,
    // while 2 means the own profile 2 - 1 = 1. With an empty name nothing preceded the profiles,
    // and 2 stays 2.
    const struct {
        const char* defaultName;
        int currentProfile;
        bool chooseService;
        int currentService;
        // Differs from currentProfileAfter only where nothing was chosen: the store keeps -1 while
        // the dialog works with 0.
        int storedProfile;  // written back at loading
        int currentProfileAfter;
    } cases[] = {
        // The old list began with the hosting service.
        {"Hosted A", 0, true, 0, 0, 0},
        {"Hosted A", 2, false, 0, 1, 1},
        // Nothing was chosen: the defaults stay; the index is brought into the list.
        {"Hosted A", -1, true, 0, -1, 0},
        {"", 2, true, 0, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.defaultName) + " " + std::to_string(c.currentProfile));
        TempSettings settings;
        // The presets list "Hosted A" first, so the old default name belongs to the service with
        // index 0, the value expected in currentService.
        ProfilesHost host(kPresetsInitFile);
        {
            NOptionsDlg* writer = MakeOptionsDialog();
            StoreProfiles(*writer, 3);
            writer->Destroy();
        }
        wxConfigBase* config = wxConfigBase::Get();
        config->SetPath("/FtpProfiles");
        // These three keys belong to the present layout, and DefaultProfileName below to the
        // earlier one. They have to go so that the dialog must derive the choice from the old
        // index and name.
        config->DeleteEntry("CurrentService");
        config->DeleteEntry("ChooseService");
        config->DeleteEntry("ChooseProfile");
        config->Write("CurrentProfile", c.currentProfile);
        config->Write("DefaultProfileName", c.defaultName);
        config->Write("AttendeeCode", "4321");  // an audio key of the same era
        // The path is state of the shared config object. Left at "/FtpProfiles", it would make
        // later relative keys resolve inside that group.
        config->SetPath("/");

        NOptionsDlg* dialog = MakeOptionsDialog();
        EXPECT_EQ(dialog->ChooseService, c.chooseService);
        EXPECT_EQ(dialog->ChooseProfile, !c.chooseService);
        EXPECT_EQ(dialog->CurrentService, c.currentService);
        EXPECT_EQ(dialog->CurrentProfile, c.currentProfileAfter);
        // From here the store is examined before any SaveSettings, so these values can only have
        // been written while the dialog was loading.
        config->SetPath("/FtpProfiles");
        EXPECT_FALSE(config->HasEntry("DefaultProfileName"));
        // The default handed to each read is a value the case does not expect: the opposite flag
        // here, -9 for the numbers below. A key that was not written therefore fails the check
        // instead of passing by its default.
        EXPECT_EQ(config->ReadBool("ChooseService", !c.chooseService), c.chooseService);
        EXPECT_EQ(config->ReadBool("ChooseProfile", c.chooseService), !c.chooseService);
        EXPECT_EQ(config->ReadLong("CurrentService", -9), c.currentService);
        EXPECT_EQ(config->ReadLong("CurrentProfile", -9), c.storedProfile);
        config->SetPath("/");
        // Saving rewrites the group: the older audio key goes, the profiles stay.
        dialog->SaveSettings();
        EXPECT_FALSE(config->HasEntry("/FtpProfiles/AttendeeCode"));
        EXPECT_EQ(ProfileGroups(), (std::vector<std::string>{"Profile00", "Profile01", "Profile02"}));
        dialog->Destroy();
    }
}

// Each case stores the same choice, the own site, and varies only the init file. The choice
// survives where own sites are allowed and gives way to the service where they are not.
TEST(SiteProfileStore, TheDeploymentDecidesWhichListIsUsed)
{
    const struct {
        const char* name;
        const char* init;
        std::vector<std::string> services;
        bool ownSiteEnabled;
        bool chooseService;
    } cases[] = {
        // The stored choice is the own site.
        {"own sites not allowed", kServiceOnlyInitFile, {"Hosted A"}, false, true},
        {"no hosting service listed", nullptr, {}, true, false},
        {"two services, own sites allowed", kPresetsInitFile, {"Hosted A", "Hosted B"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempSettings settings;
        ProfilesHost host(c.init);
        // The choice must be in the store before the dialog is made, since the dialog takes its
        // fields from there. Absolute keys leave the config's current path alone.
        wxConfigBase::Get()->Write("/FtpProfiles/CurrentService", 0);
        wxConfigBase::Get()->Write("/FtpProfiles/ChooseProfile", true);
        wxConfigBase::Get()->Write("/FtpProfiles/ChooseService", false);
        NOptionsDlg* dialog = MakeOptionsDialog();
        EXPECT_EQ(Entries(dialog->hostingChoice), c.services);
        // An empty list of services is no choice and is not shown.
        EXPECT_EQ(dialog->hostingRadio->IsShown(), !c.services.empty());
        EXPECT_EQ(dialog->hostingChoice->IsShown(), !c.services.empty());
        EXPECT_EQ(dialog->ownSiteRadio->IsEnabled(), c.ownSiteEnabled);
        EXPECT_EQ(dialog->ChooseService, c.chooseService);
        EXPECT_EQ(dialog->ChooseProfile, !c.chooseService);
        // Each entry of the hosting list carries its profile as client data; the flag tells
        // presets from the user's own profiles.
        for (unsigned i = 0; i < dialog->hostingChoice->GetCount(); ++i)
            EXPECT_TRUE(static_cast<FtpProfile*>(dialog->hostingChoice->GetClientData(i))->fromInit);
        // Compares addresses, not text: the table holds the pointer to this very constant. In this
        // case the service has to be the profile in effect although the store named the own site.
        if (c.init == kServiceOnlyInitFile) {
            ASSERT_NE(dialog->GetCurrentProfile(), nullptr);
            EXPECT_EQ(dialog->GetCurrentProfile()->name, "Hosted A");
        }
        dialog->Destroy();
    }
}

// Sends one profile through the export and import buttons. It is deleted in between, so what comes
// back can only stem from the file.
TEST(SiteProfileFiles, ExportedProfileIsValidXmlAndImportsWithEveryField)
{
    // A missing tool fails the test instead of skipping it, and FAIL also leaves the test body at
    // this point.
    if (!HaveProgram("xmllint"))
        FAIL() << "xmllint is missing (package libxml2-utils)";
    TempSettings settings;
    ProfilesHost host;
    TempDir dir;
    NOptionsDlg* dialog = MakeOptionsDialog();
    FtpProfile sample = SampleProfile(4);
    // An address as the name makes the export derive a file name from it: the scheme and the last
    // slash go, and the other dots and slashes turn into underscores, giving "rooms_example_meet".
    sample.name = "http://rooms.example/meet/";
    // Contains the five characters that XML has predefined entities for. Written raw, the "<" and
    // "&" alone would make the file malformed.
    sample.password = "p<&\"'>w";
    // The web server's login is a secret of this computer: the file has no
    // place for it, and it is not exported.
    sample.siteUser = "w3b-user";
    sample.sitePassword = "w3b-secret";
    dialog->AddProfile(sample.name);
    *dialog->GetSelectedProfile() = sample;

    DialogAnswers answers;
    answers.filePath = wxString::FromUTF8(dir.File("exported.nfi"));
    Click(dialog->exportProfileButton, wxEVT_BUTTON);
    EXPECT_EQ(answers.fileNames, std::vector<std::string>{"rooms_example_meet"});
    std::string lint;
    // xmllint ends with 0 only for a well-formed file; its output is kept to be printed when the
    // check fails.
    EXPECT_EQ(RunCommand({"xmllint", "--noout", dir.File("exported.nfi")}, &lint), 0) << lint;
    EXPECT_EQ(ReadBytes(dir.File("exported.nfi")).find("p<&"), std::string::npos);
    for (const char* secret : {"w3b-user", "w3b-secret"})
        EXPECT_EQ(ReadBytes(dir.File("exported.nfi")).find(secret), std::string::npos) << secret;

    dialog->DeleteSelectedProfile();
    EXPECT_EQ(dialog->siteProfileChoice->GetCount(), 0u);
    answers.filePath = wxString::FromUTF8(dir.File("exported.nfi"));
    Click(dialog->importProfileButton, wxEVT_BUTTON);
    ASSERT_NE(dialog->GetSelectedProfile(), nullptr);
    // ExpectSameSite does not compare siteUser and sitePassword, so the sample can still serve as
    // the expected value although those two stay out of the file.
    ExpectSameSite(*dialog->GetSelectedProfile(), sample);
    EXPECT_EQ(dialog->webSiteStatus->GetLabel(), "");
    // The import was saved at once.
    EXPECT_EQ(ProfileGroups(), std::vector<std::string>{"Profile00"});
    dialog->Destroy();
}

// An address loses its scheme and its closing slash, and its dots and slashes become underscores.
// A plain name keeps its space, and an empty one stays empty.
TEST(SiteProfileFiles, ProposedFileNames)
{
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"http://site.example/rooms/", "site_example_rooms"},
        {"https://www.site.example/a/b/", "www_site_example_a_b"},
        {"http://site.example", "site_example"},
        {"My site", "My site"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProfileFileName(c.name), c.file) << c.name;
}

// Each refused file must leave three traces: a false result, a status text with the bare file
// name, and a list that is still empty. The dialog is shared by the cases, so an entry added by
// one would show in all later ones.
TEST(SiteProfileFiles, ImportRefusesFilesThatAreUnreadableOrCarryABadExtension)
{
    TempSettings settings;
    ProfilesHost host;
    TempDir dir;
    const struct {
        const char* name;
        const char* extension;  // null: not a profile file at all
    } cases[] = {
        {"not xml", nullptr},
        {"query in extension", "php?x=1"},
        {"path in extension", "../a"},
        {"quote in extension", "php'"},
        {"empty extension", ""},
        {"nine characters", "phpphpphp"},
    };
    NOptionsDlg* dialog = MakeOptionsDialog();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("bad site.nfi");
        if (c.extension) {
            // The file is written by the same class the export format belongs to, from an
            // otherwise complete sample. Only the extension differs from a good profile, so the
            // refusal has to come from it.
            FtpInfoFile file(wxString::FromUTF8(path));
            FtpProfile profile = SampleProfile(1);
            profile.phpExtension = wxString::FromUTF8(c.extension);
            file.SetFromProfile(profile);
            ASSERT_TRUE(file.Save());
        } else {
            ASSERT_TRUE(WriteBytes(path, "not a profile"));
        }
        // Called directly with a path, so no file dialog is involved and no DialogAnswers is
        // needed.
        EXPECT_FALSE(dialog->ImportProfileFile(wxString::FromUTF8(path)));
        EXPECT_EQ(dialog->webSiteStatus->GetLabel(), "Couldn't read file 'bad site.nfi'.");
        EXPECT_EQ(dialog->siteProfileChoice->GetCount(), 0u);
    }
    // Extensions the site scripts accept.
    for (const char* extension : {"php", "php5", "PHP", "phtml"})
        EXPECT_TRUE(IsValidPhpExtension(extension)) << extension;
    dialog->Destroy();
}

// The road of a first start without a site: the wizard opens, and its first
// page names the command that makes and starts a site on this computer (the
// tests run from a build in the source checkout: its run script).
TEST(SiteProfileButtons, OwnSiteWithoutProfilesOpensTheWizardAndCancelChangesNothing)
{
    TempSettings settings;
    // No profile is stored in the fresh settings, so choosing the own site below finds an empty
    // list, which is what brings up the wizard.
    ProfilesHost host(kPresetsInitFile);
    NOptionsDlg* dialog = MakeOptionsDialog();
    DialogAnswers answers;
    // The host calls this from inside the wizard's modal loop, when its pages already exist and
    // can be examined.
    host.wizardActs = [](NSiteProfileWiz* wizard) {
        const WSPage* first = LocalSiteNotePage(wizard);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->localSiteNote->IsShown());
        EXPECT_NE(first->localSiteNote->GetLabel().Find(LocalSiteCommand()), wxNOT_FOUND);
        EXPECT_NE(first->localSiteNote->GetLabel().Find("/scripts/run"), wxNOT_FOUND);
        CancelWizard(wizard);
    };
    // Runs after the cancelled wizard is closed, while the options dialog is still in its own
    // modal loop. The checks that need the wizard to be over belong here, and so does the EndModal
    // that lets ShowAndAct return.
    host.afterWizard = [&] {
        EXPECT_EQ(dialog->siteProfileChoice->GetCount(), 0u);
        // With no profile selected there is nothing to edit, so the count stays at the one run
        // that is already over.
        Click(dialog->editProfileButton, wxEVT_BUTTON);
        EXPECT_EQ(host.wizardRuns, 1);
        // Delete with nothing selected asks about an empty name.
        answers.messageAnswer = wxID_YES;
        Click(dialog->deleteProfileButton, wxEVT_BUTTON);
        EXPECT_EQ(answers.messages, std::vector<std::string>{"Do you want to delete ''?"});
        dialog->EndModal(wxID_CANCEL);
    };
    ShowAndAct(dialog, [&] {
        // SetValue changes the button without sending an event, so the click has to be delivered
        // separately for the dialog to react.
        dialog->ownSiteRadio->SetValue(true);
        Click(dialog->ownSiteRadio, wxEVT_RADIOBUTTON);
        EXPECT_EQ(host.wizardRuns, 0);  // only once the click is over
        EXPECT_FALSE(dialog->hostingChoice->IsEnabled());
        EXPECT_FALSE(dialog->hostingRadio->GetValue());
        EXPECT_TRUE(dialog->addProfileButton->IsEnabled());
    });
    EXPECT_EQ(host.wizardRuns, 1);
    dialog->Destroy();
}

// Adds, edits and deletes one profile with the dialog's buttons and looks into the store after
// each step. SaveSettings is not called here, so what is found there was saved by the button's own
// handling.
TEST(SiteProfileButtons, AddEditAndDeleteGoThroughTheWizardAndAreSavedAtOnce)
{
    TempSettings settings;
    ProfilesHost host;
    NOptionsDlg* dialog = MakeOptionsDialog();
    DialogAnswers answers;
    // Four presses lead through the wizard: past the first page, past the address, past the server
    // data, and Finish on the last page, whose button keeps the id wxID_FORWARD.
    host.wizardActs = [](NSiteProfileWiz* wizard) {
        wxWindow* next = wizard->FindWindow(wxID_FORWARD);
        auto press = [&] {
            wxCommandEvent event(wxEVT_BUTTON, wxID_FORWARD);
            event.SetEventObject(next);
            next->GetEventHandler()->ProcessEvent(event);
        };
        press();
        static_cast<wxTextCtrl*>(wizard->FindWindow(WSPage1::ID_FOLDER_URL))->SetValue("site.example/rooms");
        press();
        static_cast<wxRadioButton*>(wizard->FindWindow(WSPage2::ID_FTP_MODE))->SetValue(true);
        static_cast<wxTextCtrl*>(wizard->FindWindow(WSPage2::ID_SERVER))->SetValue("ftp.site.example");
        static_cast<wxTextCtrl*>(wizard->FindWindow(WSPage2::ID_LOGIN))->SetValue("host");
        static_cast<wxTextCtrl*>(wizard->FindWindow(WSPage2::ID_PASSWORD))->SetValue("wizard-secret");
        static_cast<wxTextCtrl*>(wizard->FindWindow(WSPage2::ID_FOLDER_PATH))->SetValue("www/rooms");
        press();
        press();
    };
    // No server answers at these names: Finish says so and is finished anyway.
    answers.messageAnswer = wxID_YES;
    Click(dialog->addProfileButton, wxEVT_BUTTON);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_NE(answers.messages[0].find("FTP: couldn't log in."), std::string::npos) << answers.messages[0];
    EXPECT_NE(answers.messages[0].find("Finish it anyway?"), std::string::npos) << answers.messages[0];
    // Asserted, because the selected profile is dereferenced right after and must exist.
    ASSERT_EQ(Entries(dialog->siteProfileChoice), std::vector<std::string>{"http://site.example/rooms/"});
    FtpProfile* added = dialog->GetSelectedProfile();
    EXPECT_EQ(added->name, "http://site.example/rooms/");
    EXPECT_EQ(added->server, "ftp.site.example");
    EXPECT_EQ(added->user, "host");
    EXPECT_EQ(added->password, "wizard-secret");
    EXPECT_EQ(added->folderPath, "/www/rooms/");
    EXPECT_EQ(ProfileGroups(), std::vector<std::string>{"Profile00"});
    EXPECT_EQ(wxConfigBase::Get()->Read("/FtpProfiles/Profile00/DirURL"), "http://site.example/rooms/");

    // Edit: the wizard starts from the profile; a new address renames the entry.
    host.wizardActs = [](NSiteProfileWiz* wizard) {
        // The host copied the selected profile into the wizard before running it, so the password
        // entered on adding must be there.
        EXPECT_EQ(wizard->GetProfile().password, "wizard-secret");
        // A profile with its site needs no word on a site of one's own.
        const WSPage* first = LocalSiteNotePage(wizard);
        ASSERT_NE(first, nullptr);
        EXPECT_FALSE(first->localSiteNote->IsShown());
        // Changes the wizard's copy directly instead of typing into a page. The messageAnswer is
        // still Yes from the adding, so a question at Finish does not hold the wizard up.
        wizard->GetProfile().folderUrl = "http://other.example/";
        FinishWizard(wizard);
    };
    // Taken by value before the edit, so that the comparison afterwards does not depend on the old
    // pointer.
    const int32_t id = added->id;
    Click(dialog->editProfileButton, wxEVT_BUTTON);
    EXPECT_EQ(Entries(dialog->siteProfileChoice), std::vector<std::string>{"http://other.example/"});
    // The id stays the same across an edit although name and address change, so it, and not the
    // name, identifies the profile.
    EXPECT_EQ(dialog->GetSelectedProfile()->id, id);
    EXPECT_EQ(wxConfigBase::Get()->Read("/FtpProfiles/Profile00/ProfileName"), "http://other.example/");

    // Delete: No keeps it, Yes removes it and saves.
    answers.messageAnswer = wxID_NO;
    Click(dialog->deleteProfileButton, wxEVT_BUTTON);
    EXPECT_EQ(dialog->siteProfileChoice->GetCount(), 1u);
    answers.messageAnswer = wxID_YES;
    Click(dialog->deleteProfileButton, wxEVT_BUTTON);
    // The messages pile up over the whole test, beginning with the wizard's question, so only the
    // last one belongs to this click.
    EXPECT_EQ(answers.messages.back(), "Do you want to delete 'http://other.example/'?");
    EXPECT_EQ(dialog->siteProfileChoice->GetCount(), 0u);
    EXPECT_TRUE(ProfileGroups().empty());
    dialog->Destroy();
}

// Deletes the middle entry first. Then "c" moves up to index 1 and is selected; deleting it leaves
// no entry at that place, and the selection falls back to "a".
TEST(SiteProfileButtons, DeletingSelectsTheNeighbour)
{
    TempSettings settings;
    ProfilesHost host;
    NOptionsDlg* dialog = MakeOptionsDialog();
    for (const char* name : {"a", "b", "c"})
        dialog->AddProfile(name);
    // Adding selects the newest entry, so the middle one has to be chosen explicitly.
    dialog->siteProfileChoice->SetSelection(1);
    dialog->DeleteSelectedProfile();
    EXPECT_EQ(dialog->siteProfileChoice->GetStringSelection(), "c");
    dialog->DeleteSelectedProfile();
    EXPECT_EQ(dialog->siteProfileChoice->GetStringSelection(), "a");
    dialog->DeleteSelectedProfile();
    EXPECT_EQ(dialog->siteProfileChoice->GetSelection(), wxNOT_FOUND);
    dialog->DeleteSelectedProfile();  // nothing left: nothing happens
    dialog->Destroy();
}
