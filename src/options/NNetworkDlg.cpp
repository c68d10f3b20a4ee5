/*
 * Lets the user edit the proxy settings in a modal dialog and hands back what was accepted.
 * Validators tie the value fields to the controls: the fields fill the controls when the dialog
 * opens, and OK validates them and copies them back before the dialog ends. Closing the window
 * skips that copy, so the fields keep their earlier values. After the fill, and after each change
 * of proxy type or authentication, one routine works out afresh which controls are enabled.
 */
#include "options/NNetworkDlg.h"

#include "net/PasswordObscuring.h"
#include "util/DialogCancel.h"
#include "util/Log.h"
#include "util/PasswordValidator.h"

#include <initializer_list>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

// Run-time class information without creation by name, since the class has no default constructor.
wxIMPLEMENT_CLASS(NNetworkDlg, wxDialog);

wxBEGIN_EVENT_TABLE(NNetworkDlg, wxDialog)
    EVT_CLOSE(NNetworkDlg::OnClose)
    EVT_CHOICE(NNetworkDlg::ID_PROXY_TYPE, NNetworkDlg::OnProxyTypeSelected)
    EVT_CHECKBOX(NNetworkDlg::ID_AUTHENTICATION, NNetworkDlg::OnAuthenticationClicked)
    EVT_BUTTON(NNetworkDlg::ID_OK, NNetworkDlg::OnOk)
wxEND_EVENT_TABLE()

NNetworkDlg::NNetworkDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    CreateControls();
    BindCancelButton(*this, ID_CANCEL);
    // Fit and the size hints measure the sizer that CreateControls set, so they replace the size
    // passed in and stop the window from shrinking below its contents. Centring comes last because
    // it depends on the final size.
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre();
}

void NNetworkDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Proxy Server"));
    top->Add(box, 0, wxGROW | wxALL, 5);

    // The order is part of the data: for a choice, the generic validator stores the selected index
    // in proxyType, so picking the third entry gives 2. A new entry in the middle would change the
    // meaning of the values after it.
    const wxString types[] = {_("Do not use a proxy server"), _("Use a HTTP proxy server"),
                              _("Use a SOCKS5 proxy server")};
    proxyTypeChoice = new wxChoice(box->GetStaticBox(), ID_PROXY_TYPE, wxDefaultPosition, wxDefaultSize, 3, types,
                                   0, wxGenericValidator(&proxyType));
    box->Add(proxyTypeChoice, 0, wxGROW | wxALL, 5);

    auto* serverRow = new wxBoxSizer(wxHORIZONTAL);
    box->Add(serverRow, 0, wxGROW | wxALL, 5);
    serverRow->Add(new wxStaticText(box->GetStaticBox(), wxID_STATIC, _("Server address:")), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, 5);
    serverText = new wxTextCtrl(box->GetStaticBox(), ID_SERVER, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                wxGenericValidator(&host));
    serverRow->Add(serverText, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    serverRow->Add(new wxStaticText(box->GetStaticBox(), wxID_STATIC, _("Port:")), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The port is edited and handed back as text, not as a number.
    portText = new wxTextCtrl(box->GetStaticBox(), ID_PORT, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                              wxGenericValidator(&port));
    // Wide enough for any port number.
    portText->SetInitialSize(portText->GetSizeFromTextSize(portText->GetTextExtent("000000")));
    serverRow->Add(portText, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    bypassCheck = new wxCheckBox(box->GetStaticBox(), ID_BYPASS, _("Bypass proxy server for local addresses"),
                                 wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&bypass));
    box->Add(bypassCheck, 0, wxALIGN_LEFT | wxALL, 5);
    authenticationCheck = new wxCheckBox(box->GetStaticBox(), ID_AUTHENTICATION, _("Enable proxy authentication"),
                                         wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&authentication));
    box->Add(authenticationCheck, 0, wxALIGN_LEFT | wxALL, 5);

    auto* loginRow = new wxBoxSizer(wxHORIZONTAL);
    box->Add(loginRow, 0, wxGROW | wxALL, 5);
    loginRow->Add(new wxStaticText(box->GetStaticBox(), wxID_STATIC, _("Username:")), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 5);
    userText = new wxTextCtrl(box->GetStaticBox(), ID_USER, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                              wxGenericValidator(&user));
    loginRow->Add(userText, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    loginRow->Add(new wxStaticText(box->GetStaticBox(), wxID_STATIC, _("Password:")), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The password has a validator of its own, which is given the PasswordFits check and the
    // kObscuredMaxBytes limit besides the field.
    passwordText = new wxTextCtrl(box->GetStaticBox(), ID_PASSWORD, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, wxTE_PASSWORD,
                                  PasswordValidator(&password, PasswordFits, kObscuredMaxBytes));
    loginRow->Add(passwordText, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* ok = new wxButton(this, ID_OK, _("OK"));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, ID_CANCEL, _("Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

// The base call must come first: EnableTexts reads the controls, not the fields. Setting a
// selection or a tick from code sends no event, so the handlers below would not do this at
// opening.
bool NNetworkDlg::TransferDataToWindow()
{
    const bool ok = wxDialog::TransferDataToWindow();
    EnableTexts();
    return ok;
}

void NNetworkDlg::EnableTexts()
{
    // Without a proxy server nothing else of the box applies.
    const bool server = proxyTypeChoice->GetSelection() > 0;
    for (wxWindow* control : std::initializer_list<wxWindow*>{serverText, portText, bypassCheck, authenticationCheck})
        control->Enable(server);
    // A tick left from earlier does not count without a proxy: with type 0 and authentication
    // ticked, both login texts are disabled, but the tick and the texts stay for when a proxy is
    // chosen again.
    const bool login = server && authenticationCheck->GetValue();
    userText->Enable(login);
    passwordText->Enable(login);
}

// EndModal needs a dialog shown with ShowModal. Nothing is transferred here, so edits in the
// controls are dropped.
void NNetworkDlg::OnClose(wxCloseEvent&)
{
    CloseConnectionLog();
    EndModal(wxID_CANCEL);
}

void NNetworkDlg::OnProxyTypeSelected(wxCommandEvent&)
{
    EnableTexts();
}

void NNetworkDlg::OnAuthenticationClicked(wxCommandEvent&)
{
    EnableTexts();
}

// If validation or the transfer fails, the dialog stays open.
void NNetworkDlg::OnOk(wxCommandEvent&)
{
    if (Validate() && TransferDataFromWindow())
        EndModal(wxID_OK);
}
