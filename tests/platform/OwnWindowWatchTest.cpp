// The watch on the program's windows on a private display, with no window
// manager and under openbox: whatever a window of the program showed between
// two collections, however briefly, the second one covers, frame included.
#include "platform/OwnWindowWatch.h"

#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace {

using testsupport::VirtualDisplay;

// The bound on a wait for what the server or the window manager does: far
// past anything a loaded machine takes, never the thing checked.
constexpr auto kSafety = std::chrono::seconds(120);

bool WaitUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + kSafety;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string Describe(const OwnWindowRect& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

std::string Describe(const std::vector<OwnWindowRect>& rects)
{
    std::string text;
    for (const OwnWindowRect& r : rects)
        text += Describe(r) + " ";
    return text.empty() ? "nothing" : text;
}

// Whether one of the rectangles holds all of r.
bool Covered(const std::vector<OwnWindowRect>& rects, const OwnWindowRect& r)
{
    for (const OwnWindowRect& c : rects)
        if (c.left <= r.left && c.top <= r.top && c.right >= r.right && c.bottom >= r.bottom)
            return true;
    return false;
}

// One client of the display: the program, or another one.
class Client {
public:
    explicit Client(const std::string& display)
    {
        connection_ = xcb_connect(display.c_str(), nullptr);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~Client() { xcb_disconnect(connection_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool Ok() const { return !xcb_connection_has_error(connection_); }

    // A window of the client's below parent (0: the root); an override-redirect
    // one is one the window manager leaves alone (a menu, a tip).
    uint32_t Make(int x, int y, int width, int height, bool overrideRedirect = false, uint32_t parent = 0)
    {
        const uint32_t window = xcb_generate_id(connection_);
        const uint32_t values[] = {0xc0c0c0, overrideRedirect ? 1u : 0u};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, parent ? parent : root_, int16_t(x),
                          int16_t(y), uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        if (!overrideRedirect && !parent) {
            // Placed where asked: a position the user gave, which a window manager keeps.
            uint32_t hints[18] = {};
            hints[0] = 1 | 4;  // USPosition | PPosition
            hints[1] = uint32_t(x);
            hints[2] = uint32_t(y);
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                                XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        }
        xcb_flush(connection_);
        return window;
    }
    void Map(uint32_t window) { Flush(xcb_map_window(connection_, window)); }
    void Unmap(uint32_t window) { Flush(xcb_unmap_window(connection_, window)); }
    void Destroy(uint32_t window) { Flush(xcb_destroy_window(connection_, window)); }
    void Move(uint32_t window, int x, int y)
    {
        const uint32_t values[] = {uint32_t(x), uint32_t(y)};
        Flush(xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values));
    }
    void Reparent(uint32_t window, uint32_t parent, int x, int y)
    {
        Flush(xcb_reparent_window(connection_, window, parent ? parent : root_, int16_t(x), int16_t(y)));
    }

    bool Viewable(uint32_t window)
    {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return viewable;
    }
    bool Exists(uint32_t window)
    {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        std::free(g);
        return g != nullptr;
    }
    // The root's child that holds window (a frame, or the window itself); 0 when gone.
    uint32_t TopLevel(uint32_t window)
    {
        while (window) {
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
            if (!tree)
                return 0;
            const uint32_t parent = tree->parent;
            std::free(tree);
            if (parent == root_)
                return window;
            window = parent;
        }
        return 0;
    }
    // Where the window's top-level covers the screen now.
    OwnWindowRect OnScreen(uint32_t window)
    {
        const uint32_t top = TopLevel(window);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, top), nullptr);
        OwnWindowRect r;
        if (g)
            r = OwnWindowRect{g->x, g->y, g->x + g->width + 2 * g->border_width, g->y + g->height + 2 * g->border_width};
        std::free(g);
        return r;
    }

private:
    void Flush(xcb_void_cookie_t) { xcb_flush(connection_); }

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
};

class OwnWindowWatchTest : public ::testing::TestWithParam<bool> {
public:
    void SetUp() override
    {
        ASSERT_TRUE(display.Start("1024x768x24", GetParam())) << display.Error();
        program = std::make_unique<Client>(display.Name());
        other = std::make_unique<Client>(display.Name());
        ASSERT_TRUE(program->Ok() && other->Ok());
        // Tells the program's windows apart; never shown.
        identity = program->Make(0, 0, 1, 1, true);
        if (GetParam())
            WaitForWindowManager();
    }

    // openbox announces itself before it frames windows, and drops a map
    // asked for meanwhile: a window of another client is shown again and
    // again until it is framed.
    void WaitForWindowManager()
    {
        const uint32_t probe = other->Make(0, 0, 10, 10);
        ASSERT_TRUE(WaitUntil([&] {
            if (other->TopLevel(probe) != probe && other->Viewable(probe))
                return true;
            other->Map(probe);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return false;
        }));
        other->Destroy(probe);
    }

    OwnWindows Own() const { return OwnWindows{display.Name(), identity, 0}; }

    // Shows the window and waits until it can be seen, framed where a window
    // manager frames it; where it is then.
    OwnWindowRect Show(uint32_t window)
    {
        program->Map(window);
        EXPECT_TRUE(WaitUntil([&] { return program->Viewable(window); }));
        // A window manager may still place the frame: once it is placed, the
        // client lies where it asked to be, at the frame's inner corner.
        return program->OnScreen(window);
    }

    // Hides a top-level window and waits until any frame it had is gone.
    void Hide(uint32_t window)
    {
        const uint32_t frame = program->TopLevel(window);
        program->Unmap(window);
        EXPECT_TRUE(WaitUntil([&] {
            return !program->Viewable(window) && (frame == window || !program->Exists(frame)) &&
                   program->TopLevel(window) == window;
        }));
    }

    VirtualDisplay display;
    std::unique_ptr<Client> program;
    std::unique_ptr<Client> other;
    uint32_t identity = 0;
};

// What a case did between two collections: the places the program's windows
// had, each to be covered by the second collection.
struct WatchCase {
    const char* name;
    std::function<std::vector<OwnWindowRect>(OwnWindowWatchTest&)> run;
};

class OwnWindowWatchCases : public OwnWindowWatchTest {
public:
    void Run(const WatchCase& c)
    {
        SCOPED_TRACE(c.name);
        OwnWindowWatch watch(Own());
        ASSERT_TRUE(watch.IsOpen());
        EXPECT_EQ(Describe(watch.Collect()), "nothing");
        const std::vector<OwnWindowRect> places = c.run(*this);
        ASSERT_FALSE(places.empty());
        const std::vector<OwnWindowRect> collected = watch.Collect();
        for (const OwnWindowRect& place : places) {
            EXPECT_GT(place.right - place.left, 0);
            EXPECT_TRUE(Covered(collected, place)) << Describe(place) << " not in " << Describe(collected);
            EXPECT_FALSE(Covered(collected, OwnWindowWatch::kEverywhere)) << "followed, not guessed";
        }
        // Every window has gone: the next collection still holds them (the
        // server may send what it read a moment earlier), the one after does not.
        EXPECT_TRUE(Covered(watch.Collect(), places.front()));
        EXPECT_EQ(Describe(watch.Collect()), "nothing");
        EXPECT_TRUE(watch.IsOpen());
    }
};

// A dialog shown for 200 ms, twice, each time in a frame of its own where a
// window manager frames it; hidden before the next collection.
std::vector<OwnWindowRect> ShortDialog(OwnWindowWatchTest& t, uint32_t dialog)
{
    std::vector<OwnWindowRect> places;
    for (int x : {100, 400}) {
        SCOPED_TRACE(x);
        t.program->Move(dialog, x, 150);
        places.push_back(t.Show(dialog));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        t.Hide(dialog);
    }
    return places;
}

// A menu (override-redirect), unmapped, and a tip, destroyed, before the next collection.
std::vector<OwnWindowRect> MenuAndTip(OwnWindowWatchTest& t)
{
    const uint32_t menu = t.program->Make(300, 200, 180, 240, true);
    const uint32_t tip = t.program->Make(520, 90, 120, 24, true);
    const std::vector<OwnWindowRect> places = {t.Show(menu), t.Show(tip)};
    t.program->Unmap(menu);
    t.program->Destroy(tip);
    EXPECT_TRUE(WaitUntil([&] { return !t.program->Viewable(menu) && !t.program->Exists(tip); }));
    return places;
}

// A window moved three times within a cycle, then hidden.
std::vector<OwnWindowRect> Moved(OwnWindowWatchTest& t)
{
    const uint32_t window = t.program->Make(50, 60, 200, 120);
    std::vector<OwnWindowRect> places = {t.Show(window)};
    for (int step = 1; step <= 3; ++step) {
        const OwnWindowRect before = t.program->OnScreen(window);
        t.program->Move(window, 50 + 150 * step, 60 + 100 * step);
        EXPECT_TRUE(WaitUntil([&] { return !(t.program->OnScreen(window) == before); }));
        places.push_back(t.program->OnScreen(window));
    }
    t.Hide(window);
    return places;
}

// A window taken from one frame of another client's to a second one, each
// holding it a level down (as a window manager's frame may), then back to
// the root, unseen.
struct Frame {
    uint32_t outer = 0;
    uint32_t inner = 0;
};

std::vector<OwnWindowRect> ReparentedTwice(OwnWindowWatchTest& t, const std::vector<Frame>& frames)
{
    const uint32_t window = t.program->Make(0, 0, 150, 100);
    std::vector<OwnWindowRect> places;
    for (const Frame& place : frames) {
        // A lambda may not capture a structured binding before C++20.
        const uint32_t frame = place.outer;
        t.program->Reparent(window, place.inner, 4, 20);
        t.program->Map(window);
        EXPECT_TRUE(WaitUntil([&] { return t.program->Viewable(window) && t.program->TopLevel(window) == frame; }));
        places.push_back(t.program->OnScreen(window));
    }
    t.program->Unmap(window);
    t.program->Reparent(window, 0, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return t.program->TopLevel(window) == window; }));
    return places;
}

TEST_P(OwnWindowWatchCases, EveryWindowShownBetweenTwoCollectionsIsInTheSecond)
{
    // The dialog exists before the watch, as a toolkit keeps one it hides.
    const uint32_t dialog = program->Make(100, 150, 300, 200);
    Run({"managed dialog shown 200 ms, twice", [&](OwnWindowWatchTest& t) { return ShortDialog(t, dialog); }});
    Run({"menu and tip", MenuAndTip});
    Run({"window moved during a cycle", Moved});

    // Another client's frames, each with an inner window, shown before the watch starts.
    std::vector<Frame> frames;
    for (int x : {200, 600}) {
        const uint32_t frame = other->Make(x, 300, 170, 130, true);
        const uint32_t inner = other->Make(2, 16, 160, 110, true, frame);
        other->Map(inner);
        other->Map(frame);
        ASSERT_TRUE(WaitUntil([&] { return other->Viewable(inner); }));
        frames.push_back(Frame{frame, inner});
    }
    Run({"window reparented twice", [&](OwnWindowWatchTest& t) { return ReparentedTwice(t, frames); }});
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, OwnWindowWatchCases, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Openbox" : "NoWindowManager");
                         });

}  // namespace
