// The real program under its own virtual display, with a private home and XDG
// folders: first start, exit, a second start forwarding its command to the
// running copy, the hidden start and the privacy of the command socket.
// Another copy of the program runs for the same user throughout, in run-time
// folders of its own: nothing here may depend on it.
#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

const char kWindowTitle[] = "Dravo";

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class StartupTest : public ::testing::Test {
protected:
    // One display with a window manager for the whole suite, so that windows
    // can be closed the way a user closes them; and the bystander copy.
    static void SetUpTestSuite()
    {
        screen_ = new VirtualDisplay;
        if (!screen_->Start("1024x768x24", true)) {
            setUpError_ = screen_->Error();
            return;
        }
        bystanderScreen_ = new VirtualDisplay;
        bystanderRoot_ = new TempDir;
        if (!bystanderScreen_->Start("640x480x24", false)) {
            setUpError_ = "bystander: " + bystanderScreen_->Error();
            return;
        }
        for (const char* sub : {"home", "run", "config", "cache"})
            fs::create_directories(bystanderRoot_->File(sub));
        bystander_ = new ChildProcess;
        bystander_->Start({Program()}, RuntimeDir(), EnvironmentFor(bystanderRoot_->Path(), bystanderScreen_->Name()));
        const std::string log = bystanderRoot_->File("run") + "/dravo_tmp/dravo.log";
        if (!WaitForReport([&] { return Contains(ReadBytes(log), "version 2.0.31.0"); }))
            setUpError_ = "the bystander copy did not start: " + bystander_->Output();
    }

    static void TearDownTestSuite()
    {
        delete bystander_;
        bystander_ = nullptr;
        delete bystanderScreen_;
        bystanderScreen_ = nullptr;
        delete bystanderRoot_;
        bystanderRoot_ = nullptr;
        delete screen_;
        screen_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_EQ(setUpError_, "");
        ASSERT_TRUE(bystander_->Running()) << bystander_->Output();
        for (const char* sub : {"home", "run", "config", "cache"})
            fs::create_directories(Dir(sub));
        // Only the program's own folders keep other users out, not these.
        fs::permissions(root_.Path(), fs::perms(0755));
        fs::permissions(Dir("run"), fs::perms(0755));
        WriteNoDeployment();
    }

    // The shipped deployment makes every start without a room offer to create
    // one, in a box before the main window. A user's own configuration file
    // that is no deployment takes its place and leaves the program without
    // one, so that the tests of other things see the main window alone.
    void WriteNoDeployment() const
    {
        fs::create_directories(Dir("config") + "/Olvessa");
        WriteBytes(UserInitFile(), "<?xml version=\"1.0\"?>\n<noDeployment/>\n");
    }
    std::string UserInitFile() const { return Dir("config") + "/Olvessa/init.xml"; }

    std::string Dir(const std::string& sub) const { return root_.File(sub); }
    std::string TempFolder() const { return Dir("run") + "/dravo_tmp"; }
    std::string LogPath() const { return TempFolder() + "/dravo.log"; }
    std::string SettingsPath() const { return Dir("config") + "/Olvessa/dravo.conf"; }
    std::string SocketPath() const { return Dir("run") + "/dravo_ipc/4240"; }
    std::string Log() const { return ReadBytes(LogPath()); }
    std::string Settings() const { return ReadBytes(SettingsPath()); }

    void MakePrivateTempFolder() const
    {
        fs::create_directories(TempFolder());
        fs::permissions(TempFolder(), fs::perms(0700));
    }

    void WriteSettings(const std::string& text) const
    {
        fs::create_directories(Dir("config") + "/Olvessa");
        ASSERT_TRUE(WriteBytes(SettingsPath(), text));
    }

    static std::vector<std::string> EnvironmentFor(const std::string& root, const std::string& display)
    {
        return {"HOME=" + root + "/home", "XDG_RUNTIME_DIR=" + root + "/run",
                "XDG_CONFIG_HOME=" + root + "/config", "XDG_CACHE_HOME=" + root + "/cache",
                "DISPLAY=" + display, "GDK_BACKEND=x11", "NO_AT_BRIDGE=1",
                // The system's language is English whatever the tester's is.
                "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "LANGUAGE="};
    }

    std::vector<std::string> Environment() const { return EnvironmentFor(root_.Path(), Display()); }
    static std::string Display() { return screen_->Name(); }

    static std::string Program() { return RuntimeDir() + "/quorvex"; }

    // Every copy starts in the user's home folder: the program finds its own
    // files wherever it is started from.
    bool Launch(ChildProcess& process, const std::vector<std::string>& args,
                const std::string& program = Program()) const
    {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        return process.Start(argv, Dir("home"), Environment());
    }

    // Starts the first copy and waits until it serves the command socket and,
    // unless it starts hidden, shows its main window.
    void StartFirst(ChildProcess& first, const std::vector<std::string>& args = {}, bool shown = true)
    {
        ASSERT_TRUE(Launch(first, args));
        ASSERT_TRUE(WaitForReport([&] { return Contains(Log(), "version 2.0.31.0") && FileExists(SocketPath()); }))
            << first.Output() << Log();
        if (shown) {
            ASSERT_TRUE(WaitForReport([&] { return WindowViewable(); })) << first.Output();
        }
    }

    // Runs a second start to its end; its exit code.
    int RunSecond(const std::vector<std::string>& args)
    {
        ChildProcess second;
        EXPECT_TRUE(Launch(second, args));
        const int rc = second.Wait(kReportWait);
        EXPECT_FALSE(second.Running()) << "the second start did not end";
        return rc;
    }

    std::string X(const std::vector<std::string>& command) const
    {
        std::vector<std::string> argv{"env", "DISPLAY=" + Display()};
        argv.insert(argv.end(), command.begin(), command.end());
        std::string output;
        RunCommand(argv, &output);
        return output;
    }

    // The program's main windows: normal, managed top-levels with its title
    // (its pop-ups, tool tips and GTK's hidden windows carry the title too).
    // A count taken while a copy shows or raises its window can miss it (the
    // tree is read a level at a time while the window manager moves the
    // window): one window is waited for.
    bool ShowsOneWindow() const
    {
        return WaitForReport([&] { return MainWindows().size() == 1; });
    }
    std::vector<std::string> MainWindows() const
    {
        std::vector<std::string> ids;
        for (const auto& [id, name] : TreeWindows())
            if (name == kWindowTitle &&
                Contains(X({"xprop", "-id", id, "_NET_WM_WINDOW_TYPE"}), "_NET_WM_WINDOW_TYPE_NORMAL") &&
                Contains(X({"xwininfo", "-id", id}), "Override Redirect State: no"))
                ids.push_back(id);
        return ids;
    }
    // The first main window's id; empty when none.
    std::string MainWindow() const
    {
        const std::vector<std::string> ids = MainWindows();
        return ids.empty() ? std::string() : ids.front();
    }
    // Every window on the display with its name, with the instance name of
    // its class where it has one: id, "name", ("instance" ...).
    std::vector<std::pair<std::string, std::string>> TreeWindows(const std::string& instance = "") const
    {
        std::vector<std::pair<std::string, std::string>> windows;
        std::istringstream lines(X({"xwininfo", "-root", "-tree"}));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string id;
            if (!(fields >> id) || id.rfind("0x", 0) != 0)
                continue;
            const size_t open = line.find(" \"", line.find(id));
            const size_t close = line.find("\": (", open == std::string::npos ? 0 : open);
            if (open == std::string::npos || close == std::string::npos)
                continue;
            if (!instance.empty() && !Contains(line.substr(close), "(\"" + instance + "\" "))
                continue;
            windows.emplace_back(id, line.substr(open + 2, close - open - 2));
        }
        return windows;
    }

    // The ids of the program's message boxes: managed dialog windows with
    // the program's title.
    std::vector<std::string> MessageBoxes() const
    {
        std::vector<std::string> ids;
        std::istringstream lines(X({"wmctrl", "-l"}));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string id, desktop, machine, title;
            if (fields >> id >> desktop >> machine && std::getline(fields >> std::ws, title) &&
                title == kWindowTitle &&
                Contains(X({"xprop", "-id", id, "_NET_WM_WINDOW_TYPE"}), "_NET_WM_WINDOW_TYPE_DIALOG"))
                ids.push_back(id);
        }
        return ids;
    }
    // The first message box; empty when none.
    std::string MessageBox() const
    {
        const std::vector<std::string> ids = MessageBoxes();
        return ids.empty() ? std::string() : ids.front();
    }

    // The id of the first window whose title holds text; empty when none.
    std::string WindowTitled(const std::string& text) const
    {
        std::istringstream lines(X({"wmctrl", "-l"}));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string id, desktop, machine, title;
            if (fields >> id >> desktop >> machine && std::getline(fields, title) && Contains(title, text))
                return id;
        }
        return std::string();
    }

    bool WindowViewable() const
    {
        const std::string id = MainWindow();
        return !id.empty() && Contains(X({"xwininfo", "-id", id}), "Map State: IsViewable");
    }

    // Closes the main window as a user would and waits for the program's end.
    int CloseAndWait(ChildProcess& first) const
    {
        X({"wmctrl", "-c", kWindowTitle});
        return first.Wait(kReportWait);
    }

    // No toolkit or GTK warning: a start that prints one lays a control out
    // wrongly or misuses the toolkit.
    static void ExpectNoToolkitWarnings(const std::string& output)
    {
        for (const char* mark : {"-CRITICAL", "-WARNING", "Gtk-Message"})
            EXPECT_FALSE(Contains(output, mark)) << output;
    }

    TempDir root_;
    static std::string setUpError_;
    static VirtualDisplay* screen_;
    static VirtualDisplay* bystanderScreen_;
    static TempDir* bystanderRoot_;
    static ChildProcess* bystander_;
};

