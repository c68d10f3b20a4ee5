// The sharing frame as the attendees see it: the frame, Tessrel with x11vnc
// and the windows beneath all on one private display with openbox; the movies
// the capture uploads to the site's upload script are decoded by ffmpeg.
// Annotation strokes drawn with the mouse reach the movies, a drag holds the
// capture and re-targets the server once, sharing started again on a new
// connection still decodes the text it shows, the ring shows each state on
// the screen, a shared window that moves re-targets the server once it
// rests, the program's windows never reach the movies nor stop them, Esc keeps
// the toolbar and the toolbar follows the area.
#include "PrivateDisplay.h"
#include "SharedFrmSiteFixture.h"
#include "WindowChooser.h"
#include "engine/SwfScreen.h"
#include "engine/SwfTestReader.h"

#include "platform/ScreenPixels.h"
#include "sharing/ShareMsgDlg.h"
#include "sharing/ShareToolsDlg.h"
#include "sharing/engine/ScreenMask.h"
#include "util/DesktopWindows.h"
#include "sharing/SharingSession.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>

using namespace sharingtest;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

auto* const display =
    static_cast<PrivateDisplayEnvironment*>(::testing::AddGlobalTestEnvironment(new PrivateDisplayEnvironment(true)));

// What the movies show where a window of the program is.
constexpr uint32_t kLeftOutFill = uint32_t(ScreenMask::kFill[0]) << 16 | uint32_t(ScreenMask::kFill[1]) << 8 | ScreenMask::kFill[2];
const wxString kListEntries[3] = {"Ann", "Bob", "Cleo"};

// The green pen's colour as the toolkit names it, allowing for JPEG.
bool IsPen(uint32_t rgb)
{
    const wxColour pen("GREEN");
    return std::abs(int(rgb >> 16) - pen.Red()) <= 40 && std::abs(int(rgb >> 8 & 0xFF) - pen.Green()) <= 40 &&
           std::abs(int(rgb & 0xFF) - pen.Blue()) <= 40;
}

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}

bool IsDark(uint32_t rgb)
{
    return (rgb >> 16) <= 60 && (rgb >> 8 & 0xFF) <= 60 && (rgb & 0xFF) <= 60;
}

bool IsLight(uint32_t rgb)
{
    return (rgb >> 16) >= 200 && (rgb >> 8 & 0xFF) >= 200 && (rgb & 0xFF) >= 200;
}

// The display's pixels of a rectangle as 0xRRGGBB.
std::vector<uint32_t> ScreenPixels(const wxRect& r)
{
    std::vector<uint8_t> rgb;
    EXPECT_TRUE(ReadScreenRgb(static_cast<Display*>(wxGetX11Display()), r.x, r.y, r.width, r.height, rgb));
    std::vector<uint32_t> pixels;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        pixels.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
    return pixels;
}

// The server's command that re-targets it to the area r, as the recorder
// writes it.
std::string ShareRectCommand(const wxRect& r)
{
    return "-sharerect " + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.GetRight() + 1) +
           "," + std::to_string(r.GetBottom() + 1);
}

// A block of the screen read against the ring's two colours, a letter a
// pixel, row by row: 'b' near the base colour, 's' near the stripes' colour,
// '~' smoothed between the two, 'x' neither (the black of a handle where
// black is no ring colour).
std::string RingLetters(const wxRect& block, const wxColour& base, const wxColour& stripes)
{
    const double b[3] = {double(base.Red()), double(base.Green()), double(base.Blue())};
    const double d[3] = {stripes.Red() - b[0], stripes.Green() - b[1], stripes.Blue() - b[2]};
    const double length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    std::string letters;
    for (uint32_t rgb : ScreenPixels(block)) {
        const double c[3] = {double(rgb >> 16), double(rgb >> 8 & 0xFF), double(rgb & 0xFF)};
        double t = ((c[0] - b[0]) * d[0] + (c[1] - b[1]) * d[1] + (c[2] - b[2]) * d[2]) / length2;
        t = std::clamp(t, 0.0, 1.0);
        double off = 0;
        for (int i = 0; i < 3; ++i)
            off += (c[i] - b[i] - t * d[i]) * (c[i] - b[i] - t * d[i]);
        letters += off > 48 * 48 ? 'x' : t < 0.25 ? 'b' : t > 0.75 ? 's' : '~';
    }
    return letters;
}

// A borderless window of two halves, white left of splitX (screen
// coordinates) and black right of it, under the share area.
class Backdrop : public wxFrame {
public:
    Backdrop(const wxRect& rect, int splitX)
        : wxFrame(nullptr, wxID_ANY, "backdrop", rect.GetPosition(), rect.GetSize(), wxBORDER_NONE)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        left_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(splitX - rect.x, rect.height));
        right_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(rect.GetRight() + 1 - splitX, rect.height));
        Paint(true);
        row->Add(left_, 0, wxEXPAND);
        row->Add(right_, 0, wxEXPAND);
        SetSizer(row);
        Layout();
    }

    // White left of the split and black right of it, or the other way round.
    void Paint(bool lightLeft)
    {
        left_->SetBackgroundColour(lightLeft ? *wxWHITE : *wxBLACK);
        right_->SetBackgroundColour(lightLeft ? *wxBLACK : *wxWHITE);
        left_->Refresh();
        right_->Refresh();
    }

private:
    wxPanel* left_;
    wxPanel* right_;
};

// The same backdrop drawn by another X client (python3's Tk): the program's
// own windows are left out of the movies, so what the movies must show
// comes from another program, as a host's desktop does. It is the window
// manager's desktop window, undecorated and beneath every other window: an
// override-redirect window would stay above the sharing frame and hide the
// strokes from the screen itself.
bool StartOutsideBackdrop(ChildProcess& process, const wxRect& rect, int splitX)
{
    static const char* const kScript =
        "import sys, tkinter as tk\n"
        "x, y, w, h, split = map(int, sys.argv[1:6])\n"
        "root = tk.Tk()\n"
        "root.attributes('-type', 'desktop')\n"
        "root.geometry('%dx%d+%d+%d' % (w, h, x, y))\n"
        "for colour, left, width in (('white', 0, split - x), ('black', split - x, x + w - split)):\n"
        "    tk.Frame(root, bg=colour, width=width, height=h, bd=0, highlightthickness=0).place(x=left, y=0)\n"
        "root.mainloop()\n";
    return process.Start({"/usr/bin/python3", "-c", kScript, std::to_string(rect.x), std::to_string(rect.y),
                          std::to_string(rect.width), std::to_string(rect.height), std::to_string(splitX)});
}

// The screen that the movies uploaded from some point on show, each movie
// decoded by ffmpeg as it arrives.
class MovieWatcher {
public:
    MovieWatcher(const std::function<std::vector<std::string>()>& movies,
                 const std::function<std::string(const std::string&)>& read)
        : movies_(movies), read_(read), from_(movies().size())
    {
    }

    // Shows the movies that came since the last call; false when one does not decode.
    bool Update()
    {
        const std::vector<std::string> names = movies_();
        for (; from_ < names.size(); ++from_) {
            const std::string bytes = read_(names[from_]);
            int width = 0, height = 0;
            SwfFrameSize(bytes, width, height);
            sizes.push_back(std::to_string(width) + "x" + std::to_string(height));
            if (!screen.Show(bytes, names[from_].find('k') != std::string::npos))
                return false;
            ++shown;
            if (onMovie)
                onMovie();
        }
        return true;
    }

