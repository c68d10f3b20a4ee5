/*
 * Offers the sections of a template as a check list, with every row ticked at first. The caller
 * fills it with SetItems, shows the dialog and, after OK, reads the ticks with GetChecked. Rows
 * and ticks are matched by position alone, so the caller must hold on to the same item order
 * between the two calls.
 */
#include "room/NNewTemplateDlg.h"

#include "room/RoomDialogs.h"
#include "room/RoomTemplates.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(NNewTemplateDlg, wxDialog);

wxBEGIN_EVENT_TABLE(NNewTemplateDlg, wxDialog)
    EVT_BUTTON(NNewTemplateDlg::ID_OK, NNewTemplateDlg::OnOk)
    EVT_BUTTON(NNewTemplateDlg::ID_CANCEL, NNewTemplateDlg::OnCancel)
wxEND_EVENT_TABLE()

NNewTemplateDlg::NNewTemplateDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    CreateRoomDialog(this, parent, id, caption, pos, size, style);
    CreateControls();
    FinishRoomDialog(this, ID_CANCEL);
}

void NNewTemplateDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Check items you want to include in the template:")), 0,
             wxALIGN_LEFT | wxALL, 5);
    // Created without a sort style, so row i stays items[i]; a sorted list would break the match
    // that GetChecked relies on.
    itemList = new wxCheckListBox(this, ID_ITEMS, wxDefaultPosition, wxSize(350, 200));
    top->Add(itemList, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* ok = new wxButton(this, ID_OK, _("OK"));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_CANCEL, _("Cancel")), 0, wxALL, 5);
    // Help has no page of its own yet: its click goes on unhandled.
    buttons->Add(new wxButton(this, ID_HELP, _("Help")), 0, wxALL, 5);
}

void NNewTemplateDlg::SetItems(const std::vector<TemplateItem>& items)
{
    // Cleared first, so that a second call replaces the rows instead of adding to them.
    itemList->Clear();
    for (const TemplateItem& item : items) {
        const unsigned int at = itemList->Append(wxGetTranslation(item.label));
        itemList->Check(at, true);
    }
}

std::vector<bool> NNewTemplateDlg::GetChecked() const
{
    std::vector<bool> checked;
    // Three rows with the second one unticked give true, false, true; an empty list gives an empty
    // vector.
    for (unsigned int i = 0; i < itemList->GetCount(); ++i) checked.push_back(itemList->IsChecked(i));
    return checked;
}

void NNewTemplateDlg::OnOk(wxCommandEvent&)
{
    EndRoomDialog(this, wxID_OK);
}

void NNewTemplateDlg::OnCancel(wxCommandEvent&)
{
    // The ticks are left as the user set them, so the caller must look at the end code before it
    // uses GetChecked.
    EndModal(wxID_CANCEL);
}
