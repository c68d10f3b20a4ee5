// The capture cycle: movies of the screen uploaded to the site's upload
// script while the screen changes, key frames whenever a full update is due,
// the request rate adapting to the byte budget, and failures
// ending the capture with their code. Real peers: Tessrel and x11vnc on a
// private Xvfb display with an xterm, the site's scripts under php -S.
#include "SharingDesk.h"
#include "engine/SwfTestReader.h"

#include "sharing/ScreenCaptureThread.h"
#include "sharing/SharingSession.h"
#include "sharing/engine/RfbSocket.h"
#include "net/UploadSpool.h"
#include "platform/ProcessList.h"
#include "support/ProgramLogFile.h"
#include "support/TestSite.h"

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <mutex>
#include <set>
#include <sstream>
#include <cstdio>
#include <signal.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <X11/Xlib.h>

using namespace sharingtest;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

void Pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The three bytes red, green, blue at pos as 0xRRGGBB.
uint32_t RgbAt(const std::string& bytes, size_t pos)
{
    return uint32_t(static_cast<unsigned char>(bytes.at(pos))) << 16 |
           uint32_t(static_cast<unsigned char>(bytes.at(pos + 1))) << 8 | static_cast<unsigned char>(bytes.at(pos + 2));
}

// Reads DefineShape's bounds (in pixels) and, for a bitmap fill, its bitmap id.
struct ShapeFill {
    int x = 0, y = 0, width = 0, height = 0;
    int bitmapId = -1;
    uint32_t colour = 0;  // 0xRRGGBB of a solid fill
};

ShapeFill ReadShape(const std::string& body)
{
    ShapeFill fill;
    size_t bit = 16;  // after the shape id
    auto bits = [&](int count, bool sign) {
        int64_t v = 0;
        for (int i = 0; i < count; ++i, ++bit)
            v = v << 1 | ((static_cast<unsigned char>(body.at(bit / 8)) >> (7 - bit % 8)) & 1);
        if (sign && count > 0 && (v >> (count - 1)) & 1)
            v -= int64_t(1) << count;
        return v;
    };
    const int n = int(bits(5, false));
    const int64_t xmin = bits(n, true), xmax = bits(n, true), ymin = bits(n, true), ymax = bits(n, true);
    fill.x = int(xmin / 20);
    fill.y = int(ymin / 20);
    fill.width = int((xmax - xmin) / 20);
    fill.height = int((ymax - ymin) / 20);
    size_t pos = (bit + 7) / 8 + 1;  // the fill style count
    const unsigned char type = static_cast<unsigned char>(body.at(pos));
    if (type == 0x00)
        fill.colour = RgbAt(body, pos + 1);
    else
        fill.bitmapId = int(U16At(body, pos + 1));
    return fill;
}

// A lossless bitmap of a movie.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB
};

// The movie's lossless bitmaps by id.
std::map<int, Bitmap> LosslessBitmaps(const SwfTestMovie& movie)
{
    std::map<int, Bitmap> bitmaps;
    for (const SwfTestTag* tag : movie.Tags(20)) {
        const std::string& b = tag->body;
        Bitmap bitmap;
        const int id = int(U16At(b, 0)), format = static_cast<unsigned char>(b[2]);
        bitmap.width = int(U16At(b, 3));
        bitmap.height = int(U16At(b, 5));
        if (format == 3) {
            const int colours = static_cast<unsigned char>(b[7]) + 1;
            const std::string data = Inflate(b.substr(8));
            const int stride = (bitmap.width + 3) & ~3;
            for (int y = 0; y < bitmap.height; ++y)
                for (int x = 0; x < bitmap.width; ++x) {
                    const size_t c = static_cast<unsigned char>(data.at(size_t(colours * 3 + y * stride + x)));
                    bitmap.pixels.push_back(RgbAt(data, c * 3));
                }
        } else {
            const std::string data = Inflate(b.substr(7));
            for (size_t p = 0; p + 3 < data.size(); p += 4)
                bitmap.pixels.push_back(RgbAt(data, p + 1));
        }
        bitmaps[id] = bitmap;
    }
    return bitmaps;
}

// The colours the movie paints at (x, y), in its order, from solid fills and
// lossless bitmaps.
std::vector<uint32_t> ColoursAt(const SwfTestMovie& movie, int x, int y)
{
    const std::map<int, Bitmap> bitmaps = LosslessBitmaps(movie);
    std::vector<uint32_t> colours;
    for (const SwfTestTag* tag : movie.Tags(2)) {
        const ShapeFill fill = ReadShape(tag->body);
        if (x < fill.x || y < fill.y || x >= fill.x + fill.width || y >= fill.y + fill.height)
            continue;
        if (fill.bitmapId < 0) {
            colours.push_back(fill.colour);
            continue;
        }
        const auto bitmap = bitmaps.find(fill.bitmapId);
        if (bitmap != bitmaps.end())
            colours.push_back(bitmap->second.pixels.at(size_t((y - fill.y) * bitmap->second.width + (x - fill.x))));
        else
            ADD_FAILURE() << "a JPEG bitmap at " << x << "," << y;
    }
    return colours;
}

