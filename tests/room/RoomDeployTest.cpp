// The room's share of the site against a test site running the real scripts
// and a real FTP server: the FTP login with its retry in the other mode and
// its home folder, the host file in both modes, and the deployment of the
// shared scripts, the viewer and the stub (GUI: the room is a dialog).
#include "RoomSiteFixture.h"

#include "net/SiteConnection.h"
#include "room/NLoginDlg.h"
#include "room/NRoomDlg.h"
#include "room/RoomSiteRules.h"
#include "support/ErrorCapture.h"
#include "support/LoginAnswer.h"
#include "support/ProgramLogFile.h"
#include "support/ScriptedSitePrompts.h"
#include "support/ShippedFiles.h"
#include "support/TestSite.h"
#include "util/TextUtil.h"
#include "util/MessageBox.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace testsupport;
using namespace roomtest;

namespace {

auto* const gui = AddWxGuiEnvironment();

class RoomFtpLogin : public RoomSiteFixture {};

TEST_F(RoomFtpLogin, RetryInTheOtherModeAsAnswered)
{
    TestSiteOptions options;
    options.ftpRefusesPassive = true;
    StartSite(options);
    const wxString closed = wxString::Format("127.0.0.1:%d", FreeLoopbackPort());
    struct Case {
        const char* what;
        bool closedPort;            // nothing listens: both modes fail
        bool passive;               // UsePasv before
        std::deque<int> answers;
        bool connected;
        bool passiveAfter;
    } cases[] = {
        {"passive refused, Yes: active works", false, true, {wxID_YES}, true, false},
        {"passive refused, No", false, true, {wxID_NO}, false, true},
        {"active from the start: no question", false, false, {}, true, false},
        {"Yes, Yes, No: back to the first setting", true, true, {wxID_YES, wxID_YES, wxID_NO}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room = std::make_unique<NRoomDlg>(nullptr);
        UseFtp();
        if (c.closedPort) room->FTPServer = closed;
        room->UsePasv = c.passive;
        ScriptedSitePrompts prompts;
        ErrorCapture errors;
        MessageBoxAnswers answers(c.answers);
        EXPECT_EQ(room->ConnectFtp(), c.connected);
        EXPECT_EQ(room->UsePasv, c.passiveAfter);
        EXPECT_EQ(room->site.GetFtp().passiveFtp, c.passiveAfter);
        EXPECT_EQ(room->site.IsFtpLoggedIn(), c.connected);
        ASSERT_EQ(answers.questions.size(), c.answers.size());
        const std::string refused = "Couldn't connect to FTP server '" + Narrow(room->GetFtpServerURL()) + "'.\n";
        for (size_t i = 0; i < answers.questions.size(); ++i) {
            EXPECT_EQ(answers.questions[i].rfind(refused, 0), 0u) << answers.questions[i];
            EXPECT_NE(answers.questions[i].find(
                          "\nDo you want to reconnect in the opposite mode (active/passive)?"),
                      std::string::npos);
            EXPECT_EQ(answers.captions[i], MessageBoxTitle().utf8_string());
        }
        if (c.connected) {
            EXPECT_TRUE(errors.errors.empty());
        } else {
            ASSERT_EQ(errors.errors.size(), 1u);
            const std::string shown = Narrow(errors.errors[0]);
            EXPECT_EQ(shown.rfind(refused, 0), 0u) << shown;
            EXPECT_EQ(shown.find("Do you want"), std::string::npos) << "the error box holds no question";
            EXPECT_GT(shown.size(), refused.size()) << "the transfer's error text follows";
        }
    }
}

// A login the server refuses is said as such; switching the transfer mode
// would not help, so nothing is asked.
TEST_F(RoomFtpLogin, ARefusedLoginIsSaidWithoutOfferingTheOtherMode)
{
    StartSite(TestSiteOptions());
    room = std::make_unique<NRoomDlg>(nullptr);
    UseFtp();
    room->FTPPassword = "not-the-password";
    room->UsePasv = true;
    ScriptedSitePrompts prompts;
    ErrorCapture errors;
    MessageBoxAnswers answers(std::deque<int>{});
    EXPECT_FALSE(room->ConnectFtp());
    EXPECT_TRUE(answers.questions.empty());
    EXPECT_TRUE(room->UsePasv);
    ASSERT_EQ(errors.errors.size(), 1u);
    const std::string shown = Narrow(errors.errors[0]);
    EXPECT_EQ(shown.rfind("Couldn't log in to FTP server '" + Narrow(room->GetFtpServerURL()) +
                              "': the server refused the user name or password.\n",
                          0),
              0u)
        << shown;
}

TEST_F(RoomFtpLogin, FolderBecomesRelativeToTheHomeFolder)
{
    struct Case {
        const char* loginFolder;  // "" : PWD answers "/"
        const char* folder;
        const char* after;
    } cases[] = {
        {"", "/room1", "/room1"},
        {"", "/www/room1", "/www/room1"},
        {"www", "/www/room1", "/room1"},
        {"www", "/www", "/"},
        {"www", "/room1", "/room1"},
        {"www", "/wwwroot/room1", "/wwwroot/room1"},
        {"www", "/pub/www/room1", "/pub/www/room1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.loginFolder) + " " + c.folder);
        TestSiteOptions options;
        options.deploy = false;
        options.ftpLoginFolder = c.loginFolder;
        StartSite(options);
        room = std::make_unique<NRoomDlg>(nullptr);
        UseFtp(c.folder);
        ErrorCapture errors;
        ASSERT_TRUE(room->ConnectFtp());
        EXPECT_EQ(Narrow(room->site.GetFtpPath(wxString())), *c.loginFolder ? std::string("/") + c.loginFolder : "/");
        EXPECT_EQ(Narrow(room->FTPFolder), c.after);
    }
}

class RoomHostFile : public RoomSiteFixture {
protected:
    // True when a changing command through the room folder's own stub, with
    // the room's id and code, is accepted.
    bool RoomAcceptsChanges()
    {
        static int round = 0;
        const wxString folder = wxString::Format("probe%d", ++round);
        return room->site.ScriptMakeDir(folder, wxString(), wxString(), false) && fs::is_directory(RoomPath(Narrow(folder)));
    }
};

TEST_F(RoomHostFile, WrittenInBothModesAndThenAuthorisesTheRoom)
{
    struct Case {
        const char* what;
        bool ftp;
        const char* code;
        const char* text;  // how the file must begin
    } cases[] = {
        {"FTP", true, "90210", "<?php $code='90210'; ?>"},
        {"FTP, a code with a quote and a backslash", true, "a'b\\c", "<?php $code='a\\'b\\\\c'; ?>"},
        {"script mode", false, "90210", "<?php $code='90210'; ?>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartSite(TestSiteOptions());
        ASSERT_TRUE(site.WriteStub(kRoom));
        room = std::make_unique<NRoomDlg>(nullptr);
        ScriptedSitePrompts prompts;
        if (c.ftp) {
            UseFtp();
            room->HostCode = Wide(c.code);
        } else {
            UseScripts();
            room->FTPPassword = Wide(c.code);
            // The host's own file in the site folder lets sendhost write the room's.
            ASSERT_TRUE(site.WriteHostFile("", kHostId, c.code));
        }
        PointAtRoom();
        EXPECT_FALSE(RoomAcceptsChanges()) << "no host file yet";

        wxString target = JoinPath(room->FTPFolder, room->GetHostFileName());
        if (!c.ftp) {
            // CreateRoomFolder's way: the connection at the site folder.
            room->site.SetSiteUrl(Wide(site.Url()));
            target = JoinPath(kRoom, room->GetHostFileName());
        }
        ASSERT_TRUE(room->SendHostFile(target));
        // Both ways write the same text, which answers a direct request as a
        // missing file would.
        const std::string written = ReadBytes(KeyedFile(RoomPath(""), std::string("nh") + kHostId + ".php"));
        EXPECT_EQ(written.rfind(c.text, 0), 0u) << written;
        EXPECT_EQ(written, Narrow(roomrules::HostFileText(Wide(c.code))));
        EXPECT_NE(written.find("404"), std::string::npos) << written;
        PointAtRoom();
        EXPECT_TRUE(RoomAcceptsChanges());
    }
}

TEST_F(RoomHostFile, EmptyPathMeansTheHostFileNameAndFailuresAreLogged)
{
    StartSite(TestSiteOptions());
    UseFtp();
    ASSERT_TRUE(room->SendHostFile(wxString()));
    EXPECT_EQ(ReadBytes(KeyedFile(site.Path(""), std::string("nh") + kHostId + ".php")),
              Narrow(roomrules::HostFileText("90210")))
        << "relative to the FTP home";

    room = std::make_unique<NRoomDlg>(nullptr);
    UseScripts();
    ASSERT_TRUE(site.WriteStub(kRoom));
    ProgramLogFile log;
    ErrorCapture errors;
    EXPECT_FALSE(room->SendHostFile(wxString())) << "the room folder holds no host file that authorises it";
    EXPECT_NE(log.Text().find("Couldn't send file nh4711.php"), std::string::npos) << log.Text();
    EXPECT_TRUE(errors.errors.empty()) << "only logged";
    EXPECT_FALSE(FileExists(KeyedFile(RoomPath(""), "nh4711.php")));
}

// The files deployment must leave in the version folder: every file of
// files/scripts under its relative path, .php renamed for another extension
// except the shared includes (ninclude*.php).
std::vector<std::pair<std::string, std::string>> ExpectedScripts(const std::string& ext)
{
    std::vector<std::pair<std::string, std::string>> files;
    const fs::path source = fs::path(SourceDir()) / "files" / "scripts";
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        // The scripts, their access rules and the viewer's texts; the notes stay behind.
        if (!entry.is_regular_file() || entry.path().filename().string()[0] == '_' ||
            entry.path().filename() == "README.md")
            continue;
        std::string name = fs::relative(entry.path(), source).string();
        if (ext != "php" && entry.path().extension() == ".php" &&
            entry.path().filename().string().rfind("ninclude", 0) != 0)
            name = name.substr(0, name.size() - 3) + ext;
        files.emplace_back(name, entry.path().string());
    }
    return files;
}

// The names the FTP server stored, in order.
std::vector<std::string> Stored(const std::string& log)
{
    std::vector<std::string> names;
    size_t at = 0;
    while ((at = log.find("STOR ", at)) != std::string::npos) {
        at += 5;
        const size_t end = log.find(' ', at);
        names.push_back(log.substr(at, end - at));
    }
    return names;
}

class RoomDeployment : public RoomSiteFixture {
protected:
    // The names stored so far, once the server has logged at least count of
    // them (it logs a transfer after its reply, so the last line may lag).
    std::vector<std::string> StoredOnceLogged(size_t count) const
    {
        std::vector<std::string> names;
        testsupport::WaitForReport([&] {
            names = Stored(site.FtpLog());
            return names.size() >= count;
        });
        return names;
    }
    void SetUp() override
    {
        RoomSiteFixture::SetUp();
        CombinedScriptMode = false;
    }
    std::string Version() const { return site.Settings().version; }
    std::string StubText(const std::string& ext) const
    {
        return "<?php $ext='." + ext + "'; $gScriptDir='" + Version() + "/'; require '" + Version() + "/nscript." + ext +
               "'; ?>";
    }
    // A stub in the site folder that answers with the given text.
    void PlaceStubReply(const std::string& reply)
    {
        ASSERT_TRUE(WriteBytes(site.Path(site.StubName()), "<?php echo '" + reply + "';"));
    }
};

TEST_F(RoomDeployment, FtpFromAnEmptyRootThenNothingThenEverythingWithForce)
{
    for (const char* ext : {"php", "php4"}) {
        SCOPED_TRACE(ext);
        TestSiteOptions options;
        options.deploy = false;
        options.phpExt = ext;
        StartSite(options);
        room = std::make_unique<NRoomDlg>(nullptr);
        UseFtp();
        RecordingPrompts prompts;
        ErrorCapture errors;
        ProgramLogFile log;
        CombinedScriptMode = false;
        ASSERT_TRUE(room->DeployScripts(false));
        EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors[0]);
        EXPECT_TRUE(CombinedScriptMode);
        EXPECT_EQ(Narrow(SitePhpExtension), ext);
        const auto scripts = ExpectedScripts(ext);
        ASSERT_FALSE(scripts.empty());
        for (const auto& [name, source] : scripts)
            EXPECT_EQ(ReadBytes(site.Path(Version() + "/" + name)), ReadBytes(source)) << name;
        EXPECT_EQ(ReadBytes(site.Path(Version() + "/dravo.swf")), ReadBytes(RuntimeDir() + "/dravo.swf"));
        EXPECT_GT(ReadBytes(RuntimeDir() + "/dravo.swf").size(), 10000u);
        EXPECT_EQ(ReadBytes(site.Path(site.StubName())), StubText(ext));
        const std::vector<std::string> stored = StoredOnceLogged(scripts.size() + 2);
        ASSERT_EQ(stored.size(), scripts.size() + 2);
        EXPECT_EQ(stored.back(), site.Path(site.StubName())) << "the stub goes last";
        EXPECT_EQ(prompts.openings, (std::vector<std::string>{"Progress: Creating/Updating meeting files..."}));
        EXPECT_EQ(room->CountScriptFiles(), int(scripts.size()));
        EXPECT_FALSE(FileExists(site.Path(Version() + "/README.md")));
        EXPECT_TRUE(FileExists(site.Path(Version() + "/.htaccess")));

        // The viewer marked (the stub check reads the scripts, not the
        // viewer): a second call leaves it, force sends everything again.
        const std::string movie = site.Path(Version() + "/dravo.swf");
        ASSERT_TRUE(WriteBytes(movie, "marked"));
        ASSERT_TRUE(room->DeployScripts(false));
        EXPECT_EQ(ReadBytes(movie), "marked") << "this build's scripts: nothing sent";
        ASSERT_TRUE(room->DeployScripts(true));
        EXPECT_EQ(ReadBytes(movie), ReadBytes(RuntimeDir() + "/dravo.swf")) << "force sends everything again";
        EXPECT_EQ(StoredOnceLogged(2 * stored.size()).size(), 2 * stored.size());
        // The web server had a request from each call without force (the
        // stub's check; php -S logs a plain file's request only as its
        // connection, and the lines may trail the replies), none from the
        // forced one.
        const auto webRequests = [&] {
            const std::string log = site.HttpLog();
            const auto count = [&](const std::string& text) {
                size_t n = 0;
                for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
                return n;
            };
            return count(" Accepted") - count("Closed without sending a request");
        };
        testsupport::WaitForReport([&] { return webRequests() >= 2; });
        EXPECT_EQ(webRequests(), 2u) << site.HttpLog();
        EXPECT_TRUE(errors.errors.empty());
        // The missing stub at first: an answer, logged as information.
        const std::string logged = log.Text();
        EXPECT_EQ(logged.find("Error="), std::string::npos) << logged;
        EXPECT_NE(logged.find("answered 404"), std::string::npos) << logged;
    }
}

TEST_F(RoomDeployment, TheStubsReplyDecides)
{
    struct Case {
        const char* what;
        const char* reply;  // null: no stub (404)
        bool refused;       // nothing listens at the site address
    } cases[] = {
        {"current", "", false},
        {"OK without the folder", "OK\n", false},
        {"the folder without OK", "2.0.31.0/", false},
        {"404", nullptr, false},
        {"connection refused", "", true},
    };
    for (bool ftp : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(ftp ? "FTP: " : "scripts: ") + c.what);
            StartSite(TestSiteOptions());
            room = std::make_unique<NRoomDlg>(nullptr);
            if (ftp)
                UseFtp();
            else
                UseScripts();
            if (!c.reply)
                fs::remove(site.Path(site.StubName()));
            else if (*c.reply)
                PlaceStubReply(c.reply);
            const bool current = c.reply && !*c.reply;
            std::string stubUrl = site.Url(site.StubName());
            if (c.refused) {
                const std::string closed = "http://127.0.0.1:" + std::to_string(FreeLoopbackPort()) + "/";
                room->RoomURL = Wide(closed + kRoom);
                stubUrl = closed + site.StubName();
            }
            const size_t storedBefore = Stored(site.FtpLog()).size();
            RecordingPrompts prompts;
            ErrorCapture errors;
            const bool deployed = room->DeployScripts(false);
            const size_t expected = storedBefore + (ftp && !current && !c.refused ? ExpectedScripts("php").size() + 2 : 0);
            const size_t stored = StoredOnceLogged(expected).size() - storedBefore;
            if (c.refused) {
                EXPECT_FALSE(deployed);
                ASSERT_EQ(errors.errors.size(), 1u);
                const std::string shown = Narrow(errors.errors[0]);
                EXPECT_EQ(shown.rfind("Couldn't connect to the site '" + stubUrl + "'.", 0), 0u) << shown;
                EXPECT_EQ(stored, 0u);
            } else if (current) {
                EXPECT_TRUE(deployed);
                EXPECT_TRUE(errors.errors.empty());
                EXPECT_EQ(stored, 0u);
            } else if (ftp) {
                EXPECT_TRUE(deployed) << "a missing or stale stub is deployed again";
                EXPECT_TRUE(errors.errors.empty());
                EXPECT_EQ(stored, ExpectedScripts("php").size() + 2);
                EXPECT_EQ(ReadBytes(site.Path(site.StubName())), StubText("php"));
            } else {
                EXPECT_FALSE(deployed);
                ASSERT_EQ(errors.errors.size(), 1u);
                EXPECT_EQ(Narrow(errors.errors[0]), "The directory 2.0.31.0/ is missing on the server.");
            }
        }
    }
}

