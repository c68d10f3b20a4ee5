#include "platform/ToolTipHider.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>

namespace {

bool IsToolTipWindow(GtkWidget* widget)
{
    // A tip is a top-level popup of its own, marked as a tool tip for the
    // window manager.
    return GTK_IS_WINDOW(widget) &&
           gtk_window_get_type_hint(GTK_WINDOW(widget)) == GDK_WINDOW_TYPE_HINT_TOOLTIP;
}

void Silence(GtkWidget* widget, gpointer data)
{
    auto* silenced = static_cast<std::vector<GtkWidget*>*>(data);
    if (gtk_widget_get_has_tooltip(widget)) {
        gtk_widget_set_has_tooltip(widget, FALSE);
        silenced->push_back(GTK_WIDGET(g_object_ref(widget)));
    }
    // Internal children too: a native toolbar's tools carry their tips there.
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), Silence, data);
}

void Restore(std::vector<GtkWidget*>& widgets)
{
    for (GtkWidget* widget : widgets) {
        gtk_widget_set_has_tooltip(widget, TRUE);
        g_object_unref(widget);
    }
    widgets.clear();
}

}  // namespace

void HideShownToolTips()
{
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* window = GTK_WIDGET(item->data);
        if (IsToolTipWindow(window) && gtk_widget_get_visible(window))
            gtk_widget_hide(window);
    }
    g_list_free(windows);
}

ToolTipHider::~ToolTipHider()
{
    Unregister();
    for (auto& entry : silenced_)
        Restore(entry.second);
}

int ToolTipHider::Enter(wxDialog* dialog)
{
    HideShownToolTips();
    // A native message box makes its window only after this call, so it is
    // not among the windows listed here; a toolkit dialog is left out by
    // its widget.
    GtkWidget* own = dialog ? dialog->GetHandle() : nullptr;
    std::vector<GtkWidget*>& silenced = silenced_[dialog];
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* window = GTK_WIDGET(item->data);
        if (window != own && !IsToolTipWindow(window))
            Silence(window, &silenced);
    }
    g_list_free(windows);
    return wxID_NONE;
}

void ToolTipHider::Exit(wxDialog* dialog)
{
    auto found = silenced_.find(dialog);
    if (found == silenced_.end())
        return;
    Restore(found->second);
    silenced_.erase(found);
}