// Compares every lossless bitmap and every solid fill of the movie with the
// screen's rgb24 pixels, except the 64 x 64 square around the pointer, which
// the server paints into the picture; the number of pixels compared.
size_t CompareWithScreen(const SwfTestMovie& movie, const std::string& screen, int screenWidth, int pointerX,
                         int pointerY)
{
    const std::map<int, Bitmap> bitmaps = LosslessBitmaps(movie);
    auto screenAt = [&](int x, int y) { return RgbAt(screen, (size_t(y) * size_t(screenWidth) + size_t(x)) * 3); };
    size_t compared = 0, differing = 0;
    for (const SwfTestTag* tag : movie.Tags(2)) {
        const ShapeFill fill = ReadShape(tag->body);
        const auto found = bitmaps.find(fill.bitmapId);
        if (fill.bitmapId >= 0 && found == bitmaps.end())
            continue;  // a JPEG bitmap
        for (int y = 0; y < fill.height; ++y)
            for (int x = 0; x < fill.width; ++x) {
                if (std::abs(fill.x + x - pointerX) < 32 && std::abs(fill.y + y - pointerY) < 32)
                    continue;
                const uint32_t ours = fill.bitmapId < 0 ? fill.colour
                                                        : found->second.pixels.at(size_t(y * found->second.width + x));
                differing += ours != screenAt(fill.x + x, fill.y + y);
                ++compared;
            }
    }
    EXPECT_EQ(differing, 0u) << "of " << compared;
    return compared;
}

// The connection to the server, noting of every update request the client
// sends whether it asks for changes only (incremental) or for the area whole.
class RequestLog : public RfbSocket {
public:
    RequestLog(int port, std::vector<bool>& incremental) : RfbSocket(port), incremental_(incremental) {}
    int SendAll(const void* data, size_t length) override
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        if (length == 10 && bytes[0] == 3)  // FramebufferUpdateRequest
            incremental_.push_back(bytes[1] != 0);
        return RfbSocket::SendAll(data, length);
    }

private:
    std::vector<bool>& incremental_;
};

// A square window of a colour of its own, on a connection of its own (no
// window of the program's): the change the screen shows.
class ColourSquare {
public:
    ColourSquare(const std::string& display, int x, int y, int size) : display_(XOpenDisplay(display.c_str()))
    {
        if (!display_)
            return;
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0xffffff;
        window_ = XCreateWindow(display_, DefaultRootWindow(display_), x, y, unsigned(size), unsigned(size), 0,
                                CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                                &attributes);
        XMapRaised(display_, window_);
        XSync(display_, False);
    }
    ~ColourSquare()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    bool Open() const { return display_ != nullptr; }
    // Paints the square 0xRRGGBB (a 24-bit true-colour screen; white at
    // first) and waits
    // until the server has done it.
    void Paint(uint32_t colour)
    {
        XSetWindowBackground(display_, window_, colour);
        XClearWindow(display_, window_);
        XSync(display_, False);
    }

private:
    Display* display_;
    Window window_ = 0;
};

// Counts the failure events posted to it.
class FailureSink : public wxEvtHandler {
public:
    FailureSink() { Bind(EVT_SHARING_FAILED, [this](wxCommandEvent&) { ++failures; }); }
    int failures = 0;
};