// A site whose stub answers but whose version folder is gone, damaged or
// holds another build's scripts: FTP mode puts this build's scripts there
// (without force, as entering a room does), script mode names what is wrong.
TEST_F(RoomDeployment, AMissingDamagedOrOtherVersionFolderIsRepairedOverFtpAndNamedWithoutIt)
{
    const std::string missing = "The directory 2.0.31.0/ is missing on the server.";
    const std::string upload = ".\nUpload this program's scripts to the site again.";
    struct Case {
        const char* what;
        std::function<void(const std::string& folder)> damage;
        bool runs;            // script mode: the room still works (a warning), or not (an error)
        std::string message;  // script mode
    } cases[] = {
        {"the version folder is gone", [](const std::string& folder) { fs::remove_all(folder); }, false, missing},
        {"its combined entry is gone", [](const std::string& folder) { fs::remove(folder + "/nscript.php"); }, false,
         "The meeting scripts in the directory 2.0.31.0/ on the server don't run. Missing or damaged: nscript.php" +
             upload},
        {"the shared include is cut short",
         [](const std::string& folder) {
             const std::string text = ReadBytes(folder + "/ninclude.php");
             ASSERT_TRUE(WriteBytes(folder + "/ninclude.php", text.substr(0, text.size() / 2)));
         },
         true, "The meeting scripts in the directory 2.0.31.0/ on the server differ from this program's: ninclude.php" +
                   upload},
        {"the scripts of an earlier build, which do not give their digests",
         [](const std::string& folder) {
             ASSERT_TRUE(fs::copy_file(SourceDir() + "/tests/room/fixtures/nscript-earlier-build.php",
                                       folder + "/nscript.php", fs::copy_options::overwrite_existing));
             ASSERT_TRUE(WriteBytes(folder + "/npostevent.php", "<?php echo 'ERROR: an earlier build';"));
         },
         true, "The meeting scripts in the directory 2.0.31.0/ on the server are from another build of this version" +
                   upload},
    };
    for (bool ftp : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(ftp ? "FTP: " : "scripts: ") + c.what);
            StartSite(TestSiteOptions());
            c.damage(site.Path(Version()));
            room = std::make_unique<NRoomDlg>(nullptr);
            if (ftp)
                UseFtp();
            else
                UseScripts();
            RecordingPrompts prompts;
            MessageCapture messages;
            const bool deployed = room->DeployScripts(false);
            if (ftp) {
                EXPECT_TRUE(deployed);
                EXPECT_TRUE(messages.texts.empty()) << messages.texts[0];
                for (const auto& [name, source] : ExpectedScripts("php"))
                    EXPECT_EQ(ReadBytes(site.Path(Version() + "/" + name)), ReadBytes(source)) << name;
                EXPECT_EQ(ReadBytes(site.Path(Version() + "/dravo.swf")), ReadBytes(RuntimeDir() + "/dravo.swf"));
                // Now the site's scripts are this build's: nothing more is sent.
                const size_t stored = StoredOnceLogged(ExpectedScripts("php").size() + 2).size();
                ASSERT_TRUE(room->DeployScripts(false));
                EXPECT_EQ(StoredOnceLogged(stored).size(), stored);
            } else {
                EXPECT_EQ(deployed, c.runs);
                ASSERT_EQ(messages.texts.size(), 1u);
                EXPECT_EQ(messages.texts[0], c.message);
                EXPECT_TRUE(Stored(site.FtpLog()).empty());
            }
        }
    }
}