std::string StartupTest::setUpError_;
VirtualDisplay* StartupTest::screen_ = nullptr;
VirtualDisplay* StartupTest::bystanderScreen_ = nullptr;
TempDir* StartupTest::bystanderRoot_ = nullptr;
ChildProcess* StartupTest::bystander_ = nullptr;

TEST_F(StartupTest, FirstStartPreparesSettingsLogAndInitFileAndExitIsLogged)
{
    struct Case {
        std::string storedSettings;
        std::vector<std::string> args;
        bool oldLog;
        bool initFile;
        bool initLoaded;
        bool languageKept;
        bool appPath;
    };
    const Case cases[] = {
        // Fresh settings: no version has run, so a stored language goes.
        {"Language=German\n", {}, true, true, true, false, false},
        // An earlier version ran: its language stays. The shipped deployment is read.
        {"Version=2.0.30.0\nLanguage=English\n", {}, false, false, true, true, true},
        // Started to open a meeting's XML file (any case): no product initialisation.
        {"Version=2.0.31.0\n", {"/home/ann/Session.XML"}, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedSettings);
        fs::remove_all(Dir("config"));
        fs::remove_all(TempFolder());
        std::string settings = c.storedSettings;
        const std::string appFolder = Dir("home") + "/apps";
        fs::create_directories(appFolder);
        if (c.appPath)
            settings += "AppPath=" + appFolder + "/quorvex\n";
        WriteSettings(settings);
        MakePrivateTempFolder();
        if (c.oldLog)
            WriteBytes(LogPath(), "a line of the run before\n");
        // The user's own configuration, else the one shipped with the program;
        // the run-time folder's is never read.
        WriteBytes(TempFolder() + "/init.xml", "<?xml version=\"1.0\"?>\n<dravoInit singleRoom=\"1\"/>\n");
        if (c.initFile)
            WriteBytes(UserInitFile(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dravoInit>\n</dravoInit>\n");

        ChildProcess first;
        StartFirst(first, c.args);
        EXPECT_TRUE(ShowsOneWindow());

        const std::string stored = Settings();
        EXPECT_TRUE(Contains(stored, "Version=2.0.31.0")) << stored;
        EXPECT_EQ(Contains(stored, "Language="), c.languageKept) << stored;

        const std::string log = Log();
        EXPECT_FALSE(Contains(log, "a line of the run before"));
        EXPECT_TRUE(Contains(log, "Verbose output is on")) << log;
        EXPECT_TRUE(Contains(log, "Dravo version 2.0.31.0")) << log;
        EXPECT_EQ(ReadBytes(TempFolder() + "/dravo_prev.log"),
                  c.oldLog ? "a line of the run before\n" : "");
        const std::string loaded = c.initFile ? UserInitFile() : RuntimeDir() + "/init.xml";
        EXPECT_EQ(Contains(log, "Loaded '" + loaded + "'"), c.initLoaded) << log;
        EXPECT_FALSE(Contains(log, "Loaded '" + TempFolder())) << log;

        // The program stays in the folder it was started in; a program folder
        // stored by an old version is not followed.
        std::error_code error;
        const fs::path cwd = fs::read_symlink("/proc/" + std::to_string(first.Pid()) + "/cwd", error);
        EXPECT_EQ(cwd, fs::path(Dir("home")));

        // With a deployment and no room the program offers to create one (in
        // a message box with the program's title); closing it skips that.
        if (c.initLoaded) {
            std::string box;
            EXPECT_TRUE(WaitForReport([&] { return !(box = MessageBox()).empty(); })) << X({"wmctrl", "-l"});
            X({"wmctrl", "-i", "-c", box});
            EXPECT_TRUE(WaitForReport([&] { return MessageBox().empty(); })) << X({"wmctrl", "-l"});
        }
        // A session file that cannot be joined (no user id given) is reported.
        if (!c.args.empty()) {
            std::string box;
            EXPECT_TRUE(WaitForReport([&] { return !(box = WindowTitled("Error")).empty(); })) << X({"wmctrl", "-l"});
            X({"wmctrl", "-i", "-c", box});
            EXPECT_TRUE(WaitForReport([&] { return WindowTitled("Error").empty(); })) << X({"wmctrl", "-l"});
            EXPECT_TRUE(Contains(Log(), "User ID is not set.")) << Log();
        }
        EXPECT_EQ(CloseAndWait(first), 0) << first.Output();
        EXPECT_TRUE(Contains(Log(), "Exit OK")) << Log();
        ExpectNoToolkitWarnings(first.Output());
    }
}

TEST_F(StartupTest, AStartRightAfterExitComesUp)
{
    ChildProcess first;
    StartFirst(first);
    // Closed as a user closes it, and started again at once: the new copy
    // waits for the old one to end instead of telling the user that it runs.
    X({"wmctrl", "-c", kWindowTitle});
    ChildProcess next;
    ASSERT_TRUE(Launch(next, {}));
    EXPECT_EQ(first.Wait(kReportWait), 0) << first.Output();
    ASSERT_TRUE(WaitForReport([&] { return WindowViewable() && FileExists(SocketPath()); }))
        << next.Output();
    EXPECT_TRUE(next.Running());
    EXPECT_FALSE(Contains(X({"wmctrl", "-l"}), "Dravo Information"));
    EXPECT_TRUE(ShowsOneWindow());
    EXPECT_EQ(CloseAndWait(next), 0) << next.Output();
    // The lock file goes with the copy that held it.
    EXPECT_FALSE(FileExists(SocketPath() + ".lock"));
}

TEST_F(StartupTest, StartsUnderAnyNameOrLink)
{
    // A packaging name or a link finds the running file's own version record.
    const std::string link = Dir("home") + "/dravo";
    fs::create_symlink(Program(), link);
    ChildProcess first;
    ASSERT_TRUE(Launch(first, {}, link));
    ASSERT_TRUE(WaitForReport([&] { return WindowViewable(); })) << first.Output();
    EXPECT_TRUE(Contains(Log(), "Dravo version 2.0.31.0")) << Log();
    EXPECT_FALSE(Contains(first.Output(), "Missing resource data.")) << first.Output();
    EXPECT_EQ(CloseAndWait(first), 0) << first.Output();
}

// Every window of the program carries its name, the hidden and the pop-ups
// too: GTK would title those after the executable.
TEST_F(StartupTest, EveryWindowCarriesTheProgramsName)
{
    ChildProcess first;
    StartFirst(first);
    const auto windows = TreeWindows("quorvex");
    EXPECT_GT(windows.size(), 1u);
    for (const auto& [id, name] : windows)
        EXPECT_EQ(name, kWindowTitle) << id;
    EXPECT_EQ(CloseAndWait(first), 0) << first.Output();
}

TEST_F(StartupTest, RestartsKeepTheWindowSize)
{
    auto stored = [&](const char* key) {
        const std::string settings = Settings();
        const std::string mark = std::string("\n") + key + "=";
        const size_t at = settings.find(mark);
        return at == std::string::npos ? std::string() : settings.substr(at + mark.size(), settings.find('\n', at + 1) - at - mark.size());
    };
    auto windowSize = [&] {
        const std::string info = X({"xwininfo", "-id", MainWindow()});
        const size_t width = info.find("Width: "), height = info.find("Height: ");
        return info.substr(width, info.find('\n', width) - width) + " " +
            info.substr(height, info.find('\n', height) - height);
    };
    std::string width, height, shown;
    for (int start = 1; start <= 5; ++start) {
        SCOPED_TRACE(start);
        ChildProcess copy;
        StartFirst(copy);
        if (start == 1)
            shown = windowSize();
        EXPECT_EQ(windowSize(), shown);
        EXPECT_EQ(CloseAndWait(copy), 0) << copy.Output();
        if (start == 1) {
            width = stored("winW");
            height = stored("winH");
            ASSERT_NE(width, "") << Settings();
        }
        EXPECT_EQ(stored("winW"), width) << Settings();
        EXPECT_EQ(stored("winH"), height) << Settings();
    }
}

TEST_F(StartupTest, SecondStartForwardsItsCommandAndEnds)
{
    ChildProcess first;
    StartFirst(first, {"--login", "Ann"});
    const std::string response = Dir("home") + "/answer.txt";

    struct Case {
        std::vector<std::string> args;
        std::string expected;  // the command line as the running copy took it
        bool answered;         // the running copy wrote its answer into the response file
    };
    const Case cases[] = {
        {{"--start", "--login", "Bob", "--response", response},
         "command 'start', argument '', login 'Bob', user id '', response '" + response + "'", true},
        // A link: its response option is ignored, the login set earlier stays.
        {{"dravo://--whiteboard&--userid&u%2042&--response&" + response + "/"},
         "command 'whiteboard', argument '', login 'Bob', user id 'u 42', response ''", false},
        // Nor can a link choose the login.
        {{"dravo://--login&Cy%20D&--end&--response&" + response},
         "command 'end', argument '', login 'Bob', user id 'u 42', response ''", false},
        // A file in a folder with a blank and letters beyond ASCII arrives unchanged.
        {{"/home/ann/Müller", "Sitzungen/Raum.nrm", "--login", "Cy"},
         "command 'open', argument '/home/ann/Müller Sitzungen/Raum.nrm', login 'Cy'", false},
        // Names are the caller's, relative to his folder; showing alone is answered too.
        {{"--show", "--response", "answer.txt"}, "command '', argument '', login 'Cy', user id 'u 42', response '" +
                                                     response + "'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        fs::remove(response);
        EXPECT_EQ(RunSecond(c.args), 0) << "a second start that handed its command over succeeded";
        EXPECT_TRUE(WaitForReport([&] { return Contains(Log(), c.expected); })) << Log();
        if (c.answered) {
            EXPECT_TRUE(WaitForReport([&] { return FileExists(response); }));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            EXPECT_FALSE(FileExists(response)) << "a link named the file to write";
        }
        EXPECT_TRUE(ShowsOneWindow());
        EXPECT_TRUE(first.Running());
    }
    // The second copies named no log and wrote no "Exit OK" into the first's.
    EXPECT_FALSE(Contains(Log(), "Exit OK"));

    // A forwarded "quit" ends the running copy.
    RunSecond({"--quit"});
    EXPECT_EQ(first.Wait(kReportWait), 0) << Log();
    EXPECT_TRUE(Contains(Log(), "command 'quit', argument ''")) << Log();
    EXPECT_TRUE(Contains(Log(), "Exit OK")) << Log();
}

// A link is opened from a browser or the desktop: a link the program does not
// understand is answered in a window too, not on standard error alone.
TEST_F(StartupTest, ALinkMistakeIsShownInAWindow)
{
    ChildProcess mistaken;
    ASSERT_TRUE(Launch(mistaken, {"dravo://--bogus/"}));
    ASSERT_TRUE(WaitForReport([&] { return !MessageBox().empty(); })) << mistaken.Output();
    EXPECT_TRUE(mistaken.Running());
    X({"wmctrl", "-i", "-c", MessageBox()});
    EXPECT_EQ(mistaken.Wait(kReportWait), 2);
    EXPECT_TRUE(Contains(mistaken.Output(), "Unknown long option 'bogus'")) << mistaken.Output();
    EXPECT_FALSE(FileExists(LogPath())) << "the mistake started the program";
    // The window is opened by the toolkit alone: GTK is told in time to leave the locale to it.
    ExpectNoToolkitWarnings(mistaken.Output());
}

// A quit handed over while the first start's room offer waits for an answer
// answers it as Cancel and ends the program: no room, a clean exit.
TEST_F(StartupTest, AForwardedQuitCancelsTheOpenQuestionAndEnds)
{
    const std::vector<std::string> quits[] = {{"--quit"}, {"dravo://--quit/"}};
    for (const std::vector<std::string>& quit : quits) {
        SCOPED_TRACE(quit[0]);
        fs::remove_all(Dir("config"));
        fs::remove_all(TempFolder());
        ChildProcess first;
        StartFirst(first, {}, false);
        ASSERT_TRUE(WaitForReport([&] { return !MessageBox().empty(); })) << first.Output() << Log();
        EXPECT_EQ(RunSecond(quit), 0);
        EXPECT_EQ(first.Wait(kReportWait), 0) << Log();
        EXPECT_FALSE(first.Running());
        EXPECT_TRUE(Contains(Log(), "command 'quit', argument ''")) << Log();
        EXPECT_TRUE(Contains(Log(), "Exit OK")) << Log();
        EXPECT_FALSE(Contains(Settings(), "[MeetingRooms/")) << Settings();
    }
    WriteNoDeployment();
}

// The desktop session's end reaches the program as SIGTERM (the session's
// scope is stopped) or SIGHUP (its terminal went away). While the first
// start's room offer waits for an answer, one signal answers it as Cancel and
// ends the program cleanly. A copy started under nohup keeps ignoring SIGHUP.
TEST_F(StartupTest, TheSessionsEndCancelsTheOpenQuestionAndEnds)
{
    struct Case {
        std::vector<int> signals;
        bool underNohup;
        const char* logged;
        const char* notLogged;
    };
    const Case cases[] = {
        {{SIGTERM}, false, "The session ends (SIGTERM): quitting", "(SIGHUP)"},
        {{SIGHUP}, false, "The session ends (SIGHUP): quitting", "(SIGTERM)"},
        {{SIGHUP, SIGTERM}, true, "The session ends (SIGTERM): quitting", "(SIGHUP)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        fs::remove_all(Dir("config"));
        fs::remove_all(TempFolder());
        ChildProcess first;
        if (c.underNohup)
            ASSERT_TRUE(Launch(first, {Program()}, "/usr/bin/nohup"));
        else
            ASSERT_TRUE(Launch(first, {}));
        ASSERT_TRUE(WaitForReport([&] { return !MessageBox().empty(); })) << first.Output() << Log();
        for (int signal : c.signals)
            ASSERT_EQ(kill(first.Pid(), signal), 0);
        EXPECT_EQ(first.Wait(kReportWait), 0) << first.Output() << Log();
        EXPECT_FALSE(first.Running());
        const std::string log = Log();
        EXPECT_TRUE(Contains(log, c.logged)) << log;
        EXPECT_FALSE(Contains(log, c.notLogged)) << log;
        EXPECT_TRUE(Contains(log, "Exit OK")) << log;
        EXPECT_FALSE(Contains(log, "rror")) << log;
        EXPECT_FALSE(Contains(Settings(), "[MeetingRooms/")) << Settings();
        ExpectNoToolkitWarnings(first.Output());
    }
    WriteNoDeployment();
}

// Help, the version and mistakes are answered on the terminal without a
// display and without reaching the running copy.
TEST_F(StartupTest, HelpVersionAndMistakesAreAnsweredWithoutAWindow)
{
    ChildProcess first;
    StartFirst(first);
    const std::string logBefore = Log();
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--help"}, 0, "Usage: quorvex", ""},
        {{"-h", "--start"}, 0, "Usage: quorvex", ""},
        {{"--version"}, 0, "quorvex 2.0.31.0", ""},
        {{"--no-such-option"}, 2, "", "Unknown long option 'no-such-option'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> argv{"env", "DISPLAY=", "sh", "-c", "exec \"$0\" \"$@\" >out 2>err", Program()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(RunCommand(argv, nullptr, Dir("home")), c.code);
        const std::string out = ReadBytes(Dir("home") + "/out"), err = ReadBytes(Dir("home") + "/err");
        EXPECT_EQ(out.empty(), *c.out == '\0') << out;
        EXPECT_TRUE(Contains(out, c.out)) << out;
        EXPECT_EQ(err.empty(), *c.err == '\0') << err;
        EXPECT_TRUE(Contains(err, c.err)) << err;
    }
    EXPECT_EQ(Log(), logBefore);
    EXPECT_TRUE(ShowsOneWindow());
    EXPECT_EQ(CloseAndWait(first), 0);
}

// Slide copies of the run (presentation folders named by their ids, copies
// made for the converter) go at exit; the temp folder's other files stay.
TEST_F(StartupTest, ExitRemovesTemporarySlideCopies)
{
    ChildProcess first;
    StartFirst(first);
    const std::string temp = TempFolder() + "/";
    fs::create_directories(temp + "0123abcd");
    fs::create_directories(temp + "keep-me");
    WriteBytes(temp + "0123abcd/Slide1.JPG", "slide");
    WriteBytes(temp + "89ab.pptx", "copy");
    WriteBytes(temp + "keep-me/notes.txt", "notes");
    // A second start that hands its command over removes nothing.
    EXPECT_EQ(RunSecond({"--show"}), 0);
    EXPECT_TRUE(FileExists(temp + "0123abcd/Slide1.JPG"));
    EXPECT_EQ(CloseAndWait(first), 0);
    EXPECT_FALSE(fs::exists(temp + "0123abcd"));
    EXPECT_FALSE(fs::exists(temp + "89ab.pptx"));
    EXPECT_TRUE(FileExists(temp + "keep-me/notes.txt"));
    EXPECT_TRUE(FileExists(LogPath()));
}

TEST_F(StartupTest, SecondStartWithoutArgumentsTellsTheUserAndHandsOverAnEmptyCommand)
{
    ChildProcess first;
    StartFirst(first);
    ChildProcess second;
    ASSERT_TRUE(Launch(second, {}));
    // The message comes first; the command goes over once the user has read it.
    const std::string box = "Dravo Information";
    ASSERT_TRUE(WaitForReport([&] { return Contains(X({"wmctrl", "-l"}), box); })) << second.Output();
    EXPECT_FALSE(Contains(Log(), "Command line:")) << Log();
    X({"wmctrl", "-c", box});
    second.Wait(kReportWait);
    EXPECT_FALSE(second.Running());
    EXPECT_TRUE(WaitForReport([&] { return Contains(Log(), "command '', argument '', login ''"); })) << Log();
    EXPECT_TRUE(ShowsOneWindow());
    EXPECT_EQ(CloseAndWait(first), 0);
}

TEST_F(StartupTest, HiddenStartStaysHiddenUntilAForwardedShow)
{
    ChildProcess first;
    StartFirst(first, {"--hide"}, false);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_FALSE(WindowViewable());

    RunSecond({"--show"});
    EXPECT_TRUE(WaitForReport([&] { return WindowViewable(); })) << Log();
    EXPECT_TRUE(Contains(Log(), "command '', argument ''")) << Log();
    EXPECT_TRUE(ShowsOneWindow());
    EXPECT_EQ(CloseAndWait(first), 0);
}

// The desktop entry registered by scripts/register-desktop: "dravo://"
// links opened with xdg-open reach the running copy.
TEST_F(StartupTest, LinksOpenedThroughTheDesktopEntryReachTheRunningCopy)
{
    const auto desktop = [&](const std::vector<std::string>& command, std::string* output = nullptr) {
        std::vector<std::string> argv{"env"};
        const std::vector<std::string> environment = Environment();
        argv.insert(argv.end(), environment.begin(), environment.end());
        argv.insert(argv.end(), command.begin(), command.end());
        std::string text;
        const int rc = RunCommand(argv, &text);
        if (output)
            *output = text;
        return rc;
    };
    std::string output;
    const std::string entry = Dir("home") + "/.local/share/applications/quorvex.desktop";
    // A program path that the entry would have to quote is refused, not
    // registered so that links fail.
    const std::string blank = Dir("home") + "/my build";
    fs::create_directories(blank);
    fs::create_symlink(Program(), blank + "/quorvex");
    EXPECT_NE(desktop({SourceDir() + "/scripts/register-desktop", blank + "/quorvex"}, &output), 0);
    EXPECT_TRUE(Contains(output, "blanks")) << output;
    EXPECT_FALSE(FileExists(entry));

    ASSERT_EQ(desktop({SourceDir() + "/scripts/register-desktop", Program()}, &output), 0) << output;
    EXPECT_TRUE(Contains(ReadBytes(entry), "Exec=env GDK_BACKEND=x11 " + Program() + " %u\n")) << ReadBytes(entry);
    EXPECT_FALSE(Contains(ReadBytes(entry), "Path=")) << ReadBytes(entry);
    for (const std::string& file : {entry, SourceDir() + "/src/app/main/quorvex.desktop"}) {
        EXPECT_EQ(RunCommand({"desktop-file-validate", file}, &output), 0) << file << output;
        EXPECT_EQ(output, "") << file;
    }
    desktop({"xdg-mime", "query", "default", "x-scheme-handler/dravo"}, &output);
    EXPECT_EQ(output, "quorvex.desktop\n");

    ChildProcess first;
    StartFirst(first);
    const std::string window = MainWindow();
    const auto windowState = [&] { return X({"xprop", "-id", window, "WM_STATE"}); };
    // A request that comes while the new window is still being taken in can
    // be lost: it is made until the window is minimized.
    ASSERT_TRUE(WaitForReport([&] {
        X({"xdotool", "windowminimize", window});
        return Contains(windowState(), "Iconic");
    })) << windowState();
    EXPECT_EQ(desktop({"xdg-open", "dravo://--show/"}, &output), 0) << output;
    EXPECT_TRUE(WaitForReport([&] { return Contains(windowState(), "Normal"); })) << windowState() << Log();

    // A link names no file for the program to write.
    const std::string response = Dir("home") + "/answer.txt";
    EXPECT_EQ(desktop({"xdg-open", "dravo://--response&" + response + "&--quit/"}, &output), 0) << output;
    EXPECT_EQ(first.Wait(kReportWait), 0) << Log();
    EXPECT_TRUE(Contains(Log(), "command 'quit', argument ''")) << Log();
    EXPECT_FALSE(FileExists(response));
}

TEST_F(StartupTest, QuitAloneStartsNothing)
{
    for (const std::string quit : {"--quit", "dravo://--quit/", "-Q"}) {
        SCOPED_TRACE(quit);
        ChildProcess only;
        ASSERT_TRUE(Launch(only, {quit}));
        // It says that nothing runs, with a status of its own.
        EXPECT_EQ(only.Wait(kReportWait), 3) << only.Output();
        EXPECT_TRUE(Contains(only.Output(), "no copy of the program is running")) << only.Output();
        EXPECT_FALSE(only.Running());
        EXPECT_TRUE(MainWindows().empty());
        EXPECT_FALSE(FileExists(LogPath())) << "a log was named";
        EXPECT_FALSE(Contains(Settings(), "Version=")) << Settings();
    }
}

// Each status the program exits with is one the manual page lists under
// EXIT STATUS, and the page lists no other.
TEST_F(StartupTest, EveryExitStatusIsInTheManualPage)
{
    const std::string page = ReadBytes(SourceDir() + "/doc/man/quorvex.1");
    const size_t section = page.find(".SH EXIT STATUS\n");
    ASSERT_NE(section, std::string::npos);
    const std::string listed = page.substr(section, page.find(".SH ", section + 1) - section);
    std::set<int> documented;
    for (size_t at = listed.find(".B "); at != std::string::npos; at = listed.find(".B ", at + 1)) {
        const std::string word = listed.substr(at + 3, listed.find('\n', at) - at - 3);
        if (!word.empty() && word.find_first_not_of("0123456789") == std::string::npos)
            documented.insert(std::stoi(word));
    }
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool display;
        int status;
    } cases[] = {
        {"the version", {"--version"}, true, 0},
        {"no display", {}, false, 1},
        {"a mistake", {"--no-such-option"}, true, 2},
        {"a quit with no copy running", {"--quit"}, true, 3},
    };
    std::set<int> seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess program;
        std::vector<std::string> argv{Program()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ASSERT_TRUE(program.Start(argv, Dir("home"), EnvironmentFor(root_.Path(), c.display ? Display() : "")));
        EXPECT_EQ(program.Wait(kReportWait), c.status) << program.Output();
        EXPECT_TRUE(documented.count(c.status)) << c.status << " is not in:\n" << listed;
        seen.insert(c.status);
    }
    EXPECT_EQ(seen, documented) << listed;
    EXPECT_TRUE(MainWindows().empty());
}

TEST_F(StartupTest, CommandSocketIsPrivateAndNothingListensOnTcp)
{
    ChildProcess first;
    StartFirst(first);

    struct stat folder;
    ASSERT_EQ(lstat((Dir("run") + "/dravo_ipc").c_str(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    EXPECT_EQ(folder.st_uid, getuid());
    struct stat socketInfo;
    ASSERT_EQ(lstat(SocketPath().c_str(), &socketInfo), 0);
    EXPECT_TRUE(S_ISSOCK(socketInfo.st_mode));

    const std::string pidMark = "pid=" + std::to_string(first.Pid()) + ",";
    std::string listening;
    ASSERT_EQ(RunCommand({"ss", "-lxpn"}, &listening), 0);
    EXPECT_TRUE(Contains(listening, SocketPath())) << listening;
    std::string tcp;
    ASSERT_EQ(RunCommand({"ss", "-ltnpH"}, &tcp), 0);
    EXPECT_FALSE(Contains(tcp, pidMark)) << tcp;
    std::string udp;
    ASSERT_EQ(RunCommand({"ss", "-lunpH"}, &udp), 0);
    EXPECT_FALSE(Contains(udp, pidMark)) << udp;

    if (getuid() == 0) {
        // Another user (nobody) cannot even reach the socket.
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = SocketPath();
            memcpy(address.sun_path, path.c_str(), path.size() + 1);
            const int rc = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            _exit(rc == 0 ? 0 : (errno == EACCES ? 1 : 3));
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << "0: connected, 2: no user switch, 3: other error";
    }
    EXPECT_EQ(CloseAndWait(first), 0);
    EXPECT_FALSE(FileExists(SocketPath())) << "the socket outlived the program";
}

}  // namespace
