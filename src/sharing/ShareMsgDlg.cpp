/*
 * Builds a modal hint from nested sizers: a picture beside the text, then a check box, then the
 * button. Create makes the window first, then its controls, then sizes it to them. The check box
 * and dontShow_ are tied by a validator, so the choice moves between them when the dialog is
 * initialised and when OnOk transfers it back.
 */
#include "sharing/ShareMsgDlg.h"

#include "sharing/SharingPictures.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

wxIMPLEMENT_DYNAMIC_CLASS(NShareMsgDlg, wxDialog);

wxBEGIN_EVENT_TABLE(NShareMsgDlg, wxDialog)
    EVT_BUTTON(ID_SHARE_HINT_OK, NShareMsgDlg::OnOk)
wxEND_EVENT_TABLE()

NShareMsgDlg::NShareMsgDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool NShareMsgDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                          const wxSize& size, long style)
{
    // Clears any earlier SetDontShow, so a preset has to come after Create and before the dialog
    // is shown.
    dontShow_ = false;
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style))
        return false;
    CreateControls();
    // Needs the sizer set by CreateControls; the fitted size replaces the one passed in, and
    // centring waits for it.
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre();
    return true;
}

void NShareMsgDlg::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    column->Add(row, 0, wxEXPAND | wxALL, 5);

    picture_ = new wxStaticBitmap(this, wxID_STATIC, GetBitmapResource("img/sharing_menu.png"));
    row->Add(picture_, 0, wxALL, 5);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    row->Add(texts, 1, wxEXPAND | wxALL, 5);
    text_ = new wxStaticText(this, wxID_STATIC,
                             _("Click and drag the\nframe to select the\nsharing area.\n\nClick the play button\n"
                               "to start sharing your\nscreen.\n\nClick the upper-left\ncorner button to access\n"
                               "the menu."));
    texts->Add(text_, 1);

    auto* checkRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(checkRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    auto* dontShow = new wxCheckBox(this, ID_SHARE_HINT_DONT_SHOW, _("Don't show this message again."));
    dontShow->SetValue(false);
    // The validator keeps a pointer to dontShow_, and showing the dialog loads that value over the
    // one set above.
    dontShow->SetValidator(wxGenericValidator(&dontShow_));
    checkRow->Add(dontShow, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(buttonRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    buttonRow->Add(new wxButton(this, ID_SHARE_HINT_OK, _("OK")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

void NShareMsgDlg::OnOk(wxCommandEvent&)
{
    // The button's id is not wxID_OK, so wxDialog's own OK handling does not run and the transfer
    // is done here.
    if (Validate() && TransferDataFromWindow())
        EndModal(wxID_OK);
}

wxBitmap NShareMsgDlg::GetBitmapResource(const wxString& name)
{
    return GetSharingPicture(name);
}
