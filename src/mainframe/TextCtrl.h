// The message view of the Messages page: a text control that sends files
// dropped on it into the running meeting.
#pragma once

#include <wx/textctrl.h>

class NTextCtrl : public wxTextCtrl {
    wxDECLARE_DYNAMIC_CLASS(NTextCtrl);
    wxDECLARE_EVENT_TABLE();

public:
    NTextCtrl() = default;
    NTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = 0);

private:
    void OnDropFiles(wxDropFilesEvent& event);
};
