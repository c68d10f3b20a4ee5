#include "sharing/ServerControl.h"

#include "net/UrlTransfer.h"
#include "platform/ProgramLayout.h"
#include "util/Files.h"
#include "platform/ListeningSockets.h"
#include "platform/ProcessList.h"
#include "platform/SecureRandom.h"
#include "platform/tessrel/TessrelOptions.h"
#include "util/Log.h"
#include "util/TextUtil.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/tokenzr.h>

extern char** environ;

namespace {

constexpr const char* kServerName = "Tessrel";
constexpr int kHttpPort = 5890;  // written for the format's sake; no HTTP service runs
constexpr int kCommandWaitMs = 5000;
constexpr int kKillPauseMs = 5000;
constexpr int kSettingsPauseMs = 500;
constexpr int kProcessLooks = 10;
constexpr int kRelayPortOffset = 5500;
constexpr uint32_t kPasswordBound = 10000000;  // at most 7 digits

std::mutex g_mutex;  // guards the password
wxString g_serverPassword;
std::atomic<bool> g_serverRunning{false};
// The port of the running server: a free loopback port drawn at each launch,
// so that two hosts on one machine never meet, unless a test set one.
std::atomic<int> g_serverPort{0};
bool g_portSet = false;
pid_t g_serverPid = -1;
std::vector<pid_t> g_commands;  // command processes still to be reaped

UrlTransfer& RelayTransfer()
{
    static UrlTransfer transfer;
    return transfer;
}

void Pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string ServerProgram()
{
    const std::string found = FindHelperProgram(kServerName);
    return found.empty() ? std::string(kServerName) : found;
}

// Opens the file that takes what the server and x11vnc write (a hundred
// lines at each start): "tessrel.log" beside the program log, which keeps one
// dated line per entry, emptied at the first start of the run and named in
// the log; without a program log, /dev/null. -1 when nothing can be opened
// (logged).
int OpenServerOutput()
{
    static bool emptied = false;
    const wxString logFile = GetLogFile();
    if (!logFile.empty()) {
        const wxString path = wxFileName(logFile).GetPathWithSep() + "tessrel.log";
        const int flags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | (emptied ? 0 : O_TRUNC);
        const int fd = open(path.fn_str(), flags, 0600);
        if (fd >= 0) {
            emptied = true;
            Log("The screen server's output goes to '%s'", path);
            return fd;
        }
        Log("Couldn't open '%s' for the screen server's output: error=%d", path, errno);
    }
    const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        Log("Couldn't open '/dev/null' for the screen server's output: error=%d", errno);
    return fd;
}

// Starts the server program with the arguments; its process id, -1 on failure (logged).
pid_t StartServerProgram(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {ServerProgram()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    wxString line = kServerName;
    for (const std::string& a : arguments)
        line += " " + wxString::FromUTF8(a.c_str());
    LogVerbose("Executing %s", line);

    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    // The server's output never reaches the terminal the program was started from.
    const int output = OpenServerOutput();
    if (output < 0)
        return -1;
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    int error = posix_spawn_file_actions_init(&actions);
    if (error == 0) {
        error = posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        if (error == 0)
            error = posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
        if (error == 0)
            error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
    }
    close(output);
    if (error != 0) {
        Log("Couldn't create process: error=%d", error);
        return -1;
    }
    return pid;
}

// Reaps the process when it has ended within the time; true when it has.
bool WaitForEnd(pid_t pid, int milliseconds, int* exitCode = nullptr)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD)) {
            if (exitCode)
                *exitCode = (r == pid && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
            return true;
        }
        if (std::chrono::steady_clock::now() >= end)
            return false;
        Pause(20);
    }
}

// The server processes on our X display. x11vnc takes remote commands, the
// end among them, through its display: a server on another display (another
// session's) cannot be ended by ours and is not waited for.
int CountOurServers()
{
    const char* ours = getenv("DISPLAY");
    int count = 0;
    std::string name, display;
    for (int pid : ProcessList::Ids()) {
        if (!ProcessList::ExecutableName(pid, name) || name != kServerName)
            continue;
        const bool hasDisplay = ProcessList::EnvironmentValue(pid, "DISPLAY", display);
        count += ours ? hasDisplay && display == ours : !hasDisplay;
    }
    return count;
}

