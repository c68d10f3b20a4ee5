// Clicks on windows of ours through the X server, as a mouse makes them, at
// the moment a user could: the toolkit takes a window for shown once it asked
// for the map, the window manager places it a moment later, and for a moment
// after that another window may still take a click at its place.
#pragma once

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include <wx/window.h>

#include "WxTestEnvironment.h"

namespace testsupport {

// The X window of the top-level window holding window; 0 before it exists.
inline Window TopLevelXWindow(wxWindow* window)
{
    GtkWidget* top = gtk_widget_get_toplevel(window->GetHandle());
    GdkWindow* own = top ? gtk_widget_get_window(top) : nullptr;
    return own && GDK_IS_X11_WINDOW(own) ? GDK_WINDOW_XID(own) : 0;
}

// True once the top-level window holding window is viewable: the window
// manager has mapped it. Call on the GUI thread.
inline bool ViewableOnScreen(wxWindow* window)
{
    const Window own = TopLevelXWindow(window);
    XWindowAttributes attributes;
    return own != 0 && XGetWindowAttributes(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), own, &attributes) &&
           attributes.map_state == IsViewable;
}

// True when the X server finds the top-level window holding window under the
// pointer: a press now goes to it, not to a window above it.
inline bool UnderPointer(wxWindow* window)
{
    const Window own = TopLevelXWindow(window);
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    Window at = DefaultRootWindow(display), root = 0, child = 0;
    int rootX, rootY, x, y;
    unsigned int buttons;
    while (own != 0 && XQueryPointer(display, at, &root, &child, &rootX, &rootY, &x, &y, &buttons) && child) {
        if (child == own)
            return true;
        at = child;
    }
    return false;
}

// Moves the pointer onto window, at the screen point where tells (asked again
// after each wait; by default the window's middle), and clicks there once the
// window is mapped, stays put and the X server finds it under the pointer.
// Returns false (the test fails) if that never came or xdotool failed.
inline bool ClickWhereShown(wxWindow* window, const std::function<wxPoint()>& where = nullptr)
{
    const auto point = [&] {
        if (where)
            return where();
        const wxRect shown = window->GetScreenRect();
        return shown.GetPosition() + shown.GetSize() / 2;
    };
    if (!PumpUntil([&] { return ViewableOnScreen(window); }))
        return false;
    wxPoint at = point();
    const auto move = [&] {
        return RunCommand({"xdotool", "mousemove", "--sync", std::to_string(at.x), std::to_string(at.y)}) == 0;
    };
    if (!move())
        return false;
    // Under load the window that was there keeps the point for tens of
    // milliseconds after the map (the sharing frame over the hint's OK).
    const bool ready = PumpUntil([&] {
        const wxPoint now = point();
        if (now == at)
            return UnderPointer(window);
        at = now;
        move();
        return false;
    });
    return ready && RunCommand({"xdotool", "click", "1"}) == 0;
}

}  // namespace testsupport
