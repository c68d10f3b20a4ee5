/*
 * Checks how desktop windows are listed, measured, minimised, activated and asked for their icons,
 * against a live X server. Most of the first tests create windows with chosen properties through
 * TestWindows and wait until they are managed, because the window manager does its work some time
 * after a request. The Xterms tests start real programs and compare the answers with those of
 * wmctrl, xprop and xdotool. Titles tie the steps together: a window is created under a
 * distinctive one and then looked up by it, so other windows on the display do not disturb the
 * result.
 */
#include "DesktopEnvironment.h"
#include "TestWindows.h"

#include "util/DesktopWindows.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <wx/frame.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/settings.h>

using namespace testsupport;
using namespace desktoptest;

namespace {

// Zeros for the area turn the area filter off. A failed listing is recorded without stopping the
// caller, as gtest's ASSERT macros cannot be used in a function that returns a value.
std::vector<std::string> ListedTitles(int x, int y, int width, int height, wxWindow* own = nullptr)
{
    wxArrayString titles;
    std::vector<DesktopWindow> handles;
    EXPECT_TRUE(ListTopLevelWindows(titles, handles, x, y, width, height, own));
    EXPECT_EQ(titles.size(), handles.size());
    std::vector<std::string> out;
    for (const auto& t : titles)
        out.push_back(std::string(t.utf8_str()));
    return out;
}

bool Listed(const std::vector<std::string>& titles, const std::string& title)
{
    return std::find(titles.begin(), titles.end(), title) != titles.end();
}

// The window manager's own list, as wmctrl reports it: id by title.
DesktopWindow WmctrlId(const std::string& title)
{
    std::string out;
    // The exit status is not looked at: without usable output no line matches and the result is 0,
    // which the callers that poll take as "not there yet".
    RunCommand({"wmctrl", "-l"}, &out);
    std::istringstream lines(out);
    std::string line;
    // The title comes last on a line, so the line's end is compared, and titles need distinct
    // endings. The id is the first field, in hexadecimal: 0x01400003 gives 20971523.
    while (std::getline(lines, line))
        if (line.size() > title.size() && line.compare(line.size() - title.size(), title.size(), title) == 0)
            return std::stoul(line.substr(0, line.find(' ')), nullptr, 16);
    return 0;
}

// Waits until the window is both shown and has a size. Asking earlier would race with the window
// manager; false means the time ran out.
bool Managed(Window w)
{
    return WaitFor([&] { return IsWindowShown(w) && GetWindowRectangle(w).width > 0; });
}

TEST(DesktopWindows, KindsOfWindowsThatAreNotListed)
{
    TestWindows x;
    ASSERT_TRUE(x.IsOpen());
    struct Case {
        WindowSpec spec;
        bool listed;
    } cases[] = {
        {Spec("qv-kind-normal"), true},
        {[] { WindowSpec s = Spec("qv-kind-dialog"); s.type = "_NET_WM_WINDOW_TYPE_DIALOG"; return s; }(), true},
        {[] { WindowSpec s = Spec("qv-kind-tool"); s.type = "_NET_WM_WINDOW_TYPE_UTILITY"; return s; }(), false},
        {[] { WindowSpec s = Spec("qv-kind-above"); s.state = "_NET_WM_STATE_ABOVE"; return s; }(), false},
        {[] { WindowSpec s = Spec("qv-kind-notask"); s.state = "_NET_WM_STATE_SKIP_TASKBAR"; return s; }(), false},
        {[] { WindowSpec s = Spec("qv-kind-owned"); s.transient = true; return s; }(), false},
        {[] { WindowSpec s = Spec("qv-kind-noinput"); s.refusesInput = true; return s; }(), false},
    };
    std::vector<Window> windows;
    for (const auto& c : cases)
        windows.push_back(x.Create(c.spec));
    Window untitled = x.Create(Spec(""));
    // The rows expected to be missing prove something only once their windows are up: a window not
    // shown yet would be absent from the list for the wrong reason.
    for (Window w : windows)
        ASSERT_TRUE(Managed(w));
    ASSERT_TRUE(Managed(untitled));

    auto titles = ListedTitles(0, 0, 0, 0);
    for (const auto& c : cases)
        EXPECT_EQ(Listed(titles, c.spec.title), c.listed) << c.spec.title;
    EXPECT_EQ(std::count(titles.begin(), titles.end(), ""), 0);

    // Minimised windows still count as shown, as they do in a task bar.
    MinimizeWindow(windows[0]);
    ASSERT_TRUE(WaitFor([&] { return IsWindowMinimized(windows[0]); }));
    EXPECT_TRUE(Listed(ListedTitles(0, 0, 0, 0), "qv-kind-normal"));

    // The id now names no window, and the queries must answer false for it. They are not polled,
    // so they rely on Destroy having taken effect when it returns.
    x.Destroy(windows[0]);
    EXPECT_FALSE(IsWindowShown(windows[0]));
    EXPECT_FALSE(IsWindowMinimized(windows[0]));
    EXPECT_FALSE(Listed(ListedTitles(0, 0, 0, 0), "qv-kind-normal"));
}

// The area is 400 x 300, so with the slack the largest sizes that pass are 408 and 308; the last
// two rows are one pixel beyond, 409 wide and 309 high. These are the sizes asked for, while
// GetWindowRectangle reports one more, 409 for a width of 408.
TEST(DesktopWindows, AreaFilterKeepsWindowsThatFitTheSharedArea)
{
    TestWindows x;
    struct Case {
        const char* title;
        int x, y, width, height;
        bool listed;
    } cases[] = {
        {"qv-area-fits", 20, 20, 300, 200, true},
        {"qv-area-tall", 30, 30, 50, 250, true},     // one side below 100 is enough
        {"qv-area-small", 30, 30, 50, 50, false},    // both sides below 100
        {"qv-area-outside", 600, 450, 200, 150, false},
        {"qv-area-edge", 0, 0, 408, 120, true},      // the 8 pixels of slack
        {"qv-area-wide", 0, 0, 409, 120, false},
        {"qv-area-high", 0, 0, 120, 309, false},
    };
    std::vector<Window> windows;
    for (const auto& c : cases) {
        WindowSpec spec = Spec(c.title, c.x, c.y, c.width, c.height);
        // A frame would shift the window and add to its size, and the exact comparison below would
        // not hold.
        spec.undecorated = true;
        windows.push_back(x.Create(spec));
    }
    for (size_t i = 0; i < windows.size(); ++i) {
        ASSERT_TRUE(Managed(windows[i]));
        // The rectangle counts one more than the distance on each side.
        auto inPlace = [&] {
            auto r = GetWindowRectangle(windows[i]);
            return r.x == cases[i].x && r.y == cases[i].y && r.width == cases[i].width + 1 &&
                   r.height == cases[i].height + 1;
        };
        // A window manager busy starting up may ignore the requested place or size once.
        if (!WaitFor(inPlace, std::chrono::seconds(2)))
            x.MoveResize(windows[i], cases[i].x, cases[i].y, cases[i].width, cases[i].height);
        // Read before the last wait, so a failure message tells where the window stood when that
        // wait began.
        auto r = GetWindowRectangle(windows[i]);
        ASSERT_TRUE(WaitFor(inPlace)) << cases[i].title << " was placed at " << r.x << "," << r.y << " size "
                                      << r.width << "x" << r.height;
    }
    // The same windows are listed with and without the filter: one missing only from the first
    // list was left out for its area and for no other reason.
    auto inArea = ListedTitles(0, 0, 400, 300);
    auto all = ListedTitles(0, 0, 0, 0);
    for (const auto& c : cases) {
        EXPECT_EQ(Listed(inArea, c.title), c.listed) << c.title;
        EXPECT_TRUE(Listed(all, c.title)) << c.title;
    }
}

TEST(DesktopWindows, RectangleCountsOneMoreThanTheDistance)
{
    TestWindows x;
    WindowSpec spec = Spec("qv-rect", 10, 20, 100, 200);
    spec.undecorated = true;
    Window w = x.Create(spec);
    ASSERT_TRUE(Managed(w));
    auto inPlace = [&] { return GetWindowRectangle(w) == wxRect(10, 20, 101, 201); };
    // A busy window manager may ignore the requested place or size once.
    if (!WaitFor(inPlace, std::chrono::seconds(2)))
        x.MoveResize(w, 10, 20, 100, 200);
    ASSERT_TRUE(WaitFor(inPlace))
        << GetWindowRectangle(w).x << "," << GetWindowRectangle(w).y << " " << GetWindowRectangle(w).width << "x"
        << GetWindowRectangle(w).height;
    // The id 0 stands for no window and gives an empty rectangle.
    EXPECT_EQ(GetWindowRectangle(0), wxRect());
}

TEST(DesktopWindows, IconAtTheSmallIconSize)
{
    TestWindows x;
    WindowSpec spec = Spec("qv-icon");
    // Two icons: 8 x 8 blue and 32 x 32 opaque red; the larger one is scaled down.
    spec.icon.push_back(8);
    // An icon is stored as its width, its height and then one ARGB value per pixel, so 64 values
    // follow for 8 x 8. 0xFF0000FF is opaque blue and 0xFFFF0000 opaque red.
    spec.icon.push_back(8);
    spec.icon.insert(spec.icon.end(), 64, 0xFF0000FFul);
    spec.icon.push_back(32);
    spec.icon.push_back(32);
    spec.icon.insert(spec.icon.end(), 32 * 32, 0xFFFF0000ul);
    Window withIcon = x.Create(spec);
    // The window manager gives managed windows without an icon its own, so
    // the window without one is left unmanaged.
    WindowSpec plain = Spec("qv-no-icon");
    plain.overrideRedirect = true;
    Window without = x.Create(plain);
    ASSERT_TRUE(Managed(withIcon));

    wxIcon icon;
    ASSERT_TRUE(GetWindowIcon(withIcon, icon));
    // The metric is -1 where the platform does not know it; the width is then left unchecked.
    int size = wxSystemSettings::GetMetric(wxSYS_SMALLICON_X);
    if (size > 0) {
        EXPECT_EQ(icon.GetWidth(), size);
    }
    // The middle pixel tells which icon was used: red 255 and blue 0 for the large one, the
    // reverse for the small one.
    wxImage image = wxBitmap(icon).ConvertToImage();
    EXPECT_EQ(image.GetRed(image.GetWidth() / 2, image.GetHeight() / 2), 255);
    EXPECT_EQ(image.GetBlue(image.GetWidth() / 2, image.GetHeight() / 2), 0);

    wxIcon none;
    EXPECT_FALSE(GetWindowIcon(without, none));
}

TEST(DesktopWindows, OwnProcessWindowsAreLeftOut)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "qv-own-frame", wxPoint(40, 40), wxSize(300, 200));
    frame->Show();
    ASSERT_TRUE(WaitFor([] { return FindWindowByTitle("qv-own-frame") != 0; }));
    EXPECT_TRUE(Listed(ListedTitles(0, 0, 0, 0), "qv-own-frame"));
    // The same frame is listed without an own window and left out when it is passed as one.
    EXPECT_FALSE(Listed(ListedTitles(0, 0, 0, 0, frame), "qv-own-frame"));
    frame->Destroy();
    // The result is not checked: the wait only gives the frame time to go before the next test
    // lists windows.
    WaitFor([] { return FindWindowByTitle("qv-own-frame") == 0; });
}

