/*
 * Builds a modal dialog whose three text fields are tied to public strings by validators. Browsing
 * puts a path into a field only; the strings receive the fields' contents in
 * TransferDataFromWindow, which also enforces a name. The buttons use the dialog's own ids, so the
 * event table routes OK and Cancel to handlers here.
 */
#include "room/NBackgroundDlg.h"

#include "room/RoomDialogs.h"
#include "util/FileDialogs.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

wxIMPLEMENT_DYNAMIC_CLASS(NBackgroundDlg, wxDialog);

wxBEGIN_EVENT_TABLE(NBackgroundDlg, wxDialog)
    EVT_BUTTON(NBackgroundDlg::ID_BROWSE_WAIT, NBackgroundDlg::OnBrowseWaitFileClick)
    EVT_BUTTON(NBackgroundDlg::ID_BROWSE_START, NBackgroundDlg::OnBrowseStartFileClick)
    EVT_BUTTON(NBackgroundDlg::ID_OK, NBackgroundDlg::OnOk)
    EVT_BUTTON(NBackgroundDlg::ID_CANCEL, NBackgroundDlg::OnCancel)
wxEND_EVENT_TABLE()

NBackgroundDlg::NBackgroundDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
{
    // The base class was default-constructed, so the window must be created here before
    // CreateControls can give it children.
    CreateRoomDialog(this, parent, id, caption, pos, size, style);
    CreateControls();
    FinishRoomDialog(this, ID_CANCEL);
}

void NBackgroundDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    const wxSize wide(364, -1);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Background name:")), 0, wxALIGN_LEFT | wxALL, 5);
    // The validator keeps the address of the member, which it reads to fill the field and writes
    // on transfer. No character is filtered out.
    top->Add(new wxTextCtrl(this, ID_NAME, wxEmptyString, wxDefaultPosition, wide, 0, wxTextValidator(wxFILTER_NONE, &name)),
             0, wxALIGN_LEFT | wxALL, 5);
    top->Add(new wxStaticText(this, wxID_STATIC,
                              _("Background images should be in JPEG format (Progressive JPEG\nnot supported.) Leave "
                                "blank to show no image.")),
             0, wxALIGN_LEFT | wxALL, 5);
    // One entry per picture ties a label, a field, its button and the string it fills. The labels
    // are only marked for translation here and looked up in the loop.
    const struct {
        const char* label;
        int field;
        int button;
        wxString* value;
    } pictures[] = {
        {wxTRANSLATE("Image file for meeting not in progress:"), ID_WAIT_FILE, ID_BROWSE_WAIT, &waitFile},
        {wxTRANSLATE("Image file for meeting in progress:"), ID_START_FILE, ID_BROWSE_START, &startFile},
    };
    for (const auto& picture : pictures) {
        top->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation(picture.label)), 0, wxALIGN_LEFT | wxALL, 5);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        top->Add(row, 0, wxALIGN_LEFT | wxALL, 0);
        // Read-only, so a path gets in through the file dialog and not by typing.
        row->Add(new wxTextCtrl(this, picture.field, wxEmptyString, wxDefaultPosition, wide, wxTE_READONLY,
                                wxTextValidator(wxFILTER_NONE, picture.value)),
                 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(new wxButton(this, picture.button, _("Browse...")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
    top->Add(new wxStaticLine(this, wxID_STATIC), 0, wxGROW | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* ok = new wxButton(this, ID_OK, _("OK"));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_CANCEL, _("Cancel")), 0, wxALL, 5);
}

bool NBackgroundDlg::TransferDataFromWindow()
{
    // The base transfer has to run first because it copies the typed text into name; testing
    // earlier would see the old value. When an empty name gives false, the strings have already
    // been updated.
    return wxDialog::TransferDataFromWindow() && !name.empty();
}

void NBackgroundDlg::Browse(int fieldId)
{
    wxFileDialog dialog(this, _("Select File"), wxEmptyString, wxEmptyString, JpegFilter(),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Cancelling the file dialog keeps the path chosen before.
    if (dialog.ShowModal() != wxID_OK) return;
    // Changes the control only; waitFile or startFile follows at the next transfer.
    if (auto* field = wxDynamicCast(FindWindow(fieldId), wxTextCtrl)) field->SetValue(dialog.GetPath());
}

void NBackgroundDlg::OnBrowseWaitFileClick(wxCommandEvent&)
{
    Browse(ID_WAIT_FILE);
}

void NBackgroundDlg::OnBrowseStartFileClick(wxCommandEvent&)
{
    Browse(ID_START_FILE);
}

void NBackgroundDlg::OnOk(wxCommandEvent&)
{
    EndRoomDialog(this, wxID_OK);
}

void NBackgroundDlg::OnCancel(wxCommandEvent&)
{
    // Ends the dialog without a transfer, so edits in the fields do not reach the strings on this
    // path.
    EndModal(wxID_CANCEL);
}
