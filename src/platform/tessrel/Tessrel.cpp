// Tessrel: the VNC server program of the screen sharing, a wrapper over x11vnc.
//
//   Tessrel                      reads and deletes "Tessrel.inf" in the user's
//                                private temp folder and serves the display as
//                                x11vnc's parent
//   Tessrel -sharescreen         the running server shares the whole screen
//   Tessrel -sharerect l,t,r,b   the running server shares that area
//   Tessrel -connect host:port   the running server connects out to a viewer
//   Tessrel -kill                the running server ends
//
// The switches reach the running server as x11vnc remote-control commands on
// the display. The password goes to x11vnc through a file that only the user
// can read, never on a command line. Exit code 0 on success, 1 on bad
// arguments or settings, 2 when x11vnc cannot be run, else x11vnc's own.
#include "platform/PrivateFolder.h"
#include "platform/tessrel/TessrelOptions.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kMaxSettingsBytes = 65536;
constexpr int kBadArguments = 1;
constexpr int kCannotRun = 2;
constexpr int kClipSeconds = 20;
constexpr useconds_t kClipRetryMicroseconds = 300000;

volatile sig_atomic_t g_child = 0;

void ForwardSignal(int signal)
{
    if (g_child > 0)
        kill(pid_t(g_child), signal);
}

// Reads the settings file and deletes it, so that the password it holds does
// not stay on disk. Only a regular file is read.
bool TakeSettings(std::string& text)
{
    const std::string path = tessrel::SettingsFilePath();
    const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "Tessrel: cannot open %s: %s\n", tessrel::kSettingsFileName, strerror(errno));
        return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) <= kMaxSettingsBytes;
    char buffer[4096];
    ssize_t n = 0;
    while (ok && (n = read(fd, buffer, sizeof buffer)) > 0 && text.size() <= kMaxSettingsBytes)
        text.append(buffer, size_t(n));
    close(fd);
    unlink(path.c_str());
    if (!ok || n < 0) {
        fprintf(stderr, "Tessrel: cannot read %s\n", tessrel::kSettingsFileName);
        return false;
    }
    return true;
}

// Writes the password into a new file that only the user can read, in the
// user's private folder; its path, empty on failure.
std::string WritePasswordFile(const std::string& password)
{
    const wxString folder = PrivateTempFolderPath();
    wxString why;
    if (folder.empty() || !EnsurePrivateFolder(folder, &why)) {
        fprintf(stderr, "Tessrel: no private folder %s\n", static_cast<const char*>(why.utf8_str()));
        return std::string();
    }
    std::string path = std::string(folder.utf8_str()) + "/tessrel-XXXXXX";
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());  // mode 0600
    if (fd < 0)
        return std::string();
    path = name.data();
    const std::string line = password + "\n";
    const bool ok = write(fd, line.data(), line.size()) == ssize_t(line.size());
    close(fd);
    if (!ok) {
        unlink(path.c_str());
        return std::string();
    }
    return path;
}

// Runs x11vnc with the arguments as our child and waits for it, passing on
// the signals that ask us to end. Returns its exit code.
int RunX11vnc(const std::vector<std::string>& arguments, bool reverseWithoutAuth)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("x11vnc"));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    struct sigaction action {};
    action.sa_handler = ForwardSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &action, nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        perror("Tessrel: fork");
        return kCannotRun;
    }
    if (pid == 0) {
        // The outgoing connection to the relay needs no server password: the
        // viewer logs in at the relay with the relay's password.
        if (reverseWithoutAuth)
            setenv("X11VNC_REVERSE_CONNECTION_NO_AUTH", "1", 1);
        execvp(argv[0], argv.data());
        perror("Tessrel: x11vnc");
        _exit(127);
    }
    g_child = pid;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return kCannotRun;
    }
    g_child = 0;
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 127 ? kCannotRun : WEXITSTATUS(status);
    return 0;  // ended by a signal we passed on
}

int Serve()
{
    std::string text;
    if (!TakeSettings(text))
        return kBadArguments;
    tessrel::ServerSettings settings;
    std::string error;
    if (!tessrel::ParseSettings(text, settings, error)) {
        fprintf(stderr, "Tessrel: %s: %s\n", tessrel::kSettingsFileName, error.c_str());
        return kBadArguments;
    }
    const std::string passwordFile = WritePasswordFile(settings.password);
    if (passwordFile.empty()) {
        fprintf(stderr, "Tessrel: cannot write the password file\n");
        return kCannotRun;
    }
    const int code = RunX11vnc(tessrel::ServerArguments(settings, passwordFile), settings.inputsEnabled);
    unlink(passwordFile.c_str());  // when x11vnc ended before reading it
    return code;
}

// Runs an x11vnc query and returns what it wrote to standard output.
std::string QueryX11vnc(const std::string& name)
{
    int fds[2];
    if (pipe(fds) != 0)
        return std::string();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execlp("x11vnc", "x11vnc", "-Q", name.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buffer[512];
    ssize_t n;
    while (pid > 0 && (n = read(fds[0], buffer, sizeof buffer)) != 0) {
        if (n > 0 && out.size() < 65536)
            out.append(buffer, size_t(n));
        else if (n < 0 && errno != EINTR)
            break;
    }
    close(fds[0]);
    int status = 0;
    while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return out;
}

int SendCommand(const std::string& name, const std::string& argument)
{
    std::string command, error;
    if (!tessrel::RemoteCommand(name, argument, command, error)) {
        fprintf(stderr, "Tessrel: %s\n", error.c_str());
        return kBadArguments;
    }
    if (command.compare(0, 8, "connect:") == 0) {
        // A server that has just started may not take remote commands yet
        // ("could not connect to an x11vnc server"): nothing was sent, so the
        // connection is asked for again until the server takes it.
        const time_t end = time(nullptr) + kClipSeconds;
        int code;
        while ((code = RunX11vnc({"-sync", "-R", command}, false)) != 0 && time(nullptr) < end)
            usleep(kClipRetryMicroseconds);
        return code;
    }
    if (command.compare(0, 5, "clip:") != 0)
        return RunX11vnc({"-sync", "-R", command}, false);
    // x11vnc drops a command that arrives while it measures a new client's
    // connection, and a busy server may not answer in time: a new area is
    // sent again until the server reports it.
    const time_t end = time(nullptr) + kClipSeconds;
    for (;;) {
        RunX11vnc({"-sync", "-R", command}, false);
        if (QueryX11vnc("clip").find("ans=" + command + "\n") != std::string::npos)
            return 0;
        if (time(nullptr) >= end)
            return kCannotRun;
        usleep(kClipRetryMicroseconds);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 1)
        return Serve();
    const std::string name = argv[1];
    const bool takesArgument = name == "-sharerect" || name == "-connect";
    if (argc != (takesArgument ? 3 : 2)) {
        fprintf(stderr, "usage: Tessrel [-sharescreen | -sharerect l,t,r,b | -connect host:port | -kill]\n");
        return kBadArguments;
    }
    return SendCommand(name, takesArgument ? argv[2] : "");
}