// Real programs: xterm windows, found, minimised and activated, and checked
// against what wmctrl, xprop and xdotool say.
class Xterms : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so a missing tool is named instead of
    // causing odd failures later.
    void SetUp() override
    {
        for (const char* tool : {"xterm", "wmctrl", "xdotool", "xprop"})
            ASSERT_TRUE(HaveProgram(tool)) << tool;
        // The process id keeps the titles apart from those of another run on the same display.
        suffix_ = std::to_string(getpid());
        for (const char* name : {"qv-alpha ", "qv-beta "}) {
            terms_.push_back(std::make_unique<ChildProcess>());
            // xterm takes everything after -e as the command to run, so it has to come last; the
            // sleep keeps the window open during the test.
            ASSERT_TRUE(terms_.back()->Start({"xterm", "-T", name + suffix_, "-geometry", "60x10+40+40", "-e",
                                              "sleep", "600"}));
        }
        ASSERT_TRUE(WaitFor([&] { return WmctrlId(Alpha()) != 0 && WmctrlId(Beta()) != 0; }));
    }
    std::string Alpha() const { return "qv-alpha " + suffix_; }
    std::string Beta() const { return "qv-beta " + suffix_; }

    std::string suffix_;
    std::vector<std::unique_ptr<ChildProcess>> terms_;
};

