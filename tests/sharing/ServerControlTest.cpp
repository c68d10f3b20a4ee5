// Control of the VNC server program: the settings it is handed, its start on
// loopback, the area commands, its end, and remote control through a relay.
// Real peers: Tessrel and x11vnc on a private Xvfb display, the site's PHP
// server as the relay service, and a viewer of ours that the server connects to.
#include "RfbViewer.h"
#include "SharingDesk.h"

#include "platform/ProcessList.h"
#include "sharing/ServerControl.h"
#include "sharing/SharingSession.h"
#include "support/ErrorCapture.h"
#include "support/ProgramLogFile.h"
#include "support/TestSite.h"

#include <chrono>
#include <cstdio>
#include <arpa/inet.h>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace sharingtest;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

const char* const kHeader = "PortNumber=5999\nHTTPPortNumber=5890\nEnableHTTPDaemon=1\nEnableURLParams=1\n";

void Pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Reads updates until the client's frame has the size; false after 40 s.
bool ReadUntilSize(RfbProc& client, int width, int height)
{
    // 200 rounds with a wait of up to 200 ms give the 40 s. The size is checked before a request
    // goes out, so a frame that already fits returns at once, and a quiet round simply asks again.
    for (int i = 0; i < 200; ++i) {
        if (client.Width() == width && client.Height() == height)
            return true;
        if (!client.RequestUpdate(false))
            return false;
        if (client.WaitForData(200)) {
            uint64_t bytes = 0;
            if (!client.ReadServerMessage(false, bytes))
                return false;
        }
    }
    return client.Width() == width && client.Height() == height;
}

// Names of what lies in dravo_tmp under the desk's runtime folder; a missing folder gives an empty
// list too.
std::vector<std::string> PrivateFiles(const SharingDesk& desk)
{
    std::vector<std::string> names;
    const fs::path folder = fs::path(desk.runtime.Path()) / "dravo_tmp";
    if (fs::exists(folder))
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
    return names;
}

// A socket of another program listening on a loopback port.
class LoopbackListener {
public:
    explicit LoopbackListener(int port) : port_(port)
    {
        // SOCK_CLOEXEC keeps a server launched while this listener lives from inheriting the
        // socket, which would hold the port open beyond the destructor.
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        // Without SO_REUSEADDR, bind could fail on a port whose last server has just ended, while
        // its closed connections are still in TIME_WAIT.
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        listening_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     listen(fd_, 1) == 0;
    }
    ~LoopbackListener()
    {
        if (fd_ >= 0) close(fd_);
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    bool Listening() const { return listening_; }
    int Port() const { return port_; }

private:
    int port_;
    int fd_ = -1;
    bool listening_ = false;
};

}  // namespace

