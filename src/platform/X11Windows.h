// The top-level windows of the X display through Xlib and the window
// manager's EWMH hints: listing, titles, icons, minimising and activating.
// One object is one short connection to the display; X errors for windows
// that vanish meanwhile are swallowed while it lives. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An X window id; 0 is no window.
using DesktopWindow = unsigned long;

// What a window shows of itself to a task list.
struct DesktopWindowInfo {
    DesktopWindow window = 0;
    long pid = 0;             // from _NET_WM_PID; 0 when the window does not say
    std::string title;        // UTF-8
    bool shown = false;       // mapped or minimised, not withdrawn
    bool hasOwner = false;    // transient for another window (a dialog)
    bool toolWindow = false;  // not a normal or dialog window, or kept out of the task bar
    bool topmost = false;     // kept above the others
    bool noActivate = false;  // never takes the input focus
};

// A window's outer rectangle with its frame; right and bottom lie one past
// the last pixel.
struct DesktopRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class X11Windows {
public:
    // Connects to $DISPLAY.
    X11Windows();
    ~X11Windows();
    X11Windows(const X11Windows&) = delete;
    X11Windows& operator=(const X11Windows&) = delete;

    // False when there is no X display (for instance under Wayland alone).
    bool IsOpen() const { return display_ != nullptr; }

    // The managed top-level windows, topmost first; without a window manager
    // the mapped children of the root. False when there is no display.
    bool List(std::vector<DesktopWindowInfo>& windows);
    bool Describe(DesktopWindow window, DesktopWindowInfo& info);

    bool GetRect(DesktopWindow window, DesktopRect& rect);
    bool IsShown(DesktopWindow window);
    bool IsMinimized(DesktopWindow window);
    bool IsActive(DesktopWindow window);
    bool Minimize(DesktopWindow window);
    // Restores a minimised window, raises it and gives it the focus.
    bool Activate(DesktopWindow window);
    // Asks the window to close, as its close box would: its program decides.
    bool Close(DesktopWindow window);

    // The window's icon (_NET_WM_ICON) nearest in size to wantedSize, as
    // 0xAARRGGBB pixels row by row. False when the window has none.
    bool GetIcon(DesktopWindow window, int wantedSize, int& width, int& height, std::vector<uint32_t>& pixels);

private:
    unsigned long Intern(const char* name);
    std::vector<unsigned long> Cardinals(DesktopWindow window, const char* property, unsigned long type,
                                         long maxItems = 4096);
    bool HasAtom(DesktopWindow window, const char* property, const char* value);
    std::string Title(DesktopWindow window);
    long WmState(DesktopWindow window);
    bool HasWindowManager();
    bool Exists(DesktopWindow window);
    void SendToRoot(DesktopWindow window, const char* message, long a0, long a1, long a2);

    struct _XDisplay* display_ = nullptr;
    void* previousHandler_ = nullptr;
};
