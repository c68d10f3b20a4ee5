#include "app/LinkMistakeBox.h"

#include "util/Files.h"

#include <gtk/gtk.h>
#include <memory>
#include <wx/init.h>
#include <wx/intl.h>
#include <wx/log.h>

bool ShowLinkMistake(const wxString& programName, const wxString& details)
{
    // The toolkit opens the display itself: it must keep GTK from choosing
    // the locale before GTK starts, so GTK is not started here first.
    std::unique_ptr<wxInitializer> toolkit;
    {
        // Without a display the terminal has been told already.
        wxLogNull quiet;
        toolkit = std::make_unique<wxInitializer>();
    }
    if (!toolkit->IsOk())
        return false;
    wxLocale locale;
    {
        // A language without a catalog speaks English, as the program does.
        wxLogNull quiet;
        locale.Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
        wxLocale::AddCatalogLookupPathPrefix(GetLocaleFolder());
        locale.AddCatalog("dravo");
    }
    const wxString text =
        wxString::Format(_("%s cannot carry out this link: it is not one that the program understands."),
                         programName) +
        "\n\n" + details.Strip(wxString::both);
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
                                            static_cast<const char*>(text.utf8_str()));
    gtk_window_set_title(GTK_WINDOW(box), programName.utf8_str());
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    while (gtk_events_pending())
        gtk_main_iteration();
    return true;
}
