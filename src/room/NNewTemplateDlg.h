// The template builder: a check list of a template's sections, from which the
// room builds a new page template. GUI thread only.
#pragma once

#include <vector>
#include <wx/dialog.h>

class wxCheckListBox;
struct TemplateItem;

class NNewTemplateDlg : public wxDialog {
public:
    // For the toolkit's run-time class information only: no window.
    NNewTemplateDlg() = default;
    enum {
        ID_DIALOG = 12000,
        ID_ITEMS = 12001,
        ID_OK = 12002,
        ID_CANCEL = 12003,
        ID_HELP = 12004,
    };

    NNewTemplateDlg(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = wxString(),
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                    long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);

    // One checked entry per row, its label translated now (the tables are
    // built before the interface language is chosen).
    void SetItems(const std::vector<TemplateItem>& items);
    // Whether each row is checked, in table order.
    std::vector<bool> GetChecked() const;

    wxCheckListBox* itemList = nullptr;

private:
    void CreateControls();
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(NNewTemplateDlg);
    wxDECLARE_EVENT_TABLE();
};
