/*
 * Asks for a site's user name and password and returns them to the caller. The input fields are
 * tied by validators to user, password and remember, so values set before ShowModal appear in the
 * fields and the entries come back through the same members. AskSiteLogin is the whole sequence:
 * it picks a visible parent, sets the address and the known user name, hides the check box if
 * nobody wants its value, and copies the answer out after OK.
 */
#include "room/NLoginDlg.h"

#include "net/PasswordObscuring.h"
#include "net/UrlTransfer.h"
#include "room/RoomDialogs.h"
#include "util/PasswordValidator.h"
#include "util/PromptParent.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

wxIMPLEMENT_CLASS(NLoginDlg, wxDialog);

wxBEGIN_EVENT_TABLE(NLoginDlg, wxDialog)
    EVT_BUTTON(NLoginDlg::ID_OK, NLoginDlg::OnOk)
    EVT_BUTTON(NLoginDlg::ID_CANCEL, NLoginDlg::OnCancel)
wxEND_EVENT_TABLE()

NLoginDlg::NLoginDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style)
{
    CreateRoomDialog(this, parent, id, caption, pos, size, style);
    CreateControls();
    FinishRoomDialog(this, ID_CANCEL);
}

void NLoginDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    // An empty strip whose width of 280 keeps the dialog from becoming narrower than that, however
    // short the address is.
    top->Add(280, 5, 0, wxALL, 5);
    top->Add(new wxStaticText(this, wxID_STATIC,
                              _("You have entered a password protected site.\nPlease type your user name and "
                                "password for")),
             0, wxALIGN_LEFT | wxALL, 5);
    addressLabel = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    top->Add(addressLabel, 0, wxGROW | wxALL, 5);

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    top->Add(grid, 0, wxGROW | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("User name:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The validator holds a pointer to the member and fills the field when the dialog is
    // initialised, so user must be set before ShowModal.
    grid->Add(new wxTextCtrl(this, ID_USER, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                             wxGenericValidator(&user)),
              1, wxGROW | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Password:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(new wxTextCtrl(this, ID_PASSWORD, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD,
                             PasswordValidator(&password, PasswordFits, kObscuredMaxBytes)),
              1, wxGROW | wxALL, 5);

    top->Add(5, 5, 0, wxALL, 5);
    top->Add(new wxCheckBox(this, ID_REMEMBER, _("Remember my password"), wxDefaultPosition, wxDefaultSize, 0,
                            wxGenericValidator(&remember)),
             0, wxALIGN_LEFT | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* ok = new wxButton(this, ID_OK, _("OK"));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_CANCEL, _("Cancel")), 0, wxALL, 5);
}

void NLoginDlg::OnOk(wxCommandEvent&)
{
    // The entries must be in the members by the time the modal loop ends, because AskSiteLogin
    // reads them right after it.
    EndRoomDialog(this, wxID_OK);
}

void NLoginDlg::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

// Works on the dialog's own copies and writes to the caller's variables after OK only; on Cancel
// user, password and *remember stay as they were.
bool AskSiteLogin(wxWindow* parent, const wxString& address, wxString& user, wxString& password, bool* remember)
{
    // A room's dialog asks while it is hidden: the question opens over the
    // nearest window the user sees, not at the screen's corner.
    wxWindow* shown = parent;
    while (shown && !shown->IsShownOnScreen()) shown = shown->GetParent();
    // The walk ends at null when no ancestor is on the screen or parent was null; the
    // application's top window then takes its place, if there is an application.
    if (!shown) shown = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    // During an operation it opens on the operation's progress display.
    shown = PromptParent(shown);
    NLoginDlg login(shown, wxID_ANY, _("Login"));
    // SetLabelText shows an ampersand in the address as it is, where SetLabel would take it for a
    // mnemonic mark.
    login.addressLabel->SetLabelText(UrlTransfer::AddressForLog(address));
    // The stored user name is offered; the password that was refused is not.
    login.user = user;
    if (!remember) {
        if (wxWindow* box = login.FindWindow(NLoginDlg::ID_REMEMBER)) {
            box->Hide();
            // A hidden box takes no room in the sizer, so a new fit closes the gap it leaves.
            login.Fit();
        }
    }
    // Comes after the Fit, which can change the size that the centring is based on.
    login.CentreOnParent();
    if (login.ShowModal() != wxID_OK)
        return false;
    user = login.GetUserName();
    password = login.GetPassword();
    if (remember)
        *remember = login.remember;
    return true;
}
