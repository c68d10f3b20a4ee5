// The site-profile wizard's address page (with its URL check) and FTP page
// (with the remote folder browser).
#include "net/PasswordObscuring.h"
#include "net/SiteConnection.h"
#include "net/SiteFailure.h"
#include "net/UrlTransfer.h"
#include "platform/TextFieldHeight.h"
#include "room/NFtpBrowserDlg.h"
#include "room/NLoginDlg.h"
#include "room/NSiteProfileWiz.h"
#include "room/SiteProfileText.h"
#include "room/SiteProfileWizControls.h"
#include "util/Log.h"
#include "util/PasswordValidator.h"
#include "util/ResultText.h"
#include "util/TitledBox.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

wxIMPLEMENT_DYNAMIC_CLASS(WSPage1, wxWizardPageSimple);
wxIMPLEMENT_DYNAMIC_CLASS(WSPage2, wxWizardPageSimple);

wxBEGIN_EVENT_TABLE(WSPage1, wxWizardPageSimple)
    EVT_BUTTON(WSPage1::ID_CHECK_URL, WSPage1::OnCheckUrlClick)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(WSPage2, wxWizardPageSimple)
    EVT_BUTTON(WSPage2::ID_SERVER_HELP, WSPage2::OnServerHelpClick)
    EVT_BUTTON(WSPage2::ID_PASSIVE_HELP, WSPage2::OnPassiveHelpClick)
    EVT_BUTTON(WSPage2::ID_BROWSE, WSPage2::OnBrowseClick)
    EVT_BUTTON(WSPage2::ID_FOLDER_HELP, WSPage2::OnFolderHelpClick)
    EVT_RADIOBUTTON(WSPage2::ID_SCRIPT_MODE, WSPage2::OnModeClick)
    EVT_RADIOBUTTON(WSPage2::ID_FTP_MODE, WSPage2::OnModeClick)
wxEND_EVENT_TABLE()

namespace {

// The HTTP status of a folder that exists but may not be listed.
constexpr int kForbidden = 403;
// Seconds before a transfer of the browse shows its progress dialog.
constexpr int kBrowseProgressDelay = 5;

}  // namespace

WSPage1::WSPage1(wxWizard* parent) : wxWizardPageSimple(parent)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(new wxStaticText(this, wxID_STATIC,
                              _("2. Enter URL of the meeting directory:") + "\n" +
                                  _("(e.g. http://www.example.com/meeting/)")),
             0, wxALIGN_LEFT | wxALL, kWizardBorder);
    folderUrlText = new wxTextCtrl(this, ID_FOLDER_URL);
    top->Add(folderUrlText, 0, wxGROW | wxALL, kWizardBorder);
    top->Add(new wxButton(this, ID_CHECK_URL, _("Check URL")), 0, wxALIGN_LEFT | wxALL, kWizardBorder);
    resultLabel = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    top->Add(resultLabel, 0, wxGROW | wxALL, kWizardBorder);
    top->Fit(this);
}

bool WSPage1::TransferDataToWindow()
{
    const wxString& url = WizardProfile(this).folderUrl;
    folderUrlText->SetValue(url.empty() ? wxString("http://") : url);
    resultLabel->SetLabel(wxEmptyString);
    return true;
}

bool WSPage1::TransferDataFromWindow()
{
    FtpProfile& profile = WizardProfile(this);
    profile.folderUrl = NormalizeFolderUrl(folderUrlText->GetValue());
    // A login typed into the address becomes the site login, never shown again.
    profile.TakeLoginFromAddress();
    folderUrlText->SetValue(profile.folderUrl);
    return true;
}

void WSPage1::OnCheckUrlClick(wxCommandEvent&)
{
    wxBusyCursor busy;
    TransferDataFromWindow();
    FtpProfile& profile = WizardProfile(this);
    UrlTransfer transfer;
    if (!profile.siteUser.empty())
        transfer.SetLogin(profile.siteUser, profile.sitePassword);
    // A folder that refuses to be listed still exists: only the reply's own
    // status counts, not digits that an error text may hold.
    bool reached;
    while (!(reached = transfer.Get(profile.folderUrl, false) || transfer.GetResponseCode() == kForbidden)) {
        // A site behind the web server's login: the profile keeps the answer.
        bool remember = true;
        if (transfer.GetResponseCode() != 401 ||
            !AskSiteLogin(this, profile.folderUrl, profile.siteUser, profile.sitePassword, &remember))
            break;
        profile.rememberSiteLogin = remember;
        transfer.SetLogin(profile.siteUser, profile.sitePassword);
    }
    // A folder without an index page (the built-in PHP server lists none) is
    // there when the meeting scripts in it answer, as the login check asks.
    const wxString folderError = DescribeSiteFailure(transfer, profile.folderUrl);
    if (!reached && transfer.GetResponseCode() != 401) {
        const wxString extension = profile.phpExtension.empty() ? wxString("php") : profile.phpExtension;
        SiteConnection site;
        if (!profile.siteUser.empty())
            site.GetHttp().SetLogin(profile.siteUser, profile.sitePassword);
        reached = site.GetHttp().Get(profile.folderUrl + GetSiteScriptName() + "." + extension, false) &&
                  site.GetReplyText().StartsWith("OK");
    }
    ShowResultText(resultLabel, reached ? wxString("OK") : folderError);
}

