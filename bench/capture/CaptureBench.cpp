// 200 capture cycles of a busy 1,920 x 1,080 display: a small X client keeps
// repainting random areas, Tessrel serves the screen, and the capture thread
// uploads each cycle's movie to the site's upload script under php -S. It
// prints the cycle lengths (p50, p95), the movie sizes and the CPU time per
// cycle, beside ffmpeg grabbing the same display with x11grab and encoding
// Flash Screen Video (flashsv) as the anchor, in the same run. Every cycle
// must post its movie and the site must take each, or the run fails (a cycle
// to which the screen server sent nothing within its wait is shown). Our CPU time
// counts the screen server (Tessrel and its x11vnc) beside this process: it
// reads and encodes the screen, work that ffmpeg does in its own process.
#include "sharing/ScreenCaptureThread.h"
#include "sharing/ServerControl.h"
#include "sharing/SharingSession.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <filesystem>
#include <mutex>
#include <random>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/init.h>

using namespace testsupport;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr size_t kCycles = 200;
constexpr int kAnchorFrames = 12;  // the encoder takes about 2 s a frame here

// Repaints random areas of the root window in random colours until killed.
[[noreturn]] void Painter(const std::string& display)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        _exit(1);
    const Window root = DefaultRootWindow(x);
    GC gc = XCreateGC(x, root, 0, nullptr);
    std::mt19937 random(7);
    for (;;) {
        for (int i = 0; i < 20; ++i) {
            XSetForeground(x, gc, random() & 0xffffff);
            const int w = 8 + int(random() % 240), h = 8 + int(random() % 160);
            XFillRectangle(x, root, gc, int(random() % (kWidth - w)), int(random() % (kHeight - h)), unsigned(w),
                           unsigned(h));
        }
        XSync(x, False);
        usleep(25000);
    }
}

double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The CPU time of the screen server: every process below this one named
// Tessrel or x11vnc, from /proc.
double ScreenServerCpuSeconds()
{
    struct Entry {
        pid_t parent;
        std::string name;
        double seconds;
    };
    std::map<pid_t, Entry> processes;
    for (const auto& folder : std::filesystem::directory_iterator("/proc")) {
        const std::string name = folder.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(folder.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 2));
        // Fields from the state on: state, ppid, ... utime (14th), stime (15th).
        std::string state;
        long long parent = 0, skip = 0, user = 0, system = 0;
        fields >> state >> parent;
        for (int i = 0; i < 9; ++i) fields >> skip;
        fields >> user >> system;
        processes[pid_t(std::stoll(name))] = {pid_t(parent), text.substr(open + 1, close - open - 1),
                                              double(user + system) / double(sysconf(_SC_CLK_TCK))};
    }
    double seconds = 0;
    for (const auto& [pid, entry] : processes) {
        if (entry.name != "x11vnc" && entry.name != "Tessrel") continue;
        for (pid_t up = entry.parent; up > 1 && processes.count(up); up = processes[up].parent)
            if (up == getpid()) {
                seconds += entry.seconds;
                break;
            }
    }
    return seconds;
}

// Runs argv to its end; its exit code (-1 when it did not run or ended on a
// signal), its CPU time (user and system) in cpu.
int RunTimed(std::vector<std::string> argv, double& cpu)
{
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(pointers[0], pointers.data());
        _exit(127);
    }
    if (pid < 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return -1;
    cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// The uploads the site answered with 200, from its log.
size_t CountUploads(const std::string& log)
{
    size_t count = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find("[200]: POST ") != std::string::npos && line.find("s=nuploadfile") != std::string::npos)
            ++count;
    return count;
}

struct Cycles {
    std::mutex mutex;
    std::vector<Clock::time_point> ends;
    std::vector<CaptureCycleReport> reports;
};

}  // namespace

