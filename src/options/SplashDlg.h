// The start-up splash: the program's HTML page, its version and a status line.
#pragma once

#include <wx/dialog.h>

// Declares a dialog that builds its own controls and hands out pointers to them, so that other
// code can load the page and set the texts.
class wxBoxSizer;
class wxStaticText;
class NHtmWindow;

class NSplashDlg : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(NSplashDlg);

public:
    // Creates neither the window nor its controls, so the getters return null on such an object.
    NSplashDlg() = default;
    NSplashDlg(wxWindow* parent, wxWindowID id, const wxString& title,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(350, 300),
               long style = wxSTAY_ON_TOP);

    NHtmWindow* GetHtmlWindow() const { return htmlWindow; }
    wxStaticText* GetVersionText() const { return versionText; }
    wxStaticText* GetStatusText() const { return statusText; }

private:
    void CreateControls();

    // These pointers do not own anything: the dialog deletes its sizer and child windows, and the
    // pointers are valid only as long as it lives.
    wxBoxSizer* layout = nullptr;
    NHtmWindow* htmlWindow = nullptr;
    wxStaticText* versionText = nullptr;
    wxStaticText* statusText = nullptr;
};
