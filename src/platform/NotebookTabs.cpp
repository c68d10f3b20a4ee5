#include "platform/NotebookTabs.h"

#include <algorithm>
#include <gtk/gtk.h>
#include <wx/notebook.h>

void ShowAllTabs(wxNotebook* notebook)
{
    auto* book = GTK_NOTEBOOK(notebook->GetHandle());
    gtk_notebook_set_scrollable(book, FALSE);
    gint minimum = 0;
    gint natural = 0;
    gtk_widget_get_preferred_width(GTK_WIDGET(book), &minimum, &natural);
    // The width its tabs need, or its pages where they need more: a minimum
    // set here takes the place of the pages' own width.
    notebook->InvalidateBestSize();
    const int pages = notebook->GetBestSize().x;
    notebook->SetMinSize(wxSize(std::max(static_cast<int>(minimum), pages), notebook->GetMinSize().y));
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
