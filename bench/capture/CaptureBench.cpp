// 200 capture cycles of a busy 1,920 x 1,080 display: a small X client keeps
// repainting random areas, Tessrel serves the screen, and the capture thread
// uploads each cycle's movie to the site's upload script under php -S. It
// prints the cycle lengths (p50, p95), the movie sizes and the CPU time per
// cycle, beside ffmpeg grabbing the same display with x11grab and encoding
// Flash Screen Video (flashsv) as the anchor. The two take turns (five turns
// each, which goes first alternating): ours captures 40 cycles while ffmpeg
// waits, then ffmpeg grabs and encodes 4 frames while the capture is paused.
// Every cycle must post its movie and the site must store each, or the run
// fails. Each side's CPU time is that of every process below this one in its
// turns, those that ended within them included: this process, Tessrel and its
// x11vnc, php -S for ours, ffmpeg for the anchor; the display and the painter
// serve both alike and are left out.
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
#include <sys/prctl.h>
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
// Where the site stores the movies: the session keeps the older ones (no
// deleteOld), so that the site's files count the uploads it took.
const char kUploadFolder[] = "room/mt1/nframes";
constexpr size_t kTurns = 5;
constexpr size_t kTurnCycles = 40;  // ours' cycles a turn: 200 in all
constexpr int kTurnFrames = 4;      // the anchor's frames a turn: the encoder takes about a second a frame here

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

// The CPU time (user and system) of this process and every process below it
// so far, those that ended included, but for the display and leave (and what
// runs below them): this process's own, what its children that ended and
// were waited for ran (with theirs), and from /proc each live (or not yet
// waited for) process below it with the children it waited for. Orphans
// come to this process (it is their subreaper), so none is lost.
double TreeCpuSeconds(pid_t leave)
{
    struct Entry {
        pid_t parent;
        std::string name;
        double seconds;
    };
    std::map<pid_t, Entry> processes;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const auto& folder : std::filesystem::directory_iterator("/proc")) {
        const std::string name = folder.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(folder.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 2));
        // Fields from the state on: state, ppid, ... utime, stime, cutime, cstime (14th to 17th).
        std::string state;
        long long parent = 0, skip = 0, user = 0, system = 0, childUser = 0, childSystem = 0;
        fields >> state >> parent;
        for (int i = 0; i < 9; ++i) fields >> skip;
        fields >> user >> system >> childUser >> childSystem;
        processes[pid_t(std::stoll(name))] = {pid_t(parent), text.substr(open + 1, close - open - 1),
                                              double(user + system + childUser + childSystem) / tick};
    }
    double seconds = CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN);
    for (const auto& [pid, entry] : processes) {
        bool below = false;
        for (pid_t at = pid; at > 1 && processes.count(at); at = processes[at].parent) {
            if (at == leave || processes[at].name == "Xvfb") break;
            if (processes[at].parent == getpid()) {
                below = true;
                break;
            }
        }
        if (below) seconds += entry.seconds;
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

// The movies the site stored: the files below its upload folder.
size_t CountStored(const std::string& folder)
{
    size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file()) ++count;
    return count;
}

// The cycles ours ran, each with its turn; held: the capture has paused.
struct Cycles {
    std::mutex mutex;
    std::vector<Clock::time_point> ends;
    std::vector<CaptureCycleReport> reports;
    std::vector<size_t> turns;
    size_t turn = 0;
    bool held = false;
};

}  // namespace

