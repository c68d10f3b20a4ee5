// The program's HTML pane: shows a local page; web, mail and other outside
// addresses open in the user's own programs, other links stay in the pane.
#pragma once

#include <wx/html/htmlwin.h>

class NHtmWindow : public wxHtmlWindow {
    wxDECLARE_DYNAMIC_CLASS(NHtmWindow);

public:
    NHtmWindow() = default;
    NHtmWindow(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxHW_DEFAULT_STYLE,
               const wxString& name = "htmlWindow");

    void OnLinkClicked(const wxHtmlLinkInfo& link) override;
};
