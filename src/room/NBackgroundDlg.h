// Asks for a new viewer background: its name and its two pictures, chosen
// through file dialogs. The caller shows it modally and, after OK, reads the
// three values. GUI thread only.
#pragma once

#include <wx/dialog.h>

class NBackgroundDlg : public wxDialog {
public:
    enum {
        ID_NAME = 13631,
        ID_WAIT_FILE = 13632,
        ID_BROWSE_WAIT = 13633,
        ID_START_FILE = 13634,
        ID_BROWSE_START = 13635,
        ID_OK = 13636,
        ID_CANCEL = 13637,
    };

    NBackgroundDlg() = default;  // for the class record only
    NBackgroundDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);

    // The validators' transfer; false while the name is empty.
    bool TransferDataFromWindow() override;

    wxString name;
    wxString waitFile;   // full path; empty for no picture
    wxString startFile;  // full path; empty for no picture

private:
    void CreateControls();
    void Browse(int fieldId);
    void OnBrowseWaitFileClick(wxCommandEvent& event);
    void OnBrowseStartFileClick(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(NBackgroundDlg);
    wxDECLARE_EVENT_TABLE();
};