    // The pixel at (x, y) of the area; 0 where nothing came yet.
    uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= screen.width || y >= screen.height)
            return 0;
        return screen.pixels[size_t(y) * screen.width + x];
    }

    // Compares what the movies show with the screen's rectangle r now,
    // leaving out the square around pointer (area coordinates) where the
    // server paints the pointer, and, when within is given, all outside it
    // (area coordinates): the pixels that came without loss, and how many of
    // them differ. False while the movies cover no area of r's size.
    bool Compare(const wxRect& r, const wxPoint& pointer, size_t& lossless, size_t& differing,
                 const wxRect& within = wxRect()) const
    {
        lossless = differing = 0;
        if (screen.width != r.width || screen.height != r.height || !screen.Covered())
            return false;
        const std::vector<uint32_t> now = ScreenPixels(r);
        for (size_t i = 0; i < now.size(); ++i)
            if (screen.sources[i] == rfbtest::kLossless &&
                (within.IsEmpty() || within.Contains(int(i % r.width), int(i / r.width))) &&
                (std::abs(int(i % r.width) - pointer.x) >= 32 || std::abs(int(i / r.width) - pointer.y) >= 32)) {
                ++lossless;
                differing += screen.pixels[i] != now[i];
            }
        return true;
    }

    SwfScreen screen;
    std::vector<std::string> sizes;  // every movie's frame size, "WxH"
    size_t shown = 0;
    std::function<void()> onMovie;  // called with each movie shown

private:
    std::function<std::vector<std::string>()> movies_;
    std::function<std::string(const std::string&)> read_;
    size_t from_;
};

class SharedFrmLiveTest : public SharedFrmSiteTest {
protected:
    bool StartDesk() override { return desk.StartOn(display->Display(), 0, true); }

    void TearDown() override
    {
        if (backdrop)
            backdrop->Destroy();
        SharedFrmSiteTest::TearDown();
        Mouse({"keyup", "shift"});
    }

    std::unique_ptr<MovieWatcher> Watch()
    {
        return std::make_unique<MovieWatcher>([this] { return Movies(); },
                                              [this](const std::string& name) { return Movie(name); });
    }

    // Runs the toolkit while the movies come until done holds for what they show.
    bool WaitForMovies(MovieWatcher& watcher, const std::function<bool()>& done, int seconds = kSafetySeconds)
    {
        bool decoded = true;
        const bool held = Settle(
            [&] {
                decoded = decoded && watcher.Update();
                return !decoded || done();
            },
            seconds);
        EXPECT_TRUE(decoded) << "a movie did not decode";
        return held && decoded;
    }

    // Shows the frame with its centred 800 x 600 area.
    void ShowFrame()
    {
        Init();
        frame->Show(true);
        ASSERT_TRUE(Settle([&] { return frame->IsShownOnScreen(); }));
        // The window manager may place the frame on its own as it maps it;
        // the frame's idle handler puts it back.
        IdleUntil(
            [&] {
                frame->GetShareRect(area);
                return area == wxRect(240, 212, 800, 600);
            });
        ASSERT_EQ(area, wxRect(240, 212, 800, 600));
        frame->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
            lastMotion = frame->ClientToScreen(event.GetPosition());
            event.Skip();
        });
    }

    // Shows the frame and starts sharing its centred 800 x 600 area.
    void StartSharing()
    {
        ASSERT_NO_FATAL_FAILURE(ShowFrame());
        frame->StartSharing();
        ASSERT_EQ(frame->GetState(), NSharedFrm::kSharing);
    }

    // Shares the window titled title, as the chooser does; its handle.
    DesktopWindow ShareWindow(const wxString& title)
    {
        std::unique_ptr<wxMenu> menu;
        const int index = OfferedWindow(*frame, title, menu);
        EXPECT_GE(index, 0) << title << " is not offered";
        if (index < 0)
            return 0;
        Command(ID_SHARE_WINDOW_FIRST + index);
        return frame->GetSharedWindow();
    }

    // Runs the toolkit and the frame's idle handling until done holds.
    bool IdleUntil(const std::function<bool()>& done, int seconds = kSafetySeconds)
    {
        return Settle(
            [&] {
                wxTheApp->ProcessIdle();
                return done();
            },
            seconds);
    }

    // A stroke with the left button through the points of the area, Shift
    // held when asked. The frame reads the pointer where it is when it takes
    // a motion, so each point waits for its motion to be taken.
    void Stroke(const std::vector<wxPoint>& points, bool shift = false)
    {
        const auto move = [&](const wxPoint& p) {
            const wxPoint target = area.GetPosition() + p;
            Mouse({"mousemove", std::to_string(target.x), std::to_string(target.y)});
            ASSERT_TRUE(Settle([&] { return lastMotion == target; })) << target.x << "," << target.y;
        };
        move(points[0]);
        Mouse({"mousedown", "1"});
        ASSERT_TRUE(Settle([&] { return frame->IsStroking(); }));
        if (shift)
            Mouse({"keydown", "shift"});
        for (size_t i = 1; i < points.size(); ++i)
            move(points[i]);
        Mouse({"mouseup", "1"});
        if (shift)
            Mouse({"keyup", "shift"});
        ASSERT_TRUE(Settle([&] { return !frame->IsStroking(); }));
    }

    void Command(int id, int checked = 0)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetInt(checked);
        frame->GetEventHandler()->ProcessEvent(event);
    }

    // The toolbar's window as the X server has it.
    DesktopWindow ToolbarWindow()
    {
        GdkWindow* window = gtk_widget_get_window(frame->Toolbar().GetHandle());
        return window ? DesktopWindow(GDK_WINDOW_XID(window)) : 0;
    }

    wxRect area;
    wxPoint lastMotion{-1, -1};  // where the frame last took a motion, on the screen
    Backdrop* backdrop = nullptr;
};

