#include "slideconv/TimedProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace slideconv {

namespace {

volatile std::sig_atomic_t stopRequested = 0;

constexpr std::chrono::milliseconds kPollInterval(10);

// Starts argv as the leader of a new process group; -1 when fork fails. A
// program that cannot be executed exits with status 127.
pid_t Spawn(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0) {
        if (pid > 0)
            setpgid(pid, pid);  // also here, so the group exists before any kill
        return pid;
    }
    setpgid(0, 0);
    // Should we die without cleaning up, the direct child goes with us.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (null > STDERR_FILENO)
            close(null);
    }
    execvp(args[0], args.data());
    _exit(127);
}

// Kills the group of a leader that is still unreaped (running or a zombie), so
// its id cannot have been reused, then reaps it. Returns its wait status.
int KillAndReap(pid_t leader)
{
    kill(-leader, SIGKILL);
    int status = 0;
    while (waitpid(leader, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

void RequestStop() { stopRequested = 1; }
bool StopRequested() { return stopRequested != 0; }

bool RunTimed(const std::vector<std::vector<std::string>>& commands, std::chrono::milliseconds limit)
{
    if (StopRequested())
        return false;
    std::vector<pid_t> running;
    bool ok = true;
    for (const auto& argv : commands) {
        pid_t pid = argv.empty() ? -1 : Spawn(argv);
        if (pid < 0)
            ok = false;
        else
            running.push_back(pid);
    }
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!running.empty()) {
        bool expired = std::chrono::steady_clock::now() >= deadline || StopRequested();
        for (auto it = running.begin(); it != running.end();) {
            siginfo_t info{};
            // WNOWAIT leaves the leader a zombie, which keeps its group id ours
            // until KillAndReap has sent the group its signal.
            bool ended = waitid(P_PID, static_cast<id_t>(*it), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                         info.si_pid == *it;
            if (!ended && !expired) {
                ++it;
                continue;
            }
            int status = KillAndReap(*it);
            if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                ok = false;
            it = running.erase(it);
        }
        if (!running.empty())
            std::this_thread::sleep_for(kPollInterval);
    }
    return ok;
}

}  // namespace slideconv
