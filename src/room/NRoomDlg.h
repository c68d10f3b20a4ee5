// The meeting room: the room record, the owner of its meetings and of its site
// connection, and (through the faces built in other files) its storage, its
// site files and its properties dialog. The record's rules live in RoomRules.h.
// GUI thread only.
#pragma once

#include "meeting/MeetingRoom.h"
#include "net/SiteConnection.h"
#include "util/VersionNumber.h"

#include <cstdint>
#include <functional>
#include <vector>
#include <wx/dialog.h>

class BackgroundFile;
class NMeetingInfoDlg;
class NProfileDlg;
class wxBitmap;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxCloseEvent;
class wxColour;
class wxComboBox;
class wxCommandEvent;
class wxPanel;
class wxStaticBitmap;
class wxStaticBox;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;
class wxTextUrlEvent;

class NRoomDlg : public wxDialog, public MeetingRoom {
public:
    NRoomDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = wxString(),
             const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    ~NRoomDlg() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
                const wxSize& size, long style);

    // MeetingRoom
    int GetRoomId() const override { return RoomID; }
    bool IsLoginAsHost() const override { return LoginAsHost; }
    long long GetUploadLimit() const override { return upload_max_filesize; }
    SiteConnection& GetSite() override { return site; }
    wxString GetRoomURL() const override { return RoomURL; }
    wxString GetLogin() const override { return Login; }
    wxString GetPassword() const override { return Password; }
    // A free id from 1000 to 9999; 0 when all 9000 are taken (the caller
    // refuses the new meeting).
    int NewMeetingID() override;
    bool HasMeetingTitled(const wxString& title, const NMeetingInfoDlg* except) const override;
    wxString GetDefaultPage() const override { return defaultPage; }
    wxString GetPhpExt() const override { return PhpExt; }
    // Empty for the translated word "Default".
    wxString GetFilePermissions() const override;
    wxString GetScriptFileName(const wxString& name) const override;
    // The room's templates, host card and viewer choices as its meetings publish them.
    RoomPublishing GetPublishing() const override;

    wxString GetRoomName() const { return roomname; }
    void SetRoomName(const wxString& text) { roomname = text; }
    wxString GetFTPServer() const { return FTPServer; }
    void SetFTPServer(const wxString& text) { FTPServer = text; }
    wxString GetFTPFolder() const { return FTPFolder; }
    void SetFTPFolder(const wxString& text) { FTPFolder = text; }
    wxString GetFTPLogin() const { return FTPLogin; }
    void SetFTPLogin(const wxString& text) { FTPLogin = text; }
    wxString GetFTPPassword() const { return FTPPassword; }
    void SetFTPPassword(const wxString& text) { FTPPassword = text; }
    void SetRoomURL(const wxString& text) { RoomURL = text; }
    wxString GetDescription() const { return description; }
    void SetDescription(const wxString& text) { description = text; }
    wxString GetHostName() const { return hostname; }
    void SetHostName(const wxString& text) { hostname = text; }
    wxString GetHostTitle() const { return hosttitle; }
    void SetHostTitle(const wxString& text) { hosttitle = text; }
    wxString GetHostCompany() const { return hostcompany; }
    void SetHostCompany(const wxString& text) { hostcompany = text; }
    wxString GetHostEmail() const { return hostemail; }
    void SetHostEmail(const wxString& text) { hostemail = text; }
    wxString GetHostPhone() const { return hostphone; }
    void SetHostPhone(const wxString& text) { hostphone = text; }
    void SetHostStatus(const wxString& text) { hoststatus = text; }
    wxString GetHostVoIPService() const { return hostiphone; }
    void SetHostVoIPService(const wxString& text) { hostiphone = text; }
    wxString GetHostVoIPID() const { return hostiphoneid; }
    void SetHostVoIPID(const wxString& text) { hostiphoneid = text; }
    void SetLogin(const wxString& text) { Login = text; }
    void SetPassword(const wxString& text) { Password = text; }
    wxString GetBanner() const { return banner; }
    void SetBanner(const wxString& text) { banner = text; }
    wxString GetLogo() const { return logo; }
    void SetLogo(const wxString& text) { logo = text; }
    wxString GetPicture() const { return pict; }
    void SetPicture(const wxString& text) { pict = text; }
    wxString GetMusic() const { return music; }
    void SetMusic(const wxString& text) { music = text; }
    wxString GetViewerBackground() const { return viewerbg; }
    wxString GetFont() const { return font; }
    wxString GetRedirectURL() const { return redirecturl; }
    void SetDefaultPage(const wxString& text) { defaultPage = text; }
    void SetPhpExt(const wxString& text) { PhpExt = text; }
    void SetFilePermissions(const wxString& text) { fileperms = text; }
    void SetSaveEnabled(bool on) { saveEnabled = on; }

    // Ids.
    void NewRoomID();

    // Host id and code sent to the site: in FTP mode HostID/HostCode, in
    // script mode the site login and password.
    wxString GetHostID() const { return ftpEnabled ? HostID : FTPLogin; }
    wxString GetHostCode() const { return ftpEnabled ? HostCode : FTPPassword; }

    // Names and addresses.
    wxString GetFtpServerURL() const { return wxString::Format("ftp://%s", FTPServer); }
    // "nh<host id>.php", whatever the room's extension.
    wxString GetHostFileName() const { return wxString::Format("nh%s.php", GetHostID()); }
    wxString GetSiteURL() const;
    wxString GetPictureURL() const;
    wxString GetBannerURL() const;
    wxString GetMusicURL() const;
    wxString GetLogoURL() const;

    // Site queries (busy cursor). False when the request failed.
    // ProbeHostFile: true when the room's host file holds its code, which the
    // file service checks; the room's host id and code become the connection's login.
    bool ProbeHostFile(wxString& reply);
    bool GetIPAddress(wxString& address);
    bool GetServerTime(long& time);

    // The background of the main window's list this room uses, or null (not owned).
    BackgroundFile* FindViewerBackground() const;

    // Storage in the settings and the local room file.
    bool SaveSettings();
    bool LoadSettings();
    void DeleteSettings();
    bool SaveRoomFile(const wxString& path);
    // False when the file cannot be read, or holds values that cannot be a
    // room (reported with a message); the room is then unchanged.
    bool LoadRoomFile(const wxString& path);
    void CopyProfile(const NProfileDlg& profile);

    // Room files on the site and site queries.
    bool LoadFromSite(int flags);
    bool LoadMeetings();
    bool LoadMeetingList();
    bool CheckPhp(wxString& reply);
    bool GetSiteVersion(wxString& reply);

    // Publishing the room folder (room publishing). Each reports its own
    // failures. CreateRoomFolder leaves the connection at the site folder;
    // the others work relative to the room folder (PointAtRoomFolder).
    bool CreateRoomFolder(bool create);
    int CountRoomFiles();
    bool CheckFolderPermissions();
    bool UpdateRoomFiles(int flags);
    wxString GetVCard() const;
    // Publishes what flags name; true when all of it was done (a failure or a
    // cancel has been reported or was the user's own).
    bool UpdateRoom(int flags);
    // Points the connection at the site folder (no script sub-folder) with the
    // host id and code, or back at the room folder.
    void PointAtSiteFolder();
    void PointAtRoomFolder();
    // Uploads the text as UTF-8 into the room folder (FTP or file service).
    bool UploadRoomText(const wxString& name, const wxString& text);
    // The style sheet step of UpdateRoomFiles; false only when the upload failed.
    bool UploadStyleSheet();

    // Page templates: the path each kind uses, the filled room page, the
    // template builder and the choice of an existing template.
    wxString GetRoomTemplate() const;
    wxString GetMeetingTemplate() const;
    wxString GetRegistrationTemplate() const;
    bool FillRoomPage(const wxString& templatePath, const wxString& pictureUrl, wxString& page);
    wxString BuildTemplate(const wxString& builderFile, int kind);
    // Writes the builder base file with the checked sections filled in; "" (reported) on failure.
    wxString WriteBuilderTemplate(const wxString& builderFile, int kind, const std::vector<bool>& checked,
                                  const wxString& path);
    wxString SelectTemplateFile(const wxString& current);

    // Handlers of the dialog's template buttons and font list; the dialog face
    // creates the controls below and binds the handlers.
    void OnNewRoomTemplateClick(wxCommandEvent& event);
    void OnSelectRoomTemplateClick(wxCommandEvent& event);
    void OnNewMeetingTemplateClick(wxCommandEvent& event);
    void OnSelectMeetingTemplateClick(wxCommandEvent& event);
    void OnNewRegistrationTemplateClick(wxCommandEvent& event);
    void OnSelectRegistrationTemplateClick(wxCommandEvent& event);
    void OnFontSelected(wxCommandEvent& event);
    wxTextCtrl* roomTemplateField = nullptr;
    wxTextCtrl* meetingTemplateField = nullptr;
    wxTextCtrl* registrationTemplateField = nullptr;
    wxChoice* fontChoice = nullptr;
    wxStaticText* fontSampleLabel = nullptr;

    // The dialog face: five pages bound to the record's fields.
    void CreateControls();
    // The controls are made at the first showing or transfer: the main window
    // keeps a record for every room and only the one being edited needs them.
    void EnsureFace();
    int ShowModal() override;
    bool Show(bool show = true) override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    // Refills the background list from the main window's list (an empty entry first).
    void FillBackgroundChoice();
    // The background's picture (the in-progress one when it loads, else the
    // waiting one) in the preview; the blank picture for null or none.
    void ShowBackgroundPreview(const BackgroundFile* background);
    static wxBitmap GetBitmapResource(const wxString& name);

    void OnCloseWindow(wxCloseEvent& event);
    void OnOkClick(wxCommandEvent& event);
    void OnCancelClick(wxCommandEvent& event);
    void OnHelpClick(wxCommandEvent& event);
    void OnFontColorClick(wxCommandEvent& event);
    void OnBgColorClick(wxCommandEvent& event);
    void OnSeeAllClick(wxCommandEvent& event);
    void OnBackgroundSelected(wxCommandEvent& event);

    // The handlers that reach files, the site or other windows.
    // The file-open step of the media pickers: true when a file was chosen
    // (its path is then the field's text).
    bool PickFile(wxTextCtrl* field, const wxString& defaultExtension, const wxString& filter);
    void OnSelectBannerClick(wxCommandEvent& event);
    void OnSelectPictureClick(wxCommandEvent& event);
    void OnSelectMusicClick(wxCommandEvent& event);
    void OnSelectLogoClick(wxCommandEvent& event);
    void OnVerifyLoginClick(wxCommandEvent& event);
    void OnCopyProfileClick(wxCommandEvent& event);
    void OnCreateBackgroundClick(wxCommandEvent& event);
    void OnEditBackgroundClick(wxCommandEvent& event);
    void OnDeleteBackgroundClick(wxCommandEvent& event);
    void OnShowHtmlClick(wxCommandEvent& event);
    void OnRoomUrlClick(wxTextUrlEvent& event);

    // Controls of the dialog face (owned by the dialog; null until CreateControls).
    wxTextCtrl* roomNameField = nullptr;
    wxTextCtrl* hostNameField = nullptr;
    wxTextCtrl* hostTitleField = nullptr;
    wxTextCtrl* hostCompanyField = nullptr;
    wxTextCtrl* hostEmailField = nullptr;
    wxTextCtrl* hostPhoneField = nullptr;
    wxComboBox* voipServiceBox = nullptr;
    wxTextCtrl* voipIdField = nullptr;
    wxCheckBox* hostPictureBox = nullptr;
    wxPanel* viewerPage = nullptr;
    wxCheckBox* logoBox = nullptr;
    wxTextCtrl* logoField = nullptr;
    wxChoice* backgroundChoice = nullptr;
    wxStaticBitmap* backgroundPreview = nullptr;
    wxCheckBox* musicBox = nullptr;
    wxTextCtrl* musicField = nullptr;
    wxCheckBox* seeAllBox = nullptr;
    wxCheckBox* sendAllBox = nullptr;
    wxCheckBox* redirectBox = nullptr;
    wxTextCtrl* redirectField = nullptr;
    wxPanel* webPagesPage = nullptr;
    wxCheckBox* bannerBox = nullptr;
    wxTextCtrl* bannerField = nullptr;
    wxWindow* fontColorSwatch = nullptr;
    wxWindow* bgColorSwatch = nullptr;
    wxCheckBox* pictureBox = nullptr;
    wxTextCtrl* pictureField = nullptr;
    wxPanel* templatesPanel = nullptr;
    wxTextCtrl* roomAddressField = nullptr;
    wxBoxSizer* siteColumnSizer = nullptr;
    wxStaticBox* ftpGroupBox = nullptr;
    wxStaticBoxSizer* ftpGroupSizer = nullptr;
    wxTextCtrl* ftpServerField = nullptr;
    wxStaticText* ftpServerLabel = nullptr;
    wxTextCtrl* ftpLoginField = nullptr;
    wxTextCtrl* ftpPasswordField = nullptr;
    wxCheckBox* passiveBox = nullptr;
    wxStaticText* roomFolderLabel = nullptr;
    wxTextCtrl* roomFolderField = nullptr;
    wxStaticText* verifyResultLabel = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;

    // Removes every meeting (their own destructors).
    void ClearMeetings();

    // The site's shared scripts, the stub and the host file (GUI thread; each
    // reports what the user must see). DeployScripts: true when the site's stub
    // is current afterwards. The stub's check tells the site's scripts by the
    // digests of their files: in FTP mode it first sends the scripts, the
    // viewer and the stub when they are missing, do not run or differ from
    // this build's, or always with force; in script mode it names the files
    // that are missing or damaged (false) or differ (a warning, true).
    bool DeployScripts(bool force);
    enum class ScriptsOnSite;
    // The files of the version folder (address versionUrl, ending in "/") to
    // name when the stub fails: what the folder's own check finds missing or
    // damaged, the check's script when that fails too, or the stub when every
    // file is whole; empty when the folder is missing.
    wxArrayString BrokenScripts(const wxString& versionUrl, const wxString& stubName);
    // Asks for the site's HTTP login after a 401 and gives it to the room's
    // transfer. A login to remember is stored at once (a saved room only);
    // one not to remember is kept for this run and its stored copy removed.
    // False when the question was cancelled.
    bool AskHttpLogin();
    // Runs a request of the room's site (step answers whether it worked); a
    // refused login asks for the site's login and runs it again. False when
    // the step failed or the question was cancelled: the site's transfer and
    // reply then say why, for the caller to report. GUI thread only.
    bool WithSiteLogin(const std::function<bool()>& step) override;
    // 1 when the site's scripts are this program's version, 0 when they are
    // another, -1 when the room holds no site version and the site cannot tell.
    int IsSiteVersionCurrent();
    // Writes the host file at path (an FTP path in FTP mode, a path relative to
    // the connection in script mode); an empty path means GetHostFileName. A
    // failure is only logged.
    bool SendHostFile(const wxString& path);
    // The names of the login's host files (see roomrules::IsHostFileNameOf) in
    // an FTP folder, those with a random part first; false when the folder
    // cannot be listed. GUI thread only.
    bool FtpHostFiles(const wxString& folder, wxArrayString& names);
    // Logs in to the room's FTP account, offering a retry in the other
    // (active/passive) mode; may change UsePasv and make FTPFolder relative to
    // the account's home folder.
    bool ConnectFtp();
    // The files under files/scripts (folders beginning with "_" not entered).
    int CountScriptFiles();

    // The room's media (GUI thread, a progress dialog each). UploadFile sends
    // one local file into the room folder under siteName; an empty path is
    // nothing to do.
    bool UploadFile(const wxString& localPath, const wxString& siteName);
    // Sends a logo as a 116 x 30 JPEG (converted when it is not one already).
    bool ConvertLogo(const wxString& localPath, const wxString& siteName);
    // Sends every medium that is still a local file and stores its address;
    // background files only when the site's copy differs in size. Missing
    // files are listed in one message and are no failure.
    bool UploadMedia();
    // Takes the banner's size from its local file, when the banner still is
    // one and the file is a picture; the style sheet sizes the banner by it.
    void MeasureLocalBanner();
    // Takes an unknown banner size from the banner's copy in the room folder
    // (the connection pointed at the room folder).
    void MeasureSiteBanner();

    // Deletes the room's meetings and its folder on the site (the connection
    // pointed at the room folder). Refuses a folder that is not this room's.
    bool DeleteRoomSite();

    // The record. Fields that other parts read and write directly are public.
    wxString roomname;
    wxString FTPServer;
    wxString FTPFolder;
    wxString FTPLogin;
    wxString FTPPassword;
    std::vector<NMeetingInfoDlg*> meetings;  // owned
    int RoomID = 0;
    wxString RoomURL;
    wxString description;
    bool LoginAsHost = true;
    wxString hostname;
    int updatetime = 0;
    wxString hosttitle;
    wxString hostcompany;
    wxString hostemail;
    wxString hostphone;
    wxString myIP;
    wxString Login;
    wxString Password;
    bool RememberLogin = true;  // Login and Password go into the settings
    bool entered = false;
    wxString hoststatus;
    bool openPending = false;
    wxString hostiphone;
    wxString hostiphoneid;
    wxString roompage;
    wxString meetingpage;
    wxString regispage;
    bool hasbanner = false;
    wxString banner;
    int bgcolor = 0xFFFFFF;
    bool haslogo = false;
    wxString logo;
    bool redirect = false;
    wxString redirecturl;
    bool haspict = false;
    wxString pict;
    wxString viewerbg;
    wxString font = "Arial";
    int fontcolor = 0x000000;
    bool EditFTP = true;
    bool hasmusic = false;
    bool seeall = true;
    bool sendall = true;
    wxString music;
    wxString fileperms;
    bool UsePasv = true;
    wxString defaultPage = "index.html";
    wxString PhpExt = "php";
    bool ftpEnabled = true;
    bool hostpict = false;
    SiteConnection site;
    bool saveEnabled = true;
    // PHP limits in bytes, 0 until reported; 64 bits so that 2 GB and more fit.
    int64_t post_max_size = 0;
    int64_t upload_max_filesize = 0;
    wxString HostID;
    wxString HostCode;
    VersionNumber siteVersion;
    int headerwidth = 0;
    int headerheight = 0;

    // A redirect to the deployment's own end page is no redirect: cleared.
    void DropDefaultEndPage();

private:
    void SetDefaults();
    // The main window's background at the list's selection; null for the
    // empty first entry or none.
    BackgroundFile* SelectedBackground() const;
    // True when the folder the deletion would empty is this room's own: named
    // by the room address's last segment, and holding the room's host file or
    // its nmeetingroom.xml.
    bool IsOwnSiteFolder();
    // The two ways DeleteRoomSite removes the room folder once its meetings are gone.
    bool DeleteRoomFolderByFtp();
    bool DeleteRoomFolderByScript();

    wxDECLARE_CLASS(NRoomDlg);
    wxDECLARE_EVENT_TABLE();
};

// The link text of a link event of the field; empty unless a left-button press.
wxString GetUrlFromEvent(const wxTextUrlEvent& event, const wxTextCtrl* field);
// 0xRRGGBB as a colour.
wxColour IntToColour(int value);
// The 128 x 96 grey picture of an empty background preview, made once.
const wxBitmap& BlankPreviewBitmap();

// Title order of two meetings (character codes, case counts): -1, 0 or 1.
int CompareListedMeetings(const NMeetingInfoDlg& first, const NMeetingInfoDlg& second);