TEST_F(SharedFrmLiveTest, StrokesReachTheMoviesInsideTheArea)
{
    // White left of the area's middle, black right of it.
    ChildProcess outside;
    ASSERT_TRUE(StartOutsideBackdrop(outside, wxRect(200, 180, 880, 660), 640));
    ASSERT_NO_FATAL_FAILURE(StartSharing());
    // Watched from the start, so that the first key frame is seen however
    // soon it comes.
    std::unique_ptr<MovieWatcher> movies = Watch();
    const auto backdropShown = [&] {
        return IsLight(ScreenPixels(wxRect(area.x + 200, area.y + 300, 1, 1))[0]) &&
               IsDark(ScreenPixels(wxRect(area.x + 600, area.y + 300, 1, 1))[0]);
    };
    ASSERT_TRUE(Settle(backdropShown));
    ASSERT_TRUE(WaitForMovies(*movies, [&] { return IsLight(movies->At(200, 300)) && IsDark(movies->At(600, 300)); }));

    Command(ID_SHARE_ANNOTATION, 0);
    ASSERT_TRUE(frame->IsAnnotating());
    Pump();
    // Opaque, then highlighting, across both halves.
    ASSERT_NO_FATAL_FAILURE(Stroke({{40, 60}, {400, 60}, {760, 60}}));
    Command(ID_SHARE_PEN_HIGHLIGHT);
    ASSERT_NO_FATAL_FAILURE(Stroke({{40, 160}, {400, 160}, {760, 160}}));
    Command(ID_SHARE_PEN_OPAQUE);
    // Shift: a first step mostly sideways locks a horizontal line at its end,
    // a first step mostly downwards a vertical one.
    ASSERT_NO_FATAL_FAILURE(Stroke({{40, 260}, {80, 263}, {300, 320}, {760, 340}}, true));
    ASSERT_NO_FATAL_FAILURE(Stroke({{560, 400}, {562, 440}, {700, 520}, {740, 590}}, true));
    // Out of the area over its left ring.
    ASSERT_NO_FATAL_FAILURE(Stroke({{100, 520}, {40, 520}, {-60, 520}}));
    Mouse({"mousemove", "5", "5"});  // the server paints the pointer: away from the strokes

    struct Expect {
        const char* what;
        int x, y;
        bool (*holds)(uint32_t);
    } const expected[] = {
        {"opaque on white", 200, 60, IsPen},
        {"opaque on black", 600, 60, IsPen},
        {"highlighting on white", 200, 160, IsPen},
        {"highlighting keeps black", 600, 160, IsDark},
        {"horizontal lock, near", 200, 263, IsPen},
        {"horizontal lock, far", 740, 263, IsPen},
        {"vertical lock", 562, 560, IsPen},
        {"into the ring", 1, 520, IsPen},
        {"untouched", 300, 450, IsLight},
    };
    const auto shown = [&] {
        for (const Expect& e : expected)
            if (!e.holds(movies->At(e.x, e.y)))
                return false;
        return true;
    };
    EXPECT_TRUE(WaitForMovies(*movies, shown));
    for (const Expect& e : expected)
        EXPECT_TRUE(e.holds(movies->At(e.x, e.y))) << e.what << ": " << std::hex << movies->At(e.x, e.y);
    // Locked lines never leave their line: nothing below the horizontal one
    // where the pointer went down, nothing right of the vertical one.
    for (int y = 275; y < 350; ++y)
        for (int x = 100; x < 760; ++x)
            ASSERT_FALSE(IsPen(movies->At(x, y))) << x << "," << y;
    for (int y = 450; y < 595; ++y)
        for (int x = 575; x < 795; ++x)
            ASSERT_FALSE(IsPen(movies->At(x, y))) << x << "," << y;
    // The ring beside the last stroke keeps its colours.
    const std::vector<uint32_t> ring = ScreenPixels(wxRect(area.x - 6, area.y + 516, 6, 9));
    for (uint32_t rgb : ring)
        EXPECT_FALSE(IsPen(rgb)) << std::hex << rgb;

    // Esc ends annotation: the desktop shows again.
    wxKeyEvent esc(wxEVT_KEY_DOWN);
    esc.m_keyCode = WXK_ESCAPE;
    frame->GetEventHandler()->ProcessEvent(esc);
    ASSERT_TRUE(Settle([&] { return !frame->IsAnnotating(); }));
    EXPECT_TRUE(WaitForMovies(*movies, [&] {
        return IsLight(movies->At(200, 60)) && IsDark(movies->At(600, 60)) && IsLight(movies->At(1, 520));
    }));
    EXPECT_EQ(frame->Controls().errorCode.load(), 0);
}

TEST_F(SharedFrmLiveTest, DragHoldsTheCaptureAndRetargetsTheServerOnRelease)
{
    ASSERT_NO_FATAL_FAILURE(StartSharing());
    std::unique_ptr<MovieWatcher> movies = Watch();
    ASSERT_TRUE(WaitForMovies(*movies, [&] { return movies->shown > 0; }));
    EXPECT_EQ(movies->sizes[0], "800x600");
    const size_t commands = desk.Commands().size();

    // The bottom-right handle, pulled up and left in three steps.
    const wxRect outer = frame->GetRect();
    PressAt(outer.GetRight() - 3, outer.GetBottom() - 3);
    ASSERT_TRUE(Settle([&] { return !frame->IsCapturing(); }));
    EXPECT_EQ(frame->GetStatusText(), "Paused");
    for (int step = 1; step <= 3; ++step) {
        Mouse({"mousemove", std::to_string(outer.GetRight() - 2 - 60 * step),
               std::to_string(outer.GetBottom() - 2 - 40 * step)});
        ASSERT_TRUE(Settle([&] { return frame->GetSize() == outer.GetSize() - wxSize(60, 40) * step; }))
            << step << ": " << frame->GetSize().x << "x" << frame->GetSize().y;
        EXPECT_FALSE(frame->IsCapturing()) << step;
        EXPECT_EQ(frame->GetStatusText(), "Paused") << step;
        EXPECT_EQ(desk.Commands().size(), commands) << "re-targeted during the drag, step " << step;
    }
    Mouse({"mouseup", "1"});
    ASSERT_TRUE(Settle([&] { return frame->IsCapturing(); }));
    EXPECT_EQ(frame->GetStatusText(), "Sharing");
    wxRect moved;
    frame->GetShareRect(moved);
    EXPECT_EQ(moved, wxRect(area.x, area.y, 620, 480));
    const std::vector<std::string> sent = desk.Commands();
    ASSERT_EQ(sent.size(), commands + 1);
    EXPECT_EQ(sent.back(), ShareRectCommand(moved));

    // The client is told the new size: the movies take it, and no other.
    const std::string size = std::to_string(moved.width) + "x" + std::to_string(moved.height);
    EXPECT_TRUE(WaitForMovies(*movies, [&] { return movies->sizes.back() == size; }));
    for (const std::string& s : movies->sizes)
        EXPECT_TRUE(s == "800x600" || s == size) << s;
    EXPECT_EQ(frame->Controls().errorCode.load(), 0);
}

TEST_F(SharedFrmLiveTest, SharingStartedAgainStillDecodesTextAndPalettes)
{
    // A terminal inside the area writing lines until told to stop.
    TempDir work;
    const std::string stop = work.File("stop");
    ChildProcess term;
    ASSERT_TRUE(term.Start({"xterm", "-geometry", "70x24+300+260", "-bg", "white", "-fg", "black", "-e", "sh",
                            "-c", "i=0; while [ ! -e " + stop + " ]; do i=$((i+1)); echo line $i; sleep 0.2; done; "
                                  "echo stopped; exec cat"}));
    std::string out;
    ASSERT_EQ(RunCommand({"xdotool", "search", "--sync", "--onlyvisible", "--class", "xterm"}, &out), 0) << out;
    ASSERT_NO_FATAL_FAILURE(StartSharing());
    // The server paints the pointer into the picture: it stays away from the
    // terminal, and its square is not compared.
    const wxPoint pointer(700, 550);
    Mouse({"mousemove", std::to_string(area.x + pointer.x), std::to_string(area.y + pointer.y)});
    std::unique_ptr<MovieWatcher> first = Watch();
    ASSERT_TRUE(WaitForMovies(*first, [&] { return first->screen.palettes > 0; }));

    frame->PauseSharing();
    ASSERT_EQ(frame->GetState(), NSharedFrm::kPaused);
    ASSERT_FALSE(frame->HasCaptureThread());
    std::unique_ptr<MovieWatcher> again = Watch();
    frame->StartSharing();  // a new connection to the running server
    ASSERT_EQ(frame->GetState(), NSharedFrm::kSharing);
    EXPECT_TRUE(WaitForMovies(*again, [&] { return again->screen.palettes > 2; }))
        << again->shown << " movies, " << again->screen.palettes << " palettes";
    EXPECT_EQ(frame->GetState(), NSharedFrm::kSharing);

    // Once the terminal stands still, the movies show the area as it is:
    // every pixel that came without loss as the screen has it.
    ASSERT_TRUE(WriteBytes(stop, ""));
    size_t lossless = 0, differing = 0;
    const auto same = [&] { return again->Compare(area, pointer, lossless, differing) && differing == 0; };
    EXPECT_TRUE(WaitForMovies(*again, same)) << differing << " of " << lossless << " pixels differ from the screen";
    EXPECT_GE(lossless, size_t(area.width * area.height) * 9 / 10);
    EXPECT_EQ(frame->Controls().errorCode.load(), 0);
    EXPECT_EQ(frame->GetState(), NSharedFrm::kSharing);
    term.Stop();
}

