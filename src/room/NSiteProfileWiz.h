// The site-profile wizard: four pages that describe the host's web site (what
// it needs, the meeting folder's address, the FTP account and folder, three
// settings) and leave the result in one site profile, whose login Finish
// checks on the site. GUI thread only.
#pragma once

#include "net/FtpProfile.h"

#include <vector>

#include <wx/wizard.h>

class wxChoice;
class wxCheckBox;
class wxRadioButton;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;

class NSiteProfileWiz : public wxWizard {
public:
    enum { ID_WIZARD = 13840 };

    NSiteProfileWiz();
    NSiteProfileWiz(wxWindow* parent, wxWindowID id = ID_WIZARD, const wxPoint& pos = wxDefaultPosition);
    bool Create(wxWindow* parent, wxWindowID id = ID_WIZARD, const wxPoint& pos = wxDefaultPosition);

    void SetHelpUrl(const wxString& url) { helpUrl_ = url; }
    // The profile the pages edit: copy one in before Run for Edit, take it
    // after Run returned true.
    FtpProfile& GetProfile() { return profile_; }
    // Runs the wizard from its first page; true when the user finished it.
    bool Run();

private:
    void OnHelp(wxWizardEvent& event);
    void OnPageChanging(wxWizardEvent& event);
    // Runs the site's login test on Finish: true when it passed, or when the
    // user, told why it failed, finishes anyway.
    bool CheckLoginBeforeFinish();

    FtpProfile profile_;
    wxString helpUrl_;
    bool checking_ = false;  // the login test of Finish runs

    wxDECLARE_DYNAMIC_CLASS(NSiteProfileWiz);
    wxDECLARE_EVENT_TABLE();
};

// Page 1: what the web site needs.
class WSPage : public wxWizardPageSimple {
public:
    enum { ID_HELP = 13853 };

    WSPage() = default;
    explicit WSPage(wxWizard* parent);

    // Shows the note on the local site for a new profile (one without an address).
    bool TransferDataToWindow() override;

    // Says how to try meetings without a web host: the local site's profile
    // when that site runs, else the command that starts it.
    void ShowLocalSiteNote();
    wxStaticText* localSiteNote = nullptr;  // how to try meetings without a web host

private:
    void OnHelpClick(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(WSPage);
    wxDECLARE_EVENT_TABLE();
};

// Page 2: the web address of the meeting folder, with a check that it answers.
class WSPage1 : public wxWizardPageSimple {
public:
    enum { ID_FOLDER_URL = 13843, ID_CHECK_URL = 13856 };

    WSPage1() = default;
    explicit WSPage1(wxWizard* parent);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    wxTextCtrl* folderUrlText = nullptr;
    wxStaticText* resultLabel = nullptr;

private:
    void OnCheckUrlClick(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(WSPage1);
    wxDECLARE_EVENT_TABLE();
};

// Page 3: how files reach the site. In script mode the site's own scripts
// take them with the site's login (a site prepared by prepare-site); in FTP
// mode an FTP account and the meeting folder's path on the FTP server, which
// the user may pick with the remote folder browser.
class WSPage2 : public wxWizardPageSimple {
public:
    enum {
        ID_SERVER = 13845,
        ID_SERVER_HELP = 13846,
        ID_LOGIN = 13847,
        ID_PASSWORD = 13848,
        ID_PASSIVE = 13849,
        ID_FOLDER_PATH = 13850,
        ID_BROWSE = 13851,
        ID_FOLDER_HELP = 13852,
        ID_PASSIVE_HELP = 13854,
        ID_SCRIPT_MODE = 13862,
        ID_FTP_MODE = 13863,
    };

    WSPage2() = default;
    explicit WSPage2(wxWizard* parent);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    wxRadioButton* scriptModeRadio = nullptr;
    wxRadioButton* ftpModeRadio = nullptr;
    wxStaticBox* accountBox = nullptr;
    wxTextCtrl* serverText = nullptr;
    wxTextCtrl* loginText = nullptr;
    wxTextCtrl* passwordText = nullptr;
    wxCheckBox* passiveCheck = nullptr;
    wxTextCtrl* folderPathText = nullptr;
    wxStaticText* resultLabel = nullptr;

private:
    // The server field without "ftp://", written back into the field.
    wxString TakeServer();
    // Shows what the chosen mode uses, hides the rest and names the login it
    // asks for.
    void ShowMode();
    // Shows the controls of FTP mode, or hides them, with the box's title.
    void ApplyMode(bool ftp);
    void OnModeClick(wxCommandEvent& event);
    void ShowFailure(const wxString& text);
    void OnServerHelpClick(wxCommandEvent& event);
    void OnPassiveHelpClick(wxCommandEvent& event);
    void OnBrowseClick(wxCommandEvent& event);
    void OnFolderHelpClick(wxCommandEvent& event);

    // The server, passive connection and folder path with their labels and
    // buttons: FTP mode's alone.
    std::vector<wxWindow*> ftpOnly_;

    wxDECLARE_DYNAMIC_CLASS(WSPage2);
    wxDECLARE_EVENT_TABLE();
};

// Page 4: default page, PHP extension and file permissions.
class WSPage3 : public wxWizardPageSimple {
public:
    enum { ID_DEFAULT_PAGE = 13859, ID_PHP_EXTENSION = 13860, ID_PERMISSIONS = 13861 };

    WSPage3() = default;
    explicit WSPage3(wxWizard* parent);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    wxChoice* defaultPageList = nullptr;
    wxChoice* phpExtensionList = nullptr;
    wxChoice* permissionsList = nullptr;

    wxDECLARE_DYNAMIC_CLASS(WSPage3);
};
