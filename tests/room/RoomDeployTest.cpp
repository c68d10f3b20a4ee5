// The room's share of the site against a test site running the real scripts
// and a real FTP server: the FTP login with its retry in the other mode and
// its home folder, the host file in both modes, and the deployment of the
// shared scripts, the viewer and the stub (GUI: the room is a dialog).
#include "RoomSiteFixture.h"

#include "net/SiteConnection.h"
#include "room/NRoomDlg.h"
#include "support/ErrorCapture.h"
#include "support/ProgramLogFile.h"
#include "support/ScriptedSitePrompts.h"
#include "support/TestSite.h"
#include "util/TextUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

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
            EXPECT_EQ(answers.captions[i], "Message");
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
        const char* text;  // what the file must hold
    } cases[] = {
        {"FTP", true, "90210", "<?php $code='90210'; ?>"},
        {"FTP, a code with a quote and a backslash", true, "a'b\\c", "<?php $code='a\\'b\\\\c'; ?>"},
        {"script mode", false, "90210", nullptr},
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
        const std::string written = ReadBytes(RoomPath(std::string("nh") + kHostId + ".php"));
        if (c.text)
            EXPECT_EQ(written, c.text);
        else
            EXPECT_NE(written.find(c.code), std::string::npos) << written;
        PointAtRoom();
        EXPECT_TRUE(RoomAcceptsChanges());
    }
}

TEST_F(RoomHostFile, EmptyPathMeansTheHostFileNameAndFailuresAreLogged)
{
    StartSite(TestSiteOptions());
    UseFtp();
    ASSERT_TRUE(room->SendHostFile(wxString()));
    EXPECT_EQ(ReadBytes(site.Path(std::string("nh") + kHostId + ".php")), "<?php $code='90210'; ?>")
        << "relative to the FTP home";

    room = std::make_unique<NRoomDlg>(nullptr);
    UseScripts();
    ASSERT_TRUE(site.WriteStub(kRoom));
    ProgramLogFile log;
    ErrorCapture errors;
    EXPECT_FALSE(room->SendHostFile(wxString())) << "the room folder holds no host file that authorises it";
    EXPECT_NE(log.Text().find("Couldn't send file nh4711.php"), std::string::npos) << log.Text();
    EXPECT_TRUE(errors.errors.empty()) << "only logged";
    EXPECT_FALSE(FileExists(RoomPath("nh4711.php")));
}

}  // namespace