// The ring as the screen shows it in each state and kind of area, each step's
// picture in <build>/screenshots/sharing: six pixels of white with red
// stripes while nothing is captured, of red with black stripes while
// sharing, the desktop on both sides of it; black handles at the corners and
// the middles of the edges only around a rectangular area.
TEST_F(SharedFrmLiveTest, RingShowsTheStateAndHandlesOnlyAroundAnArea)
{
    // White left of x 640, black right of it; a blue terminal above.
    backdrop = new Backdrop(wxRect(200, 180, 880, 660), 640);
    backdrop->Show();
    ASSERT_TRUE(Settle([&] { return backdrop->IsShownOnScreen(); }));
    ChildProcess xterm;
    ASSERT_TRUE(xterm.Start({"xterm", "-T", "ringed", "-geometry", "40x10+700+10", "-bg", "#2050a0", "-e", "cat"}));
    std::string out;
    ASSERT_EQ(RunCommand({"xdotool", "search", "--sync", "--onlyvisible", "--name", "ringed"}, &out), 0) << out;
    Mouse({"mousemove", "1270", "1010"});
    // The desktop as it is without the frame, once the terminal is drawn and
    // the picture holds still.
    const wxSize screen = wxGetDisplaySize();
    std::vector<uint32_t> desktop, before;
    ASSERT_TRUE(Settle([&] {
        before.swap(desktop);
        desktop = ScreenPixels(wxRect(wxPoint(0, 0), screen));
        return desktop == before && ScreenPixels(wxRect(800, 100, 1, 1))[0] == 0x2050a0;
    }));
    const auto desktopAt = [&](int x, int y) { return desktop[size_t(y) * screen.x + x]; };
    ASSERT_NO_FATAL_FAILURE(ShowFrame());

    enum Mode { kArea, kWindow, kWholeScreen };
    const struct Step {
        const char* name;
        std::function<void()> act;
        NSharedFrm::State state;
        Mode mode;
    } steps[] = {
        {"stopped", [] {}, NSharedFrm::kStopped, kArea},
        {"sharing", [&] { frame->StartSharing(); }, NSharedFrm::kSharing, kArea},
        {"paused", [&] { frame->PauseSharing(); }, NSharedFrm::kPaused, kArea},
        {"window-paused", [&] { ShareWindow("ringed"); }, NSharedFrm::kPaused, kWindow},
        {"window-sharing", [&] { frame->StartSharing(); }, NSharedFrm::kSharing, kWindow},
        {"whole-screen", [&] { Command(ID_SHARE_ENTIRE_SCREEN); }, NSharedFrm::kSharing, kWholeScreen},
        {"area-again", [&] { Command(ID_SHARE_AREA); }, NSharedFrm::kSharing, kArea},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        ASSERT_EQ(frame->GetState(), step.state);
        ASSERT_EQ(frame->GetSharedWindow() != 0, step.mode == kWindow);
        ASSERT_EQ(frame->IsWholeScreen(), step.mode == kWholeScreen);
        wxRect shown;
        frame->GetShareRect(shown);
        const wxRect outer(shown.x - 6, shown.y - 6, shown.width + 12, shown.height + 12);
        ASSERT_TRUE(IdleUntil([&] { return frame->GetRect() == outer; }));
        const int w = outer.width, h = outer.height;

        if (step.mode == kWholeScreen) {
            // The ring lies just beyond the screen's edges: all but the
            // toolbar and the terminal (whose title shows the focus) is the
            // desktop's.
            const wxRect toolbar = frame->Toolbar().GetScreenRect();
            const wxRect terminal = GetWindowRectangle(FindWindowByTitle("ringed"));
            ASSERT_FALSE(terminal.IsEmpty());
            int differing = 0;
            const auto desktopShown = [&] {
                const std::vector<uint32_t> now = ScreenPixels(wxRect(wxPoint(0, 0), screen));
                differing = 0;
                for (int y = 0; y < screen.y; ++y)
                    for (int x = 0; x < screen.x; ++x)
                        differing += !toolbar.Contains(x, y) && !terminal.Contains(x, y) &&
                                     now[size_t(y) * screen.x + x] != desktopAt(x, y);
                return differing == 0;
            };
            EXPECT_TRUE(Settle(desktopShown)) << differing << " pixels are not the desktop's";
            SaveScreenshot(outer, "sharing", std::string("ring-") + step.name);
            continue;
        }

        // Across the ring at the left, right and bottom edges (top-left is
        // the toolbar's): a pixel of desktop, the six of the ring in the
        // state's colours, the desktop again.
        const bool capturing = step.state == NSharedFrm::kSharing;
        const wxColour base(capturing ? "RED" : "WHITE"), stripes(capturing ? "BLACK" : "RED");
        const int across = outer.y + h * 3 / 4, along = outer.x + w / 4;
        const struct Crossing {
            const char* edge;
            wxRect ring;      // 24 pixels of the ring's length
            wxPoint out, in;  // the desktop's pixels on either side
        } crossings[] = {
            {"left", {outer.x, across, 6, 24}, {outer.x - 1, across}, {shown.x, across}},
            {"right", {outer.GetRight() - 5, across, 6, 24}, {outer.GetRight() + 1, across},
             {shown.GetRight(), across}},
            {"bottom", {along, outer.GetBottom() - 5, 24, 6}, {along, outer.GetBottom() + 1},
             {along, shown.GetBottom()}},
        };
        const auto ringIsStriped = [&](const std::string& letters) {
            const auto count = [&](char c) { return std::count(letters.begin(), letters.end(), c); };
            return count('x') == 0 && count('b') >= 72 && count('s') + count('~') >= 10;
        };
        const auto ringAsExpected = [&] {
            for (const Crossing& c : crossings)
                if (!ringIsStriped(RingLetters(c.ring, base, stripes)) ||
                    ScreenPixels(wxRect(c.out, wxSize(1, 1)))[0] != desktopAt(c.out.x, c.out.y) ||
                    ScreenPixels(wxRect(c.in, wxSize(1, 1)))[0] != desktopAt(c.in.x, c.in.y))
                    return false;
            return true;
        };
        EXPECT_TRUE(Settle(ringAsExpected));
        SaveScreenshot(wxRect(outer).Inflate(20), "sharing", std::string("ring-") + step.name);
        for (const Crossing& c : crossings) {
            const std::string letters = RingLetters(c.ring, base, stripes);
            EXPECT_TRUE(ringIsStriped(letters)) << c.edge << ": " << letters;
            EXPECT_EQ(ScreenPixels(wxRect(c.out, wxSize(1, 1)))[0], desktopAt(c.out.x, c.out.y)) << c.edge;
            EXPECT_EQ(ScreenPixels(wxRect(c.in, wxSize(1, 1)))[0], desktopAt(c.in.x, c.in.y)) << c.edge;
        }

        // A handle covers its 6 x 6 of the ring in black: none of the base
        // colour is left there.
        const struct {
            const char* where;
            int x, y;
        } handles[] = {{"left middle", 0, h / 2 - 3},       {"right middle", w - 6, h / 2 - 3},
                       {"bottom left", 0, h - 6},            {"bottom middle", w / 2 - 3, h - 6},
                       {"bottom right", w - 6, h - 6}};
        for (const auto& handle : handles) {
            const wxRect square(outer.x + handle.x, outer.y + handle.y, 6, 6);
            const std::string letters = RingLetters(square, base, stripes);
            const bool drawn = std::count(letters.begin(), letters.end(), 'b') <= 2;
            EXPECT_EQ(drawn, step.mode == kArea) << handle.where << ": " << letters;
        }
    }
    xterm.Stop();
}

