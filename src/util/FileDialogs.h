// File dialogs as users expect them: the file chosen, as a full path, and the
// folder a dialog starts in (the last one used, else the home folder, never
// the program's own data folder nor the working folder it was started in).
#pragma once

#include <wx/modalhook.h>
#include <wx/string.h>

#include <initializer_list>

class wxFileDialog;

// The file a file dialog answered, as a full path; empty when none. A path
// typed into the dialog is taken as the dialog resolved it; a dialog that was
// given its answer without being shown (a test's hook) tells it only through
// its folder and file name. Its folder is where the next dialog starts.
wxString ChosenFile(const wxFileDialog& files);

// A file dialog filter entry "description|patterns" whose patterns match each
// extension in any case ("*.[jJ][pP][gG]"): the toolkit's dialog compares
// names case-sensitively, and cameras name their pictures "IMG_0001.JPG".
wxString FileTypeFilter(const wxString& description, std::initializer_list<const char*> extensions);

// The filter entry of JPEG pictures: ".jpg" and ".jpeg" in any case.
wxString JpegFilter();

// Watches every modal file dialog of the program: one that would start in no
// folder or in the program's data folder starts in the folder last chosen in a
// file dialog, else in the home folder. GUI thread; one object lives while
// the program runs.
class FileDialogFolders : public wxModalDialogHook {
public:
    FileDialogFolders() { Register(); }
    ~FileDialogFolders() override { Unregister(); }

    // The folder the next file dialog starts in.
    static wxString StartFolder();

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;
};