// A meeting site whose host may upload, a display with an xterm, and the
// server sharing it.
class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestSite::Options options;
        options.ftp = false;
        ASSERT_TRUE(site.Start(options)) << site.Error();
        fs::create_directories(site.Path("room/mt1"));
        ASSERT_TRUE(site.WriteStub("room/mt1"));
        ASSERT_TRUE(WriteBytes(site.Path("room/mt1/nmhost.php"), MeetingHostScript("42")));
    }

    void TearDown() override
    {
        StopCapture();
        if (client)
            XCloseDisplay(client);
        term.Stop();
    }

    // The program's windows as the capture watches them: a connection of the
    // test's own to the desk, with one window that is never shown.
    OwnWindows Program()
    {
        if (!client) {
            client = XOpenDisplay(desk.Display().c_str());
            EXPECT_NE(client, nullptr) << desk.Display();
            if (!client)
                return {};
            clientWindow = XCreateSimpleWindow(client, DefaultRootWindow(client), 0, 0, 1, 1, 0, 0, 0);
            XSync(client, False);
        }
        return OwnWindows{desk.Display(), clientWindow, 0};
    }

    // The desk with an xterm at the top left running command (empty: a
    // shell); with recorder, the server's commands are recorded.
    void StartDesk(const std::string& screen, const std::string& command, bool recorder = false)
    {
        ASSERT_TRUE(desk.Start(screen, 0, recorder)) << desk.error;
        std::vector<std::string> argv = {"xterm", "-geometry", "60x12+0+0", "-bg", "white", "-fg", "black"};
        if (!command.empty())
            argv.insert(argv.end(), {"-e", "sh", "-c", command});
        ASSERT_TRUE(term.Start(argv));
        std::string out;
        ASSERT_EQ(RunCommand({"xdotool", "search", "--sync", "--onlyvisible", "--class", "xterm"}, &out), 0) << out;
        // Keys go to the window under the pointer.
        ASSERT_EQ(RunCommand({"xdotool", "mousemove", "60", "60"}), 0);
        ASSERT_TRUE(session.StartServer({}, true, false));
        ASSERT_TRUE(WaitForPort(desk.port, std::chrono::seconds(kSafetySeconds)));
    }

    // Old movies are kept (as while recording), so that the test sees them all.
    void InitSession(const std::string& script, const std::string& sender = "42",
                     const std::string& folder = "nframes")
    {
        ASSERT_EQ(session.Init(wxString::FromUTF8(site.Url(script)), "", "", nullptr, nullptr,
                               wxString::FromUTF8(folder), wxString::FromUTF8(sender), false, false),
                  0);
    }

    std::string UploadScript() const
    {
        return "room/mt1/" + site.StubName() + "?s=nuploadfile&key=" + kTestMeetingKey;
    }

    void StartCapture() { StartCapture(Program()); }

    void StartCapture(const OwnWindows& own)
    {
        thread = std::make_unique<ScreenCaptureThread>(session, controls, own, &sink);
        thread->SetCycleObserver(
            [](void* data, const CaptureCycleReport& report) {
                auto* self = static_cast<CaptureTest*>(data);
                std::lock_guard<std::mutex> lock(self->reportMutex);
                self->reports.push_back(report);
            },
            this);
        ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    }

    void StopCapture()
    {
        if (thread) {
            thread->Stop();
            thread.reset();
        }
    }

    // The uploaded movies' names in upload order.
    std::vector<std::string> Uploads() const
    {
        std::vector<std::string> names;
        const fs::path folder = site.Path("room/mt1/nframes");
        if (fs::exists(folder))
            for (const auto& e : fs::directory_iterator(folder))
                if (e.path().extension() == ".swf")  // the folder's default page is no movie
                    names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string Movie(const std::string& name) const { return ReadBytes(site.Path("room/mt1/nframes/" + name)); }

    static bool IsKey(const std::string& name) { return name.find("k.swf") != std::string::npos; }

    bool WaitForUploads(size_t count, int seconds)
    {
        return WaitFor([&] { return Uploads().size() >= count; }, seconds);
    }

    // Waits until six seconds pass without an upload.
    bool WaitForQuiet(int seconds)
    {
        size_t count = Uploads().size();
        auto last = std::chrono::steady_clock::now();
        return WaitFor(
            [&] {
                const size_t now = Uploads().size();
                if (now != count) {
                    count = now;
                    last = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - last >= std::chrono::seconds(6);
            },
            seconds);
    }

    void Type(const std::string& text) { ASSERT_EQ(RunCommand({"xdotool", "type", text}), 0); }

    // Switches the capture to quality and waits for its key frame; true when
    // the screen then stays still: the key frame is the last upload.
    bool KeyFrameOfAStillScreen(int quality, std::string& name)
    {
        if (!WaitForQuiet(kSafetySeconds))
            return false;
        const size_t before = Uploads().size();
        controls.imageQuality = quality;
        if (!WaitForUploads(before + 1, kSafetySeconds))
            return false;
        name = Uploads()[before];
        EXPECT_TRUE(IsKey(name)) << name;
        return WaitForQuiet(kSafetySeconds) && Uploads().size() == before + 1;
    }

    // Runs cycles of the connected session until one posts a movie; its size.
    // A busy server may answer the first request after the cycle's wait:
    // that cycle has no movie and the answer comes with a later one.
    int RunCyclesUntilAMovie()
    {
        int size = 0;
        for (int i = 0; i < kMaxCyclesForAMovie && size == 0; ++i)
            if (session.RunCycle(10, 0, size, false) != 0)
                return -1;
        return Sent() ? size : -1;
    }

    // Waits until the site has taken every movie the cycles queued.
    bool Sent() { return session.Spool()->WaitUntilSent(kSafetySeconds * 1000); }
    static constexpr int kMaxCyclesForAMovie = 120;

    // Our server: x11vnc under the Tessrel this test started; 0 when none.
    static int ServerPid()
    {
        std::string exe;
        for (int pid : SharingDesk::Children(getpid()))
            for (int child : SharingDesk::Children(pid))
                if (ProcessList::ExecutableName(child, exe) && exe == "x11vnc")
                    return child;
        return 0;
    }

    // An open loopback connection whose local or peer port (as the side
    // chosen sees it) is port, with at least unread bytes waiting at that
    // side: the kernel has completed it, whether or not the program
    // listening there has taken it.
    static bool OpenConnection(int port, bool local, unsigned long unread = 0)
    {
        std::istringstream table(ReadBytes("/proc/net/tcp"));
        std::string line;
        char end[16];
        std::snprintf(end, sizeof end, ":%04X", port);
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, here, peer, state, queues;
            fields >> slot >> here >> peer >> state >> queues;
            const std::string& side = local ? here : peer;
            if (state == "01" && side.size() > 5 && side.compare(side.size() - 5, 5, end) == 0 &&
                std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16) >= unread)
                return true;
        }
        return false;
    }

    // A connection of ours to the server is open.
    bool ConnectedToServer() const { return OpenConnection(desk.port, false); }

    // The site's web server: php under this test program; 0 when none.
    static int SitePid()
    {
        std::string exe;
        for (int pid : SharingDesk::Children(getpid()))
            if (ProcessList::ExecutableName(pid, exe) && exe.rfind("php", 0) == 0)
                return pid;
        return 0;
    }

    // A request has reached the site and waits there unread.
    bool RequestWaitsAtSite() const { return OpenConnection(site.HttpPort(), true, 1); }

    // A request of ours has reached the server and waits there unread.
    bool RequestWaitsAtServer() const { return OpenConnection(desk.port, true, 1); }

    // The bound on a wait for what a peer or the capture reports: far past
    // anything a loaded machine takes, never the thing a test checks.
    static constexpr int kSafetySeconds = 300;

    // Cycles so far that made a movie.
    size_t Movies()
    {
        std::lock_guard<std::mutex> lock(reportMutex);
        return size_t(std::count_if(reports.begin(), reports.end(),
                                    [](const CaptureCycleReport& r) { return r.movieSize > 0; }));
    }

    std::vector<CaptureCycleReport> Reports()
    {
        std::lock_guard<std::mutex> lock(reportMutex);
        return reports;
    }

    TestSite site;
    SharingDesk desk;
    ChildProcess term;
    SharingSession session;
    CaptureControls controls;
    FailureSink sink;
    std::unique_ptr<ScreenCaptureThread> thread;
    Display* client = nullptr;
    Window clientWindow = 0;
    std::mutex reportMutex;
    std::vector<CaptureCycleReport> reports;
};

}  // namespace