// A shared window that moves is followed by the area at once; the server is
// given the new place once, after the window has stood still, and the movies
// then show the window where it is.
TEST_F(SharedFrmLiveTest, MovedWindowIsFollowedAndTheServerRetargetedOnceItRests)
{
    ChildProcess xterm;
    ASSERT_TRUE(xterm.Start({"xterm", "-T", "followed", "-geometry", "40x16+100+100", "-bg", "#2050a0", "-e", "sh",
                             "-c", "echo followed; exec cat"}));
    std::string out;
    ASSERT_EQ(RunCommand({"xdotool", "search", "--sync", "--onlyvisible", "--name", "followed"}, &out), 0) << out;
    ASSERT_NO_FATAL_FAILURE(StartSharing());
    // The server paints the pointer: it stays out of the area.
    Mouse({"mousemove", "1270", "1010"});
    const wxPoint noPointer(-1000, -1000);
    // Watched from before the choice, so that the window's first key frame
    // is seen however soon it comes.
    std::unique_ptr<MovieWatcher> movies = Watch();
    const DesktopWindow window = ShareWindow("followed");
    ASSERT_NE(window, 0u);
    wxRect first;
    frame->GetShareRect(first);
    ASSERT_FALSE(desk.Commands().empty());
    EXPECT_EQ(desk.Commands().back(), ShareRectCommand(first)) << "the chooser re-targets at once";
    size_t lossless = 0, differing = 0;
    ASSERT_TRUE(WaitForMovies(*movies, [&] { return movies->Compare(first, noPointer, lossless, differing); }));
    const size_t commands = desk.Commands().size();

    ASSERT_EQ(RunCommand({"xdotool", "windowmove", std::to_string(window), "600", "500"}), 0);
    wxRect moved;
    const auto retargeted = [&] {
        frame->GetShareRect(moved);
        const std::vector<std::string> sent = desk.Commands();
        return moved.GetPosition() != first.GetPosition() && sent.size() > commands &&
               sent.back() == ShareRectCommand(moved);
    };
    ASSERT_TRUE(IdleUntil(retargeted)) << desk.Commands().size() - commands << " commands since the move";
    EXPECT_EQ(moved.GetPosition(), GetWindowRectangle(window).GetPosition());
    EXPECT_EQ(moved.GetSize(), first.GetSize());
    EXPECT_EQ(desk.Commands().size(), commands + 1) << "one re-target for the move";
    EXPECT_TRUE(IdleUntil([&] { return frame->IsCapturing(); })) << "capture resumes";
    EXPECT_EQ(frame->GetStatusText(), "Sharing");

    // What the server sends now is the window at its new place: every pixel
    // of the window that comes without loss as the screen has it there, where
    // the old place shows the empty desktop. The window manager may take a
    // pixel or two off the window's edge as it moves it (the area keeps its
    // size); the desktop it uncovers there reaches the server in its own time.
    const wxRect placed = GetWindowRectangle(window);
    const wxRect inside = wxRect(placed.GetPosition() - moved.GetPosition(), placed.GetSize()).Deflate(2);
    const auto same = [&] {
        return movies->Compare(moved, noPointer, lossless, differing, inside) && differing == 0;
    };
    EXPECT_TRUE(WaitForMovies(*movies, same)) << differing << " of " << lossless << " pixels differ from the screen";
    EXPECT_GE(lossless, size_t(inside.width * inside.height) * 9 / 10);
    EXPECT_EQ(desk.Commands().size(), commands + 1);
    EXPECT_EQ(frame->GetSharedWindow(), window);
    EXPECT_EQ(frame->Controls().errorCode.load(), 0);
    xterm.Stop();
}

// A shared window whose colour changes every second, annotated: the
// window's changes keep reaching the movies while the pen is on, with the
// stroke over them, and after the pen is off.
TEST_F(SharedFrmLiveTest, AnAnnotatedWindowKeepsReachingTheMovies)
{
    ChildProcess xterm;
    ASSERT_TRUE(xterm.Start({"xterm", "-T", "ticking", "-geometry", "60x20+100+100", "-e", "sh", "-c",
                             "while :; do printf '\\033]11;#c00000\\007'; sleep 1; "
                             "printf '\\033]11;#0000c0\\007'; sleep 1; done"}));
    std::string out;
    ASSERT_EQ(RunCommand({"xdotool", "search", "--sync", "--onlyvisible", "--name", "ticking"}, &out), 0) << out;
    ASSERT_NO_FATAL_FAILURE(StartSharing());
    const DesktopWindow window = ShareWindow("ticking");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(IdleUntil([&] { return frame->IsCapturing(); }));
    frame->GetShareRect(area);
    Mouse({"mousemove", "1270", "1010"});
    std::unique_ptr<MovieWatcher> movies = Watch();
    // Both colours in turn at a point of the window, away from the stroke.
    const wxPoint probe(area.width / 2, area.height - 40);
    const auto bothColours = [&]() {
        bool red = false, blue = false;
        return [&movies, red, blue, probe]() mutable {
            const uint32_t rgb = movies->At(probe.x, probe.y);
            red = red || ((rgb >> 16) >= 0x90 && (rgb & 0xFF) <= 0x40);
            blue = blue || ((rgb >> 16) <= 0x40 && (rgb & 0xFF) >= 0x90);
            return red && blue;
        };
    };
    ASSERT_TRUE(WaitForMovies(*movies, bothColours())) << movies->shown << " movies";

    Command(ID_SHARE_ANNOTATION, 0);
    ASSERT_TRUE(frame->IsAnnotating());
    Pump();
    ASSERT_NO_FATAL_FAILURE(Stroke({{20, 30}, {area.width / 2, 30}, {area.width - 20, 30}}));
    Mouse({"mousemove", std::to_string(area.x + area.width - 10), std::to_string(area.y + 10)});
    EXPECT_TRUE(WaitForMovies(*movies, [&] { return IsPen(movies->At(area.width / 2, 30)); }));
    const size_t annotated = movies->shown;
    EXPECT_TRUE(WaitForMovies(*movies, bothColours()))
        << movies->shown - annotated << " movies since the stroke, the pen on";
    EXPECT_TRUE(IsPen(movies->At(area.width / 2, 30)));

    Command(ID_SHARE_ANNOTATION, 1);
    ASSERT_FALSE(frame->IsAnnotating());
    Pump();
    const size_t off = movies->shown;
    EXPECT_TRUE(WaitForMovies(*movies, [&] { return !IsPen(movies->At(area.width / 2, 30)); }));
    EXPECT_TRUE(WaitForMovies(*movies, bothColours())) << movies->shown - off << " movies since the pen went off";
    EXPECT_EQ(frame->Controls().errorCode.load(), 0);
    xterm.Stop();
}

