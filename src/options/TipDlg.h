// A small pale-yellow window with one line of text beside the sharing frame;
// it steps out of the way when the mouse comes over it.
#pragma once

#include <wx/dialog.h>

class wxBoxSizer;
class wxStaticText;

class NTipDlg : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(NTipDlg);
    wxDECLARE_EVENT_TABLE();

public:
    NTipDlg() = default;
    NTipDlg(wxWindow* parent, wxWindowID id, const wxString& title,
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
            long style = wxSTAY_ON_TOP);

    wxStaticText* GetText() const { return text; }

private:
    void CreateControls();
    void OnEnterWindow(wxMouseEvent& event);

    wxBoxSizer* row = nullptr;
    wxStaticText* text = nullptr;
};
