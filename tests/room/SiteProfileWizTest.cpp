// The site-profile wizard: what each page makes of the typed values, the URL
// check against a real web server, browsing a real FTP server for the folder,
// and whole runs through the four pages for a new and an edited profile.
#include "RoomDialogsTest.h"

#include "room/NFtpBrowserDlg.h"
#include "room/NLoginDlg.h"
#include "room/NSiteProfileWiz.h"
#include "room/RoomPictures.h"
#include "net/SiteConnection.h"
#include "room/SiteProfileText.h"
#include "support/ApacheServer.h"
#include "support/FtpServer.h"
#include "support/GermanCatalog.h"
#include "support/LabelFits.h"
#include "support/PhpServer.h"
#include "util/MessageBox.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using roomtest::Click;
using roomtest::FindChild;
using testsupport::FtpServer;
using testsupport::PhpServer;
using testsupport::TempDir;

namespace {

// Walks the wizard's direct children and returns the first one that dynamic_cast accepts as Page.
// With no match it records a failure and returns nullptr, but ADD_FAILURE does not stop the test,
// so a caller that wants a clean stop has to assert the pointer before using it.
template <typename Page>
Page* FindPage(NSiteProfileWiz* wizard)
{
    for (wxWindow* child : wizard->GetChildren()) {
        if (auto* page = dynamic_cast<Page*>(child))
            return page;
    }
    ADD_FAILURE() << "page missing";
    return nullptr;
}

// Presses the wizard's Next (Finish on the last page) or Back button.
void Press(NSiteProfileWiz* wizard, int id)
{
    // The tests read GetCurrentPage() straight after this call, so they rely on the page change
    // being finished when Click returns.
    Click(wizard, id);
}

// Answers the dialog of type T with what act returns, without showing it.
template <typename T>
class AnswerDialog : public wxModalDialogHook {
public:
    // The hook is active from construction to destruction. An object must therefore be in scope
    // before the click that opens the dialog, and it stops answering at the end of its block.
    explicit AnswerDialog(std::function<int(T*)> act) : act_(std::move(act)) { Register(); }
    ~AnswerDialog() override { Unregister(); }
    // Counts each modal dialog that opens, also one of the wrong type, so a check for exactly one
    // call rules out a second dialog as well.
    int calls = 0;

protected:
    // wxWidgets calls this from ShowModal() before anything appears. A result other than wxID_NONE
    // becomes ShowModal()'s own result and the dialog stays hidden, so act must return a real
    // button id; wxID_NONE would open the dialog and block the test.
    int Enter(wxDialog* dialog) override
    {
        ++calls;
        if (auto* wanted = dynamic_cast<T*>(dialog))
            return act_(wanted);
        // The failure is recorded, and Cancel is returned so that the stray dialog does not wait
        // for a user.
        ADD_FAILURE() << "unexpected dialog";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<int(T*)> act_;
};

// Gives each test a parentless wizard of its own. A test may put another wizard into the pointer
// as long as it destroys the old one first, because TearDown destroys whichever is there at the
// end.
class SiteProfileWizTest : public ::testing::Test {
protected:
    void SetUp() override { wizard = new NSiteProfileWiz(nullptr, NSiteProfileWiz::ID_WIZARD); }
    // A wxWidgets top-level window is ended with Destroy(), which puts off the deletion until
    // pending events are done; a plain delete could leave events aimed at a dead window.
    void TearDown() override { wizard->Destroy(); }