TEST_F(Xterms, FoundByTitleLikeTheWindowManagerSeesThem)
{
    DesktopWindow alpha = FindWindowByTitle(Alpha());
    EXPECT_NE(alpha, 0u);
    EXPECT_EQ(alpha, WmctrlId(Alpha()));
    EXPECT_EQ(FindWindowByTitle("qv-beta " + suffix_), WmctrlId(Beta()));
    EXPECT_EQ(FindWindowByTitle("alpha " + suffix_), alpha);  // any part of the title
    EXPECT_EQ(FindWindowByTitle("QV-ALPHA " + suffix_), 0u);  // case matters
    EXPECT_EQ(FindWindowByTitle("qv-gamma " + suffix_), 0u);

    wxArrayString titles;
    std::vector<DesktopWindow> handles;
    ASSERT_TRUE(ListTopLevelWindows(titles, handles, 0, 0, 0, 0, nullptr));
    // The two lists run in parallel: the position of a title is also that of its handle.
    int index = titles.Index(wxString::FromUTF8(Alpha().c_str()));
    ASSERT_NE(index, wxNOT_FOUND);
    EXPECT_EQ(handles[index], alpha);
    EXPECT_TRUE(IsWindowShown(alpha));

    // The rectangle holds the frame around the client area xdotool reports.
    std::string geometry;
    RunCommand({"xdotool", "getwindowgeometry", "--shell", std::to_string(alpha)}, &geometry);
    wxRect rect = GetWindowRectangle(alpha);
    // Reads one KEY=number line of the output, so "WIDTH=364" gives 364; -1 when the key is
    // missing.
    auto value = [&](const std::string& key) {
        size_t at = geometry.find(key + "=");
        return at == std::string::npos ? -1 : std::stoi(geometry.substr(at + key.size() + 1));
    };
    // A frame may have no left or top border, so the corners may be equal. The size is larger even
    // then, as the rectangle counts one more than the distance.
    EXPECT_LE(rect.x, value("X"));
    EXPECT_LE(rect.y, value("Y"));
    EXPECT_GT(rect.width, value("WIDTH"));
    EXPECT_GT(rect.height, value("HEIGHT"));
}

