// Asks for the user name and password of a password-protected room site. The
// caller sets the address label, shows the dialog and, after OK, gives the
// answer to its transfer as the HTTP login. GUI thread only.
#pragma once

#include <wx/dialog.h>

class wxStaticText;

class NLoginDlg : public wxDialog {
public:
    enum {
        ID_USER = 13101,
        ID_PASSWORD = 13102,
        ID_REMEMBER = 13103,
        ID_OK = 13104,
        ID_CANCEL = 13105,
    };

    NLoginDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER);

    // The values entered, valid after the dialog ended with OK.
    wxString GetUserName() const { return user; }
    wxString GetPassword() const { return password; }

    wxStaticText* addressLabel = nullptr;  // the site address; the caller sets it
    wxString user;
    wxString password;
    bool remember = true;  // "Remember my password"

private:
    void CreateControls();
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxDECLARE_CLASS(NLoginDlg);
    wxDECLARE_EVENT_TABLE();
};

// Shows the login dialog for the site address (shown without a login or
// query) over the nearest shown window of parent, the user name given in
// user filled in, and, after OK, gives the user name and password; remember receives
// "Remember my password", and without it the check box is hidden (nothing
// keeps the login beyond the run). False when the dialog was cancelled.
bool AskSiteLogin(wxWindow* parent, const wxString& address, wxString& user, wxString& password,
                  bool* remember);
