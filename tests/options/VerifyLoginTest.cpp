// "Verify Login" against real servers: the test site (php -S and pyftpdlib on
// one document root) in FTP and script mode, a script of an older version, a
// folder behind Basic authentication with the real login dialog, Cancel at
// and during the fetch, and an FTP account whose home is not "/".
#include "ProfilesFixture.h"

#include "net/FtpProfile.h"
#include "net/SiteConnection.h"
#include "net/SitePrompts.h"
#include "net/UrlTransfer.h"
#include "room/NLoginDlg.h"
#include "support/FtpServer.h"
#include "support/GermanCatalog.h"
#include "support/LabelFits.h"
#include "support/PhpServer.h"
#include "support/ScriptedSitePrompts.h"
#include "support/ServerProcess.h"
#include "support/TestSite.h"
#include "support/WxGuiTest.h"

#include <algorithm>
#include <filesystem>
#include <gtk/gtk.h>
#include <optional>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/utils.h>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

const char kScriptCode[] = "script-Secret-9";
const char kFtpPassword[] = "ftp-secret";

// Every file and folder below root with its size, to show that a test left
// the site as it found it.
std::map<std::string, uintmax_t> Snapshot(const std::string& root)
{
    std::map<std::string, uintmax_t> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // A host file the scripts renamed to its random name at its first
        // use is the same file.
        static const std::regex kept("~[0-9a-f]{32}(\\.php)$");
        const std::string path = std::regex_replace(fs::relative(entry.path(), root).string(), kept, "$1");
        // The scripts' own count of wrong logins is theirs to keep.
        if (path.find("/.nguard_") == std::string::npos)
            entries[path] = entry.is_regular_file() ? entry.file_size() : 0;
    }
    return entries;
}

// Progress displays that press Cancel at the update whose message begins
// with cancelAt, or (duringTransfer) at the first update the transfer makes
// after it; once pressed, Cancel stays pressed.
class CancellingPrompts : public SitePrompts {
public:
    CancellingPrompts(std::string cancelAt, bool duringTransfer)
        : cancelAt_(std::move(cancelAt)), duringTransfer_(duringTransfer), scoped_(*this)
    {
    }
    bool AskYesNo(const wxString& question, const wxString&) override
    {
        ADD_FAILURE() << "unexpected question " << question;
        return false;
    }
    std::unique_ptr<SiteProgress> OpenProgress(const wxString& title, const wxString&, int range) override
    {
        EXPECT_EQ(title, "Progress");
        EXPECT_EQ(range, 6);
        return std::make_unique<Display>(*this);
    }
    bool cancelled = false;
    std::vector<std::string> messages;

private:
    class Display : public SiteProgress {
    public:
        explicit Display(CancellingPrompts& owner) : owner_(owner) {}
        int GetRange() const override { return 6; }
        bool Update(int, const wxString& message) override { return owner_.Answer(message.utf8_string()); }

    private:
        CancellingPrompts& owner_;
    };

    bool Answer(const std::string& message)
    {
        if (!message.empty())
            messages.push_back(message);
        if (!cancelled && !cancelAt_.empty()) {
            if (message.rfind(cancelAt_, 0) == 0)
                armed_ = true;
            if (armed_ && (!duringTransfer_ || message.empty()))
                cancelled = true;
        }
        return !cancelled;
    }

    std::string cancelAt_;
    bool duringTransfer_;
    bool armed_ = false;
    ScopedSitePrompts scoped_;
};

// Answers the login dialog without showing it: with a user name and password
// (OK), or Cancel when none are given.
class LoginAnswer : public wxModalDialogHook {
public:
    LoginAnswer(std::string user, std::string password) : user_(std::move(user)), password_(std::move(password))
    {
        Register();
    }
    ~LoginAnswer() override { Unregister(); }
    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* login = dynamic_cast<NLoginDlg*>(dialog);
        if (!login) {
            ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle();
            return wxID_CANCEL;
        }
        ++shown;
        EXPECT_EQ(login->GetTitle(), "Login");
        if (user_.empty())
            return wxID_CANCEL;
        login->user = wxString::FromUTF8(user_);
        login->password = wxString::FromUTF8(password_);
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

private:
    std::string user_;
    std::string password_;
};

