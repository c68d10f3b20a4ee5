// Where file dialogs start and what they answer: never the program's own
// folder (its shipped data), the last folder chosen once there is one; a
// typed path as typed; their filters match file names in any case.
#include "util/FileDialogs.h"

#include "support/ShippedFiles.h"
#include "support/TestSupport.h"
#include "support/WxGuiTest.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include <string>
#include <vector>

namespace {

static auto* gui = testsupport::AddWxGuiEnvironment();

// Answers every file dialog in place of the user: records the folder it
// would start in, then "chooses" the file given (folder and name, as the
// toolkit's dialog reports a choice it did not show).
class ChoosingHook : public wxModalDialogHook {
public:
    ChoosingHook() { Register(); }
    ~ChoosingHook() override { Unregister(); }
    std::vector<std::string> startFolders;
    wxString folder, name;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        startFolders.push_back(files ? files->GetDirectory().utf8_string() : "(no file dialog)");
        if (files && !name.empty()) {
            files->SetDirectory(folder);
            files->SetFilename(name);
            return wxID_OK;
        }
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

TEST(FileDialogsTest, DialogsStartInTheLastFolderUsedElseHomeNeverTheProgramFolder)
{
    testsupport::TempDir program, home, chosen;
    testsupport::EnvGuard env;
    env.Set("HOME", home.Path());
    testsupport::ShippedFolder shipped(program.Path());

    ChoosingHook user;          // registered first: asked last
    FileDialogFolders folders;  // sets the start folder before the user sees the dialog
    auto show = [](const wxString& start) {
        wxFileDialog dialog(nullptr, "Select File", start, wxString(), "*.*", wxFD_OPEN);
        return dialog.ShowModal() == wxID_OK ? ChosenFile(dialog) : wxString();
    };
    // No folder given, or the program's own: the home folder.
    show(wxString());
    show(wxString::FromUTF8(program.Path()));
    // A folder the caller chose stays.
    show(wxString::FromUTF8(chosen.Path()));
    // After a file was chosen, its folder.
    user.folder = wxString::FromUTF8(chosen.Path());
    user.name = "deck.odp";
    EXPECT_EQ(show(wxString()).utf8_string(), chosen.Path() + "/deck.odp");
    user.name.clear();
    show(wxString());

    const std::vector<std::string> expected = {home.Path(), home.Path(), chosen.Path(), home.Path(), chosen.Path()};
    EXPECT_EQ(user.startFolders, expected);
}

// Reads, as the toolkit's dialog shows them, which of the names each filter
// of a file dialog lets through.
class FilterHook : public wxModalDialogHook {
public:
    FilterHook() { Register(); }
    ~FilterHook() override { Unregister(); }
    std::vector<std::string> names;
    std::vector<std::string> shown;  // "filter: name" for each name a filter shows

protected:
    int Enter(wxDialog* dialog) override
    {
        GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(dialog->GetHandle()));
        for (GSList* item = filters; item; item = item->next) {
            auto* filter = static_cast<GtkFileFilter*>(item->data);
            for (const std::string& name : names) {
                GtkFileFilterInfo info{};
                info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
                info.display_name = name.c_str();
                if (gtk_file_filter_filter(filter, &info))
                    shown.push_back(std::string(gtk_file_filter_get_name(filter)) + ": " + name);
            }
        }
        g_slist_free(filters);
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

TEST(FileDialogsTest, FiltersMatchExtensionsInAnyCase)
{
    FilterHook user;
    user.names = {"photo.JPG", "scan.jpeg", "Beach.Jpg", "old.JPEG", "logo.gif", "Logo.GIF", "notes.txt",
                  "jpg",       "x.jpgs",   "deck.PPTX", "a.odp"};
    const wxString filter = JpegFilter() + "|" + FileTypeFilter("GIF", {"gif"}) + "|" +
                            FileTypeFilter("Presentations", {"pptx", "odp"});
    wxFileDialog dialog(nullptr, "Select File", wxString(), wxString(), filter, wxFD_OPEN);
    dialog.ShowModal();
    const std::string jpeg = JpegFilter().BeforeFirst('|').utf8_string();
    const std::vector<std::string> expected = {
        jpeg + ": photo.JPG", jpeg + ": scan.jpeg", jpeg + ": Beach.Jpg", jpeg + ": old.JPEG",
        "GIF: logo.gif",      "GIF: Logo.GIF",      "Presentations: deck.PPTX", "Presentations: a.odp"};
    EXPECT_EQ(user.shown, expected);
}

}  // namespace
