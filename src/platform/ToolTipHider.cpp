#include "platform/ToolTipHider.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/timer.h>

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

bool HideShownToolTips()
{
    bool hidden = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* window = GTK_WIDGET(item->data);
        if (IsToolTipWindow(window) && gtk_widget_get_visible(window)) {
            gtk_widget_hide(window);
            hidden = true;
        }
    }
    g_list_free(windows);
    return hidden;
}

namespace {

// Hides the tips once the rest has lasted long enough; a tip that GTK has
// not put up yet (it does so a moment after the pointer stops, later still
// on a busy machine) is looked for again a few times before the rest counts
// as one without a tip.
class ToolTipLimit : public wxTimer {
public:
    void Notify() override
    {
        if (HideShownToolTips() || ++looks_ > kLooks)
            return;
        StartOnce(kLookMilliseconds);
    }
    void Restart(int milliseconds)
    {
        looks_ = 0;
        StartOnce(milliseconds);
    }

private:
    static constexpr int kLooks = 25;
    static constexpr int kLookMilliseconds = 200;
    int looks_ = 0;
};

}  // namespace

void LimitToolTipTime(wxWindow* window, int milliseconds)
{
    // Owned by the window: deleted as it goes. GTK starts a tip when the
    // pointer enters, and a window that appears under a resting pointer is
    // entered without a move (the meeting list at the program's start): the
    // tips of a window not yet on screen stay silent until the pointer first
    // moves over it.
    auto* limit = new ToolTipLimit;
    auto* resting = new std::vector<GtkWidget*>;
    if (!window->IsShownOnScreen())
        Silence(window->GetHandle(), resting);
    window->Bind(wxEVT_DESTROY, [window, limit, resting](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == window) {
            delete limit;
            Restore(*resting);
            delete resting;
        }
        event.Skip();
    });
    // A list draws, and takes the pointer, in a window of its own inside it.
    std::vector<wxWindow*> windows{window};
    for (size_t i = 0; i < windows.size(); ++i) {
        for (wxWindow* child : windows[i]->GetChildren())
            windows.push_back(child);
        windows[i]->Bind(wxEVT_MOTION, [limit, resting, milliseconds](wxMouseEvent& event) {
            Restore(*resting);
            limit->Restart(milliseconds);
            event.Skip();
        });
    }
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