// The Basic login the router asks for below "/secure/".
const char kRouter[] = R"(<?php
$path = parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH);
if (strpos($path, '/secure/') === 0) {
    $user = isset($_SERVER['PHP_AUTH_USER']) ? $_SERVER['PHP_AUTH_USER'] : '';
    $pass = isset($_SERVER['PHP_AUTH_PW']) ? $_SERVER['PHP_AUTH_PW'] : '';
    if ($user === '' && isset($_SERVER['HTTP_AUTHORIZATION'])
        && stripos($_SERVER['HTTP_AUTHORIZATION'], 'Basic ') === 0) {
        list($user, $pass) = array_pad(explode(':', base64_decode(substr($_SERVER['HTTP_AUTHORIZATION'], 6)), 2), 2, '');
    }
    if ($user !== 'guest' || $pass !== 'let-me-in') {
        header('WWW-Authenticate: Basic realm="rooms"');
        http_response_code(401);
        echo 'Authorization required';
        return true;
    }
}
return false;
)";

// A pyftpdlib server whose account starts in a home folder below its root,
// as a hosting account's "/home/user" does.
const char kHomeFtpServer[] = R"(import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
root, port, user, password, home = sys.argv[1:6]
class Handler(FTPHandler):
    def on_login(self, username):
        self.fs.cwd = home
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
Handler.authorizer = authorizer
FTPServer(("127.0.0.1", int(port)), Handler).serve_forever()
)";

class VerifyLogin : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(UrlTransfer::GlobalInit("quorvex-test")); }

    void SetUp() override
    {
        savedVersion_ = SiteScriptVersion;
        savedExtension_ = SitePhpExtension;
        savedCombined_ = CombinedScriptMode;
        SiteScriptVersion = "2.0.31.0";
        SitePhpExtension = "html";
        CombinedScriptMode = false;
        dialog = MakeOptionsDialog();
    }

    void TearDown() override
    {
        // The trace window may belong to the dialog: it goes first.
        CloseConnectionLog();
        dialog->Destroy();
        SiteScriptVersion = savedVersion_;
        SitePhpExtension = savedExtension_;
        CombinedScriptMode = savedCombined_;
    }

    // Starts the test site with a "rooms" folder that the scripts serve.
    void StartSite()
    {
        ASSERT_TRUE(site.Start()) << site.Error();
        ASSERT_TRUE(site.WriteStub("rooms"));
        ASSERT_TRUE(site.WriteHostFile("rooms", "host", kScriptCode));
    }

    // The own-site profile under test, chosen.
    FtpProfile& Choose(const FtpProfile& profile)
    {
        dialog->AddProfile(profile.name);
        *dialog->GetSelectedProfile() = profile;
        dialog->ChooseProfile = true;
        dialog->ChooseService = false;
        dialog->CurrentProfile = dialog->siteProfileChoice->GetSelection();
        return *dialog->GetSelectedProfile();
    }

    FtpProfile FtpSiteProfile() const
    {
        FtpProfile p("ftp site");
        p.server = site.FtpUrl().substr(6);  // without "ftp://"
        p.user = "host";
        p.password = kFtpPassword;
        p.folderPath = "/rooms/";
        p.folderUrl = wxString::FromUTF8(site.Url("rooms"));
        return p;
    }

    FtpProfile ScriptSiteProfile() const
    {
        FtpProfile p("script site");
        p.server = "nftp";
        p.user = "host";
        p.password = kScriptCode;
        p.folderUrl = wxString::FromUTF8(site.Url("rooms/"));
        return p;
    }

    std::string Status() const { return dialog->webSiteStatus->GetLabel().utf8_string(); }

    TempSettings settings;
    ProfilesHost host;
    ProgramLogFile log;
    TestSite site;
    NOptionsDlg* dialog = nullptr;

private:
    wxString savedVersion_;
    wxString savedExtension_;
    bool savedCombined_ = false;
};

