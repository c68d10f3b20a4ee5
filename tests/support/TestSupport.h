// Shared test fixtures: temporary folders, free loopback ports, child processes
// (real servers the tests talk to) and small file helpers. No GUI types.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <sys/types.h>

namespace testsupport {

// Folders of the checkout and the build, from the environment CTest sets.
std::string SourceDir();
std::string BinaryDir();
std::string RuntimeDir();

// A fresh folder under the system temp folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    // Path() + "/" + name.
    std::string File(const std::string& name) const;

private:
    std::string path_;
};

// Sets environment variables for the lifetime of the object and restores them after.
class EnvGuard {
public:
    EnvGuard() = default;
    ~EnvGuard();
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
    void Set(const std::string& name, const std::string& value);
    void Unset(const std::string& name);

private:
    std::map<std::string, std::pair<bool, std::string>> saved_;
    void Save(const std::string& name);
};

// A TCP port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();

// Waits until something accepts connections on 127.0.0.1:port.
bool WaitForPort(int port, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A child process started from an argument array (never through a shell).
// Its output goes to a log file in the temp folder; it is killed on destruction.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // extraEnv entries are "NAME=value". workDir may be empty.
    bool Start(const std::vector<std::string>& argv, const std::string& workDir = {},
               const std::vector<std::string>& extraEnv = {});
    // Sends SIGTERM, waits a little, then SIGKILL. Returns the exit status or -1.
    int Stop();
    // Waits for the end; returns the exit code, or -1 on a signal or time-out.
    int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    bool Running();
    pid_t Pid() const { return pid_; }
    // What the process wrote to standard output and error so far.
    std::string Output() const;

private:
    // The process has ended and was waited for: it leaves the list of those
    // StopAllChildren ends.
    void Forget();

    pid_t pid_ = -1;
    std::string logPath_;
};

// Ends every child process group that a ChildProcess started and that still
// runs: SIGTERM, then SIGKILL after a short wait. For the exit paths that
// skip destructors (std::exit, a failed benchmark). Main thread.
void StopAllChildren();
// The same at once with SIGKILL, from a signal handler (async-signal-safe).
void KillAllChildrenNow();

// Runs a program to its end and returns its exit code (-1 when it could not run);
// output, when given, receives standard output and error together.
int RunCommand(const std::vector<std::string>& argv, std::string* output = nullptr,
               const std::string& workDir = {});

// Whole-file helpers on raw bytes.
std::string ReadBytes(const std::string& path);
bool WriteBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// The file a meeting site keeps under a random name in the folder (which may
// end in "/") for an earlier name ("nh<login>.php", "pas<sum>.php",
// "nmhost.php"): "<stem>~<32 hex>.php" when there is one, else the earlier
// name (which need not exist).
std::string KeyedFile(const std::string& folder, const std::string& earlier);

// How long a test waits for what another process reports (a stand-in
// program's record of what it was given): so long that only a hung run
// reaches it. On a machine at load 8 and more, xdg-open alone takes seconds.
constexpr std::chrono::seconds kReportWait{120};

// Waits until done() holds, running between() between checks (a test with
// windows runs the toolkit's events there); false only after kReportWait.
bool WaitForReport(const std::function<bool()>& done, const std::function<void()>& between = {});

// Waits until the file at path, written by another process, holds what
// complete() accepts (by default: anything, once the file exists), and answers
// its bytes; after kReportWait, the bytes there are (empty without the file),
// which the caller's check then shows.
std::string WaitForRecord(const std::string& path, const std::function<bool(const std::string&)>& complete = {},
                          const std::function<void()>& between = {});

// Writes an executable stand-in program at path that records its first
// argument in record, followed by a line end when lineEnd is set. The record
// appears whole (written beside it, then renamed), so a test waiting for the
// file never reads it half-written.
bool WriteArgumentRecorder(const std::string& path, const std::string& record, bool lineEnd);

// The processes this one started that run the program name (a script's
// file name for a script) and have not ended.
std::vector<pid_t> RunningChildren(const std::string& name);

// True when an executable of that name is on PATH.
bool HaveProgram(const std::string& name);

}  // namespace testsupport