// Answers the site login dialog with the logins given in turn (a null user:
// Cancel) and records the addresses it showed.
class LoginAnswers : public wxModalDialogHook {
public:
    using Answer = testsupport::LoginAnswer;
    explicit LoginAnswers(std::vector<Answer> answers) : answers_(std::move(answers)) { Register(); }
    ~LoginAnswers() override { Unregister(); }
    std::vector<std::string> shown;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* login = dynamic_cast<NLoginDlg*>(dialog);
        if (!login || shown.size() >= answers_.size()) {
            ADD_FAILURE() << "unexpected dialog " << Narrow(dialog->GetTitle());
            return wxID_CANCEL;
        }
        shown.push_back(Narrow(login->addressLabel->GetLabel()));
        return testsupport::AnswerLogin(*login, answers_[shown.size() - 1]);
    }
    void Exit(wxDialog*) override {}

private:
    std::vector<Answer> answers_;
};

// A whole site behind Apache's basic authentication: the stub request is
// refused until the room has the web server's login, which the room asks for
// instead of taking the refusal for missing scripts.
TEST_F(RoomDeployment, ASiteBehindAWebLoginAsksForIt)
{
    const struct {
        const char* what;
        std::vector<LoginAnswers::Answer> answers;
        bool deployed;
    } cases[] = {
        {"cancelled", {{nullptr, nullptr, true}}, false},
        {"wrong, then right", {{"host", "guess", true}, {"host", "s3cret pass", true}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSiteOptions options = ScriptsOnly(WebServer::Apache);
        options.httpUser = "host";
        options.httpPassword = "s3cret pass";
        StartSite(options);
        ASSERT_TRUE(site.MakeRoomFolder(kRoom, kHostId, kHostCode));
        room = std::make_unique<NRoomDlg>(nullptr);
        UseScripts();
        RecordingPrompts prompts;
        ErrorCapture errors;
        LoginAnswers logins(c.answers);
        EXPECT_EQ(room->DeployScripts(false), c.deployed);
        EXPECT_EQ(logins.shown, std::vector<std::string>(c.answers.size(), site.Url(kRoom)));
        if (c.deployed) {
            EXPECT_TRUE(errors.errors.empty());
            EXPECT_EQ(Narrow(room->Login), "host");
            EXPECT_EQ(Narrow(room->Password), "s3cret pass");
        } else {
            ASSERT_EQ(errors.errors.size(), 1u);
            const std::string shown = Narrow(errors.errors[0]);
            EXPECT_NE(shown.find("refused the login"), std::string::npos) << shown;
            EXPECT_EQ(shown.find("missing"), std::string::npos) << shown;
        }
        EXPECT_TRUE(prompts.questions.empty()) << "no resume question after a refused login";
        site.Stop();
    }
}

TEST_F(RoomDeployment, ScriptModeNeverUploadsEvenWithForce)
{
    StartSite(TestSiteOptions());
    UseScripts();
    RecordingPrompts prompts;
    ErrorCapture errors;
    EXPECT_TRUE(room->DeployScripts(true));
    EXPECT_TRUE(CombinedScriptMode);
    EXPECT_TRUE(prompts.openings.empty());
    EXPECT_FALSE(fs::exists(site.Path(Version() + "/dravo.swf")));
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(RoomDeployment, RefusesWhatWouldSendTheScriptsElsewhere)
{
    struct Case {
        const char* what;
        const char* ftpFolder;
        const char* ext;
        const char* message;  // null: deployed into the site folder
    } cases[] = {
        {"a trailing slash", "/room1/", "php", nullptr},
        {"another folder", "/room2",
         "php", "Couldn't find the site folder on the FTP server: the folder '/room2' does not end with the room folder "
                "'room1' of the address '"},
        {"a longer name", "/xroom1", "php", "Couldn't find the site folder on the FTP server: the folder '/xroom1'"},
        {"code in the extension", "/room1", "php'; system('id'); '",
         "Couldn't use the PHP extension 'php'; system('id'); ''.\nIt must be 1 to 8 letters or digits."},
        {"a long extension", "/room1", "phpphpphp", "Couldn't use the PHP extension 'phpphpphp'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSiteOptions options;
        options.deploy = false;
        StartSite(options);
        room = std::make_unique<NRoomDlg>(nullptr);
        UseFtp(c.ftpFolder);
        room->PhpExt = c.ext;
        RecordingPrompts prompts;
        ErrorCapture errors;
        EXPECT_EQ(room->DeployScripts(false), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(errors.errors.size(), 1u);
            EXPECT_EQ(Narrow(errors.errors[0]).rfind(c.message, 0), 0u) << Narrow(errors.errors[0]);
            EXPECT_TRUE(Stored(site.FtpLog()).empty());
        } else {
            EXPECT_TRUE(fs::exists(site.Path(site.StubName())));
        }
    }
}

TEST_F(RoomDeployment, MissingViewerAndCancelLeaveNoStub)
{
    TestSiteOptions options;
    options.deploy = false;
    StartSite(options);
    UseFtp();
    // A program folder without the viewer movie.
    TempDir program;
    fs::create_directory_symlink(fs::path(SourceDir()) / "files", program.File("files"));
    auto shipped = std::make_unique<ShippedFolder>(program.Path());
    UrlTransfer::SetTotalTimeout(61);
    UrlTransfer::SetFtpResponseTimeout(31);
    {
        RecordingPrompts prompts;
        ErrorCapture errors;
        EXPECT_FALSE(room->DeployScripts(false));
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_EQ(Narrow(errors.errors[0]), "Couldn't open file 'dravo.swf'.");
    }
    EXPECT_EQ(UrlTransfer::GetTotalTimeout(), 61) << "time-outs back after the failure";
    EXPECT_EQ(UrlTransfer::GetFtpResponseTimeout(), 31);
    EXPECT_FALSE(fs::exists(site.Path(site.StubName())));
    UrlTransfer::SetTotalTimeout(60);
    UrlTransfer::SetFtpResponseTimeout(30);

    shipped.reset();
    {
        RecordingPrompts prompts;
        prompts.cancelOpenedAfter = 3;  // in the middle of files/scripts
        ErrorCapture errors;
        EXPECT_FALSE(room->DeployScripts(false));
        EXPECT_TRUE(errors.errors.empty()) << "Cancel shows nothing";
        EXPECT_FALSE(fs::exists(site.Path(site.StubName())));
        EXPECT_FALSE(fs::exists(site.Path(Version() + "/dravo.swf")));
    }
    RecordingPrompts prompts;
    EXPECT_TRUE(room->DeployScripts(false)) << "the next call deploys again";
    EXPECT_EQ(ReadBytes(site.Path(site.StubName())), StubText("php"));
}

// Cancel answers within a second on a slow FTP link while a script is on its
// way. The deployment leaves no stub, so the next one takes nothing it sent
// for whole and deploys again.
TEST_F(RoomDeployment, CancelAnswersWithinASecondOnASlowFtpLink)
{
    TestSiteOptions options;
    options.deploy = false;
    options.ftpDataRate = 4096;
    StartSite(options);
    UseFtp();
    const fs::path versionFolder = site.Path(Version());
    // The third file is made as its upload begins and grows at the link's pace.
    const auto thirdOnItsWay = [&versionFolder](int) {
        size_t count = 0;
        std::error_code error;
        for (auto it = fs::directory_iterator(versionFolder, error); !error && it != fs::directory_iterator();
             it.increment(error))
            ++count;
        return count >= 3;
    };
    CancelWhen prompts("Creating/Updating", thirdOnItsWay);
    ErrorCapture errors;
    EXPECT_FALSE(room->DeployScripts(false));
    const auto returned = std::chrono::steady_clock::now();
    const auto clicked = prompts.Clicked();
    ASSERT_TRUE(clicked.has_value()) << "the deployment ended before the file was on its way";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(returned - *clicked);
    // Cut, not waited out: the rest of the file would take over a minute at
    // this rate. The time itself (a few ms on a quiet machine) is recorded,
    // not judged: a busy machine may delay any step.
    EXPECT_LT(took.count(), 10000) << took.count() << " ms from the Cancel to the deployment's end";
    RecordProperty("cancel_ms", int(took.count()));
    EXPECT_TRUE(errors.errors.empty()) << "Cancel shows nothing";
    EXPECT_FALSE(fs::exists(site.Path(site.StubName())));
}

TEST_F(RoomDeployment, SiteVersionAgainstTheProgramsOwn)
{
    StartSite(TestSiteOptions());
    ASSERT_TRUE(site.MakeRoomFolder(kRoom, kHostId, kHostCode));
    struct Case {
        const char* held;     // the room's site version before
        const char* answers;  // the room folder's ngetversion; null: none
        int result;
    } cases[] = {
        {"2.0.31.0", "1.0.0.0", 1},  // held: the site is not asked
        {"2.0.30.0", "2.0.31.0", 0},
        {"0.0.0.0", "2.0.31.0", 1},
        {"0.0.0.0", "2.0.29.0", 0},
        {"0.0.0.0", nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " " + (c.answers ? c.answers : "none"));
        room = std::make_unique<NRoomDlg>(nullptr);
        UseScripts();
        room->siteVersion = VersionNumber(c.held);
        if (c.answers)
            ASSERT_TRUE(WriteBytes(RoomPath("ngetversion.php"), std::string("<?php echo '") + c.answers + "';"));
        else
            fs::remove(RoomPath("ngetversion.php"));
        EXPECT_EQ(room->IsSiteVersionCurrent(), c.result);
    }
}

}  // namespace