WSPage2::WSPage2(wxWizard* parent) : wxWizardPageSimple(parent)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(new wxStaticText(this, wxID_STATIC, _("3. Choose how files reach the meeting directory.")), 0,
             wxALIGN_LEFT | wxALL, kWizardBorder);
    scriptModeRadio = new wxRadioButton(this, ID_SCRIPT_MODE,
                                        _("Script mode: the site's scripts take the files (no FTP account)"),
                                        wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    top->Add(scriptModeRadio, 0, wxALIGN_LEFT | wxLEFT | wxRIGHT, kWizardBorder);
    ftpModeRadio = new wxRadioButton(this, ID_FTP_MODE, _("FTP mode: upload the files with an FTP account"));
    top->Add(ftpModeRadio, 0, wxALIGN_LEFT | wxLEFT | wxRIGHT, kWizardBorder);

    auto* box = new wxStaticBoxSizer(new TitledBox(this, _("FTP account information")), wxVERTICAL);
    top->Add(box, 0, wxGROW | wxALL, kWizardBorder);
    accountBox = box->GetStaticBox();
    wxWindow* inBox = accountBox;
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    grid->AddGrowableCol(1);
    box->Add(grid, 0, wxGROW | wxALL, kWizardBorder);
    auto label = [&](const wxString& text) {
        auto* shown = new wxStaticText(inBox, wxID_STATIC, text);
        grid->Add(shown, 0, wxALIGN_CENTER_VERTICAL | wxALL, kWizardBorder);
        return shown;
    };
    auto field = [&](wxWindow* window) { grid->Add(window, 1, wxGROW | wxALL, kWizardBorder); };
    wxWindow* serverLabel = label(_("Server address:"));
    serverText = new wxTextCtrl(inBox, ID_SERVER);
    field(serverText);
    grid->Add(AddHelpButton(inBox, ID_SERVER_HELP), 0, wxALIGN_CENTER_VERTICAL | wxALL, kWizardBorder);
    label(_("Login name:"));
    loginText = new wxTextCtrl(inBox, ID_LOGIN);
    field(loginText);
    grid->AddSpacer(0);
    label(_("Password:"));
    passwordText = new wxTextCtrl(inBox, ID_PASSWORD, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxTE_PASSWORD, PasswordValidator(nullptr, PasswordFits, kObscuredMaxBytes));
    field(passwordText);
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    passiveCheck = new wxCheckBox(inBox, ID_PASSIVE, _("Use passive connection"));
    field(passiveCheck);
    grid->Add(AddHelpButton(inBox, ID_PASSIVE_HELP), 0, wxALIGN_CENTER_VERTICAL | wxALL, kWizardBorder);

    auto* folderLabel = new wxStaticText(this, wxID_STATIC, _("Meeting directory path:"));
    top->Add(folderLabel, 0, wxALIGN_LEFT | wxALL, kWizardBorder);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxGROW | wxALL, kWizardBorder);
    folderPathText = new wxTextCtrl(this, ID_FOLDER_PATH);
    // As high as the button beside it, as the fields in the box above: the
    // toolkit's own height for a field leaves its text cut at a large text size.
    row->Add(folderPathText, 1, wxGROW | wxALL, kWizardBorder);
    row->Add(new wxButton(this, ID_BROWSE, _("Browse...")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kWizardBorder);
    row->Add(AddHelpButton(this, ID_FOLDER_HELP), 0, wxALIGN_CENTER_VERTICAL | wxALL, kWizardBorder);
    resultLabel = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    top->Add(resultLabel, 0, wxGROW | wxALL, kWizardBorder);
    ftpOnly_ = {serverLabel, serverText,     FindWindow(ID_SERVER_HELP), passiveCheck,          FindWindow(ID_PASSIVE_HELP),
                folderLabel, folderPathText, FindWindow(ID_BROWSE),      FindWindow(ID_FOLDER_HELP)};
    // The wizard measures its pages once, before this one is shown, and the
    // host may switch the mode on it: the page asks for the room of the
    // larger mode in each direction, with its fields as high as their text
    // in either.
    FitTextFields(this);
    wxSize both;
    for (const bool ftp : {true, false}) {
        ApplyMode(ftp);
        both.IncTo(top->CalcMin());
    }
    SetMinSize(both);
    top->Fit(this);
    // The page starts at script mode, whose login needs no server.
    ShowMode();
}