TEST_F(Xterms, MinimisedAndActivated)
{
    DesktopWindow alpha = FindWindowByTitle(Alpha());
    DesktopWindow beta = FindWindowByTitle(Beta());
    ASSERT_NE(alpha, 0u);
    ASSERT_NE(beta, 0u);
    auto wmState = [](DesktopWindow w) {
        std::string out;
        RunCommand({"xprop", "-id", std::to_string(w), "WM_STATE"}, &out);
        return out;
    };
    auto xdotoolActive = [] {
        std::string out;
        RunCommand({"xdotool", "getactivewindow"}, &out);
        // No output means no active window was reported, and 0 matches no real id.
        return out.empty() ? 0ul : std::stoul(out);
    };

    MinimizeWindow(alpha);
    ASSERT_TRUE(WaitFor([&] { return IsWindowMinimized(alpha); }));
    EXPECT_NE(wmState(alpha).find("Iconic"), std::string::npos) << wmState(alpha);
    EXPECT_FALSE(IsForegroundWindow(alpha));
    EXPECT_FALSE(IsWindowMinimized(beta));
    EXPECT_TRUE(IsWindowShown(alpha));

    ActivateWindow(alpha);
    // Restoring and focusing are separate steps for the window manager, so both are waited for
    // together.
    ASSERT_TRUE(WaitFor([&] { return !IsWindowMinimized(alpha) && IsForegroundWindow(alpha); }));
    EXPECT_NE(wmState(alpha).find("Normal"), std::string::npos) << wmState(alpha);
    EXPECT_EQ(xdotoolActive(), alpha);

    // Taking the foreground with one window must also take it from the other.
    ActivateWindow(beta);
    ASSERT_TRUE(WaitFor([&] { return IsForegroundWindow(beta); }));
    EXPECT_FALSE(IsForegroundWindow(alpha));
    EXPECT_EQ(xdotoolActive(), beta);
}

}  // namespace
