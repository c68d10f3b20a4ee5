// Asks how a room is to go: only from the room-address list, or together with
// its web site. The end code tells the caller which. GUI thread only.
#pragma once

#include <wx/dialog.h>

class wxButton;

class NDeleteRoomDlg : public wxDialog {
public:
    enum {
        ID_DIALOG = 11980,
        ID_REMOVE_FROM_LIST = 11981,
        ID_DELETE_WEBSITE = 11982,
        ID_CANCEL = 11983,
    };
    // End codes besides Cancel.
    static constexpr int kRemoveFromList = 6110;
    static constexpr int kDeleteWebsite = 6109;

    NDeleteRoomDlg() = default;  // for creation through the class record
    NDeleteRoomDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxSize(400, 300), long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);

    // The caller enables it only for the room's host.
    wxButton* deleteWebsiteButton = nullptr;

private:
    void CreateControls();
    void OnRemoveFromListClick(wxCommandEvent& event);
    void OnDeleteWebsiteClick(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(NDeleteRoomDlg);
    wxDECLARE_EVENT_TABLE();
};