// Waits up to milliseconds until no server process runs.
bool WaitForNoServer(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (g_serverPid > 0 && WaitForEnd(g_serverPid, 0))
            g_serverPid = -1;
        if (CountOurServers() == 0)
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        Pause(100);
    }
}

// Waits up to 10 seconds until the new server takes connections on its port,
// or has ended. Tessrel shows up at once, but x11vnc needs a while, on a busy
// machine seconds, before it listens and takes remote commands: a viewer
// that came earlier would be refused and a command would be lost.
void WaitForServerReady(pid_t pid)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kProcessLooks);
    while (std::chrono::steady_clock::now() < end) {
        if (WaitForEnd(pid, 0)) {
            g_serverPid = -1;  // reaped: the id is no longer ours
            return;
        }
        if (IsTcpPortListening(g_serverPort))
            return;
        Pause(100);
    }
}

// Reaps the command processes that outlived their wait.
void ReapCommands()
{
    g_commands.erase(std::remove_if(g_commands.begin(), g_commands.end(), [](pid_t pid) { return WaitForEnd(pid, 0); }),
                     g_commands.end());
}

wxString DrawPassword()
{
    wxString password = wxString::Format("%u", SecureRandomBelow(kPasswordBound)).Left(7);
    return password.empty() ? wxString("1") : password;
}

// Writes the settings into a new file of mode 0600 in the private temp folder.
bool WriteSettingsFile(const wxString& text)
{
    GetTempFolder();  // makes the folder, private
    const std::string path = tessrel::SettingsFilePath();
    unlink(path.c_str());  // an old file would keep its mode
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const wxScopedCharBuffer bytes = text.utf8_str();
    const bool ok = write(fd, bytes.data(), bytes.length()) == ssize_t(bytes.length());
    return close(fd) == 0 && ok;
}

}  // namespace

wxString MakeServerSettings(int port, const wxString& password, const ScreenRect& rect, bool wholeScreen,
                            bool remoteControl)
{
    wxString text = wxString::Format("PortNumber=%d\nHTTPPortNumber=%d\nEnableHTTPDaemon=1\nEnableURLParams=1\n", port,
                                     kHttpPort);
    text += wxString::Format("Password=%s\nPasswordViewOnly=%s\n", password, password);
    text += remoteControl ? "LoopbackOnly=0\nInputsEnabled=1\n" : "LoopbackOnly=1\nInputsEnabled=0\n";
    if (wholeScreen)
        text += "FullScreen=1\n";
    else
        text += wxString::Format("SharingArea=%d,%d,%d,%d\n", rect.left, rect.top, rect.right, rect.bottom);
    return text;
}

bool RunServerCommand(const wxString& name, const wxString& argument)
{
    std::vector<std::string> arguments = {std::string(name.utf8_str())};
    if (!argument.empty())
        arguments.push_back(std::string(argument.utf8_str()));
    ReapCommands();
    const pid_t pid = StartServerProgram(arguments);
    if (pid < 0)
        return false;
    if (!WaitForEnd(pid, kCommandWaitMs)) {
        // A busy server takes the command later; the process is reaped then.
        Log("Wait for process timed out");
        g_commands.push_back(pid);
    }
    return true;
}

bool LaunchServer(const ScreenRect& rect, bool wholeScreen, bool remoteControl)
{
    if (CountOurServers() > 0) {
        Log("%s is running. Killing it...", kServerName);
        if (KillServer() && !WaitForNoServer(kKillPauseMs)) {
            bool gone = false;
            for (int i = 0; i < kProcessLooks && !gone; ++i) {
                Pause(1000);
                gone = WaitForNoServer(0);
            }
            if (!gone)
                Log("Couldn't kill %s", kServerName);
        }
    }
    g_serverRunning = false;

    const wxString password = DrawPassword();
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_serverPassword = password;
    }
    if (!g_portSet) {
        const int port = FreeLoopbackPort();
        if (port < 0) {
            Log("Couldn't find a free port for %s", kServerName);
            return false;
        }
        g_serverPort = port;
    }
    if (!WriteSettingsFile(MakeServerSettings(g_serverPort, password, rect, wholeScreen, remoteControl)))
        Log("Couldn't write to file %s", tessrel::kSettingsFileName);
    Pause(kSettingsPauseMs);

    const pid_t pid = StartServerProgram({});
    if (pid < 0)
        return false;
    g_serverPid = pid;
    WaitForServerReady(pid);
    g_serverRunning = true;
    return true;
}