// Where the program's windows other than the sharing frame are on the
// screen, as the toolkit has them (frames of the window manager included).
std::vector<wxRect> ProgramWindowRects(const NSharedFrm& frame)
{
    std::vector<wxRect> rects;
    GList* all = gtk_window_list_toplevels();
    for (GList* item = all; item; item = item->next) {
        GtkWidget* widget = GTK_WIDGET(item->data);
        GdkWindow* window = gtk_widget_get_window(widget);
        if (widget == frame.GetHandle() || !window || !gtk_widget_get_mapped(widget))
            continue;
        GdkRectangle r;
        gdk_window_get_frame_extents(window, &r);
        rects.emplace_back(r.x, r.y, r.width, r.height);
    }
    g_list_free(all);
    return rects;
}

// A window of the program that the host drags over the one window he shares
// is left out as anywhere else: where it covers the shared window the movies
// show the plain fill and never its pixels, the rest of the shared window
// keeps reaching them, and once it has gone its place shows the shared
// window again.
TEST_F(SharedFrmLiveTest, AProgramWindowOverTheSharedWindowIsLeftOut)
{
    ChildProcess xterm;
    ASSERT_TRUE(xterm.Start({"xterm", "-T", "ticking", "-geometry", "60x20+100+100", "-e", "sh", "-c",
                             "while :; do printf '\\033]11;#c00000\\007'; sleep 1; "
                             "printf '\\033]11;#0000c0\\007'; sleep 1; done"}));
    std::string out;
    ASSERT_EQ(RunCommand({"xdotool", "search", "--sync", "--onlyvisible", "--name", "ticking"}, &out), 0) << out;
    ASSERT_NO_FATAL_FAILURE(StartSharing());
    ASSERT_NE(ShareWindow("ticking"), 0u);
    ASSERT_TRUE(IdleUntil([&] { return frame->IsCapturing(); }));
    frame->GetShareRect(area);
    Mouse({"mousemove", "1270", "1010"});
    std::unique_ptr<MovieWatcher> movies = Watch();
    const auto colourAt = [&](const wxPoint& p) {
        const uint32_t rgb = movies->At(p.x, p.y);
        return (rgb >> 16) >= 0x90 && (rgb & 0xFF) <= 0x40 ? 'r' : (rgb >> 16) <= 0x40 && (rgb & 0xFF) >= 0x90 ? 'b' : '?';
    };
    // Area coordinates: one point the program's window will cover, one it leaves.
    const wxPoint covered(area.width * 3 / 4, area.height / 2), uncovered(area.width / 4, area.height / 2);
    ASSERT_TRUE(WaitForMovies(*movies, [&] { return colourAt(covered) != '?' && colourAt(uncovered) != '?'; }));

    auto* dragged = new wxFrame(nullptr, wxID_ANY, "dragged", wxDefaultPosition, wxSize(area.width / 2, area.height / 2));
    dragged->SetBackgroundColour(wxColour(200, 0, 200));
    dragged->Show();
    const wxPoint onScreen = area.GetPosition() + covered, leftOnScreen = area.GetPosition() + uncovered;
    const auto placed = [&] {
        const std::vector<wxRect> rects = ProgramWindowRects(*frame);
        return std::any_of(rects.begin(), rects.end(), [&](const wxRect& r) { return r.Contains(onScreen); }) &&
               std::none_of(rects.begin(), rects.end(), [&](const wxRect& r) { return r.Contains(leftOnScreen); });
    };
    // Put where the host would drag it, over the shared window's right half.
    ASSERT_TRUE(Settle([&] {
        dragged->Move(area.x + area.width / 2 + 10, area.y + area.height / 4);
        return placed();
    }));
    // Every movie while it is there: none of its pixels where it is.
    std::string leaked;
    movies->onMovie = [&] {
        for (const wxRect& r : ProgramWindowRects(*frame))
            for (int y = std::max(r.y - area.y, 0); y < std::min(r.GetBottom() + 1 - area.y, area.height) && leaked.empty(); y += 2)
                for (int x = std::max(r.x - area.x, 0); x < std::min(r.GetRight() + 1 - area.x, area.width); x += 2) {
                    const uint32_t rgb = movies->At(x, y);
                    if ((rgb >> 16) >= 0x90 && (rgb >> 8 & 0xFF) <= 0x40 && (rgb & 0xFF) >= 0x90) {
                        leaked = "movie " + std::to_string(movies->shown) + " at " + std::to_string(x) + "," +
                                 std::to_string(y);
                        break;
                    }
                }
    };
    EXPECT_TRUE(WaitForMovies(*movies, [&] { return movies->At(covered.x, covered.y) == kLeftOutFill; }));
    const char colour = colourAt(uncovered);
    EXPECT_TRUE(WaitForMovies(*movies, [&] { return colourAt(uncovered) != colour && colourAt(uncovered) != '?'; }))
        << "the shared window's uncovered part stopped reaching the movies";
    dragged->Destroy();
    ASSERT_TRUE(Settle([&] { return !placed(); }));
    EXPECT_TRUE(WaitForMovies(*movies, [&] { return colourAt(covered) != '?'; }))
        << "the shared window did not come back where the program's window was";
    movies->onMovie = nullptr;
    EXPECT_TRUE(leaked.empty()) << leaked;
    EXPECT_EQ(frame->Controls().errorCode.load(), 0);
    xterm.Stop();
}