    NSiteProfileWiz* wizard = nullptr;
};

TEST_F(SiteProfileWizTest, PagesTidyWhatWasTyped)
{
    WSPage1* address = FindPage<WSPage1>(wizard);
    WSPage2* account = FindPage<WSPage2>(wizard);
    ASSERT_TRUE(address && account);
    // A reference to the wizard's own profile: the table below keeps pointers to its members and
    // reads them again after each transfer. A copy would never show the stored values.
    const FtpProfile& profile = wizard->GetProfile();
    // The server and folder path belong to FTP mode alone, so that mode is chosen before their
    // rows run.
    account->ftpModeRadio->SetValue(true);
    const struct {
        wxWizardPage* page;
        wxTextCtrl* field;
        const wxString* kept;
        const char* typed;
        const char* stored;
    } cases[] = {
        {address, address->folderUrlText, &profile.folderUrl, "www.site.example/meeting",
         "http://www.site.example/meeting/"},
        {address, address->folderUrlText, &profile.folderUrl, "https://site.example/meeting",
         "https://site.example/meeting/"},
        {address, address->folderUrlText, &profile.folderUrl, "HTTP://site.example/m/", "HTTP://site.example/m/"},
        {address, address->folderUrlText, &profile.folderUrl, "site.example/go?to=http://elsewhere",
         "http://site.example/go?to=http://elsewhere/"},
        {address, address->folderUrlText, &profile.folderUrl, "", ""},
        {account, account->serverText, &profile.server, "ftp://ftp.site.example", "ftp.site.example"},
        {account, account->serverText, &profile.server, "ftp.site.example", "ftp.site.example"},
        {account, account->folderPathText, &profile.folderPath, "meeting", "/meeting/"},
        {account, account->folderPathText, &profile.folderPath, "/meeting/", "/meeting/"},
        {account, account->folderPathText, &profile.folderPath, "www/meeting", "/www/meeting/"},
        {account, account->folderPathText, &profile.folderPath, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        c.field->SetValue(c.typed);
        // The transfer does the tidying and writes the result to two places, the field and the
        // profile, so both are compared with the same stored text.
        EXPECT_TRUE(c.page->TransferDataFromWindow());
        EXPECT_EQ(c.field->GetValue(), c.stored);
        EXPECT_EQ(*c.kept, c.stored);
    }
}

// The FTP server's fields, the passive connection and the folder path with
// their labels and buttons show only in FTP mode: script mode, where the
// page starts, uses none of them, and the login moves up under the mode.
TEST_F(SiteProfileWizTest, TheServerAndFolderShowOnlyInFtpMode)
{
    WSPage2* account = FindPage<WSPage2>(wizard);
    ASSERT_NE(account, nullptr);
    wizard->Show();
    wizard->ShowPage(account);
    EXPECT_TRUE(account->scriptModeRadio->GetValue());
    // Looks through the children of the page and of the account box, since a label may belong to
    // either. If a text occurs twice the last one wins; if it is absent the result is null, which
    // the loop below asserts against.
    auto labelled = [account](const wxString& text) {
        wxWindow* found = nullptr;
        for (wxWindow* parent : {static_cast<wxWindow*>(account), static_cast<wxWindow*>(account->accountBox)})
            for (wxWindow* child : parent->GetChildren())
                if (child->GetLabel() == text)
                    found = child;
        return found;
    };
    const std::vector<wxWindow*> ftpOnly = {account->serverText,
                                            account->passiveCheck,
                                            account->folderPathText,
                                            account->FindWindow(WSPage2::ID_BROWSE),
                                            account->FindWindow(WSPage2::ID_SERVER_HELP),
                                            account->FindWindow(WSPage2::ID_PASSIVE_HELP),
                                            account->FindWindow(WSPage2::ID_FOLDER_HELP),
                                            labelled("Server address:"),
                                            labelled("Meeting directory path:")};
    // Script mode comes twice: first as the page's starting state, then after FTP mode, to show
    // that switching back hides everything again.
    const struct {
        wxRadioButton* mode;
        bool ftp;
    } cases[] = {{account->scriptModeRadio, false}, {account->ftpModeRadio, true}, {account->scriptModeRadio, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ftp ? "FTP mode" : "script mode");
        c.mode->SetValue(true);
        // SetValue() changes a radio button without sending an event, so the test sends
        // wxEVT_RADIOBUTTON itself; without it the page would not learn of the new mode.
        wxCommandEvent chosen(wxEVT_RADIOBUTTON, c.mode->GetId());
        chosen.SetEventObject(c.mode);
        c.mode->GetEventHandler()->ProcessEvent(chosen);
        for (size_t i = 0; i < ftpOnly.size(); ++i) {
            ASSERT_NE(ftpOnly[i], nullptr) << i;
            // IsShown() reports the control's own flag and not whether its parents are visible, so
            // each control has to be shown or hidden itself.
            EXPECT_EQ(ftpOnly[i]->IsShown(), c.ftp) << ftpOnly[i]->GetLabel() << " " << ftpOnly[i]->GetId();
        }
        EXPECT_EQ(account->accountBox->GetLabel(), c.ftp ? "FTP account information" : "Login to the site's scripts");
        // The wizard, sized before the mode changed, has room for the page
        // in either mode; FTP mode's page, opened from script mode, for all
        // of its controls.
        const wxSize needed = wizard->GetSizer()->GetMinSize();
        // The sizer's minimum is what the content needs without the window frame, so it is
        // compared with the client size and not with the full window size.
        const wxSize client = wizard->GetClientSize();
        EXPECT_TRUE(client.x >= needed.x && client.y >= needed.y)
            << client.x << "x" << client.y << ", the content needs " << needed.x << "x" << needed.y;
        if (c.ftp) {
            const wxRect browse = account->FindWindow(WSPage2::ID_BROWSE)->GetRect();
            EXPECT_LE(browse.GetBottom(), account->GetClientSize().y);
            EXPECT_LE(browse.GetRight(), account->GetClientSize().x);
        }
        // In script mode the login comes first in its box: no gap where the server was.
        if (!c.ftp) {
            // Screen positions are used because the field and the box need not share a parent. The
            // login must start less than two field heights below the top of the box: with a field
            // 30 pixels high, less than 60 pixels down.
            EXPECT_LT(account->loginText->GetScreenPosition().y, account->accountBox->GetScreenPosition().y +
                                                                     2 * account->loginText->GetSize().y);
        }
    }
}

TEST(RemoveHomeFolder, TakesOffOnlyALeadingHomeFolder)
{
    // The home folder comes off only as whole leading path parts. "/home/user2/meeting/" starts
    // with the characters of "/home/u" but stays, and so does a path with "/home/u" further in. A
    // slash at the end of home makes no difference, a path equal to home becomes "/", and a home
    // of "/" or "" removes nothing.
    const struct {
        const char* path;
        const char* home;
        const char* wanted;
    } cases[] = {
        {"/home/u/www/meeting/", "/home/u", "/www/meeting/"},
        {"/home/u/www/meeting/", "/home/u/", "/www/meeting/"},
        {"/www/home/u/meeting/", "/home/u", "/www/home/u/meeting/"},
        {"/home/user2/meeting/", "/home/u", "/home/user2/meeting/"},
        {"/home/u", "/home/u", "/"},
        {"/www/meeting/", "/", "/www/meeting/"},
        {"/www/meeting/", "", "/www/meeting/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveHomeFolder(c.path, c.home), c.wanted) << c.path << " home " << c.home;
}

TEST_F(SiteProfileWizTest, CheckUrlGoesByTheReplysStatus)
{
    PhpServer web;
    ASSERT_TRUE(web.AddFile("meeting/index.html", "<p>room</p>"));
    // The router compares the first seven characters, the length of "/locked", and answers those
    // requests with status 403. For the others it returns false, which leaves the request to PHP's
    // built-in server.
    ASSERT_TRUE(web.AddFile("router.php",
                            "<?php if (strncmp($_SERVER['REQUEST_URI'], '/locked', 7) == 0) {"
                            " http_response_code(403); echo 'Forbidden'; return true; } return false;"));
    web.SetRouter("router.php");
    ASSERT_TRUE(web.Start());
    // No server is started on this port, so the last case fails at the connection and gets no HTTP
    // status at all.
    const int closedPort = testsupport::FreeLoopbackPort();
    // A 403 counts as reached: the server knows the address even though it will not show it. A 404
    // is a failure, and so is no reply.
    const struct {
        std::string url;
        bool ok;
        const char* errorPart;
    } cases[] = {
        {web.Url("meeting/"), true, ""},
        {web.Url("locked/"), true, ""},
        {web.Url("missing/"), false, "was not found"},
        // digits of the forbidden status in the address do not make it reachable
        {web.Url("missing-403/"), false, "was not found"},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/meeting/", false, ""},
    };
    WSPage1* page = FindPage<WSPage1>(wizard);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        page->folderUrlText->SetValue(c.url);
        Click(page, WSPage1::ID_CHECK_URL);
        // The label's lines are wrapped to the page.
        std::string result = page->resultLabel->GetLabel().utf8_string();
        // Wrapping may put a line break inside "was not found"; turning breaks into spaces lets
        // the search match wherever the line was split.
        std::replace(result.begin(), result.end(), '\n', ' ');
        if (c.ok) {
            EXPECT_EQ(result, "OK");
        } else {
            EXPECT_NE(result, "OK");
            EXPECT_FALSE(result.empty());
            // The closed port's row has an empty errorPart. Searching for an empty string gives
            // position 0 and never npos, so that row only requires some text other than "OK".
            EXPECT_NE(result.find(c.errorPart), std::string::npos) << result;
        }
        // The address goes into the profile whether or not the check succeeded.
        EXPECT_EQ(wizard->GetProfile().folderUrl, c.url);
    }
}

// A failure's text is shown whole below Check URL in either language.
TEST_F(SiteProfileWizTest, CheckUrlShowsAFailureWhole)
{
    PhpServer web;
    ASSERT_TRUE(web.AddFile("meeting/index.html", "<p>room</p>"));
    ASSERT_TRUE(web.Start());
    WSPage1* page = FindPage<WSPage1>(wizard);
    ASSERT_NE(page, nullptr);
    wizard->Show();
    wizard->ShowPage(page);
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        // The German catalogue is loaded only around the click that produces the message. It is
        // dropped before the label is measured, which does no harm because the label already holds
        // its finished text.
        std::optional<testsupport::GermanCatalog> german;
        if (std::string(language) == "de") {
            german.emplace();
            ASSERT_TRUE(german->Loaded());
        }
        page->folderUrlText->SetValue(web.Url("a-meeting-folder-that-is-not-there/"));
        Click(page, WSPage1::ID_CHECK_URL);
        german.reset();
        // Lets pending events, such as those for layout and size, run before the label is
        // measured.
        wxTheApp->Yield();
        const std::string result = page->resultLabel->GetLabel().utf8_string();
        // A short text would fit in any case, so the fit check below says something only when the
        // message is long. The size is in UTF-8 bytes, where a German umlaut counts as two.
        EXPECT_GT(result.size(), 80u) << result;
        EXPECT_TRUE(testsupport::LabelShowsWholeText(*page->resultLabel)) << result;
    }
}

// A folder behind the web server's login (Apache with basic authentication):
// Check URL asks for the login; Cancel names the refused login, a wrong one
// is asked again, the right one reaches the folder, and the profile takes the
// login with Remember as it was ticked.
TEST_F(SiteProfileWizTest, CheckUrlAsksForTheWebServersLogin)
{
    // Declared before the server that serves it, so the folder is still there when the server
    // object is destroyed.
    TempDir root;
    std::filesystem::create_directories(root.File("meeting"));
    ASSERT_TRUE(testsupport::WriteBytes(root.File("meeting/index.html"), "<p>room</p>"));
    testsupport::ApacheServer web(root.Path());
    ASSERT_TRUE(web.RequireLogin("guest", "w3b pass"));
    ASSERT_TRUE(web.Start()) << web.Output();
    // What one appearance of the login dialog gets: the values to put into it and the button that
    // ends it.
    struct Answer {
        int button;
        const char* user;
        const char* password;
        bool remember;
    };
    const struct {
        const char* what;
        std::vector<Answer> answers;
        bool reached;
        bool remembered;
    } cases[] = {
        {"cancelled", {{wxID_CANCEL, "", "", true}}, false, true},
        {"wrong, then right", {{wxID_OK, "guest", "wrong", true}, {wxID_OK, "guest", "w3b pass", true}}, true, true},
        {"right, not to remember", {{wxID_OK, "guest", "w3b pass", false}}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a fresh wizard. Otherwise the login stored by the "wrong, then
        // right" case would still be in the profile when the next case expects to be asked.
        wizard->Destroy();
        wizard = new NSiteProfileWiz(nullptr, NSiteProfileWiz::ID_WIZARD);
        WSPage1* page = FindPage<WSPage1>(wizard);
        size_t next = 0;
        AnswerDialog<NLoginDlg> logins([&](NLoginDlg* login) {
            // When the prepared answers run out, Cancel keeps a wizard that goes on asking from
            // looping forever. The extra dialog has been counted already, so the comparison of
            // calls below reports it. The cast gives both returns the type int, which the lambda's
            // deduced result type needs.
            if (next == c.answers.size()) return static_cast<int>(wxID_CANCEL);
            const Answer& a = c.answers[next++];
            // The members are set directly, since the dialog is never shown and nobody types into
            // its controls.
            login->user = a.user;
            login->password = a.password;
            login->remember = a.remember;
            return a.button;
        });
        page->folderUrlText->SetValue(web.Url("meeting/"));
        Click(page, WSPage1::ID_CHECK_URL);
        // One dialog for each prepared answer: "wrong, then right" must ask exactly twice, the
        // other cases once.
        EXPECT_EQ(logins.calls, static_cast<int>(c.answers.size()));
        const std::string result = page->resultLabel->GetLabel().utf8_string();
        const FtpProfile& profile = wizard->GetProfile();
        // Remember is compared only when the folder was reached; the remembered value of the
        // cancelled row is not looked at.
        if (c.reached) {
            EXPECT_EQ(result, "OK");
            EXPECT_EQ(profile.siteUser, "guest");
            EXPECT_EQ(profile.sitePassword, "w3b pass");
            EXPECT_EQ(profile.rememberSiteLogin, c.remembered);
        } else {
            EXPECT_NE(result.find("refused the login"), std::string::npos) << result;
            EXPECT_TRUE(profile.siteUser.empty());
        }
        EXPECT_EQ(profile.folderUrl, web.Url("meeting/"));
    }
}

// Adds a running FTP server and an account page filled in for it, so that a test only has to
// change the one value it is about.
class WizardBrowseTest : public SiteProfileWizTest {
protected:
    void SetUp() override
    {
        // The base class makes the wizard, so this has to come before FindPage.
        SiteProfileWizTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
        // missing server or a null page.
        ASSERT_TRUE(FtpServer::Available()) << "python3-pyftpdlib is needed";
        roomtest::MakeFtpTree(home.Path());
        ASSERT_TRUE(server.Start());
        page = FindPage<WSPage2>(wizard);
        // Typed with its scheme on purpose: Browse is expected to tidy the field down to the bare
        // host and port.
        page->serverText->SetValue("ftp://127.0.0.1:" + std::to_string(server.Port()));
        page->loginText->SetValue(server.User());
        page->passwordText->SetValue(server.Password());
        page->passiveCheck->SetValue(true);
        // These tests never pass through the address page, so the address is put straight into the
        // profile; the browser's prompt quotes it.
        wizard->GetProfile().folderUrl = "http://site.example/www/meeting/";
    }

    TempDir home;
    // Built from home.Path(), so home has to stay declared above it: members are initialised in
    // the order of their declaration.
    FtpServer server{home.Path()};
    WSPage2* page = nullptr;
};

TEST_F(WizardBrowseTest, BrowsePicksANestedFolderWithTheTypedOnePreselected)
{
    page->folderPathText->SetValue("/www/meeting/");
    std::string preselected;
    AnswerDialog<NFtpBrowserDlg> answer([&](NFtpBrowserDlg* browser) {
        EXPECT_EQ(browser->prompt->GetLabel(), "Select the directory for\nhttp://site.example/www/meeting/");
        // It opens at its width, not shrunk to the controls (its height, which
        // the controls fill, is never less than asked).
        EXPECT_GE(browser->GetSize().x, 400);
        wxTreeCtrl* tree = browser->tree;
        const wxTreeItemId www = FindChild(tree, tree->GetRootItem(), "www/");
        // For the typed "/www/meeting/" the tree opens with "www/" selected, the first part of the
        // path. Only after "www/" is expanded does the selection move on to "meeting/", which is
        // why the path is read after Expand().
        EXPECT_EQ(tree->GetSelection(), www);
        tree->Expand(www);
        preselected = browser->GetItemPath(tree->GetSelection()).utf8_string();
        // Picks a sibling of the preselected folder, so the result "/www/other/" can only come
        // from this selection and not from the text typed before.
        tree->SelectItem(FindChild(tree, www, "other/"));
        return wxID_OK;
    });
    Click(page, WSPage2::ID_BROWSE);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(preselected, "/www/meeting/");
    EXPECT_EQ(page->folderPathText->GetValue(), "/www/other/");
    EXPECT_EQ(page->serverText->GetValue(), "127.0.0.1:" + std::to_string(server.Port()));
    EXPECT_EQ(page->resultLabel->GetLabel(), "");
}

TEST_F(WizardBrowseTest, CancelledBrowseKeepsTheFolder)
{
    page->folderPathText->SetValue("/pub/");
    AnswerDialog<NFtpBrowserDlg> answer([](NFtpBrowserDlg*) { return wxID_CANCEL; });
    Click(page, WSPage2::ID_BROWSE);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(page->folderPathText->GetValue(), "/pub/");
}

TEST_F(WizardBrowseTest, AFailedLoginIsShownOnThePageAndNoBrowserOpens)
{
    page->passwordText->SetValue("wrong");
    testsupport::ForbidDialogs noDialog;
    Click(page, WSPage2::ID_BROWSE);
    // Only the beginning is compared, so the test does not depend on what follows the first line.
    EXPECT_TRUE(page->resultLabel->GetLabel().StartsWith("FTP: couldn't log in.\n"))
        << page->resultLabel->GetLabel();
}

TEST_F(SiteProfileWizTest, FinishingANewProfileFillsEveryField)
{
    // No server answers at these names: Finish says so, and Yes finishes anyway.
    testsupport::MessageBoxRecorder boxes(wxID_YES);
    bool finished = false;
    // Run() blocks until the wizard closes, so the steps are queued first and then carried out by
    // the event loop that Run() starts. Queued after Run(), they would never drive the wizard.
    wizard->CallAfter([&] {
        WSPage1* address = FindPage<WSPage1>(wizard);
        WSPage2* account = FindPage<WSPage2>(wizard);
        WSPage3* settings = FindPage<WSPage3>(wizard);
        Press(wizard, wxID_FORWARD);
        // The first Next leads from the opening page to the address page, where a new profile
        // finds the scheme already filled in.
        EXPECT_EQ(address->folderUrlText->GetValue(), "http://");
        address->folderUrlText->SetValue("site.example/meeting");
        Press(wizard, wxID_FORWARD);
        EXPECT_TRUE(account->passiveCheck->GetValue());
        account->ftpModeRadio->SetValue(true);
        account->serverText->SetValue("ftp://ftp.site.example");
        account->loginText->SetValue("host");
        account->passwordText->SetValue("secret");
        account->passiveCheck->SetValue(false);
        account->folderPathText->SetValue("www/meeting");
        Press(wizard, wxID_FORWARD);
        // What a new profile offers on the settings page. Each list is then changed to another
        // entry, so the stored values cannot pass as untouched defaults.
        EXPECT_EQ(settings->defaultPageList->GetStringSelection(), "index.html");
        EXPECT_EQ(settings->phpExtensionList->GetStringSelection(), "php");
        EXPECT_EQ(settings->permissionsList->GetStringSelection(), "Default");
        settings->defaultPageList->SetStringSelection("index.htm");
        settings->phpExtensionList->SetStringSelection("php4");
        settings->permissionsList->SetStringSelection("777");
        // On the last page the same button id is Finish, which is where the login is checked.
        Press(wizard, wxID_FORWARD);
    });
    finished = wizard->Run();
    EXPECT_TRUE(finished);
    ASSERT_EQ(boxes.messages.size(), 1u);
    // rfind with position 0 can only match at the very start, so a result of 0 means that the
    // message begins with this text.
    EXPECT_EQ(boxes.messages[0].rfind("FTP: couldn't log in.\n", 0), 0u) << boxes.messages[0];
    const FtpProfile& p = wizard->GetProfile();
    EXPECT_EQ(p.folderUrl, "http://site.example/meeting/");
    EXPECT_EQ(p.server, "ftp.site.example");
    EXPECT_EQ(p.user, "host");
    EXPECT_EQ(p.password, "secret");
    EXPECT_FALSE(p.passive);
    EXPECT_EQ(p.folderPath, "/www/meeting/");
    EXPECT_EQ(p.defaultPage, "index.htm");
    EXPECT_EQ(p.phpExtension, "php4");
    EXPECT_EQ(p.permission, "777");
    EXPECT_TRUE(p.IsFtp());
    EXPECT_FALSE(p.IsIncomplete());
}

// Next with nothing typed stays on the page and says what is missing; going
// back is always possible; the run finishes once the profile can work.
TEST_F(SiteProfileWizTest, NextAndFinishRefuseAProfileWithoutAddressOrServer)
{
    testsupport::MessageBoxRecorder boxes(wxID_YES);  // the wizard itself runs as usual
    std::vector<std::string>& messages = boxes.messages;
    wizard->CallAfter([&] {
        WSPage1* address = FindPage<WSPage1>(wizard);
        WSPage2* account = FindPage<WSPage2>(wizard);
        // The first of these two leaves the opening page; the second is refused on the address
        // page.
        Press(wizard, wxID_FORWARD);
        Press(wizard, wxID_FORWARD);  // "http://" alone
        EXPECT_EQ(wizard->GetCurrentPage(), address);
        address->folderUrlText->SetValue("site.example/meeting");
        Press(wizard, wxID_FORWARD);
        EXPECT_EQ(wizard->GetCurrentPage(), account);
        account->ftpModeRadio->SetValue(true);
        // The address was accepted, so this is the account page's own refusal. It gives one
        // message for all missing values, not one for each.
        Press(wizard, wxID_FORWARD);  // no server, login or password
        EXPECT_EQ(wizard->GetCurrentPage(), account);
        // Back must work although the account page is still invalid; if it were checked like Next,
        // an unfinished page would hold the user.
        Press(wizard, wxID_BACKWARD);
        EXPECT_EQ(wizard->GetCurrentPage(), address);
        // The address typed earlier is still there, so a single Next is enough to return to the
        // account page.
        Press(wizard, wxID_FORWARD);
        account->serverText->SetValue("ftp.site.example");
        account->loginText->SetValue("host");
        account->passwordText->SetValue("secret");
        account->folderPathText->SetValue("www/meeting");
        Press(wizard, wxID_FORWARD);
        Press(wizard, wxID_FORWARD);
    });
    ASSERT_TRUE(wizard->Run());
    // Three messages: the missing address, the missing account values and the failed login check
    // on Finish. The last is removed before the exact comparison.
    ASSERT_EQ(messages.size(), 3u);
    messages.pop_back();  // the login check on Finish, as above
    // Each missing value has a line of its own. The folder path is not among them, though none had
    // been typed when the message appeared.
    const std::vector<std::string> expected = {
        "Please enter:\nthe Web address of the meeting folder",
        "Please enter:\nthe FTP server address\nthe login name\nthe password"};
    EXPECT_EQ(messages, expected);
    EXPECT_FALSE(wizard->GetProfile().IsIncomplete());
    EXPECT_EQ(wizard->GetProfile().server, "ftp.site.example");
}

// A site prepared for script mode, as the README and scripts/run make it:
// the folder has no index page, yet Check URL finds it by its scripts, and
// the wizard finishes with the site's login and no FTP server.
TEST_F(SiteProfileWizTest, ScriptModeTakesAPreparedSiteWithoutAnFtpServer)
{
    TempDir dir;
    const std::string root = dir.File("site");
    std::string output;
    // With sh -c the arguments after the command text become $0 and $1, here the script and the
    // site folder. Quoting them keeps a path with spaces in one piece. The password reaches the
    // script on its standard input, and "host" is its last argument.
    ASSERT_EQ(testsupport::RunCommand({"sh", "-c", "printf 'secret\\n' | \"$0\" \"$1\" host",
                                       testsupport::SourceDir() + "/scripts/prepare-site", root},
                                      &output),
              0)
        << output;
    PhpServer web(root);
    ASSERT_TRUE(web.Start());
    // This variable outlives the test, so its value is kept here and put back right after Run(),
    // ahead of the assertions that could leave the test early.
    const wxString savedVersion = SiteScriptVersion;
    SiteScriptVersion = "2.0.31.0";
    // With No as the answer, a failed login check keeps the wizard open on its last page instead
    // of finishing.
    testsupport::MessageBoxRecorder boxes(wxID_NO);
    std::string checked;
    wizard->CallAfter([&] {
        WSPage1* address = FindPage<WSPage1>(wizard);
        WSPage2* account = FindPage<WSPage2>(wizard);
        WSPage3* settings = FindPage<WSPage3>(wizard);
        Press(wizard, wxID_FORWARD);
        address->folderUrlText->SetValue(web.Url());
        Click(address, WSPage1::ID_CHECK_URL);
        checked = address->resultLabel->GetLabel().utf8_string();
        Press(wizard, wxID_FORWARD);
        EXPECT_TRUE(account->scriptModeRadio->GetValue());
        EXPECT_FALSE(account->serverText->IsShown());
        EXPECT_FALSE(account->folderPathText->IsShown());
        account->loginText->SetValue("host");
        // A password the store cannot hold is refused here, the limit named.
        account->passwordText->SetValue(wxString('x', 200));
        // The 200 characters are one byte each in UTF-8, well past the limit named in the message,
        // so Next stays on the account page.
        Press(wizard, wxID_FORWARD);
        EXPECT_EQ(wizard->GetCurrentPage(), account);
        // A wrong password: Finish checks the login, says in a site
        // profile's words that the scripts refused it, and No stays.
        account->passwordText->SetValue("wrong-Pass-3");
        // The wrong password is short enough for the account page, so this Next passes. The
        // following one is Finish, where the login is tried against the scripts.
        Press(wizard, wxID_FORWARD);
        Press(wizard, wxID_FORWARD);
        EXPECT_EQ(wizard->GetCurrentPage(), settings);
        Press(wizard, wxID_BACKWARD);
        account->passwordText->SetValue("secret");
        Press(wizard, wxID_FORWARD);
        // Finish again, now with the right password. It must bring no further message, which is
        // why exactly two are expected below: the password's length and the refused login.
        Press(wizard, wxID_FORWARD);
    });
    const bool finished = wizard->Run();
    SiteScriptVersion = savedVersion;
    EXPECT_EQ(checked, "OK");
    ASSERT_EQ(boxes.messages.size(), 2u);
    EXPECT_NE(boxes.messages[0].find("shorter than 128 bytes"), std::string::npos) << boxes.messages[0];
    const std::string& refused = boxes.messages[1];
    EXPECT_EQ(refused.rfind("The meeting scripts on the site '" + web.Url() + "' refused the login: the login name "
                            "or password for the site's scripts is wrong.", 0),
              0u)
        << refused;
    EXPECT_EQ(refused.find("room"), std::string::npos) << "no room is involved: " << refused;
    EXPECT_NE(refused.find("Finish it anyway?"), std::string::npos) << refused;
    ASSERT_TRUE(finished);
    const FtpProfile& p = wizard->GetProfile();
    EXPECT_EQ(p.folderUrl, web.Url());
    EXPECT_FALSE(p.IsFtp());
    // Script mode stores a marker in place of a server address, and the profile counts as complete
    // with it.
    EXPECT_EQ(p.server, FtpProfile::kScriptsOnly);
    EXPECT_EQ(p.user, "host");
    EXPECT_EQ(p.password, "secret");
    EXPECT_FALSE(p.IsIncomplete());
}

TEST_F(SiteProfileWizTest, EditKeepsValuesThatAreNotInTheLists)
{
    FtpProfile edited("imported");
    edited.server = "nftp";
    edited.user = "host";
    edited.password = "secret";
    edited.folderUrl = "https://site.example/rooms/";
    edited.defaultPage = "default.htm";
    edited.phpExtension = "php5";
    edited.permission = "750";
    // Noted before the run, to show that the edited profile keeps its identity and does not come
    // back as a new one.
    const int32_t id = edited.id;
    // The values have to be in the wizard's profile before Run(), since the test types nothing
    // into the pages.
    wizard->GetProfile() = edited;
    testsupport::MessageBoxRecorder boxes(wxID_YES);  // no site answers there
    wizard->CallAfter([&] {
        // Four presses: three to move from the opening page to the settings and one to finish.
        // Nothing is edited on the way, so each difference found afterwards would come from the
        // pages themselves.
        for (int page = 0; page < 4; ++page)
            Press(wizard, wxID_FORWARD);
    });
    ASSERT_TRUE(wizard->Run());
    EXPECT_EQ(boxes.messages.size(), 1u);
    const FtpProfile& p = wizard->GetProfile();
    EXPECT_EQ(p.name, "imported");
    EXPECT_EQ(p.id, id);
    EXPECT_EQ(p.server, "nftp");
    // Already has a scheme and a closing slash, so tidying must leave it as it is.
    EXPECT_EQ(p.folderUrl, "https://site.example/rooms/");
    EXPECT_EQ(p.defaultPage, "default.htm");
    EXPECT_EQ(p.phpExtension, "php5");
    EXPECT_EQ(p.permission, "750");
    EXPECT_FALSE(p.IsIncomplete());
}

TEST_F(SiteProfileWizTest, CancelEndsTheRunUnfinished)
{
    wizard->CallAfter([&] {
        // Cancels from the second page, so the run has already moved on when it ends.
        Press(wizard, wxID_FORWARD);
        Press(wizard, wxID_CANCEL);
    });
    EXPECT_FALSE(wizard->Run());
}

TEST_F(SiteProfileWizTest, HelpButtonsAnswerWithAnInformationBox)
{
    const struct {
        wxWindow* page;
        int id;
        const char* begins;
    } cases[] = {
        {FindPage<WSPage>(wizard), WSPage::ID_HELP, "Your Web site needs to support PHP."},
        {FindPage<WSPage2>(wizard), WSPage2::ID_SERVER_HELP, "Examples of an FTP server address include\n"},
        {FindPage<WSPage2>(wizard), WSPage2::ID_PASSIVE_HELP, "Passive connection is preferred"},
        {FindPage<WSPage2>(wizard), WSPage2::ID_FOLDER_HELP, "Log in to the FTP server"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.begins);
        std::string shown;
        // Every modal dialog is a wxDialog, so this hook accepts whatever box appears and the kind
        // is examined inside.
        AnswerDialog<wxDialog> answer([&](wxDialog* box) {
            EXPECT_EQ(box->GetTitle(), MessageBoxTitle());
            // If the box is not a message dialog, shown stays empty and the check of its beginning
            // fails below instead of passing unnoticed.
            if (auto* message = dynamic_cast<wxMessageDialogBase*>(box))
                shown = message->GetMessage().utf8_string();
            return wxID_OK;
        });
        Click(c.page, c.id);
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(shown.rfind(c.begins, 0), 0u) << shown;
    }
}

TEST(RoomPictures, BuiltInPicturesLoadWithTheirSizes)
{
    const struct {
        const char* name;
        int width;
        int height;
    } cases[] = {{"img/question2.xpm", 16, 16}, {"img/wiztest2.xpm", 116, 260}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each picture, so that an error logged while loading one is not
        // blamed on the next.
        testsupport::LogCapture log;
        const wxBitmap picture = GetRoomPicture(c.name);
        ASSERT_TRUE(picture.IsOk());
        EXPECT_EQ(picture.GetSize(), wxSize(c.width, c.height));
        EXPECT_TRUE(log.Errors().empty());
    }
    // An unknown name gives an invalid bitmap, so callers can test the result with IsOk().
    EXPECT_FALSE(GetRoomPicture("img/missing.xpm").IsOk());
}

}  // namespace
