#include "platform/PointerHold.h"

#include <gtk/gtk.h>
#include <wx/window.h>

namespace {

// The window that takes the toolkit's mouse events: its client area where
// it has one.
GdkWindow* WindowOf(wxWindow* window)
{
    if (!window)
        return nullptr;
    if (GdkWindow* client = window->GTKGetDrawingWindow())
        return client;
    GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle());
    return widget ? gtk_widget_get_window(widget) : nullptr;
}

}  // namespace

bool HoldPointer(wxWindow* window)
{
    GdkWindow* gdk = WindowOf(window);
    if (!gdk || !gdk_window_is_viewable(gdk))
        return false;
    // Every event comes here, also over the program's own windows: what lies
    // beneath may be one of them.
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk));
    return gdk_seat_grab(seat, gdk, GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE, nullptr, nullptr, nullptr, nullptr) ==
           GDK_GRAB_SUCCESS;
}

void LetGoOfPointer(wxWindow* window)
{
    if (GdkWindow* gdk = WindowOf(window))
        gdk_seat_ungrab(gdk_display_get_default_seat(gdk_window_get_display(gdk)));
}
