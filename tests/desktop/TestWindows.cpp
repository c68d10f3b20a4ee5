/*
 * Makes real X windows for the desktop tests and dresses them with the properties a window manager
 * reads. Create notes each new window in windows_, Destroy strikes it off, and the destructor
 * destroys those left before it closes the connection. Create, MoveResize, Destroy and Fill call
 * XSync, so the server has processed their requests before they return.
 */
#include "TestWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstring>

namespace desktoptest {

// Connects to the display named by DISPLAY; a failure leaves display_ null. Create then returns 0,
// while MoveResize, Destroy and Fill need an open display and a window from Create.
TestWindows::TestWindows() : display_(XOpenDisplay(nullptr)) {}

TestWindows::~TestWindows()
{
    if (!display_)
        return;
    for (Window w : windows_)
        XDestroyWindow(display_, w);
    XCloseDisplay(display_);
}

Window TestWindows::Create(const WindowSpec& spec)
{
    if (!display_)
        return 0;
    int screen = DefaultScreen(display_);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display_, screen);
    attributes.override_redirect = spec.overrideRedirect;
    // The mask names the attributes filled in above; the server ignores fields it does not name.
    Window w = XCreateWindow(display_, RootWindow(display_, screen), spec.x, spec.y, spec.width, spec.height, 0,
                             CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect,
                             &attributes);
    windows_.push_back(w);
    auto atom = [&](const char* name) { return XInternAtom(display_, name, False); };
    if (!spec.title.empty()) {
        XStoreName(display_, w, spec.title.c_str());
        XChangeProperty(display_, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(spec.title.data()),
                        static_cast<int>(spec.title.size()));
    }
    XSizeHints hints{};
    // Marks place and size as the user's choice, which window managers tend to respect more than a
    // program's own wish.
    hints.flags = USPosition | USSize;
    hints.x = spec.x;
    hints.y = spec.y;
    hints.width = spec.width;
    hints.height = spec.height;
    XSetWMNormalHints(display_, w, &hints);
    XWMHints wmHints{};
    wmHints.flags = InputHint;
    wmHints.input = !spec.refusesInput;
    XSetWMHints(display_, w, &wmHints);
    if (spec.type) {
        // Xlib expects format 32 data as an array of long, even where long has 64 bits, hence the
        // conversion of the atom.
        long type = static_cast<long>(atom(spec.type));
        XChangeProperty(display_, w, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&type), 1);
    }
    if (spec.state) {
        long state = static_cast<long>(atom(spec.state));
        XChangeProperty(display_, w, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&state), 1);
    }
    if (spec.undecorated) {
        long motif[5] = {2, 0, 0, 0, 0};  // flags: decorations given; decorations: none
        XChangeProperty(display_, w, atom("_MOTIF_WM_HINTS"), atom("_MOTIF_WM_HINTS"), 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(motif), 5);
    }
    // This window is already in the list, so the size must exceed 1 for there to be an earlier
    // one; the first window ignores the flag.
    if (spec.transient && windows_.size() > 1)
        XSetTransientForHint(display_, w, windows_.front());
    if (!spec.icon.empty()) {
        std::vector<long> data(spec.icon.begin(), spec.icon.end());
        XChangeProperty(display_, w, atom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
    }
    // Mapped last, because a window manager reads the properties when it takes the window over.
    XMapWindow(display_, w);
    XSync(display_, False);
    return w;
}

void TestWindows::MoveResize(Window window, int x, int y, int width, int height)
{
    XMoveResizeWindow(display_, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
}

void TestWindows::Destroy(Window window)
{
    XDestroyWindow(display_, window);
    XSync(display_, False);
    for (auto it = windows_.begin(); it != windows_.end(); ++it)
        if (*it == window) {
            // An id left in the list would be destroyed again by the destructor, which is an X
            // error.
            windows_.erase(it);
            break;
        }
}

void TestWindows::Fill(Window window, int x, int y, int width, int height, unsigned long rgb)
{
    GC gc = XCreateGC(display_, window, 0, nullptr);
    XSetForeground(display_, gc, rgb);  // a 24-bit TrueColor visual takes 0xRRGGBB as the pixel
    XFillRectangle(display_, window, gc, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFreeGC(display_, gc);
    XSync(display_, False);
}

}  // namespace desktoptest