// The program's own windows never reach the movies and never stop them: with
// the whole screen shared and a terminal changing colour every second, a
// pop-up menu of another window of the program, the sharing menu, a tool tip
// of a button, a modeless dialog, a file dialog and a message box each open
// over the area; where the program's windows are, every movie meanwhile shows
// the plain fill or what was there before, the terminal's next colour comes,
// and once the window has gone every part left out shows the screen again.
// The toolkit may place a window apart from where the X server has it for a
// moment (a dialog the window manager moves), so what comes back is looked
// for over the whole screen before the next window opens, not only where
// the toolkit had the window; else what the movies showed "before" could
// still hold the fill of a part that comes back later, and the screen coming
// back there would count as a leak.
// mainframe_left_out_tests checks the same with the real main window.
TEST_F(SharedFrmLiveTest, TheProgramsWindowsAreLeftOutWhileTheRestKeepsFlowing)
{
    ChildProcess xterm;
    ASSERT_TRUE(xterm.Start({"xterm", "-T", "ticking", "-geometry", "30x6+1000+880", "-e", "sh", "-c",
                             "while :; do printf '\\033]11;#c00000\\007'; sleep 1; "
                             "printf '\\033]11;#0000c0\\007'; sleep 1; done"}));
    std::string out;
    ASSERT_EQ(RunCommand({"xdotool", "search", "--sync", "--onlyvisible", "--name", "ticking"}, &out), 0) << out;
    // Another window of the program, as the main window is, with a list, a
    // button with a tip and a menu.
    auto* other = new wxFrame(nullptr, wxID_ANY, "other window", wxPoint(80, 80), wxSize(520, 360));
    auto* list = new wxListBox(other, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxArrayString(3, kListEntries));
    auto* button = new wxButton(other, wxID_ANY, "Grant");
    button->SetToolTip("Lets the attendee draw on the shared screen");
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(list, 1, wxEXPAND);
    column->Add(button, 0, wxALL, 8);
    other->SetSizer(column);
    other->Show();
    ASSERT_TRUE(Settle([&] { return other->IsShownOnScreen(); }));
    ASSERT_NO_FATAL_FAILURE(StartSharing());
    Command(ID_SHARE_ENTIRE_SCREEN);
    frame->GetShareRect(area);
    ASSERT_EQ(area, wxRect(0, 0, 1280, 1024));
    Mouse({"mousemove", "1270", "10"});
    std::unique_ptr<MovieWatcher> movies = Watch();
    const wxRect ticking = GetWindowRectangle(FindWindowByTitle("ticking"));
    ASSERT_FALSE(ticking.IsEmpty());
    const wxPoint probe(ticking.x + ticking.width / 2, ticking.y + ticking.height / 2);
    const auto colourAt = [&] {
        const uint32_t rgb = movies->At(probe.x, probe.y);
        return (rgb >> 16) >= 0x90 && (rgb & 0xFF) <= 0x40 ? 'r' : (rgb >> 16) <= 0x40 && (rgb & 0xFF) >= 0x90 ? 'b' : '?';
    };
    ASSERT_TRUE(WaitForMovies(*movies, [&] { return colourAt() != '?'; }));
    const size_t alwaysOpen = ProgramWindowRects(*frame).size();  // the other window, the toolbar
    // No fill left anywhere but over the program's windows open now (the
    // terminal, away from them all, never shows it).
    const auto allBack = [&] {
        const std::vector<wxRect> open = ProgramWindowRects(*frame);
        for (int y = 0; y < area.height; y += 2)
            for (int x = 0; x < area.width; x += 2)
                if (movies->At(x, y) == kLeftOutFill && !ticking.Contains(x, y) &&
                    std::none_of(open.begin(), open.end(), [&](const wxRect& o) { return o.Contains(x, y); }))
                    return false;
        return true;
    };
    ASSERT_TRUE(WaitForMovies(*movies, allBack));

    // Checks each movie as it comes: where a window of the program is, only
    // the fill or what the movies showed before it opened.
    std::vector<uint32_t> before;
    std::vector<wxRect> watched;
    wxPoint pointer(1270, 10);
    std::string leaked;
    movies->onMovie = [&] {
        for (const wxRect& r : ProgramWindowRects(*frame))
            if (std::find(watched.begin(), watched.end(), r) == watched.end())
                watched.push_back(r);
        for (const wxRect& r : watched)
            for (int y = std::max(r.y, 0); y < std::min(r.GetBottom() + 1, area.height) && leaked.empty(); y += 2)
                for (int x = std::max(r.x, 0); x < std::min(r.GetRight() + 1, area.width); x += 2) {
                    const size_t at = size_t(y) * area.width + x;
                    const uint32_t shown = movies->screen.pixels[at];
                    // JPEG may bring the same pixels back a shade apart (near black,
                    // 25 apart in one colour was seen).
                    if (shown == kLeftOutFill || Near(shown, before[at], 48) ||
                        (std::abs(x - pointer.x) < 32 && std::abs(y - pointer.y) < 32))
                        continue;
                    std::ostringstream text;
                    text << "movie " << movies->shown << " at " << x << "," << y << ": " << std::hex << shown
                         << ", before " << before[at] << std::dec << "; the program's windows:";
                    for (const wxRect& w : watched)
                        text << " " << w.x << "," << w.y << " " << w.width << "x" << w.height;
                    leaked = text.str();
                    break;
                }
    };

    struct Case {
        const char* what;
        std::function<void(const std::function<void()>& inside)> open;
    };
    wxMenu menu;
    for (const char* entry : {"Grant Drawing", "Grant Remote Control", "Send Message", "Remove Attendee"})
        menu.Append(wxID_ANY, entry);
    const Case cases[] = {
        {"another window's pop-up menu",
         [&](const std::function<void()>& inside) {
             other->CallAfter([&] {
                 inside();
                 gtk_menu_popdown(GTK_MENU(menu.m_menu));
             });
             list->PopupMenu(&menu, 40, 30);
         }},
        {"the sharing menu",
         [&](const std::function<void()>& inside) {
             frame->CallAfter([&] {
                 inside();
                 gtk_menu_popdown(GTK_MENU(frame->GetMenu().m_menu));
             });
             frame->PopupSharingMenu(700, 300);
         }},
        {"a button's tip",
         [&](const std::function<void()>& inside) {
             const wxRect b = button->GetScreenRect();
             pointer = wxPoint(b.x + b.width / 2, b.y + b.height / 2);
             Mouse({"mousemove", std::to_string(pointer.x - 3), std::to_string(pointer.y)});
             Mouse({"mousemove", std::to_string(pointer.x), std::to_string(pointer.y)});
             inside();
             Mouse({"mousemove", "1270", "10"});
         }},
        {"a modeless dialog",
         [&](const std::function<void()>& inside) {
             wxDialog results(other, wxID_ANY, "Live Results", wxPoint(640, 120), wxSize(320, 240));
             results.Show();
             inside();
         }},
        {"a file dialog",
         [&](const std::function<void()>& inside) {
             wxFileDialog files(other, "Select File", "/", "", "*", wxFD_OPEN);
             files.CallAfter([&] {
                 inside();
                 gtk_dialog_response(GTK_DIALOG(files.GetHandle()), GTK_RESPONSE_CANCEL);
             });
             files.ShowModal();
         }},
        {"a message box",
         [&](const std::function<void()>& inside) {
             wxMessageDialog box(other, "Over the area, with enough text to cover a good part of it.", "Message");
             other->CallAfter([&] {
                 inside();
                 gtk_dialog_response(GTK_DIALOG(box.GetHandle()), GTK_RESPONSE_OK);
             });
             box.ShowModal();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        before = movies->screen.pixels;
        watched.clear();
        bool opened = false;
        char colour = '?';
        c.open([&] {
            opened = Settle([&] { return ProgramWindowRects(*frame).size() > alwaysOpen; });
            if (!opened)
                return;
            // The terminal's next colour comes while the window is open.
            colour = colourAt();
            EXPECT_TRUE(WaitForMovies(*movies, [&] { return colourAt() != colour && colourAt() != '?'; }))
                << "the terminal's colour did not change";
        });
        ASSERT_TRUE(opened) << "the window never opened";
        ASSERT_TRUE(Settle([&] { return ProgramWindowRects(*frame).size() == alwaysOpen; }))
            << "the window did not close";
        EXPECT_TRUE(leaked.empty()) << leaked;
        // Its place, where no window of the program is left, shows the screen again.
        EXPECT_TRUE(WaitForMovies(*movies, allBack));
        EXPECT_TRUE(leaked.empty()) << leaked;
        leaked.clear();
    }
    movies->onMovie = nullptr;
    EXPECT_EQ(frame->Controls().errorCode.load(), 0);
    EXPECT_EQ(frame->GetState(), NSharedFrm::kSharing);
    other->Destroy();
    xterm.Stop();
}

// Esc, the annotation key, ends annotation also when a click on the pen
// button has given the toolbar the keys, and the toolbar stays; Show Toolbar
// always brings the toolbar back.
TEST_F(SharedFrmLiveTest, EscEndsAnnotationAndTheToolbarStays)
{
    ASSERT_NO_FATAL_FAILURE(ShowFrame());
    // The pen button's place is read at each try: the toolbar may still be
    // put back where it belongs after the frame first showed.
    bool annotating = false;
    for (int attempt = 0; attempt < 6 && !annotating; ++attempt) {
        const wxRect pen = frame->Toolbar().PenButton()->GetScreenRect();
        Mouse({"mousemove", std::to_string(pen.x + pen.width / 2), std::to_string(pen.y + pen.height / 2)});
        Pump();
        Mouse({"click", "1"});
        annotating = Settle([&] { return frame->IsAnnotating(); }, 5);
    }
    ASSERT_TRUE(annotating);
    const DesktopWindow toolbar = ToolbarWindow();
    ASSERT_NE(toolbar, 0u);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "annotating" : "not annotating");
        Mouse({"key", "Escape"});
        ASSERT_TRUE(Settle([&] { return !frame->IsAnnotating(); }));
        Pump();
        EXPECT_TRUE(frame->Toolbar().IsShown());
        EXPECT_TRUE(IsWindowShown(toolbar));
        EXPECT_FALSE(frame->GetMenu().IsChecked(ID_SHARE_ANNOTATION));
    }

    // Hidden by whatever means, the toolbar comes back collapsed or expanded.
    for (bool expanded : {false, true}) {
        frame->Toolbar().Hide();
        Command(ID_SHARE_SHOW_TOOLBAR);
        EXPECT_TRUE(frame->Toolbar().IsShown()) << expanded;
        EXPECT_EQ(frame->Toolbar().IsExpanded(), expanded);
        EXPECT_TRUE(Settle([&] { return IsWindowShown(toolbar); })) << expanded;
    }
}