TEST_F(VerifyLogin, BothModesPassAndLeaveTheSiteAsItWas)
{
    StartSite();
    // The permission left at the choice's "Default" leaves the server's own,
    // as room creation does with the same profile.
    const struct {
        const char* name;
        bool ftp;
        bool combined;  // the script address form the test leaves behind
        const char* permission;
    } cases[] = {{"FTP", true, false, ""}, {"scripts only", false, true, ""},
                 {"scripts only, default permission", false, true, "Default"},
                 {"scripts only, permission 755", false, true, "755"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = Snapshot(site.Root());
        CombinedScriptMode = !c.combined;
        FtpProfile profile = c.ftp ? FtpSiteProfile() : ScriptSiteProfile();
        profile.phpExtension = "php";
        profile.permission = c.permission;
        Choose(profile);
        ScriptedSitePrompts prompts;
        UrlTransfer::SetConnectionLog(true);
        EXPECT_TRUE(dialog->VerifyLogin());
        UrlTransfer::SetConnectionLog(false);
        EXPECT_EQ(Status(), "OK");
        EXPECT_EQ(Snapshot(site.Root()), before);
        EXPECT_EQ(CombinedScriptMode, c.combined);
        EXPECT_EQ(SitePhpExtension, "php");
        RunPendingEvents();
        const std::string trace = ConnectionLogText();
        EXPECT_NE(trace, "");
        for (const std::string& text : {log.Text(), trace}) {
            EXPECT_EQ(text.find(kFtpPassword), std::string::npos);
            EXPECT_EQ(text.find(kScriptCode), std::string::npos);
        }
        dialog->DeleteSelectedProfile();
        CloseConnectionLog();
    }
}

TEST_F(VerifyLogin, FailuresGiveTheirStatusAndLeaveNoTestFolder)
{
    StartSite();
    // A stub of the current name whose scripts are older.
    fs::create_directories(site.Path("old"));
    ASSERT_TRUE(WriteBytes(site.Path("old/" + site.StubName()), "<?php echo \"OK\\n2.0.24.0/\";"));
    const struct {
        const char* name;
        std::function<void(FtpProfile&)> change;
        std::string status;  // its beginning
        std::string logged;  // a line of the program log
    } cases[] = {
        {"wrong FTP password", [](FtpProfile& p) { p.password = "wrong-Pass-3"; }, "FTP: couldn't log in.\n",
         "Connecting to " + site.FtpUrl()},
        {"older scripts",
         [&](FtpProfile& p) {
             p.server = "nftp";
             p.folderUrl = wxString::FromUTF8(site.Url("old/"));
         },
         "PHP: invalid response form\n" + site.Url("old/" + site.StubName()) + "\nOK\n2.0.24.0/",
         "PHP: invalid response form"},
        {"wrong script code", [](FtpProfile& p) {
             p.server = "nftp";
             p.password = "wrong-Code-4";
         },
         "The meeting scripts on the site '",
         "PHP: couldn't create test file."},
        {"no such folder by HTTP", [&](FtpProfile& p) { p.folderUrl = wxString::FromUTF8(site.Url("elsewhere/")); },
         "HTTP: couldn't find:\n", "HTTP: couldn't find:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = Snapshot(site.Root());
        FtpProfile profile = FtpSiteProfile();
        c.change(profile);
        Choose(profile);
        ScriptedSitePrompts prompts;
        EXPECT_FALSE(dialog->VerifyLogin());
        EXPECT_EQ(Status().rfind(c.status, 0), 0u) << Status();
        EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
        EXPECT_EQ(log.Text().find("wrong-Pass-3"), std::string::npos);
        EXPECT_EQ(log.Text().find("wrong-Code-4"), std::string::npos);
        EXPECT_EQ(Snapshot(site.Root()), before);
        dialog->DeleteSelectedProfile();
    }
    // Without a complete profile nothing is tried.
    FtpProfile incomplete = ScriptSiteProfile();
    incomplete.folderUrl.clear();
    Choose(incomplete);
    EXPECT_FALSE(dialog->VerifyLogin());
    EXPECT_EQ(Status(), "Missing information.");
}

// A failure's text is shown whole beside the button, however long its
// cause's sentence is in the interface language.
TEST_F(VerifyLogin, AFailureIsShownWholeInEitherLanguage)
{
    StartSite();
    dialog->Show();
    for (const char* language : {"en", "de"}) {
        // A missing folder, and the scripts refusing the code.
        for (const bool wrongCode : {false, true}) {
            SCOPED_TRACE(std::string(language) + (wrongCode ? ", wrong code" : ", missing folder"));
            std::optional<GermanCatalog> german;
            if (std::string(language) == "de") {
                german.emplace();
                ASSERT_TRUE(german->Loaded());
            }
            FtpProfile profile = ScriptSiteProfile();
            if (wrongCode)
                profile.password = "wrong-Code-4";
            else
                profile.folderUrl = wxString::FromUTF8(site.Url("elsewhere/"));
            Choose(profile);
            RunPendingEvents();
            ScriptedSitePrompts prompts;
            EXPECT_FALSE(dialog->VerifyLogin());
            german.reset();
            EXPECT_GT(Status().size(), 80u) << Status();
            EXPECT_TRUE(testsupport::LabelShowsWholeText(*dialog->webSiteStatus)) << Status();
            // GTK draws the lines as they were made: none of them breaks
            // again, leaving its last word alone on a line.
            // On a busy machine the label gets its new size some turns later:
            // the lines are counted once GTK has laid it out at that size.
            const std::string shown = Status();
            const int made = int(std::count(shown.begin(), shown.end(), '\n')) + 1;
            const auto drawnLines = [&] {
                return pango_layout_get_line_count(gtk_label_get_layout(GTK_LABEL(dialog->webSiteStatus->GetHandle())));
            };
            for (int turn = 0; turn < 500 && drawnLines() != made; ++turn) {
                RunPendingEvents();
                wxMilliSleep(10);
            }
            EXPECT_EQ(drawnLines(), made) << shown;
            dialog->DeleteSelectedProfile();
        }
    }
}

TEST_F(VerifyLogin, CancelStillRemovesTheTestFolder)
{
    StartSite();
    const struct {
        const char* name;
        bool duringTransfer;
        std::string status;
    } cases[] = {
        {"before the fetch", false, "The test was cancelled."},
        {"during the fetch", true, "HTTP: couldn't find:\n"},
    };
    for (const auto& c : cases) {
        for (bool ftp : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (ftp ? " FTP" : " scripts"));
            const auto before = Snapshot(site.Root());
            Choose(ftp ? FtpSiteProfile() : ScriptSiteProfile());
            CancellingPrompts prompts("Getting test file on", c.duringTransfer);
            EXPECT_FALSE(dialog->VerifyLogin());
            EXPECT_TRUE(prompts.cancelled);
            EXPECT_EQ(Status().rfind(c.status, 0), 0u) << Status();
            EXPECT_EQ(prompts.messages.back().rfind("Removing test file on", 0), 0u);
            EXPECT_EQ(Snapshot(site.Root()), before);
            dialog->DeleteSelectedProfile();
        }
    }
}

TEST_F(VerifyLogin, PasswordProtectedFolderAsksForTheLogin)
{
    TempDir root;
    FtpServer ftp(root.Path(), "host", kFtpPassword);
    ASSERT_TRUE(ftp.Start());
    PhpServer web(root.Path());
    ASSERT_TRUE(web.AddFile("router.php", kRouter));
    ASSERT_TRUE(web.AddFile("secure/index.html", "rooms"));
    web.SetRouter("router.php");
    ASSERT_TRUE(web.Start());
    const struct {
        const char* name;
        const char* user;
        const char* password;
        bool passes;
    } cases[] = {{"right login", "guest", "let-me-in", true}, {"Cancel", "", "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = Snapshot(root.Path());
        FtpProfile profile("secured");
        profile.server = "127.0.0.1:" + std::to_string(ftp.Port());
        profile.user = "host";
        profile.password = kFtpPassword;
        profile.folderPath = "/secure/";
        profile.folderUrl = wxString::FromUTF8(web.Url("secure"));
        Choose(profile);
        ScriptedSitePrompts prompts;
        LoginAnswer answer(c.user, c.password);
        EXPECT_EQ(dialog->VerifyLogin(), c.passes);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(host.loginSites.back(), web.Url("secure/"));
        if (c.passes)
            EXPECT_EQ(Status(), "OK");
        else
            EXPECT_EQ(Status().rfind("HTTP: couldn't find:\n", 0), 0u) << Status();
        EXPECT_EQ(Snapshot(root.Path()), before);
        EXPECT_EQ(log.Text().find("let-me-in"), std::string::npos);
        dialog->DeleteSelectedProfile();
    }
}

// A whole site behind Apache's basic authentication, in script mode: the
// first script request asks for the login, the profile keeps it (stored
// obscured, at once), and the next test asks nothing.
TEST_F(VerifyLogin, AScriptSiteBehindAWebLoginAsksOnceAndKeepsIt)
{
    TestSiteOptions options = ScriptsOnly(WebServer::Apache);
    options.httpUser = "guest";
    options.httpPassword = "let-me-in";
    ASSERT_TRUE(site.Start(options)) << site.Error();
    ASSERT_TRUE(site.WriteStub("rooms"));
    ASSERT_TRUE(site.WriteHostFile("rooms", "host", kScriptCode));
    FtpProfile profile = ScriptSiteProfile();
    profile.phpExtension = "php";
    FtpProfile& chosen = Choose(profile);
    const auto before = Snapshot(site.Root());
    for (int shown : {1, 0}) {
        SCOPED_TRACE(shown);
        ScriptedSitePrompts prompts;
        LoginAnswer answer("guest", "let-me-in");
        EXPECT_TRUE(dialog->VerifyLogin()) << Status();
        EXPECT_EQ(Status(), "OK");
        EXPECT_EQ(answer.shown, shown);
        EXPECT_EQ(Snapshot(site.Root()), before);
        EXPECT_EQ(chosen.siteUser, "guest");
        settings.Store().Flush();
        const std::string stored = ReadBytes(settings.FilePath());
        EXPECT_NE(stored.find("SiteLogin=guest"), std::string::npos) << "stored as it was entered";
        EXPECT_EQ(stored.find("let-me-in"), std::string::npos) << "and never in the clear";
        EXPECT_EQ(log.Text().find("let-me-in"), std::string::npos);
    }
    // A wrong login is named as such, not as a missing script.
    chosen.sitePassword = "guess";
    ScriptedSitePrompts prompts;
    LoginAnswer cancel("", "");
    EXPECT_FALSE(dialog->VerifyLogin());
    EXPECT_EQ(cancel.shown, 1);
    EXPECT_NE(Status().find("refused the login"), std::string::npos) << Status();
}

TEST_F(VerifyLogin, FolderPathIsTakenFromTheFtpHomeAndKept)
{
    TempDir root;
    const std::string docRoot = root.File("home/user/public_html");
    fs::create_directories(docRoot + "/rooms");
    fs::create_directories(root.File("public_html/rooms"));  // the same path from "/", never to be used
    const std::string script = root.File("home_ftp.py");
    ASSERT_TRUE(WriteBytes(script, kHomeFtpServer));
    ServerProcess ftp;
    ASSERT_TRUE(ftp.Start([&](int port) {
        return std::vector<std::string>{"/usr/bin/python3", script,     root.Path(), std::to_string(port),
                                        "host",             kFtpPassword, "/home/user"};
    }));
    PhpServer web(docRoot);
    ASSERT_TRUE(web.Start());

    FtpProfile profile("home");
    profile.server = "127.0.0.1:" + std::to_string(ftp.Port());
    profile.user = "host";
    profile.password = kFtpPassword;
    profile.folderPath = "/home/user/public_html/rooms";
    profile.folderUrl = wxString::FromUTF8(web.Url("rooms/"));
    FtpProfile& chosen = Choose(profile);
    ScriptedSitePrompts prompts;
    ShowAndAct(dialog, [&] {
        dialog->ownSiteRadio->SetValue(true);
        Click(dialog->ownSiteRadio, wxEVT_RADIOBUTTON);
        Click(dialog->verifyLoginButton, wxEVT_BUTTON);
        EXPECT_EQ(Status(), "OK");
        // The page as the host sees it afterwards, for looking at.
        for (int round = 0; round < 250 && (round < 10 || !dialog->webSitePage->IsShownOnScreen()); ++round) {
            RunPendingEvents();
            wxMilliSleep(20);
        }
        const std::string folder = BinaryDir() + "/screenshots/options";
        fs::create_directories(folder);
        const wxRect rect = dialog->GetScreenRect();
        const std::string area = std::to_string(rect.width) + "x" + std::to_string(rect.height) + "+" +
                                 std::to_string(rect.x) + "+" + std::to_string(rect.y);
        std::string output;
        EXPECT_EQ(RunCommand({"import", "-window", "root", "-crop", area, "+repage", folder + "/web_site_verified.png"},
                             &output),
                  0)
            << output;
        dialog->EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(chosen.folderPath, "/public_html/rooms");
    EXPECT_TRUE(fs::is_empty(docRoot + "/rooms"));
    EXPECT_TRUE(fs::is_empty(root.File("public_html/rooms")));
    // The shortened path is what the next save stores.
    dialog->SaveSettings();
    EXPECT_EQ(wxConfigBase::Get()->Read("/FtpProfiles/Profile00/DirPath"), "/public_html/rooms");
}

TEST_F(VerifyLogin, ASecondClickWhileBusyDoesNothing)
{
    StartSite();
    Choose(ScriptSiteProfile());
    ScriptedSitePrompts prompts;
    OptionsBusy = true;
    Click(dialog->verifyLoginButton, wxEVT_BUTTON);
    EXPECT_EQ(Status(), "");
    OptionsBusy = false;
    Click(dialog->verifyLoginButton, wxEVT_BUTTON);
    EXPECT_EQ(Status(), "OK");
    EXPECT_FALSE(OptionsBusy);
}

}  // namespace
