/*
 * Sorts open modal dialogs into those in the toolkit's own loop and native GTK ones, because each
 * kind is ended by a different call. The toolkit's list is made first and used to keep its dialogs
 * out of the native list. Cancelling then answers the native boxes and after them the toolkit's
 * dialogs.
 */
#include "platform/OpenDialogs.h"

#include <gtk/gtk.h>
#include <vector>
#include <wx/dialog.h>
#include <wx/toplevel.h>

namespace {

// Dialogs whose modal loop the toolkit runs itself.
std::vector<wxDialog*> ToolkitModalDialogs()
{
    std::vector<wxDialog*> dialogs;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = wxDynamicCast(window, wxDialog);
        if (dialog && dialog->IsModal())
            dialogs.push_back(dialog);
    }
    return dialogs;
}

// A toolkit dialog may itself be a GtkDialog; comparing handles keeps it from being taken for a
// native one and ended twice.
bool RunByToolkit(GtkWidget* widget, const std::vector<wxDialog*>& dialogs)
{
    for (wxDialog* dialog : dialogs) {
        if (static_cast<GtkWidget*>(dialog->GetHandle()) == widget)
            return true;
    }
    return false;
}

// Visible modal GTK dialogs that no toolkit loop runs: native message boxes
// and choosers waiting in gtk_dialog_run.
std::vector<GtkDialog*> NativeModalDialogs(const std::vector<wxDialog*>& toolkitDialogs)
{
    std::vector<GtkDialog*> dialogs;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* widget = GTK_WIDGET(item->data);
        if (GTK_IS_DIALOG(widget) && gtk_widget_get_visible(widget) && gtk_window_get_modal(GTK_WINDOW(widget)) &&
            !RunByToolkit(widget, toolkitDialogs))
            dialogs.push_back(GTK_DIALOG(widget));
    }
    // Frees only the list: the windows in it belong to GTK.
    g_list_free(windows);
    return dialogs;
}

}  // namespace

bool HasOpenModalDialog()
{
    const std::vector<wxDialog*> dialogs = ToolkitModalDialogs();
    return !dialogs.empty() || !NativeModalDialogs(dialogs).empty();
}

void CancelOpenModalDialogs()
{
    const std::vector<wxDialog*> dialogs = ToolkitModalDialogs();
    for (GtkDialog* native : NativeModalDialogs(dialogs))
        gtk_dialog_response(native, GTK_RESPONSE_CANCEL);
    // wxTopLevelWindows lists the older dialogs first.
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        (*it)->EndModal(wxID_CANCEL);
}

void SendWindowRequestsNow()
{
    // Flushing sends what is queued and does not wait for the server to answer.
    if (GdkDisplay* display = gdk_display_get_default())
        gdk_display_flush(display);
}
