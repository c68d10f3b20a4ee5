/*
 * Asks what to do with a room and hands the answer back as the end code of a modal dialog.
 * Construction goes through Create, which makes the window, fills it with controls and finishes
 * it, in that order. The two answering buttons end with kRemoveFromList or kDeleteWebsite and
 * Cancel ends with wxID_CANCEL, so the caller has nothing to read from the dialog but the result
 * of ShowModal.
 */
#include "room/NDeleteRoomDlg.h"

#include "room/RoomDialogs.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(NDeleteRoomDlg, wxDialog);

wxBEGIN_EVENT_TABLE(NDeleteRoomDlg, wxDialog)
    EVT_BUTTON(NDeleteRoomDlg::ID_REMOVE_FROM_LIST, NDeleteRoomDlg::OnRemoveFromListClick)
    EVT_BUTTON(NDeleteRoomDlg::ID_DELETE_WEBSITE, NDeleteRoomDlg::OnDeleteWebsiteClick)
    EVT_BUTTON(NDeleteRoomDlg::ID_CANCEL, NDeleteRoomDlg::OnCancel)
wxEND_EVENT_TABLE()

NDeleteRoomDlg::NDeleteRoomDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
{
    // A constructor cannot pass on the result of Create; default construction followed by Create
    // is the form that reports a failure.
    Create(parent, id, caption, pos, size, style);
}

bool NDeleteRoomDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                            const wxSize& size, long style)
{
    // After a failure no controls exist and deleteWebsiteButton is still null, so the caller must
    // not touch it.
    if (!CreateRoomDialog(this, parent, id, caption, pos, size, style))
        return false;
    CreateControls();
    // Must follow CreateControls: it is given the id of the Cancel button made there.
    FinishRoomDialog(this, ID_CANCEL);
    return true;
}

void NDeleteRoomDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    // Two columns, filled row by row: the order of the Add calls is what puts a button beside its
    // explanation.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    top->Add(grid, 0, wxGROW | wxALL, 5);
    grid->Add(new wxButton(this, ID_REMOVE_FROM_LIST, _("Remove from List")), 0, wxGROW | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC,
                               _("Remove the room from the address list.\nYou can open the room again.")),
              0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Kept in a member because the caller sets its enabled state and OnDeleteWebsiteClick tests
    // it.
    deleteWebsiteButton = new wxButton(this, ID_DELETE_WEBSITE, _("Delete Room Website"));
    grid->Add(deleteWebsiteButton, 0, wxGROW | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC,
                               _("Delete the meeting room website\nand all meetings in the room.")),
              0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
             wxGROW | wxALL, 5);
    top->Add(new wxButton(this, ID_CANCEL, _("Cancel")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

void NDeleteRoomDlg::OnRemoveFromListClick(wxCommandEvent&)
{
    EndRoomDialog(this, kRemoveFromList);
}

void NDeleteRoomDlg::OnDeleteWebsiteClick(wxCommandEvent&)
{
    // A click that reaches a disabled button (a synthesised event) must not
    // delete a site the user may not delete.
    if (deleteWebsiteButton->IsEnabled())
        EndRoomDialog(this, kDeleteWebsite);
}

void NDeleteRoomDlg::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