TEST(CaptureRules, BudgetByRefreshRateAndQuality)
{
    const int budgets[3][3] = {{0, 0, 0}, {15360, 20480, 30720}, {30720, 40960, 61440}};
    for (int rate = 0; rate < 3; ++rate)
        for (int quality = 0; quality < 3; ++quality)
            EXPECT_EQ(ScreenCaptureThread::Budget(rate, quality), budgets[rate][quality]) << rate << quality;
    EXPECT_EQ(ScreenCaptureThread::JpegQuality(0), 3);
    EXPECT_EQ(ScreenCaptureThread::JpegQuality(1), 4);
    EXPECT_EQ(ScreenCaptureThread::JpegQuality(2), 7);
}

TEST(CaptureRules, RequestRateHalvesFromTheThirdCycleOverBudget)
{
    // Movie sizes against a budget of 100, and the divisor after each.
    struct Step {
        int size;
        int divisor;
    } steps[] = {
        {101, 10}, {200, 10}, {300, 5}, {101, 2}, {500, 1}, {900, 1},  // over budget
        {100, 1},  {0, 1},    {50, 1},                                 // the streak runs down
        {0, 10},                                                       // back to the full rate
        {101, 10}, {0, 10},   {101, 10}, {101, 10}, {101, 5},
    };
    int divisor = 10, streak = 0;
    for (const Step& s : steps) {
        ScreenCaptureThread::AdaptRate(s.size, 100, divisor, streak);
        EXPECT_EQ(divisor, s.divisor) << s.size;
    }
    // Without a budget every posted movie is over it.
    divisor = 10;
    streak = 0;
    for (int expected : {10, 10, 5, 2, 1}) {
        ScreenCaptureThread::AdaptRate(1, 0, divisor, streak);
        EXPECT_EQ(divisor, expected);
    }
}

TEST_F(CaptureTest, KeyFrameFirstThenTypedChangesOnly)
{
    StartDesk("640x480x24", "echo ready; exec cat");
    InitSession(UploadScript());
    StartCapture();
    ASSERT_TRUE(WaitForUploads(1, kSafetySeconds));
    // The server may find a change it missed seconds later; after that a
    // still screen uploads nothing.
    ASSERT_TRUE(WaitForQuiet(kSafetySeconds));
    const size_t settled = Uploads().size();
    Pause(3500);

    EXPECT_EQ(Uploads().size(), settled);

    std::vector<std::string> names = Uploads();
    ASSERT_TRUE(IsKey(names[0])) << names[0];
    const SwfTestMovie first = ParseSwf(Movie(names[0]));
    EXPECT_EQ(first.frameCount, 11);
    EXPECT_EQ(first.ShowFrames(), 11);
    EXPECT_FALSE(first.Tags(20).empty() && first.Tags(21).empty());  // bitmaps of the screen

    // Each typed character is a change of about the same size; each is posted.
    for (const char* text : {"a", "b", "c"}) {
        const size_t before = Uploads().size();
        Type(text);
        EXPECT_TRUE(WaitForUploads(before + 1, kSafetySeconds)) << text;
        Pause(1500);
    }
    names = Uploads();
    const SwfTestMovie typed = ParseSwf(Movie(names.back()));
    EXPECT_FALSE(IsKey(names.back()));
    EXPECT_EQ(typed.frameCount, 10);
    EXPECT_EQ(typed.ShowFrames(), 10);
    std::string out;
    EXPECT_EQ(RunCommand({"swfparser", site.Path("room/mt1/nframes/" + names.back())}, &out), 0) << out;

    // Held capture keeps the connection and posts nothing; released, it posts the change.
    controls.notCapturing = true;
    // The cycle under way ends (and posts what it has) before the hold begins.
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::vector<CaptureCycleReport> seen = Reports();
            return !seen.empty() && seen.back().held;
        },
        kSafetySeconds));
    const size_t held = Uploads().size();
    Type("d");
    Pause(2000);
    EXPECT_EQ(Uploads().size(), held);
    controls.notCapturing = false;
    EXPECT_TRUE(WaitForUploads(held + 1, kSafetySeconds));
    EXPECT_TRUE(thread->IsAlive());
    EXPECT_EQ(controls.errorCode, 0);

    // A key frame of the still screen shows its pixels exactly, as ffmpeg grabs them.
    // A busy server can find a late change after the key frame: then the
    // screen was not yet still, and the key frame is asked for again.
    std::string keyName;
    bool still = KeyFrameOfAStillScreen(0, keyName);
    for (int attempt = 1; attempt < 3 && !still; ++attempt)
        still = KeyFrameOfAStillScreen(1, keyName) && KeyFrameOfAStillScreen(0, keyName);
    ASSERT_TRUE(still) << "every key frame was followed by a change";
    TempDir grab;
    ASSERT_EQ(RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-f", "x11grab", "-draw_mouse", "0", "-video_size",
                          "640x480", "-i", desk.Display(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24",
                          grab.File("screen.rgb")},
                         &out),
              0)
        << out;
    const std::string screen = ReadBytes(grab.File("screen.rgb"));
    ASSERT_EQ(screen.size(), 640u * 480u * 3u);
    int px = 0, py = 0;
    ASSERT_TRUE(desk.PointerAt(px, py));
    const SwfTestMovie key = ParseSwf(Movie(keyName));
    EXPECT_FALSE(key.Tags(20).empty());  // the text comes as lossless bitmaps
    EXPECT_GE(CompareWithScreen(key, screen, 640, px, py), 640u * 480u - 64u * 64u);
}