bool WSPage2::TransferDataToWindow()
{
    const FtpProfile& profile = WizardProfile(this);
    serverText->SetValue(profile.server);
    loginText->SetValue(profile.user);
    passwordText->SetValue(profile.password);
    folderPathText->SetValue(profile.folderPath);
    passiveCheck->SetValue(profile.passive);
    // A profile names its mode by its server; an empty one (a new profile, or
    // FTP mode without a server yet) keeps the choice on the page, which
    // starts at script mode.
    if (profile.IsFtp())
        ftpModeRadio->SetValue(true);
    else if (profile.server == FtpProfile::kScriptsOnly)
        scriptModeRadio->SetValue(true);
    if (!profile.IsFtp())
        serverText->Clear();
    ShowMode();
    resultLabel->SetLabel(wxEmptyString);
    return true;
}

void WSPage2::ApplyMode(bool ftp)
{
    accountBox->SetLabel(ftp ? _("FTP account information") : _("Login to the site's scripts"));
    for (wxWindow* window : ftpOnly_)
        window->Show(ftp);
    // The box's title and the shown rows change what the page asks for.
    accountBox->InvalidateBestSize();
    InvalidateBestSize();
}

void WSPage2::ShowMode()
{
    ApplyMode(ftpModeRadio->GetValue());
    Layout();
}

void WSPage2::OnModeClick(wxCommandEvent&)
{
    ShowMode();
}

wxString WSPage2::TakeServer()
{
    const wxString server = NormalizeFtpServer(serverText->GetValue());
    if (server != serverText->GetValue())
        serverText->SetValue(server);
    return server;
}

bool WSPage2::TransferDataFromWindow()
{
    FtpProfile& profile = WizardProfile(this);
    profile.server = ftpModeRadio->GetValue() ? TakeServer() : wxString(FtpProfile::kScriptsOnly);
    const wxString path = NormalizeFolderPath(folderPathText->GetValue());
    folderPathText->SetValue(path);
    profile.user = loginText->GetValue();
    profile.password = passwordText->GetValue();
    profile.folderPath = path;
    profile.passive = passiveCheck->GetValue();
    return true;
}

void WSPage2::ShowFailure(const wxString& text)
{
    resultLabel->SetLabel(text);
    AppendLog(text);
}

void WSPage2::OnBrowseClick(wxCommandEvent&)
{
    NFtpBrowserDlg browser(this, NFtpBrowserDlg::ID_DIALOG, _("Browse FTP Server"), wxDefaultPosition,
                           wxSize(400, 300), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    browser.prompt->SetLabel(wxString::Format(_("Select the directory for\n%s"), WizardProfile(this).folderUrl));
    resultLabel->SetLabel(wxEmptyString);

    const wxString server = TakeServer();
    SiteConnection site;
    for (UrlTransfer* transfer : {&site.GetHttp(), &site.GetFtp()}) {
        transfer->showDefaultProgress = true;
        transfer->progressDelay = kBrowseProgressDelay;
    }
    site.GetFtp().passiveFtp = passiveCheck->GetValue();
    {
        wxBusyCursor busy;
        if (!site.FtpLogin("ftp://" + server, loginText->GetValue(), passwordText->GetValue(), true)) {
            ShowFailure(wxString::Format(_("FTP: couldn't log in.\n%s"), site.GetFtp().GetErrorText()));
            return;
        }
        // The tree shows the server from the login folder, so a path typed
        // from the server's root loses that folder in front.
        const wxString wanted = RemoveHomeFolder(folderPathText->GetValue(), site.GetFtpPath(wxString()));
        if (!browser.Browse(site, "/", wanted)) {
            wxString text = _("FTP: couldn't list directory");
            const wxString error = site.GetFtp().GetErrorText();
            if (!error.empty())
                text += "\nError=" + error;
            ShowFailure(text);
            return;
        }
    }
    if (browser.ShowModal() != wxID_OK)
        return;
    const wxTreeItemId selected = browser.tree->GetSelection();
    if (selected.IsOk())
        folderPathText->SetValue(browser.GetItemPath(selected));
}

void WSPage2::OnServerHelpClick(wxCommandEvent&)
{
    ShowHelpText(this, _("Examples of an FTP server address include\n'ftp.example.com', 'www.example.com', "
                         "'localhost' and '192.168.0.1'."));
}

void WSPage2::OnPassiveHelpClick(wxCommandEvent&)
{
    ShowHelpText(this, _("Passive connection is preferred if your FTP server supports it.\nUncheck the box to use "
                         "active connection if you have trouble connecting."));
}

void WSPage2::OnFolderHelpClick(wxCommandEvent&)
{
    ShowHelpText(this, _("Log in to the FTP server to select the meeting directory.\nThe directory must match the "
                         "meeting directory URL you entered."));
}
