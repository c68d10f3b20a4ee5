#include "platform/ToolTipHider.h"

#include <gtk/gtk.h>

void HideShownToolTips()
{
    // A tip is a top-level popup of its own, marked as a tool tip for the
    // window manager.
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        if (gtk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_TOOLTIP &&
            gtk_widget_get_visible(GTK_WIDGET(window)))
            gtk_widget_hide(GTK_WIDGET(window));
    }
    g_list_free(windows);
}

int ToolTipHider::Enter(wxDialog*)
{
    HideShownToolTips();
    return wxID_NONE;
}