TEST_F(CaptureTest, FullUpdatesAfterThirtyUploadsAndQualityAndAreaChanges)
{
    // A terminal that scrolls all the time: every cycle has a change.
    StartDesk("640x480x24", "while :; do date +%s%N; sleep 0.1; done");
    InitSession(UploadScript());
    controls.refreshRate = 2;
    StartCapture();
    ASSERT_TRUE(WaitForUploads(33, kSafetySeconds));
    std::vector<std::string> names = Uploads();
    std::vector<size_t> keys;
    for (size_t i = 0; i < names.size(); ++i)
        if (IsKey(names[i]))
            keys.push_back(i);
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[0], 0u);
    // The 31st upload asks for the full screen (or the one after, when the
    // full update did not reach the edges within its cycle).
    EXPECT_TRUE(keys[1] == 30 || keys[1] == 31) << keys[1];

    struct Change {
        const char* what;
        std::function<void()> make;
    } changes[] = {
        {"quality", [&] { controls.imageQuality = 2; }},
        {"area", [&] { session.SetShareRect({0, 0, 320, 240}, false); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const size_t before = Uploads().size();
        c.make();
        ASSERT_TRUE(WaitForUploads(before + 3, kSafetySeconds));
        names = Uploads();
        bool key = false;
        for (size_t i = before; i < before + 3; ++i) {
            key = key || IsKey(names[i]);
        }
        EXPECT_TRUE(key);
    }
    EXPECT_EQ(controls.errorCode, 0);
}

TEST_F(CaptureTest, WithoutBudgetTheRateHalvesFromTheThirdPostedMovie)
{
    StartDesk("640x480x24", "while :; do date +%s%N; sleep 0.05; done");
    InitSession(UploadScript());
    controls.refreshRate = 0;
    StartCapture();
    // A scrolling screen brings the rate down to one request a cycle.
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::vector<CaptureCycleReport> seen = Reports();
            return !seen.empty() && seen.back().divisor == 1;
        },
        kSafetySeconds));
    StopCapture();
    // Each cycle asked at the rate that the movies before it gave. On a busy
    // machine a cycle may end before the server's answer (no movie), and the
    // answer comes with the next cycle.
    const std::vector<CaptureCycleReport> seen = Reports();
    int divisor = SharingSession::kTurnsPerCycle, streak = 0, posted = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].budget, 0);
        EXPECT_EQ(seen[i].divisor, divisor);
        ScreenCaptureThread::AdaptRate(seen[i].movieSize, 0, divisor, streak);
        posted += seen[i].movieSize > 0;
    }
    EXPECT_EQ(seen.front().divisor, 10);
    EXPECT_GE(posted, 5);
}

TEST_F(CaptureTest, TheMoviesFolderAndSenderArriveWholeInTheQueryAndTheKeyInTheBody)
{
    // A stand-in upload script that writes down the values it was given.
    ASSERT_TRUE(WriteBytes(site.Path("room/mt1/values.php"),
                           "<?php file_put_contents(__DIR__ . '/values.txt', $_GET['dir'] . '|' . $_GET['from'] . '|' "
                           ". (isset($_POST['key']) ? $_POST['key'] : '') . (isset($_GET['key']) ? '|query' : '')); "
                           "echo 'OK';\n"));
    StartDesk("320x240x24", "");
    InitSession("room/mt1/values.php?key=1%262", "Ann & Bob=1 #2 \u00e9", "n frames/a&b=c#d");
    ASSERT_EQ(session.Connect(4, 8), 0);
    ASSERT_GT(RunCyclesUntilAMovie(), 0);
    EXPECT_EQ(ReadBytes(site.Path("room/mt1/values.txt")), "n frames/a&b=c#d|Ann & Bob=1 #2 \u00e9|1&2");
    session.Disconnect();
}