int main()
{
    // Processes that lose their parent come here, so that their time is counted.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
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
                 nullptr, "nframes", "42", false, false);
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
    controls.notCapturing = true;  // until ours' first turn
    Cycles cycles;
    ScreenCaptureThread thread(session, controls, OwnWindows{xvfb.Name(), programWindow, 0}, nullptr);
    thread.SetCycleObserver(
        [](void* data, const CaptureCycleReport& report) {
            auto* c = static_cast<Cycles*>(data);
            std::lock_guard<std::mutex> lock(c->mutex);
            if (report.held) {
                c->held = true;
                return;
            }
            c->ends.push_back(Clock::now());
            c->reports.push_back(report);
            c->turns.push_back(c->turn);
        },
        &cycles);
    thread.Run();
    const auto count = [&] {
        std::lock_guard<std::mutex> lock(cycles.mutex);
        return cycles.ends.size();
    };
    // Ours' turn: the capture runs until it has kTurnCycles more cycles, then
    // pauses; the turn ends when it has paused (the cycle under way done).
    double ourCpu = 0;
    const auto oursTurn = [&](size_t turn) {
        const double before = TreeCpuSeconds(painter);
        {
            std::lock_guard<std::mutex> lock(cycles.mutex);
            cycles.turn = turn;
            cycles.held = false;
        }
        const size_t target = count() + kTurnCycles;
        controls.notCapturing = false;
        while (count() < target && thread.IsAlive()) usleep(20000);
        controls.notCapturing = true;
        for (;;) {
            std::lock_guard<std::mutex> lock(cycles.mutex);
            if (cycles.held || !thread.IsAlive()) break;
            usleep(20000);
        }
        ourCpu += TreeCpuSeconds(painter) - before;
    };
    // The anchor's turn: ffmpeg grabbing and encoding the same busy display.
    double anchorWall = 0, anchorCpu = 0;
    int anchorCode = 0;
    const auto anchorTurn = [&] {
        const double before = TreeCpuSeconds(painter);
        const auto start = Clock::now();
        double ignored = 0;
        const int code = RunTimed({"ffmpeg", "-nostdin", "-v", "error", "-f", "x11grab", "-framerate", "200",
                                   "-video_size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "-i",
                                   xvfb.Name(), "-frames:v", std::to_string(kTurnFrames), "-c:v", "flashsv", "-f",
                                   "null", "-"},
                                  ignored);
        anchorWall += std::chrono::duration<double>(Clock::now() - start).count();
        anchorCpu += TreeCpuSeconds(painter) - before;
        if (code != 0) anchorCode = code;
    };
    for (size_t turn = 0; turn < kTurns && thread.IsAlive() && anchorCode == 0; ++turn) {
        if (turn % 2 == 0) {
            oursTurn(turn);
            anchorTurn();
        } else {
            anchorTurn();
            oursTurn(turn);
        }
        printf("turn %zu of %zu: %zu cycles\n", turn + 1, kTurns, count());
        fflush(stdout);
    }
    thread.Stop();
    XCloseDisplay(program);
    session.StopServer();
    kill(painter, SIGKILL);
    waitpid(painter, nullptr, 0);
    if (anchorCode != 0) {
        fprintf(stderr, "ffmpeg failed (%d)\n", anchorCode);
        return 1;
    }
    const double anchorFrames = double(kTurns * kTurnFrames);
    anchorWall = anchorWall / anchorFrames * 1000;
    anchorCpu = anchorCpu / anchorFrames * 1000;

    // Cycle lengths from one cycle's start to the next one's within a turn,
    // each with the later cycle's index.
    std::vector<double> lengths, sizes, ownWork;
    std::vector<size_t> lengthCycle;
    size_t posted = 0;
    for (size_t i = 0; i < cycles.ends.size(); ++i) {
        if (i > 0 && cycles.turns[i] == cycles.turns[i - 1]) {
            const auto start = [&](size_t k) {
                return cycles.ends[k] - std::chrono::milliseconds(cycles.reports[k].cycleMs);
            };
            lengths.push_back(std::chrono::duration<double, std::milli>(start(i) - start(i - 1)).count());
            lengthCycle.push_back(i);
        }
        ownWork.push_back(cycles.reports[i].cycleMs);
        if (cycles.reports[i].movieSize > 0) {
            ++posted;
            sizes.push_back(cycles.reports[i].movieSize);
        }
    }
    const double n = double(cycles.ends.size());
    printf("capture: %zu cycles on a busy %dx%d display in %zu turns, %zu movies posted, error code %d\n",
           cycles.ends.size(), kWidth, kHeight, kTurns, posted, int(controls.errorCode));
    printf("ours   : cycle length p50 %.0f ms, p95 %.0f ms (goal p95 <= 550 ms), max %.0f ms (goal <= 1000 ms); "
           "CPU %.1f ms a cycle (this process, the screen server and php -S)\n",
           Percentile(lengths, 0.5), Percentile(lengths, 0.95), Percentile(lengths, 1.0), ourCpu / n * 1000);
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
        const size_t cycle = lengthCycle[order[k]];
        const CaptureCycleReport& r = cycles.reports[cycle];
        printf("           %zu: %.0f ms, own work %d ms (wait %d, turns %d, movie %d, upload %d ms), %s\n", cycle,
               lengths[order[k]], r.cycleMs, r.waitMs, r.turnsMs, r.movieMs, r.uploadMs,
               r.movieSize > 0 ? "posted" : "no movie");
    }
    printf("movies : size p50 %.0f bytes, p95 %.0f bytes, max %.0f bytes\n", Percentile(sizes, 0.5),
           Percentile(sizes, 0.95), Percentile(sizes, 1.0));
    printf("anchor : ffmpeg x11grab + flashsv, %d frames a turn, %.1f ms a frame (CPU %.1f ms a frame, ffmpeg's "
           "start included)\n",
           kTurnFrames, anchorWall, anchorCpu);
    printf("ratio  : our p95 cycle / anchor frame %.2f; our CPU a cycle / anchor CPU a frame %.2f\n",
           Percentile(lengths, 0.95) / anchorWall, (ourCpu / n * 1000) / anchorCpu);
    // Every cycle has a movie, and the site must have stored each: figures of
    // cycles that lost theirs mean nothing, whether the screen server sent
    // nothing within the cycle's wait or the cycle failed without waiting.
    std::string lost;
    for (size_t i = 0; i < cycles.reports.size(); ++i) {
        if (cycles.reports[i].movieSize > 0) continue;
        lost += " " + std::to_string(i) + " (" + std::to_string(cycles.reports[i].cycleMs) + " ms" +
                (cycles.reports[i].cycleMs >= SharingSession::kFirstWaitMs ? ", the server sent nothing in time" : "") +
                ")";
    }
    // The site stores the session's first movie too, which no cycle reports.
    const size_t stored = CountStored(site.Path(kUploadFolder));
    printf("site   : %zu movies stored\n", stored);
    if (!lost.empty() || cycles.ends.size() < kTurns * kTurnCycles || stored < posted || controls.errorCode != 0) {
        fprintf(stderr, "%zu of %zu cycles posted a movie (none in cycles%s), the site stored %zu, error code %d\n",
                posted, cycles.ends.size(), lost.empty() ? " -" : lost.c_str(), stored, int(controls.errorCode));
        return 1;
    }
    return 0;
}
