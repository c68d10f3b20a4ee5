// The sharing frame's floating toolbar: a caption-less dialog on the frame's
// upper-left corner with the menu, window, pen, play and close buttons and
// the capture status between them. Collapsed, only the menu button shows.
#pragma once

#include <wx/dialog.h>

#include <utility>
#include <vector>

class NSharedFrm;
class wxBitmapButton;
class wxBoxSizer;
class wxStaticText;

enum ShareToolsCommand {
    ID_TOOL_MENU = 13781,
    ID_TOOL_WINDOW = 13782,
    ID_TOOL_PEN = 13783,
    ID_TOOL_PLAY = 13784,
    ID_TOOL_STATUS = 13785,
    ID_TOOL_CLOSE = 13786,
};

class NShareToolsDlg : public wxDialog {
public:
    NShareToolsDlg(NSharedFrm* frame, wxWindowID id = wxID_ANY, const wxString& caption = wxEmptyString,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxSTAY_ON_TOP);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    // Expanded, the whole row shows; collapsed, only the menu button.
    void SetExpanded(bool expanded);
    bool IsExpanded() const { return expanded_; }
    // The picture of a name (see GetSharingPicture).
    static wxBitmap GetBitmapResource(const wxString& name);

    wxBitmapButton* MenuButton() const { return menuButton_; }
    wxBitmapButton* WindowButton() const { return windowButton_; }
    wxBitmapButton* PenButton() const { return penButton_; }
    wxBitmapButton* PlayButton() const { return playButton_; }
    wxStaticText* StatusLabel() const { return statusLabel_; }
    wxBitmapButton* CloseButton() const { return closeButton_; }

    // Sets a button's tooltip. While the toolbar is quiet no button shows its
    // tooltip: the toolbar sits on the shared area, so a tooltip shown while
    // the screen is captured would be recorded into the movies, and one
    // shown beside the open menu would cover its first entry.
    void SetButtonTip(wxBitmapButton* button, const wxString& tip);
    void SetQuiet(bool quiet);
    bool IsQuiet() const { return quiet_; }

private:
    void OnMenuButton(wxCommandEvent& event);
    void OnWindowButton(wxCommandEvent& event);
    void OnPenButton(wxCommandEvent& event);
    void OnPlayButton(wxCommandEvent& event);
    void OnCloseButton(wxCommandEvent& event);
    // Esc goes to the frame, and nothing closes the toolbar but its frame.
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

    NSharedFrm* frame_;
    wxBoxSizer* row_ = nullptr;
    wxBitmapButton* menuButton_ = nullptr;
    wxBitmapButton* windowButton_ = nullptr;
    wxBitmapButton* penButton_ = nullptr;
    wxBitmapButton* playButton_ = nullptr;
    wxStaticText* statusLabel_ = nullptr;
    wxBitmapButton* closeButton_ = nullptr;
    wxSize expandedSize_, collapsedSize_;
    bool expanded_ = true;
    std::vector<std::pair<wxBitmapButton*, wxString>> tips_;
    bool quiet_ = false;

    wxDECLARE_EVENT_TABLE();
};
