// The "Network" dialog: which proxy the program's transfers go through (none,
// HTTP or SOCKS5), its address, the bypass for local addresses and its login.
// It only edits its seven value fields; RunNetworkSettingsDialog loads and stores them.
#pragma once

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

class NNetworkDlg : public wxDialog {
public:
    enum {
        ID_PROXY_TYPE = 10000,
        ID_SERVER = 10003,
        ID_PORT = 10004,
        ID_AUTHENTICATION = 10005,
        ID_BYPASS = 10006,
        ID_USER = 10007,
        ID_PASSWORD = 10007,  // shares the user text's id; nothing looks it up
        ID_OK = 10010,
        ID_CANCEL = 10011,
    };

    NNetworkDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                long style);

    // Puts the values into the controls, then enables the server texts for a
    // proxy type above 0 and the login texts when authentication is ticked.
    bool TransferDataToWindow() override;

    wxChoice* proxyTypeChoice = nullptr;
    wxTextCtrl* serverText = nullptr;
    wxTextCtrl* portText = nullptr;
    wxCheckBox* bypassCheck = nullptr;
    wxCheckBox* authenticationCheck = nullptr;
    wxTextCtrl* userText = nullptr;
    wxTextCtrl* passwordText = nullptr;

    // The values: set before ShowModal, read after it answered wxID_OK.
    int proxyType = 0;  // 0 none, 1 HTTP, 2 SOCKS5
    wxString host;
    wxString port;
    bool authentication = false;
    wxString user;
    wxString password;
    bool bypass = false;

private:
    void CreateControls();
    void EnableTexts();
    void OnClose(wxCloseEvent& event);
    void OnProxyTypeSelected(wxCommandEvent& event);
    void OnAuthenticationClicked(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    wxDECLARE_CLASS(NNetworkDlg);
    wxDECLARE_EVENT_TABLE();
};
