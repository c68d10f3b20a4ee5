/*
 * Builds a borderless-looking layout of one centred label on a coloured background and hides the
 * window when the mouse enters it.
 */
#include "options/TipDlg.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(NTipDlg, wxDialog);

wxBEGIN_EVENT_TABLE(NTipDlg, wxDialog)
    EVT_ENTER_WINDOW(NTipDlg::OnEnterWindow)
wxEND_EVENT_TABLE()

NTipDlg::NTipDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                 const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    CreateControls();
    // Replaces the size passed in, and measures the label while it is still empty.
    GetSizer()->Fit(this);
}

void NTipDlg::CreateControls()
{
    SetBackgroundColour(wxColour(251, 254, 216));
    auto* layout = new wxBoxSizer(wxVERTICAL);
    SetSizer(layout);
    row = new wxBoxSizer(wxHORIZONTAL);
    layout->Add(row, 1, wxEXPAND | wxALL, 5);
    text = new wxStaticText(this, wxID_STATIC, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxALIGN_CENTRE_HORIZONTAL);
    row->Add(text, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
}

void NTipDlg::OnEnterWindow(wxMouseEvent&)
{
    // Hiding keeps the window and its label alive, so the owner can show the same object again.
    Hide();
}
