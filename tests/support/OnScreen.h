// Whether a window of ours is on the screen as the X server holds it, for
// tests that click it through the server: the toolkit takes a window for
// shown once it asked for the map, before the window manager has placed it.
#pragma once

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/window.h>

namespace testsupport {

// True once the top-level window holding window is viewable: the window
// manager has placed and mapped it, so a click at its place reaches it.
// Call on the GUI thread.
inline bool ViewableOnScreen(wxWindow* window)
{
    GtkWidget* top = gtk_widget_get_toplevel(window->GetHandle());
    GdkWindow* own = top ? gtk_widget_get_window(top) : nullptr;
    if (!own || !GDK_IS_X11_WINDOW(own))
        return false;
    XWindowAttributes attributes;
    return XGetWindowAttributes(GDK_WINDOW_XDISPLAY(own), GDK_WINDOW_XID(own), &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

}  // namespace testsupport