// Compares the whole text, so line order counts as well. The remote flag turns LoopbackOnly off
// and InputsEnabled on; the whole flag picks FullScreen=1 over SharingArea. The third case passes
// a rectangle together with whole, and the rectangle must not show up in the text.
TEST(ServerControl, SettingsTexts)
{
    struct Case {
        ScreenRect rect;
        bool whole, remote;
        std::string text;
    } cases[] = {
        {{}, true, false, std::string(kHeader) +
                              "Password=123\nPasswordViewOnly=123\nLoopbackOnly=1\nInputsEnabled=0\nFullScreen=1\n"},
        {{10, 20, 410, 320}, false, false,
         std::string(kHeader) +
             "Password=123\nPasswordViewOnly=123\nLoopbackOnly=1\nInputsEnabled=0\nSharingArea=10,20,410,320\n"},
        {{10, 20, 410, 320}, true, true, std::string(kHeader) +
                                             "Password=123\nPasswordViewOnly=123\nLoopbackOnly=0\nInputsEnabled=1\n"
                                             "FullScreen=1\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeServerSettings(5999, "123", c.rect, c.whole, c.remote).ToStdString(), c.text);
}

// Launches twice without a KillServer between, first for an area and then for the whole screen, so
// the second launch meets a running server and has to replace it.
TEST(ServerControl, LaunchHandsPrivateSettingsToTheServerAndReplacesARunningOne)
{
    SharingDesk desk;
    ASSERT_TRUE(desk.Start("800x600x24", 0, true)) << desk.error;
    std::vector<std::string> passwords;
    std::vector<int> servers;
    const ScreenRect area{10, 20, 410, 320};
    for (bool whole : {false, true}) {
        ASSERT_TRUE(LaunchServer(area, whole, false));
        ASSERT_TRUE(IsServerRunning());
        ASSERT_TRUE(WaitForPort(desk.port, testsupport::kReportWait));
        passwords.push_back(GetServerPassword().ToStdString());
        EXPECT_TRUE(std::regex_match(passwords.back(), std::regex("[0-9]{1,7}"))) << passwords.back();
        const std::vector<int> running = SharingDesk::Processes("Tessrel");
        ASSERT_EQ(running.size(), 1u);
        servers.push_back(running[0]);
        // Both files that held the password are gone once the server has read them.
        EXPECT_FALSE(FileExists(desk.work.File("Tessrel.inf")));
        EXPECT_TRUE(PrivateFiles(desk).empty());
    }
    EXPECT_NE(servers[0], servers[1]);  // the first server was ended first

    // The record must hold, for both launches in order, a line with the file's mode and owner and
    // then the exact settings text. Mode 600 with our own uid keeps the password from other
    // ordinary users. Index 1 is the whole-screen launch.
    std::string expected;
    for (size_t i = 0; i < 2; ++i)
        expected += "mode=600 uid=" + std::to_string(getuid()) + "\n" +
                    MakeServerSettings(desk.port, wxString(passwords[i]), area, i == 1, false).ToStdString();
    EXPECT_EQ(ReadBytes(desk.recordFile), expected);

    EXPECT_TRUE(KillServer());
    EXPECT_FALSE(IsServerRunning());
    EXPECT_TRUE(SharingDesk::WaitForNone("Tessrel"));
}

// A server of another display (another session, another test program)
// cannot take our commands: a launch neither asks it to end nor waits for it.
TEST(ServerControl, LaunchLeavesTheServerOfAnotherDisplayAlone)
{
    SharingDesk desk;
    ASSERT_TRUE(desk.Start("320x240x24", 0, true)) << desk.error;
    TempDir folder;
    const std::string stranger = folder.File("Tessrel");
    // A copy of sleep named like the server plays the stranger; what sets it apart is the DISPLAY
    // in its environment.
    fs::copy_file("/bin/sleep", stranger);
    ChildProcess other;
    ASSERT_TRUE(other.Start({stranger, "600"}, {}, {"DISPLAY=elsewhere:0"}));
    std::string name, display;
    // Just after the start the child may still show the test program's name and environment, until
    // exec has replaced them, so both are polled before the launch looks at the processes.
    ASSERT_TRUE(WaitFor(
        [&] {
            return ProcessList::ExecutableName(other.Pid(), name) && name == "Tessrel" &&
                   ProcessList::EnvironmentValue(other.Pid(), "DISPLAY", display) && display == "elsewhere:0";
        },
        30));

    ProgramLogFile log;
    ASSERT_TRUE(LaunchServer({}, true, false));
    ASSERT_TRUE(WaitForPort(desk.port, testsupport::kReportWait));
    EXPECT_EQ(log.Text().find("is running"), std::string::npos) << log.Text();
    EXPECT_TRUE(desk.Commands().empty());
    EXPECT_TRUE(other.Running());
    // The stranger still runs under the same name, so a count of one shows that Processes leaves
    // it out. WaitForNone below has to do the same, or it would wait for the stranger.
    EXPECT_EQ(SharingDesk::Processes("Tessrel").size(), 1u);

    EXPECT_TRUE(KillServer());
    EXPECT_TRUE(SharingDesk::WaitForNone("Tessrel"));
    EXPECT_TRUE(other.Running());
}

// The server listens on loopback only, on a port free at its launch: a
// second host on the machine (here a listener on the port of the run
// before) takes nothing from it.
TEST(ServerControl, ServerListensOnAFreeLoopbackPortAndEndsWithItsChildren)
{
    SharingDesk desk;
    ASSERT_TRUE(desk.Start("640x480x24")) << desk.error;
    // Port 0 asks for a free port to be drawn at launch, so GetServerPort is read after
    // LaunchServer.
    SetServerPort(0);
    std::unique_ptr<LoopbackListener> other;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(LaunchServer({}, true, false));
        const int port = GetServerPort();
        ASSERT_GT(port, 0);
        if (other) {
            EXPECT_NE(port, other->Port());
        }
        const std::string filter = "sport = :" + std::to_string(port);
        ASSERT_TRUE(WaitForPort(port, testsupport::kReportWait));
        std::string listening;
        ASSERT_EQ(RunCommand({"ss", "-Hltn", filter}, &listening), 0);
        // regex_match covers the whole output, so a second line, such as a listener on another
        // address with this port, would fail the test.
        EXPECT_TRUE(std::regex_match(listening, std::regex("LISTEN +[0-9]+ +[0-9]+ +127\\.0\\.0\\.1:" +
                                                           std::to_string(port) + " +\\S+ *\n")))
            << listening;

        // The capture connection logs in with the drawn password.
        {
            SharingSession session;
            ASSERT_EQ(session.Connect(4, 8), 0);
            EXPECT_EQ(session.Client().Width(), 640);
            session.Disconnect();
        }
        // The child's id is taken while the server runs: once KillServer has ended the parent, the
        // child can no longer be found through it, but its id can still be looked up in /proc.
        const std::vector<int> servers = SharingDesk::Processes("Tessrel");
        ASSERT_EQ(servers.size(), 1u);
        const std::vector<int> children = SharingDesk::Children(servers[0]);
        ASSERT_EQ(children.size(), 1u);  // Tessrel stays x11vnc's parent

        EXPECT_TRUE(KillServer());
        EXPECT_TRUE(SharingDesk::WaitForNone("Tessrel"));
        EXPECT_FALSE(fs::exists("/proc/" + std::to_string(children[0])));
        ASSERT_EQ(RunCommand({"ss", "-Hltn", filter}, &listening), 0);
        EXPECT_EQ(listening, "");
        // Another program takes the port before the next launch.
        other = std::make_unique<LoopbackListener>(port);
        ASSERT_TRUE(other->Listening());
    }
}

// What the server and x11vnc say at their start goes into a file of its own
// that the program log names, so that every line of the log stays one dated
// entry; the terminal the program was started from stays quiet.
TEST(ServerControl, ServerOutputGoesToItsOwnFileNamedInTheLog)
{
    SharingDesk desk;
    ASSERT_TRUE(desk.Start("640x480x24", 5999)) << desk.error;
    ProgramLogFile log;
    TempDir dir;
    const std::string terminal = dir.File("terminal");
    // Text already buffered belongs to the real terminal; unflushed, it would land in the file and
    // fail the check that the file is empty.
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = dup(STDOUT_FILENO), savedError = dup(STDERR_FILENO);
    const int file = open(terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDOUT_FILENO);
    dup2(file, STDERR_FILENO);
    close(file);
    // Results are kept in flags while the streams are redirected: a failing ASSERT would return
    // from the test with stdout and stderr still pointing into the file.
    const bool launched = LaunchServer({}, true, false);
    const bool listening = launched && WaitForPort(5999, testsupport::kReportWait);
    const bool killed = KillServer();
    const bool ended = SharingDesk::WaitForNone("Tessrel");
    // Flushed before the streams are put back, so that anything printed meanwhile reaches the file
    // and is caught.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedError, STDERR_FILENO);
    close(savedOut);
    close(savedError);

    ASSERT_TRUE(launched && listening && killed && ended) << log.Text();
    EXPECT_EQ(ReadBytes(terminal), "");
    const std::string text = log.Text();
    std::smatch named;
    ASSERT_TRUE(std::regex_search(text, named, std::regex("The screen server's output goes to '([^']+)'"))) << text;
    EXPECT_NE(ReadBytes(named[1]).find("PORT=5999"), std::string::npos) << ReadBytes(named[1]);
    const std::regex entry("[0-9]{2}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} .*");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(std::regex_match(line, entry)) << line;
}

// x11vnc keeps looking at the screen at its usual rate however long nothing
// was sent: by default, after a quiet minute (sharing paused, a still slide),
// it looked only every 2 to 4 seconds, and a resumed capture or a viewer that
// reconnected waited that long for the screen. The running server is asked
// for its setting.
TEST(ServerControl, ServerKeepsLookingAtTheScreenAfterAQuietMinute)
{
    SharingDesk desk;
    ASSERT_TRUE(desk.Start("320x240x24")) << desk.error;
    ASSERT_TRUE(LaunchServer({}, true, false));
    ASSERT_TRUE(WaitForPort(desk.port, kReportWait));
    // A server that has just started may not answer queries yet.
    const std::regex answer("ans=sb:([0-9]+)");
    // The match keeps iterators into output, so output must not change once found is set; the wait
    // ends with the first match, which leaves both valid for the check below.
    std::string output;
    std::smatch found;
    ASSERT_TRUE(WaitForReport([&] {
        return desk.Run({"x11vnc", "-Q", "sb"}, &output) == 0 && std::regex_search(output, found, answer);
    }))
        << output;
    EXPECT_EQ(found[1].str(), "0") << output;
    EXPECT_TRUE(KillServer());
    EXPECT_TRUE(SharingDesk::WaitForNone("Tessrel"));
}

TEST(ServerControl, AreaCommandsResizeTheServersFrame)
{
    SharingDesk desk;
    ASSERT_TRUE(desk.Start("800x600x24")) << desk.error;
    SharingSession session;
    ASSERT_TRUE(session.StartServer({}, true, false));
    ASSERT_TRUE(WaitForPort(desk.port, testsupport::kReportWait));
    ASSERT_EQ(session.Connect(4, 8), 0);
    RfbProc& client = session.Client();
    ASSERT_TRUE(ReadUntilSize(client, 800, 600));

    // Sizes are right minus left and bottom minus top: 410 - 10 = 400 by 320 - 20 = 300. Each case
    // differs in size from the one before it, so a command that did nothing cannot pass on a
    // leftover frame size. The last one returns from the 1x1 area to the whole 800x600 screen.
    struct Case {
        ScreenRect rect;
        bool whole;
        int width, height;
    } cases[] = {
        {{10, 20, 410, 320}, false, 400, 300},
        {{0, 0, 1, 1}, false, 1, 1},
        {{}, true, 800, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_TRUE(session.SetShareRect(c.rect, c.whole));
        EXPECT_TRUE(ReadUntilSize(client, c.width, c.height)) << client.Width() << "x" << client.Height();
    }
    session.Disconnect();
    EXPECT_TRUE(session.StopServer());
    EXPECT_TRUE(SharingDesk::WaitForNone("Tessrel"));
}

// With no server launched, the commands must return false without running anything. Verbose
// logging is on meanwhile, so that the missing "Executing" entry means something, and is turned
// off again for the tests that follow.
TEST(ServerControl, CommandsNeedARunningServer)
{
    SharingDesk desk;
    ASSERT_TRUE(desk.Start("320x240x24")) << desk.error;
    ProgramLogFile log;
    SetVerboseLog(true);
    EXPECT_FALSE(IsServerRunning());
    EXPECT_FALSE(ShareWholeScreen());
    EXPECT_FALSE(ShareArea({0, 0, 10, 10}));
    EXPECT_FALSE(ConnectServerToRelay("127.0.0.2", 11499));
    SetVerboseLog(false);
    EXPECT_EQ(log.Text().find("Executing"), std::string::npos) << log.Text();
}

// A reply is OK, relay port, viewer port and password, split at runs of blanks or tabs; words
// after the password are dropped. The relay port is given 5500 too high, so 5501 (port 1) is the
// lowest that passes and 71036 (71036 - 5500 = 65536) is just too high. It comes back with the
// 5500 still in it. The viewer port must lie from 1 to 65535.
TEST(ServerControl, RelayRepliesAndViewerAddress)
{
    struct Case {
        const char* reply;
        bool ok;
        int relayPort, viewerPort;
        const char* password;
    } cases[] = {
        {"OK 11499 5901 word", true, 11499, 5901, "word"},
        {"OK   11499\t5901  word more\n", true, 11499, 5901, "word"},
        {"OK 5501 65535 w", true, 5501, 65535, "w"},
        {"OK 11499 5901", false, 0, 0, ""},
        {"", false, 0, 0, ""},
        {"ERROR 11499 5901 word", false, 0, 0, ""},
        {"ok 11499 5901 word", false, 0, 0, ""},
        {"OK x 5901 word", false, 0, 0, ""},
        {"OK 11499 59o1 word", false, 0, 0, ""},
        {"OK 5500 5901 word", false, 0, 0, ""},   // relay port 0
        {"OK 71036 5901 word", false, 0, 0, ""},  // relay port 65,536
        {"OK 11499 0 word", false, 0, 0, ""},
        {"OK 11499 65536 word", false, 0, 0, ""},
        {"OK -11499 5901 word", false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        int relay = -1, viewer = -1;
        wxString password = "unset", error;
        EXPECT_EQ(ParseRelayReply(c.reply, relay, viewer, password, error), c.ok);
        if (c.ok) {
            EXPECT_EQ(relay, c.relayPort);
            EXPECT_EQ(viewer, c.viewerPort);
            EXPECT_EQ(password, c.password);
        } else if (*c.reply) {
            EXPECT_FALSE(error.empty());
        }
    }
}

// A PHP page plays the relay service: the session asks it for ports and a password, and the server
// then connects out to our viewer, which plays the relay's listening side.
TEST(RemoteControl, RelayQueryConnectsTheServerToTheRelay)
{
    TestSite site;
    TestSite::Options options;
    options.ftp = false;
    ASSERT_TRUE(site.Start(options)) << site.Error();
    // The page hands out reply.txt, which the test rewrites between queries. The password has a
    // space and an & to show that the query is URL-encoded: a bare & would cut the value off at
    // "relay pw".
    ASSERT_TRUE(WriteBytes(site.Path("relay.php"),
                           "<?php if (($_GET['pas'] ?? '') !== 'relay pw&1') { echo 'ERROR wrong password'; exit; }\n"
                           "readfile(__DIR__ . '/reply.txt');\n"));
    SharingDesk desk;
    ASSERT_TRUE(desk.Start("640x480x24")) << desk.error;
    RfbViewer viewer;
    ASSERT_TRUE(viewer.Listen("127.0.0.1")) << viewer.error;
    SharingSession session;
    ASSERT_TRUE(session.StartServer({}, true, true));
    ASSERT_TRUE(WaitForPort(desk.port, testsupport::kReportWait));
    ProgramLogFile log;
    ErrorCapture errors;
    const wxString relayUrl = wxString::FromUTF8(site.Url("relay.php"));

    // Replies that do not parse are shown as they came. In the last one 99999 - 5500 = 94499 is
    // beyond the highest port; the log check at the end makes sure that its password is not
    // written out.
    struct Bad {
        std::string reply;
        const char* shown;
    } bad[] = {
        {"NOT NOW", "returns an error:\nNOT NOW"},
        {"OK 11499 5901", "returns an error:\nOK 11499 5901"},
        {"OK 99999 5901 secret-word", "returns an error:\ninvalid port numbers"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.reply);
        ASSERT_TRUE(WriteBytes(site.Path("reply.txt"), b.reply));
        errors.errors.clear();
        EXPECT_FALSE(session.ConnectRelay(relayUrl, "relay pw&1"));
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_NE(errors.errors[0].ToStdString().find(b.shown), std::string::npos) << errors.errors[0];
    }
    EXPECT_FALSE(session.ConnectRelay(relayUrl, "other"));

    // The port is sent 5500 higher, as ConnectRelay expects. The relay's password is the fourth
    // word, v&w; the d after the blank is dropped, and the & shows up as %26 in the viewer address
    // below.
    ASSERT_TRUE(WriteBytes(site.Path("reply.txt"), "OK " + std::to_string(viewer.Port() + 5500) + " 5901 v&w d"));
    errors.errors.clear();
    EXPECT_TRUE(session.ConnectRelay(relayUrl, "relay pw&1"));
    EXPECT_TRUE(errors.errors.empty());
    ASSERT_TRUE(viewer.Accept()) << viewer.error;
    ASSERT_TRUE(viewer.Handshake("")) << viewer.error;
    EXPECT_EQ(viewer.securityTypes, "1");
    EXPECT_EQ(session.GetViewerUrl("http://relay.example/view.html", "relay host", 640, 480),
              "http://relay.example/view.html?host=relay%20host&port=5901&width=640&height=480&pwd=v%26w");
    EXPECT_EQ(log.Text().find("relay pw"), std::string::npos) << log.Text();
    EXPECT_EQ(log.Text().find("secret-word"), std::string::npos) << log.Text();
}

// With remote control the server offers type 1 and the pointer follows the viewer; without it the
// viewer must log in with the server's password (type 2) and its pointer events must have no
// effect.
TEST(RemoteControl, ViewerPointerMovesTheScreensPointerOnlyWithRemoteControl)
{
    struct Case {
        bool remote;
        const char* securityTypes;
        bool moves;
    } cases[] = {{true, "1", true}, {false, "2", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote);
        SharingDesk desk;
        ASSERT_TRUE(desk.Start("640x480x24")) << desk.error;
        // Parks the pointer away from the 300,200 sent below, so that finding it there means the
        // viewer moved it.
        ASSERT_EQ(desk.Run({"xdotool", "mousemove", "5", "5"}), 0);
        RfbViewer viewer;
        // Another host to the server, which listens on 127.0.0.1 only.
        ASSERT_TRUE(viewer.Listen("127.0.0.2")) << viewer.error;
        ASSERT_TRUE(LaunchServer({}, true, c.remote));
        ASSERT_TRUE(WaitForPort(desk.port, testsupport::kReportWait));
        ASSERT_TRUE(ConnectServerToRelay("127.0.0.2", viewer.Port() + 5500));
        ASSERT_TRUE(viewer.Accept()) << viewer.error;
        ASSERT_TRUE(viewer.Handshake(GetServerPassword().ToStdString())) << viewer.error;
        EXPECT_EQ(viewer.securityTypes, c.securityTypes);
        EXPECT_EQ(viewer.width, 640);

        int x = 0, y = 0;
        bool moved = false;
        // Up to 50 tries 100 ms apart, the event being sent anew in each. Without remote control
        // the loop runs its full 5 s, which gives an unwanted move time to show.
        for (int i = 0; i < 50 && !moved; ++i) {
            ASSERT_TRUE(viewer.Pointer(300, 200));
            Pause(100);
            moved = desk.PointerAt(x, y) && x == 300 && y == 200;
        }
        EXPECT_EQ(moved, c.moves) << x << "," << y;
        EXPECT_TRUE(KillServer());
    }
}
