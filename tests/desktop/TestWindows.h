// Plain X windows that the desktop tests place, dress and paint as they need,
// through a connection of their own.
#pragma once

struct _XDisplay;

#include <cstdint>
#include <string>
#include <vector>

namespace desktoptest {

using Window = unsigned long;  // an X window id

struct WindowSpec {
    std::string title;
    int x = 50, y = 50, width = 200, height = 150;
    const char* type = nullptr;   // _NET_WM_WINDOW_TYPE_... atom name
    const char* state = nullptr;  // _NET_WM_STATE_... atom name set before mapping
    bool undecorated = false;
    bool refusesInput = false;
    bool transient = false;  // transient for the root window's first test window
    bool overrideRedirect = false;
    std::vector<unsigned long> icon;  // _NET_WM_ICON data
};

inline WindowSpec Spec(const std::string& title, int x = 50, int y = 50, int width = 200, int height = 150)
{
    WindowSpec spec;
    spec.title = title;
    spec.x = x;
    spec.y = y;
    spec.width = width;
    spec.height = height;
    return spec;
}

class TestWindows {
public:
    TestWindows();
    ~TestWindows();
    // Creates and maps the window; 0 when there is no display.
    Window Create(const WindowSpec& spec);
    void Destroy(Window window);
    // Asks for the window to be moved and sized (the window manager may have placed it elsewhere).
    void MoveResize(Window window, int x, int y, int width, int height);
    // Fills rectangles of the window with 0xRRGGBB colours and flushes.
    void Fill(Window window, int x, int y, int width, int height, unsigned long rgb);
    bool IsOpen() const { return display_ != nullptr; }

private:
    ::_XDisplay* display_ = nullptr;
    std::vector<Window> windows_;
};

}  // namespace desktoptest