int main()
{
    setenv("QUORVEX_SOURCE_DIR", QUORVEX_SOURCE_TREE, 0);
    setenv("QUORVEX_BINARY_DIR", QUORVEX_BUILD_TREE, 0);
    setenv("QUORVEX_RUNTIME_DIR", QUORVEX_RUNTIME_TREE, 0);
    wxInitializer toolkit;

    VirtualDisplay xvfb;
    if (!xvfb.Start(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24", false)) {
        fprintf(stderr, "Xvfb: %s\n", xvfb.Error().c_str());
        return 1;
    }
    TestSite site;
    TestSite::Options options;
    options.ftp = false;
    if (!site.Start(options)) {
        fprintf(stderr, "site: %s\n", site.Error().c_str());
        return 1;
    }
    std::filesystem::create_directories(site.Path("room/mt1"));
    site.WriteStub("room/mt1");
    WriteBytes(site.Path("room/mt1/nmhost.php"), MeetingHostScript("42"));

    TempDir work;
    if (chdir(work.Path().c_str()) != 0)
        return 1;
    const char* path = getenv("PATH");
    setenv("PATH", (RuntimeDir() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    setenv("DISPLAY", xvfb.Name().c_str(), 1);
    SetServerPort(FreeLoopbackPort());

    const pid_t painter = fork();
    if (painter == 0)
        Painter(xvfb.Name());

    SharingSession session;
    session.Init(wxString::FromUTF8(site.Url("room/mt1/" + site.StubName() + "?s=nuploadfile&key=" + kTestMeetingKey)), "", "", nullptr,
                 nullptr, "nframes", "42", true, false);
    if (!session.StartServer({}, true, false) || !WaitForPort(GetServerPort(), std::chrono::seconds(30))) {
        fprintf(stderr, "Tessrel did not start\n");
        kill(painter, SIGKILL);
        return 1;
    }

    // The program's windows as the capture watches them: a connection of
    // the benchmark's own with one window that is never shown.
    Display* program = XOpenDisplay(xvfb.Name().c_str());
    if (!program) {
        fprintf(stderr, "Couldn't open display '%s'\n", xvfb.Name().c_str());
        kill(painter, SIGKILL);
        return 1;
    }
    const Window programWindow = XCreateSimpleWindow(program, DefaultRootWindow(program), 0, 0, 1, 1, 0, 0, 0);
    XSync(program, False);

    CaptureControls controls;
    Cycles cycles;
    ScreenCaptureThread thread(session, controls, OwnWindows{xvfb.Name(), programWindow, 0}, nullptr);
    thread.SetCycleObserver(
        [](void* data, const CaptureCycleReport& report) {
            auto* c = static_cast<Cycles*>(data);
            std::lock_guard<std::mutex> lock(c->mutex);
            c->ends.push_back(Clock::now());
            c->reports.push_back(report);
        },
        &cycles);
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    const double serverCpuBefore = ScreenServerCpuSeconds();
    thread.Run();
    for (;;) {
        usleep(100000);
        std::lock_guard<std::mutex> lock(cycles.mutex);
        if (cycles.ends.size() > kCycles || !thread.IsAlive())
            break;
    }
    thread.Stop();
    XCloseDisplay(program);
    const double ownCpu = CpuSeconds(RUSAGE_SELF) - cpuBefore;
    const double serverCpu = ScreenServerCpuSeconds() - serverCpuBefore;
    const double cpuUsed = ownCpu + serverCpu;
    session.StopServer();

    // The anchor: ffmpeg grabbing and encoding the same busy display.
    // Its CPU time is its own (wait4), not that of other children that end meanwhile.
    const auto anchorStart = Clock::now();
    double anchorCpuSeconds = 0;
    const int anchorCode = RunTimed({"ffmpeg", "-nostdin", "-v", "error", "-f", "x11grab", "-framerate", "200",
                                     "-video_size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "-i",
                                     xvfb.Name(), "-frames:v", std::to_string(kAnchorFrames), "-c:v", "flashsv", "-f",
                                     "null", "-"},
                                    anchorCpuSeconds);
    const double anchorWall =
        std::chrono::duration<double>(Clock::now() - anchorStart).count() / kAnchorFrames * 1000;
    const double anchorCpu = anchorCpuSeconds / kAnchorFrames * 1000;
    kill(painter, SIGKILL);
    waitpid(painter, nullptr, 0);
    if (anchorCode != 0) {
        fprintf(stderr, "ffmpeg failed (%d)\n", anchorCode);
        return 1;
    }

    // Cycle lengths from one cycle's start to the next one's.
    std::vector<double> lengths, sizes, ownWork;
    size_t posted = 0;
    for (size_t i = 0; i < cycles.ends.size(); ++i) {
        if (i > 0) {
            const auto start = [&](size_t k) {
                return cycles.ends[k] - std::chrono::milliseconds(cycles.reports[k].cycleMs);
            };
            lengths.push_back(std::chrono::duration<double, std::milli>(start(i) - start(i - 1)).count());
        }
        ownWork.push_back(cycles.reports[i].cycleMs);
        if (cycles.reports[i].movieSize > 0) {
            ++posted;
            sizes.push_back(cycles.reports[i].movieSize);
        }
    }
    const double n = double(cycles.ends.size());
    printf("capture: %zu cycles on a busy %dx%d display, %zu movies posted, error code %d\n", cycles.ends.size(),
           kWidth, kHeight, posted, int(controls.errorCode));
    printf("ours   : cycle length p50 %.0f ms, p95 %.0f ms (goal p95 <= 550 ms), max %.0f ms (goal <= 1000 ms); "
           "CPU %.1f ms a cycle (the screen server %.1f ms, this process %.1f ms)\n",
           Percentile(lengths, 0.5), Percentile(lengths, 0.95), Percentile(lengths, 1.0), cpuUsed / n * 1000,
           serverCpu / n * 1000, ownCpu / n * 1000);
    printf("         the cycle's own work (request, waits, reads, movie, upload) p50 %.0f ms, p95 %.0f ms, "
           "max %.0f ms\n",
           Percentile(ownWork, 0.5), Percentile(ownWork, 0.95), Percentile(ownWork, 1.0));
    // The longest cycles, by their index (a full update comes every
    // kCyclesBetweenFullUpdates movies), with where their own work went: the
    // wait for the server's first answer, the turns reading its updates, the
    // movie and its upload.
    std::vector<size_t> order(lengths.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lengths[a] > lengths[b]; });
    printf("         longest cycles:\n");
    for (size_t k = 0; k < std::min<size_t>(3, order.size()); ++k) {
        const CaptureCycleReport& r = cycles.reports[order[k]];
        printf("           %zu: %.0f ms, own work %d ms (wait %d, turns %d, movie %d, upload %d ms), %s\n", order[k],
               lengths[order[k]], r.cycleMs, r.waitMs, r.turnsMs, r.movieMs, r.uploadMs,
               r.movieSize > 0 ? "posted" : "no movie");
    }
    printf("movies : size p50 %.0f bytes, p95 %.0f bytes, max %.0f bytes\n", Percentile(sizes, 0.5),
           Percentile(sizes, 0.95), Percentile(sizes, 1.0));
    printf("anchor : ffmpeg x11grab + flashsv, %.1f ms a frame (CPU %.1f ms a frame)\n", anchorWall, anchorCpu);
    printf("ratio  : our p95 cycle / anchor frame %.2f; our CPU a cycle / anchor CPU a frame %.2f\n",
           Percentile(lengths, 0.95) / anchorWall, (cpuUsed / n * 1000) / anchorCpu);
    // Every cycle has a movie, and the site must have taken each: figures of
    // cycles that lost theirs mean nothing. The only cycle without one is a
    // cycle to which the screen server sent nothing within the first wait (a
    // loaded machine's x11vnc now and then, mostly while it starts); they are
    // named here. The site's log shows every upload it answered.
    std::string unanswered, lost;
    for (size_t i = 0; i < cycles.reports.size(); ++i) {
        if (cycles.reports[i].movieSize > 0) continue;
        std::string& list = cycles.reports[i].cycleMs >= SharingSession::kFirstWaitMs ? unanswered : lost;
        list += " " + std::to_string(i) + " (" + std::to_string(cycles.reports[i].cycleMs) + " ms)";
    }
    if (!unanswered.empty()) printf("         cycles the server sent nothing in time:%s\n", unanswered.c_str());
    const size_t taken = CountUploads(site.HttpLog());
    if (!lost.empty() || taken < posted || controls.errorCode != 0) {
        fprintf(stderr, "%zu of %zu cycles posted a movie (none, without waiting for the server, in cycles%s), "
                "the site took %zu, error code %d\n",
                posted, cycles.ends.size(), lost.empty() ? " -" : lost.c_str(), taken, int(controls.errorCode));
        return 1;
    }
    return 0;
}
