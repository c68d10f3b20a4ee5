/*
 * Gives tests temporary folders, restored environment variables, loopback ports, child processes
 * and waits for files. ChildProcess::Start forks through Spawn, which puts the child into a
 * process group of its own and its output into a temporary log. Running, Wait and Stop reap the
 * child, and Forget then clears both pid_ and its slot in g_children. Through that shared table
 * StopAllChildren and KillAllChildrenNow reach the children without their objects. WaitForRecord
 * builds on WaitForReport, which polls a condition until it holds or kReportWait has passed.
 */
#include "support/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/pidfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

// A variable set to an empty text counts as unset and gives the fallback.
static std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// Without CTest's environment (a benchmark started by hand, from anywhere),
// the checkout and the build this support was built in.
std::string SourceDir() { return EnvOr("QUORVEX_SOURCE_DIR", QUORVEX_BUILT_SOURCE_DIR); }
std::string BinaryDir() { return EnvOr("QUORVEX_BINARY_DIR", QUORVEX_BUILT_BINARY_DIR); }
std::string RuntimeDir() { return EnvOr("QUORVEX_RUNTIME_DIR", QUORVEX_BUILT_RUNTIME_DIR); }

TempDir::TempDir()
{
    std::string tmpl = (fs::temp_directory_path() / "qvtest-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's, so it needs a writable, zero-terminated
    // copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempDir::~TempDir()
{
    // Errors go into ec because a destructor must not throw.
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable before removing.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // is_directory follows links, so without the second test a link would change the
        // permissions of a folder elsewhere. The rights are added before the iterator moves on,
        // which is when it enters the folder.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
}

std::string TempDir::File(const std::string& name) const { return path_ + "/" + name; }

EnvGuard::~EnvGuard()
{
    // The flag tells a variable that was set to an empty text from one that did not exist; the
    // latter is removed again.
    for (auto& [name, old] : saved_) {
        if (old.first)
            setenv(name.c_str(), old.second.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

void EnvGuard::Save(const std::string& name)
{
    // Only the first save counts: after two Set calls for one name, the value from before the
    // first is restored.
    if (saved_.count(name))
        return;
    const char* v = std::getenv(name.c_str());
    saved_[name] = v ? std::make_pair(true, std::string(v)) : std::make_pair(false, std::string());
}

void EnvGuard::Set(const std::string& name, const std::string& value)
{
    Save(name);
    setenv(name.c_str(), value.c_str(), 1);
}

void EnvGuard::Unset(const std::string& name)
{
    Save(name);
    unsetenv(name.c_str());
}

int FreeLoopbackPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back. The socket is
    // closed before the return, so the port is not reserved and the caller should bind it soon. -1
    // means that no port was found.
    addr.sin_port = 0;
    int port = -1;
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

bool WaitForPort(int port, std::chrono::milliseconds timeout)
{
    auto end = std::chrono::steady_clock::now() + timeout;
    // Each try takes a new socket and closes it at once, so the server sees one connection that
    // carries nothing. A timeout of zero returns false without a try.
    while (std::chrono::steady_clock::now() < end) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        if (ok)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

static pid_t Spawn(const std::vector<std::string>& argv, const std::string& workDir,
                   const std::vector<std::string>& extraEnv, const std::string& logPath)
{
    // The parent leaves here with the child's id, or -1 when fork failed. The rest runs in the
    // child, which must end in execvp or _exit; _exit skips the exit handlers and buffers copied
    // from the parent.
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    // With its own group, a signal to -pid also reaches processes the child starts. Until this
    // line has run the group doesn't exist, which is why the stopping code signals pid as well.
    setpgid(0, 0);
    int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
        close(out);
    }
    int in = open("/dev/null", O_RDONLY);
    if (in >= 0) {
        dup2(in, 0);
        close(in);
    }
    if (!workDir.empty() && chdir(workDir.c_str()) != 0)
        _exit(127);
    // putenv keeps the pointer it gets, so each "NAME=value" gets a copy of its own; execvp
    // replaces the process, so nothing frees it.
    for (const auto& e : extraEnv)
        putenv(strdup(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // execvp searches PATH for the program and returns only on failure, which the parent then sees
    // as exit code 127.
    execvp(args[0], args.data());
    _exit(127);
}

// The process groups of the children that run, so that an exit path without
// destructors can still end them. Fixed slots of atomics: a signal handler
// reads them too.
namespace {

// 0 marks a free slot. With all 64 taken, a further child runs unrecorded and only its own
// ChildProcess ends it.
std::atomic<pid_t> g_children[64];

void RememberChild(pid_t pid)
{
    for (auto& slot : g_children) {
        // A failed exchange stores the slot's value in this variable, so it must be set to 0 again
        // for each slot.
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, pid))
            return;
    }
}

void ForgetChild(pid_t pid)
{
    for (auto& slot : g_children) {
        pid_t held = pid;
        if (slot.compare_exchange_strong(held, 0))
            return;
    }
}

}  // namespace

void ChildProcess::Forget()
{
    // Comes after the child has been reaped, when the system may give its number to another
    // process that must not be signalled. The slot is cleared first, as it is found by pid_.
    ForgetChild(pid_);
    pid_ = -1;
}

void StopAllChildren()
{
    // All children are told to end before any is waited for, so they shut down side by side and
    // share the one 3-second limit.
    for (auto& slot : g_children) {
        const pid_t pid = slot.load();
        if (pid <= 0)
            continue;
        kill(-pid, SIGTERM);
        kill(pid, SIGTERM);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (auto& slot : g_children) {
        const pid_t pid = slot.load();
        if (pid <= 0)
            continue;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The group is killed even when the child itself has ended, as processes it started may
        // remain. The kill of pid succeeds only while the child is unreaped, and then the blocking
        // waitpid collects it.
        kill(-pid, SIGKILL);
        if (kill(pid, SIGKILL) == 0)
            waitpid(pid, &status, 0);
        slot.store(0);
    }
}

void KillAllChildrenNow()
{
    // Only loads atomics and calls kill, so a signal handler can run it. It doesn't wait, and the
    // slots keep their values.
    for (auto& slot : g_children) {
        const pid_t pid = slot.load();
        if (pid <= 0)
            continue;
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
    }
}

ChildProcess::~ChildProcess()
{
    // The child ends before its log is removed; until then Output can still be read after the
    // child's end.
    Stop();
    if (!logPath_.empty())
        unlink(logPath_.c_str());
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& workDir,
                         const std::vector<std::string>& extraEnv)
{
    if (argv.empty())
        return false;
    std::string tmpl = (fs::temp_directory_path() / "qvchild-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    // mkstemp creates the file under a unique name; the child opens it again by that name.
    int fd = mkstemp(buf.data());
    if (fd < 0)
        return false;
    close(fd);
    logPath_ = buf.data();
    pid_ = Spawn(argv, workDir, extraEnv, logPath_);
    if (pid_ > 0)
        RememberChild(pid_);
    // True says only that the fork worked. A program that can't be run shows later as code 127
    // from Wait.
    return pid_ > 0;
}

bool ChildProcess::Running()
{
    if (pid_ <= 0)
        return false;
    int status = 0;
    // This reaps a child that has ended, and its exit code is lost: a later Wait returns -1.
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        Forget();
        return false;
    }
    return r == 0;
}

int ChildProcess::Wait(std::chrono::milliseconds timeout)
{
    if (pid_ <= 0)
        return -1;
    // The child's pidfd becomes readable when it ends: the wait returns then,
    // not at the next tick of a poll (benchmarks time commands through this).
    const int pidfd = pidfd_open(pid_, 0);
    auto end = std::chrono::steady_clock::now() + timeout;
    // Stays -1 on a timeout, on death by a signal and when waitpid fails. After a timeout pid_ is
    // still set, which is how Stop tells that case apart.
    int code = -1;
    for (;;) {
        int status = 0;
        // The child is checked before the clock, so even a timeout of zero collects one that has
        // already ended.
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_ || r < 0) {
            Forget();
            if (r > 0 && WIFEXITED(status))
                code = WEXITSTATUS(status);
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        if (pidfd >= 0) {
            pollfd ended{pidfd, POLLIN, 0};
            // The wait is cut to 1000 ms, so waitpid is asked again at least about once a second.
            poll(&ended, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (pidfd >= 0)
        close(pidfd);
    return code;
}

int ChildProcess::Stop()
{
    if (pid_ <= 0)
        return -1;
    kill(-pid_, SIGTERM);
    kill(pid_, SIGTERM);
    int rc = Wait(std::chrono::seconds(3));
    // pid_ is still set only if the 3 seconds ran out. SIGKILL can't be ignored, so the waitpid
    // without a limit returns. The result stays -1 then, as it does for a child that SIGTERM
    // itself ended.
    if (pid_ > 0) {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        Forget();
    }
    return rc;
}

std::string ChildProcess::Output() const { return logPath_.empty() ? std::string() : ReadBytes(logPath_); }

int RunCommand(const std::vector<std::string>& argv, std::string* output, const std::string& workDir)
{
    ChildProcess p;
    if (!p.Start(argv, workDir))
        return -1;
    // Only a hung command meets this bound: packaging on a busy machine takes minutes.
    int rc = p.Wait(std::chrono::minutes(30));
    // Holds standard output and standard error together. It must be read before p goes away, since
    // its destructor removes the log and also stops a command that outlasted the wait.
    if (output)
        *output = p.Output();
    return rc;
}

std::string ReadBytes(const std::string& path)
{
    // A file that can't be opened gives an empty text, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool WriteArgumentRecorder(const std::string& path, const std::string& record, bool lineEnd)
{
    const std::string format = lineEnd ? "%s\\n" : "%s";
    // The text is written to "<record>.part" and then renamed, so a test waiting for the record
    // doesn't find it half written. "$1" is an argument of printf, not its format, so a "%" in it
    // is kept.
    const std::string script = "#!/bin/sh\nprintf '" + format + "' \"$1\" > '" + record + ".part' && mv '" + record +
                               ".part' '" + record + "'\n";
    return WriteBytes(path, script) && ::chmod(path.c_str(), 0755) == 0;
}

bool WaitForReport(const std::function<bool()>& done, const std::function<void()>& between)
{
    const auto end = std::chrono::steady_clock::now() + kReportWait;
    // The condition is tested before the clock, so it gets at least one try.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (between)
            between();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string WaitForRecord(const std::string& path, const std::function<bool(const std::string&)>& complete,
                          const std::function<void()>& between)
{
    std::string bytes;
    WaitForReport(
        [&] {
            if (!FileExists(path))
                return false;
            bytes = ReadBytes(path);
            return !complete || complete(bytes);
        },
        between);
    // After a timeout this is what was read last, perhaps not complete, or empty if the file never
    // appeared. Without a complete function the first read ends the wait.
    return bytes;
}

std::vector<pid_t> RunningChildren(const std::string& name)
{
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "pid (name) state parent ...": the name may hold blanks and parentheses.
        const std::string stat = ReadBytes("/proc/" + pid + "/stat");
        // For "42 (my (x)) S 7" the first "(" and the last ")" enclose "my (x)", and state and
        // parent are read from " S 7". A process that ended meanwhile gives an empty text and is
        // skipped.
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        pid_t parent = 0;
        // State Z is a child that has ended but isn't reaped yet. Linux cuts the name in stat to
        // 15 characters, so name must be given in that form.
        if (rest >> state >> parent && parent == getpid() && state != 'Z' &&
            stat.compare(open + 1, close - open - 1, name) == 0)
            children.push_back(static_cast<pid_t>(std::stol(pid)));
    }
    return children;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    // stat follows links: a folder counts as existing, a link whose target is gone does not.
    return ::stat(path.c_str(), &st) == 0;
}

std::string KeyedFile(const std::string& folder, const std::string& earlier)
{
    // earlier must end in a 4-character extension such as ".php".
    const std::string stem = earlier.substr(0, earlier.size() - 4);
    const std::string prefix = stem + "~";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The 36 characters are 32 hex digits and ".php": for "nh7.php" the name is "nh7~", the
        // digits and ".php". The first character after the prefix that isn't a hex digit must be
        // that dot.
        if (name.size() == prefix.size() + 36 && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - 4, 4, ".php") == 0 &&
            name.find_first_not_of("0123456789abcdef", prefix.size()) == name.size() - 4)
            return entry.path().string();
    }
    // Without a match the earlier name is returned, whether or not such a file exists.
    return (folder.empty() || folder.back() == '/' ? folder : folder + "/") + earlier;
}

bool HaveProgram(const std::string& name)
{
    std::string path = EnvOr("PATH", "/usr/bin:/bin");
    std::stringstream ss(path);
    std::string dir;
    while (std::getline(ss, dir, ':')) {
        // Empty parts of PATH, which a shell takes as the current folder, are skipped.
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

}  // namespace testsupport
