// The hint shown with the sharing frame: a picture of the sharing menu, how
// to use the frame, and a check box that keeps the hint from coming back.
#pragma once

#include <wx/dialog.h>
#include <wx/intl.h>

class wxStaticBitmap;
class wxStaticText;

enum ShareMsgDlgId {
    ID_SHARE_HINT_DIALOG = 13600,
    ID_SHARE_HINT_DONT_SHOW = 13601,
    ID_SHARE_HINT_OK = 13602,
};

class NShareMsgDlg : public wxDialog {
public:
    NShareMsgDlg() = default;
    NShareMsgDlg(wxWindow* parent, wxWindowID id = ID_SHARE_HINT_DIALOG, const wxString& caption = _("Message"),
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                 long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    // "Don't show this message again.": copied from the check box by OK only.
    bool GetDontShow() const { return dontShow_; }
    void SetDontShow(bool dontShow) { dontShow_ = dontShow; }

    static wxBitmap GetBitmapResource(const wxString& name);

    wxStaticBitmap* Picture() const { return picture_; }
    wxStaticText* Text() const { return text_; }

private:
    void OnOk(wxCommandEvent& event);

    wxStaticBitmap* picture_ = nullptr;
    wxStaticText* text_ = nullptr;
    bool dontShow_ = false;

    wxDECLARE_DYNAMIC_CLASS(NShareMsgDlg);
    wxDECLARE_EVENT_TABLE();
};