// The hint clicked away, then a click on Play: at every sharing, the first,
// second and third, the first click starts it (at the second the first click
// did nothing) and no menu opens that the host did not open (at the third
// the sharing menu dropped down by itself). Each sharing ends with a click on
// the toolbar's Close.
TEST_F(SharedFrmLiveTest, EverySharingStartsOnTheFirstClickAndNoMenuOpensByItself)
{
    Init();
    LoadFrameSettings(*frame, "ShowHelp=1\n");
    int menus = 0;
    frame->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        ++menus;
        event.Skip();
    });
    // Clicks the middle of a button once it is shown, placed from its
    // window as the X server has it: the window manager may still move a
    // window the toolkit believes placed.
    const auto click = [&](wxWindow& button) {
        ASSERT_TRUE(Settle([&] { return button.IsShownOnScreen(); }));
        GdkWindow* native = gtk_widget_get_window(wxGetTopLevelParent(&button)->GetHandle());
        ASSERT_NE(native, nullptr);
        const wxRect r = button.GetRect();
        Mouse({"mousemove", "--window", std::to_string(GDK_WINDOW_XID(native)), std::to_string(r.x + r.width / 2),
               std::to_string(r.y + r.height / 2)});
        Pump();
        Mouse({"click", "1"});
    };
    // The hint, clicked away inside its own modal loop; it is not what is
    // checked, so a click that missed it is made again.
    class HintClicker : public wxModalDialogHook {
    public:
        explicit HintClicker(std::function<void(wxWindow&)> click) : click_(std::move(click)) { Register(); }
        ~HintClicker() override { Unregister(); }
        int shown = 0;

    protected:
        int Enter(wxDialog* dialog) override
        {
            ++shown;
            dialog->CallAfter([this, dialog] {
                for (int attempt = 0; attempt < 5 && dialog->IsModal(); ++attempt) {
                    click_(*dialog->FindWindow(ID_SHARE_HINT_OK));
                    Settle([&] { return !dialog->IsModal(); }, 10);
                }
                if (dialog->IsModal()) {
                    ADD_FAILURE() << "the hint did not take a click";
                    dialog->EndModal(wxID_OK);
                }
            });
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}

    private:
        std::function<void(wxWindow&)> click_;
    } hints(click);
    for (int sharing = 1; sharing <= 3; ++sharing) {
        SCOPED_TRACE(sharing);
        frame->Show(true);
        EXPECT_EQ(hints.shown, sharing);
        ASSERT_TRUE(IdleUntil([&] { return IsWindowShown(ToolbarWindow()); }));
        ASSERT_NO_FATAL_FAILURE(click(*frame->Toolbar().PlayButton()));
        EXPECT_TRUE(IdleUntil([&] { return frame->GetState() == NSharedFrm::kSharing; }));
        ASSERT_NO_FATAL_FAILURE(click(*frame->Toolbar().CloseButton()));
        ASSERT_TRUE(IdleUntil([&] { return !frame->IsShown(); }));
        EXPECT_EQ(menus, 0);
    }
}

// At every show of the frame (a second, a third sharing) the frame comes
// back on the area the host shared last, and its toolbar, as the X server
// has it, rides whole on that area's corner with every button shown (it came
// back one pixel wide, without buttons, at the second sharing). Each area is
// shown again at once and after a pause in which the program handles its
// events, as between a host's two sharings: meanwhile openbox takes away the
// frame it gave the hidden bar, after which the bar came back one pixel wide,
// and a late notice that the bar was mapped could leave it off the screen.
TEST_F(SharedFrmLiveTest, ToolbarIsWholeOnTheLastSharedAreaAtEveryShow)
{
    ChildProcess xterm;
    ASSERT_TRUE(xterm.Start({"xterm", "-T", "earlier", "-geometry", "40x10+60+620", "-e", "sh", "-c", "exec cat"}));
    std::string out;
    ASSERT_EQ(RunCommand({"xdotool", "search", "--sync", "--onlyvisible", "--name", "earlier"}, &out), 0) << out;
    ASSERT_NO_FATAL_FAILURE(StartSharing());
    // The toolbar as the first sharing shows it: every button in a row.
    const wxRect close = frame->Toolbar().CloseButton()->GetRect();
    wxSize whole;
    ASSERT_TRUE(IdleUntil(
        [&] {
            whole = GetWindowRectangle(ToolbarWindow()).GetSize();
            return whole.x >= close.x + close.width && whole.y >= close.height;
        }))
        << whole.x << "x" << whole.y;
    const struct Case {
        const char* what;
        std::function<void()> before;  // what the sharing before did
    } cases[] = {
        {"after the centred area", [] {}},
        {"after a shared window", [&] { ASSERT_NE(ShareWindow("earlier"), 0u); }},
        {"after a moved area", [&] { frame->SetShareArea(100, 140, 400, 300); }},
        {"after the whole screen", [&] { Command(ID_SHARE_ENTIRE_SCREEN); }},
        {"after the whole screen, an area again", [&] { Command(ID_SHARE_AREA); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(c.before());
        IdleUntil([] { return false; }, 0);
        for (const bool pause : {false, true}) {
            SCOPED_TRACE(pause ? "after a pause" : "at once");
            wxRect last;
            frame->GetShareRect(last);
            const bool wholeScreen = frame->IsWholeScreen();
            frame->EndSharing();
            ASSERT_FALSE(frame->IsShown());
            // The hidden bar has no frame once its outer size is its client size.
            NShareToolsDlg& bar = frame->Toolbar();
            if (pause) {
                ASSERT_TRUE(IdleUntil([&] { return bar.GetSize() == bar.GetClientSize(); }));
            }
            frame->Show(true);
            EXPECT_EQ(frame->IsWholeScreen(), wholeScreen);
            const wxPoint corner(std::max(last.x, 0), std::max(last.y - 26, 0));
            wxRect shared, toolbar;
            const auto placed = [&] {
                frame->GetShareRect(shared);
                const DesktopWindow window = ToolbarWindow();
                toolbar = window && IsWindowShown(window) ? GetWindowRectangle(window) : wxRect();
                return shared == last && toolbar == wxRect(corner, whole);
            };
            EXPECT_TRUE(IdleUntil(placed)) << "the area is " << shared.x << "," << shared.y << " " << shared.width
                                               << "x" << shared.height << ", the toolbar " << toolbar.x << ","
                                               << toolbar.y << " " << toolbar.width << "x" << toolbar.height;
            for (wxWindow* button : bar.GetChildren()) {
                EXPECT_TRUE(button->IsShownOnScreen()) << button->GetId();
                EXPECT_TRUE(wxRect(wxPoint(), whole).Contains(button->GetRect())) << button->GetId();
            }
            frame->StartSharing();
        }
    }
    xterm.Stop();
}

}  // namespace
