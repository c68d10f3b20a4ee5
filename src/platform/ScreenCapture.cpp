/*
 * Judges by the environment first, and only when that shows no Wayland session opens a brief X
 * connection of its own to ask for the XWAYLAND extension; a display that cannot be opened counts
 * as not Xwayland.
 */
#include "platform/ScreenCapture.h"

#include <X11/Xlib.h>
#include <cstdlib>
#include <cstring>

namespace {

bool IsXwayland()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    int opcode = 0, event = 0, error = 0;
    const bool found = XQueryExtension(display, "XWAYLAND", &opcode, &event, &error);
    XCloseDisplay(display);
    return found;
}

}  // namespace

bool ScreenCaptureBlocked()
{
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    if ((wayland && *wayland) || (session && std::strcmp(session, "wayland") == 0))
        return true;
    return IsXwayland();
}