// A server busy for longer than a cycle's wait answers the request for the
// full area late: the cycle ends without a movie while the server still
// stands (it used to hold the capture for up to 3 seconds), the full area is
// not asked for again (it would come twice), and the late answer is a later
// cycle's movie, the key frame, covering the whole screen.
TEST_F(CaptureTest, ABusyServersLateAnswerToTheFullAreaIsALaterCyclesKeyFrame)
{
    StartDesk("320x240x24", "");
    InitSession(UploadScript());
    std::vector<bool> incremental;
    session.Client().SetByteSource(std::make_unique<RequestLog>(desk.port, incremental));
    ASSERT_EQ(session.Connect(4, 8), 0);
    const int server = ServerPid();
    ASSERT_GT(server, 0);
    ASSERT_EQ(kill(server, SIGSTOP), 0);
    int size = 0;
    const int code = session.RunCycle(10, 0, size, false);
    kill(server, SIGCONT);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(Uploads().empty());

    ASSERT_GT(RunCyclesUntilAMovie(), 0);
    const std::vector<std::string> names = Uploads();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(IsKey(names[0])) << names[0];
    ASSERT_FALSE(incremental.empty());
    EXPECT_FALSE(incremental[0]);
    EXPECT_EQ(std::count(incremental.begin(), incremental.end(), false), 1);
    // Every pixel of the screen is in one of the movie's rectangles.
    const SwfTestMovie key = ParseSwf(Movie(names[0]));
    std::vector<bool> covered(320 * 240);
    for (const SwfTestTag* tag : key.Tags(2)) {
        const ShapeFill shape = ReadShape(tag->body);
        for (int y = std::max(shape.y, 0); y < std::min(shape.y + shape.height, 240); ++y)
            for (int x = std::max(shape.x, 0); x < std::min(shape.x + shape.width, 320); ++x)
                covered[size_t(y * 320 + x)] = true;
    }
    EXPECT_EQ(std::count(covered.begin(), covered.end(), false), 0);
    session.Disconnect();
}

// A still screen gives cycles without a movie that wait for an update no
// longer than a cycle (they used to hold the capture for 3 seconds); the
// change that follows comes with the next cycle.
TEST_F(CaptureTest, StillScreenGivesNoMovieAfterTheFirstWait)
{
    StartDesk("320x240x24", "");
    InitSession(UploadScript());
    ASSERT_EQ(session.Connect(4, 8), 0);
    ASSERT_GT(RunCyclesUntilAMovie(), 0);
    // Whatever the first cycles left behind comes next; then the screen is still.
    int size = 1;
    for (int i = 0; i < kMaxCyclesForAMovie && size > 0; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(session.RunCycle(10, 0, size, false), 0);
        if (size == 0) {
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
        }
    }
    EXPECT_EQ(size, 0);
    ASSERT_TRUE(Sent());
    const size_t still = Uploads().size();
    Type("x");
    EXPECT_GT(RunCyclesUntilAMovie(), 0);
    EXPECT_EQ(Uploads().size(), still + 1);
    session.Disconnect();
}

// Clipboard text answers no update request: the cycle that reads it goes on
// to the update behind it (it used to end there, without a movie, and leave
// the change to a later cycle). One read a cycle, as at the slowest rate.
TEST_F(CaptureTest, ClipboardTextBeforeAnUpdateDoesNotEndTheCycle)
{
    StartDesk("320x240x24", "exec cat");
    InitSession(UploadScript());
    ASSERT_EQ(session.Connect(4, 8), 0);
    ASSERT_GT(RunCyclesUntilAMovie(), 0);
    // A cycle without a movie leaves its request with the still screen.
    int size = 1;
    for (int i = 0; i < kMaxCyclesForAMovie && (size > 0 || OpenConnection(desk.port, false, 1)); ++i)
        ASSERT_EQ(session.RunCycle(1, 0, size, false), 0);
    ASSERT_EQ(size, 0);
    const std::string text = "clipboard";
    ASSERT_EQ(RunCommand({"sh", "-c", "printf " + text + " | xclip -selection clipboard >/dev/null 2>&1"}), 0);
    const unsigned long cutText = 8 + text.size();
    ASSERT_TRUE(WaitFor([&] { return OpenConnection(desk.port, false, cutText); }, kSafetySeconds));
    ASSERT_TRUE(Sent());
    const size_t before = Uploads().size();
    Type("x");
    ASSERT_TRUE(WaitFor([&] { return OpenConnection(desk.port, false, cutText + 1); }, kSafetySeconds));
    ASSERT_EQ(session.RunCycle(1, 0, size, false), 0);
    EXPECT_GT(size, 0);
    ASSERT_TRUE(Sent());
    EXPECT_EQ(Uploads().size(), before + 1);
    session.Disconnect();
}

TEST_F(CaptureTest, FailuresEndTheCaptureWithTheirCode)
{
    ASSERT_TRUE(WriteBytes(site.Path("room/mt1/refuse.php"), "<?php echo $_GET['say'];\n"));
    StartDesk("320x240x24", "");
    struct Case {
        std::string script;
        std::string sender;
        bool server;
        int code;
    } cases[] = {
        {"room/mt1/refuse.php?say=ERROR:+disk+full", "42", true, 13},
        {"room/mt1/refuse.php?say=ERROR:+not+authorized", "42", true, 12},
        {UploadScript(), "7", true, 12},  // a sender the meeting does not know
        {UploadScript(), "42", false, 1},  // no server to connect to
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script + " " + c.sender);
        if (!c.server) {
            ASSERT_TRUE(session.StopServer());
            ASSERT_TRUE(SharingDesk::WaitForNone("Tessrel"));
        }
        InitSession(c.script, c.sender);
        controls.errorCode = 0;
        sink.failures = 0;
        StartCapture();
        ASSERT_TRUE(WaitFor([&] { return !thread->IsAlive(); }, kSafetySeconds));
        StopCapture();
        EXPECT_EQ(controls.errorCode, c.code);
        sink.ProcessPendingEvents();
        EXPECT_EQ(sink.failures, 1);
    }
}

