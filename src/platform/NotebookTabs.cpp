#include "platform/NotebookTabs.h"

#include <gtk/gtk.h>
#include <wx/notebook.h>

void ShowAllTabs(wxNotebook* notebook)
{
    auto* book = GTK_NOTEBOOK(notebook->GetHandle());
    gtk_notebook_set_scrollable(book, FALSE);
    gint minimum = 0;
    gint natural = 0;
    gtk_widget_get_preferred_width(GTK_WIDGET(book), &minimum, &natural);
    notebook->SetMinSize(wxSize(static_cast<int>(minimum), notebook->GetMinSize().y));
    notebook->InvalidateBestSize();
}

bool AreAllTabsShown(const wxNotebook* notebook)
{
    if (!notebook->IsShownOnScreen())
        return true;
    auto* book = GTK_NOTEBOOK(notebook->GetHandle());
    const gint count = gtk_notebook_get_n_pages(book);
    for (gint i = 0; i < count; ++i) {
        GtkWidget* label = gtk_notebook_get_tab_label(book, gtk_notebook_get_nth_page(book, i));
        if (label && gtk_widget_get_visible(label) && !gtk_widget_get_child_visible(label))
            return false;
    }
    return true;
}