bool ShareWholeScreen()
{
    return g_serverRunning && RunServerCommand("-sharescreen", wxString());
}

bool ShareArea(const ScreenRect& rect)
{
    return g_serverRunning &&
           RunServerCommand("-sharerect",
                            wxString::Format("%d,%d,%d,%d", rect.left, rect.top, rect.right, rect.bottom));
}

bool KillServer()
{
    g_serverRunning = false;
    if (!RunServerCommand("-kill", wxString()))
        return false;
    if (g_serverPid > 0) {
        // A server too busy to take the command is asked by signal, which
        // Tessrel passes on to x11vnc. The pid is still ours: it is unreaped.
        if (!WaitForEnd(g_serverPid, kKillPauseMs)) {
            kill(g_serverPid, SIGTERM);
            if (!WaitForEnd(g_serverPid, kKillPauseMs))
                Log("Couldn't kill %s", kServerName);
        }
        if (WaitForEnd(g_serverPid, 0))
            g_serverPid = -1;
    }
    return true;
}

bool IsServerRunning()
{
    return g_serverRunning;
}

wxString GetServerPassword()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_serverPassword;
}

int GetServerPort()
{
    return g_serverPort;
}

void SetServerPort(int port)
{
    g_portSet = port > 0;
    g_serverPort = port;
}

bool ParseRelayReply(const wxString& reply, int& relayPort, int& viewerPort, wxString& viewerPassword,
                     wxString& error)
{
    const wxArrayString parts = wxStringTokenize(reply, " \t\r\n", wxTOKEN_STRTOK);
    if (parts.size() < 4 || parts[0] != "OK") {
        error = reply;
        return false;
    }
    long relay = 0, viewer = 0;
    if (!parts[1].ToLong(&relay) || !parts[2].ToLong(&viewer) || relay - kRelayPortOffset < 1 ||
        relay - kRelayPortOffset > 65535 || viewer < 1 || viewer > 65535) {
        error = "invalid port numbers";
        return false;
    }
    relayPort = int(relay);
    viewerPort = int(viewer);
    viewerPassword = parts[3];
    return true;
}

bool QueryRelay(const wxString& relayUrl, const wxString& relayPassword, int& relayPort, int& viewerPort,
                wxString& viewerPassword)
{
    LogVerbose("Starting '%s'", UrlTransfer::AddressForLog(relayUrl));
    UrlTransfer& transfer = RelayTransfer();
    // The transfer's total time limit bounds the query.
    if (!transfer.Get(relayUrl + "?pas=" + EncodeUrlText(relayPassword), true)) {
        ReportError(_("%s returns an error.\nError=%d %s"), UrlTransfer::AddressForLog(relayUrl),
                    transfer.GetLastCode(), transfer.GetErrorText());
        return false;
    }
    size_t count = 0;
    const char* data = transfer.GetResponseData(count);
    const wxString reply = data ? TextFromUtf8(data, count) : wxString();
    wxString error;
    if (!ParseRelayReply(reply, relayPort, viewerPort, viewerPassword, error)) {
        ReportError(_("%s returns an error:\n%s"), UrlTransfer::AddressForLog(relayUrl), error);
        return false;
    }
    return true;
}

bool ConnectServerToRelay(const wxString& host, int relayPort)
{
    const int port = relayPort - kRelayPortOffset;
    if (!g_serverRunning)
        return false;
    if (!tessrel::IsPlainHost(std::string(host.utf8_str())) || port < 1 || port > 65535) {
        Log("Couldn't connect to the relay: bad address '%s:%d'", host, port);
        return false;
    }
    return RunServerCommand("-connect", wxString::Format("%s:%d", host, port));
}