// Where the program's windows cannot be watched, the capture never sends the
// screen with them on it: it ends before its first movie, with a log line
// (it used to send every movie unblanked when the sharing frame had no X
// window yet, or the watch could not connect).
TEST_F(CaptureTest, WithoutAWatchOnTheProgramsWindowsNothingIsSent)
{
    StartDesk("320x240x24", "");
    InitSession(UploadScript());
    const OwnWindows program = Program();
    const struct Case {
        const char* what;
        OwnWindows own;
    } cases[] = {
        {"no display", OwnWindows{"", program.ours, 0}},
        {"a name that names no display", OwnWindows{"no display here", program.ours, 0}},
        {"no window of the program", OwnWindows{program.display, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramLogFile log;
        controls.errorCode = 0;
        sink.failures = 0;
        StartCapture(c.own);
        ASSERT_TRUE(WaitFor([&] { return !thread->IsAlive(); }, kSafetySeconds));
        StopCapture();
        EXPECT_EQ(controls.errorCode, ScreenCaptureThread::kWatchFailed);
        sink.ProcessPendingEvents();
        EXPECT_EQ(sink.failures, 1);
        EXPECT_TRUE(Uploads().empty());
        EXPECT_NE(log.Text().find("Couldn't watch the program's windows on display '" + c.own.display + "'"),
                  std::string::npos)
            << log.Text();
    }
    // The same session sends once the windows can be watched.
    controls.errorCode = 0;
    StartCapture(program);
    EXPECT_TRUE(WaitForUploads(1, kSafetySeconds));
    EXPECT_EQ(controls.errorCode, 0);
}

// The program's windows are placed on the picture the cycle read, wherever
// the area has gone by the time they are known; while the area moves, on
// either picture.
TEST_F(CaptureTest, LeftOutWindowsArePlacedWhereTheCycleReadTheArea)
{
    StartDesk("640x480x24", "while :; do date +%s%N; sleep 0.05; done");
    InitSession(UploadScript());
    ASSERT_TRUE(session.SetShareRect({0, 0, 320, 240}, false));
    ASSERT_EQ(session.Connect(4, 8), 0);
    ASSERT_GT(RunCyclesUntilAMovie(), 0);
    // Two windows of the program, 40 x 40 and 40 x 20, at (10,10) and
    // (250,210); the area moves to (200,200) once the cycle has read.
    bool asked = false;
    const auto leftOut = [&] {
        asked = true;
        session.SetShareRect({200, 200, 520, 440}, false);
        return std::vector<OwnWindowRect>{{10, 10, 50, 50}, {250, 210, 290, 230}};
    };
    int size = 0;
    for (int i = 0; i < kMaxCyclesForAMovie && !asked; ++i)
        ASSERT_EQ(session.RunCycle(10, 0, size, false, leftOut), 0);
    ASSERT_TRUE(asked);
    std::set<std::tuple<int, int, int, int>> parts;
    for (const TranscoderRect& p : session.LastMask().Parts())
        parts.insert({p.x, p.y, p.width, p.height});
    // Where the cycle read, both; where the area went, the second one.
    EXPECT_EQ(parts, (std::set<std::tuple<int, int, int, int>>{{10, 10, 40, 40}, {250, 210, 40, 20}, {50, 10, 40, 20}}));
    session.Disconnect();
}

// Sharing resumed on the area the running server has already captures again
// and sends the server no command (each took up to a few seconds before the
// capture started again); a new area re-targets it. A busy server's answer
// to the first full-area request may come a cycle or two later.
TEST_F(CaptureTest, ResumingOnTheSameAreaSendsTheServerNothing)
{
    StartDesk("320x240x24", "", true);
    InitSession(UploadScript());
    const struct Case {
        const char* what;
        ScreenRect area;
        bool wholeScreen;
        std::vector<std::string> commands;  // the server's commands so far
    } cases[] = {
        {"the whole screen it shows", {}, true, {}},
        {"a new area", {0, 0, 160, 120}, false, {"-sharerect 0,0,160,120"}},
        {"that area again", {0, 0, 160, 120}, false, {"-sharerect 0,0,160,120"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StopCapture();
        reports.clear();
        ASSERT_TRUE(session.SetShareRect(c.area, c.wholeScreen));
        StartCapture();
        const auto captured = [&] {
            for (const CaptureCycleReport& r : Reports())
                if (r.movieSize > 0)
                    return true;
            return false;
        };
        EXPECT_TRUE(WaitFor(captured, kSafetySeconds));
        EXPECT_EQ(desk.Commands(), c.commands);
    }
    EXPECT_EQ(controls.errorCode, 0);
}

// A site stopped for a while in the middle of a share, and an End right
// after a change: every colour the screen showed reaches a movie on the
// site, in the order shown. The capture used to wait in the upload of a
// movie while the site was away (the changes meanwhile never reached one)
// and to throw away the cycle that an End cut short. The square changes
// once the movie of the change before is made (a second apart, as a window
// a host shares would, where the machine keeps up), the site stays away for
// thirty changes, and the End comes once the last change is read.
TEST_F(CaptureTest, EveryChangeReachesAMovieInOrderThroughASiteOutageAndAnEnd)
{
    StartDesk("640x480x24", "");
    InitSession(UploadScript());
    const int sitePid = SitePid();
    ASSERT_GT(sitePid, 0);
    StartCapture();
    ASSERT_TRUE(WaitForUploads(1, kSafetySeconds));
    // Inside one of the server's 32 x 32 tiles, away from the xterm and the pointer.
    const int x = 580, y = 420;
    const unsigned unseen = session.UpdatesRead();
    ColourSquare square(desk.Display(), x, y, 16);
    ASSERT_TRUE(square.Open());
    ASSERT_TRUE(WaitFor([&] { return session.UpdatesRead() > unseen; }, kSafetySeconds));
    std::vector<uint32_t> shown;
    // Paints the next colour (of 26 far apart, never the one before, nor
    // black or white) and waits until the capture has read an update after
    // it: the change.
    const auto change = [&] {
        const size_t i = shown.size() % 25 + 1;
        const uint32_t levels[3] = {0x00, 0x80, 0xff};
        const uint32_t colour = levels[i % 3] << 16 | levels[i / 3 % 3] << 8 | levels[i / 9 % 3];
        const unsigned before = session.UpdatesRead();
        square.Paint(colour);
        shown.push_back(colour);
        return WaitFor([&] { return session.UpdatesRead() > before; }, kSafetySeconds);
    };
    // The same, and then waits for the movie of the cycle that read it.
    const auto changeAMovie = [&] {
        const size_t movies = Movies();
        return change() && WaitFor([&] { return Movies() > movies; }, kSafetySeconds);
    };
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(changeAMovie());
    {
        StoppedSite stopped(site);
        ASSERT_TRUE(stopped.Stopped());
        for (int i = 0; i < 30; ++i)
            ASSERT_TRUE(changeAMovie()) << "the capture waits for the site";
        EXPECT_GE(session.Spool()->Waiting(), 30u) << "the movies wait for the site";
    }
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(changeAMovie());
    // End as soon as the last change is read: its cycle is under way.
    ASSERT_TRUE(change());
    StopCapture();
    ASSERT_TRUE(session.Spool()->WaitUntilSent(kSafetySeconds * 1000));
    EXPECT_EQ(controls.errorCode, 0);

    // The square's colours, movie after movie, each once.
    std::vector<uint32_t> seen;
    for (const std::string& name : Uploads())
        for (uint32_t colour : ColoursAt(ParseSwf(Movie(name)), x + 8, y + 8))
            if (seen.empty() || seen.back() != colour)
                seen.push_back(colour);
    // What was there before the square came.
    while (!seen.empty() && seen.front() != shown.front())
        seen.erase(seen.begin());
    EXPECT_EQ(seen, shown);
}

// Pause and End stop the capture thread: that never waits for the server nor
// the site. With the server stopped, whether the capture is in its
// handshake, in a cycle waiting for an update (the full area's answer is
// waited for cycle after cycle) or held, and with the site stopped while a movie's upload waits
// for its answer (the site's time-out is a minute), the stop answers within
// a second and is no failure. Each moment is reached by what the peers and
// the capture report, never by time: the peer is stopped while the capture
// is held (no cycle nor upload under way), then the capture's request is
// seen waiting unread at the stopped peer.
TEST_F(CaptureTest, StopAnswersAtOnceWhateverTheCaptureWaitsFor)
{
    StartDesk("320x240x24", "");
    InitSession(UploadScript());
    const int server = ServerPid();
    ASSERT_GT(server, 0);
    const int sitePid = SitePid();
    ASSERT_GT(sitePid, 0);
    enum Moment { kHandshake, kCycle, kHeld, kUpload };
    const struct Case {
        const char* what;
        Moment moment;
    } cases[] = {
        {"in the handshake", kHandshake},
        {"waiting in a cycle", kCycle},
        {"held", kHeld},
        {"uploading", kUpload},
    };
    const auto heldReported = [&] {
        const std::vector<CaptureCycleReport> seen = Reports();
        return !seen.empty() && seen.back().held;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int stopped = c.moment == kUpload ? sitePid : server;
        controls.errorCode = 0;
        sink.failures = 0;
        reports.clear();
        if (c.moment == kHandshake) {
            controls.notCapturing = false;
            ASSERT_EQ(kill(server, SIGSTOP), 0);
            StartCapture();
            ASSERT_TRUE(WaitFor([&] { return ConnectedToServer(); }, kSafetySeconds));
        } else {
            // Connected and held: nothing is asked of either peer.
            controls.notCapturing = true;
            StartCapture();
            ASSERT_TRUE(WaitFor(heldReported, kSafetySeconds));
            if (c.moment == kCycle || c.moment == kUpload) {
                ASSERT_EQ(kill(stopped, SIGSTOP), 0);
                // A new quality makes the next cycle ask for the whole area,
                // which comes as a movie.
                controls.imageQuality = controls.imageQuality == 1 ? 2 : 1;
                controls.notCapturing = false;
                const bool waiting = WaitFor(
                    [&] { return c.moment == kUpload ? RequestWaitsAtSite() : RequestWaitsAtServer(); },
                    kSafetySeconds);
                if (!waiting)
                    kill(stopped, SIGCONT);
                ASSERT_TRUE(waiting);
            }
        }
        const auto start = std::chrono::steady_clock::now();
        StopCapture();
        const auto took = std::chrono::steady_clock::now() - start;
        kill(stopped, SIGCONT);
        EXPECT_LT(took, std::chrono::seconds(1))
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_EQ(controls.errorCode, 0);
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(sink.failures, 0);
    }
}
