/*
 * Remembers the folder of the last chosen file and offers it to the next dialog. The modal hook
 * ties this together: Enter replaces an unsuitable start folder before a dialog shows, and Exit
 * passes an accepted dialog to ChosenFile, which stores the folder in g_lastFolder.
 */
#include "util/FileDialogs.h"

#include "util/Files.h"

#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>

namespace {

// The folder of the last file chosen in a file dialog; empty before the first.
wxString g_lastFolder;

}  // namespace

wxString ChosenFile(const wxFileDialog& files)
{
    wxString path = files.GetPath();
    if (path.empty() || !wxIsAbsolutePath(path)) {
        if (files.GetFilename().empty())
            return wxString();
        path = wxFileName(files.GetDirectory(), files.GetFilename()).GetFullPath();
    }
    g_lastFolder = wxFileName(path).GetPath();
    return path;
}

// Turns each letter into a bracket pair and keeps other characters as they are: "mp3" gives
// "*.[mM][pP]3". Further patterns follow after a semicolon.
wxString FileTypeFilter(const wxString& description, std::initializer_list<const char*> extensions)
{
    wxString patterns;
    for (const char* extension : extensions) {
        patterns += patterns.empty() ? "*." : ";*.";
        for (const wxUniChar c : wxString(extension)) {
            if (wxIsalpha(c))
                patterns << '[' << wxTolower(c) << wxToupper(c) << ']';
            else
                patterns << c;
        }
    }
    return description + "|" + patterns;
}

wxString JpegFilter()
{
    return FileTypeFilter(_("JPEG files (*.jpg, *.jpeg)"), {"jpg", "jpeg"});
}

wxString FileDialogFolders::StartFolder()
{
    // The remembered folder may have been removed since it was stored.
    if (!g_lastFolder.empty() && wxDirExists(g_lastFolder))
        return g_lastFolder;
    return wxGetHomeDir();
}

int FileDialogFolders::Enter(wxDialog* dialog)
{
    auto* files = dynamic_cast<wxFileDialog*>(dialog);
    if (!files)
        return wxID_NONE;
    const wxString folder = files->GetDirectory();
    if (folder.empty() || wxFileName::DirName(folder).SameAs(wxFileName::DirName(GetDataFolder())))
        files->SetDirectory(StartFolder());
    // wxID_NONE lets the dialog open; another value would become ShowModal's answer without the
    // dialog being shown.
    return wxID_NONE;
}

void FileDialogFolders::Exit(wxDialog* dialog)
{
    // Also the dialogs whose callers take the answer some other way.
    auto* files = dynamic_cast<wxFileDialog*>(dialog);
    if (files && files->GetReturnCode() == wxID_OK)
        ChosenFile(*files);
}
