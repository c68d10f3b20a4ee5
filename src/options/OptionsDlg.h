// The options dialog, which is also the program's store of options: meeting
// web site, audio conference, video conference, alert sounds, network and
// remote control. The main window keeps one for the whole run; its members are
// the options between showings, kept in the settings group "/Options", and the
// getters give the rest of the program the values it needs.
#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/string.h>

class FtpProfile;
class wxBoxSizer;
class wxButton;
class wxChoice;
class wxFlexGridSizer;
class wxNotebook;
class wxPanel;
class wxRadioBox;
class wxRadioButton;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;
struct VideoServer;
struct RelayServer;
// One text field of a listed relay server.
using RelayServerField = wxString RelayServer::*;

// The address of the audio-conference service, taken from the product
// initialisation file by each NOptionsDlg::LoadSettings; never cleared.
extern wxString AudioServiceUrl;
// Keeps the login test and the audio-service requests from starting inside one
// another's modal loops. A plain flag, GUI thread only.
extern bool OptionsBusy;

class NOptionsDlg : public wxDialog {
public:
    enum {
        ID_NOTEBOOK = 10501,
        ID_AUDIO_SERVICE_RADIO = 10502,
        ID_OTHER_AUDIO_RADIO = 10503,
        ID_REQUEST_NUMBER = 10504,
        ID_VERIFY_NUMBER = 10505,
        ID_DELETE_NUMBER = 10506,
        ID_SOUNDS_PAGE = 10507,
        ID_ATTENDEE_SOUND = 10508,
        ID_MESSAGE_SOUND = 10510,
        ID_RAISE_HAND_SOUND = 10512,
        ID_OK = 10514,
        ID_CANCEL = 10515,
        ID_HELP = 10516,
        ID_SITE_PROFILE = 10517,
        ID_WEB_SITE_PAGE = 10518,
        ID_HOSTING_RADIO = 10519,
        ID_HOSTING_SERVICE = 10520,
        ID_EDIT_PROFILE = 10521,
        ID_VIDEO_PAGE = 10522,
        ID_OWN_SITE_RADIO = 10523,
        ID_PROXY_SERVER = 10524,
        ID_AUDIO_PAGE = 10525,
        ID_VIDEO_HOST_RADIO = 10526,
        ID_DELETE_PROFILE = 10527,
        ID_VIDEO_SERVER_CHOICE = 10528,
        ID_VIDEO_SERVER_RADIO = 10529,
        ID_VIDEO_SERVER_URL = 10530,
        ID_START_VIDEO = 10531,
        ID_TEST_URL = 10532,
        ID_VERIFY_LOGIN = 10533,
        ID_ADD_PROFILE = 10534,
        ID_CONNECT = 10535,
        ID_AUDIO_SERVICE = 10536,
        ID_IMPORT_PROFILE = 10537,
        ID_EXPORT_PROFILE = 10538,
        ID_PHONE_NUMBER = 10541,
        ID_HOST_CODE = 10542,
        ID_ATTENDEE_CODE = 10543,
        ID_NETWORK_PAGE = 10547,
        ID_REMOTE_CONTROL_PAGE = 10555,
        ID_RELAY_SERVER_URL = 10556,
        ID_RELAY_CLIENT_URL = 10557,
        ID_RELAY_PASSWORD = 10558,
        ID_RELAY_CHOICE = 10559,
        ID_DEF_RELAY_RADIO = 10560,
        ID_OTHER_RELAY_RADIO = 10561,
    };
    // Notebook indices of the two pages a deployment may switch off; the
    // remote-control page goes first, so both indices keep naming their page.
    static constexpr size_t kVideoPageIndex = 2;
    static constexpr size_t kRemoteControlPageIndex = 5;

    // Builds the dialog, loads the options and applies the product
    // initialisation file's overrides. GUI thread.
    NOptionsDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    ~NOptionsDlg() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    // "/Options" and, through the profile operations, "/FtpProfiles"; nothing
    // happens without a settings store. LoadSettings also fills the service,
    // relay and video choices.
    void LoadSettings();
    void SaveSettings();
    // The site profiles of "/FtpProfiles".
    void LoadProfiles();
    void SaveProfiles();

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // Alert sound files: empty for silence. They read the sound choices (a
    // change the user cancelled still counts until the next showing); before
    // the first showing they follow the stored indices.
    wxString GetAttendeeSound() const;
    wxString GetMessageSound() const;
    wxString GetRaiseHandSound() const;
    // Audio-conference numbers of the service or the host's own.
    wxString GetPhoneNumber() const;
    wxString GetAttendeeCode() const;
    // The remote-control relay in use; empty without remote control.
    wxString GetRelayServer() const;
    wxString GetRelayClient() const;
    wxString GetRelayPwd() const;
    // The video server in use; empty without video.
    wxString GetVideoServerUrl() const;
    // The listed video server of VideoHostChoice whatever VideoHost says; none
    // without video. Owned by the product initialisation file.
    const ::VideoServer* GetVideoServer() const;
    // The site profile in use, or none; it stays the dialog's.
    FtpProfile* GetCurrentProfile() const;

    // Own-site profiles. The selected one, or none.
    FtpProfile* GetSelectedProfile() const;
    // The profile whose web folder holds the room at roomUrl (the deepest
    // such folder), or none; it stays the dialog's.
    FtpProfile* FindProfileOfRoom(const wxString& roomUrl) const;
    // Appends a new profile of that name and selects it.
    void AddProfile(const wxString& name);
    // Deletes the selected profile and selects its neighbour.
    void DeleteSelectedProfile();
    // Adds the profile of a ".nfi" file; false, with the reason in the page's status, when it is refused.
    bool ImportProfileFile(const wxString& path);
    // Writes, reads back over HTTP and removes a test file with the profile in
    // use; the outcome stands in the page's status. True when it passed.
    bool VerifyLogin();
    // One request of the audio-conference service with the query; reply is
    // filled in every case. True when the reply is the service's.
    bool AudioServiceRequest(wxString& reply, const wxString& query);

    // The picture of a profile button by name ("img/add.xpm", ...); an empty
    // picture for any other name.
    static wxBitmap GetBitmapResource(const wxString& name);

    // Options; see the settings keys of the same names.
    wxString MessageSound;
    wxString RaiseHandSound;
    wxString AttendeeSound;
    int AttendeeSoundIndex = 0;  // 0 default sound, 1 silence, 2 the user file
    int MessageSoundIndex = 0;
    int RaiseHandSoundIndex = 0;
    int CurrentProfile = 0;
    int CurrentService = 0;
    bool ChooseService = true;
    bool ChooseProfile = false;
    bool DefAudioConf = true;
    bool OtherAudioConf = false;
    int AudioServiceIndex = 0;  // not stored
    wxString RelayServer;
    wxString RelayClient;
    wxString RelayPwd;
    int DefRelayChoice = 0;
    bool DefRelay = true;
    bool OtherRelay = false;
    bool VideoHost = true;
    bool VideoServer = false;
    int VideoHostChoice = 0;
    wxString VideoServerUrl;
    int VideoConfType = 0;     // only stored and written back
    int EnableVideoChoice = 0; // 0 when the meeting starts, 1 manually
    wxString DefPhoneNumber;
    wxString DefHostCode;
    wxString DefAttendeeCode;
    wxString PhoneNumber;
    wxString HostCode;
    wxString AttendeeCode;
    bool RemoteControlEnabled = false;  // set by the constructor, not stored
    bool VideoEnabled = false;          // set by the constructor, not stored

    // Controls, null until CreateControls ran. Removed pages keep theirs.
    wxNotebook* notebook = nullptr;
    wxPanel* webSitePage = nullptr;
    wxRadioButton* hostingRadio = nullptr;
    wxChoice* hostingChoice = nullptr;
    wxRadioButton* ownSiteRadio = nullptr;
    wxBoxSizer* profileGroup = nullptr;
    wxButton* addProfileButton = nullptr;
    wxButton* editProfileButton = nullptr;
    wxButton* importProfileButton = nullptr;
    wxButton* exportProfileButton = nullptr;
    wxButton* deleteProfileButton = nullptr;
    wxChoice* siteProfileChoice = nullptr;
    wxButton* verifyLoginButton = nullptr;
    wxStaticText* webSiteStatus = nullptr;
    wxPanel* audioPage = nullptr;
    wxBoxSizer* audioGroup = nullptr;
    wxRadioButton* audioServiceRadio = nullptr;
    wxChoice* audioServiceChoice = nullptr;
    wxRadioButton* otherAudioRadio = nullptr;
    wxTextCtrl* phoneNumberText = nullptr;
    wxTextCtrl* hostCodeText = nullptr;
    wxTextCtrl* attendeeCodeText = nullptr;
    wxFlexGridSizer* serviceRows = nullptr;
    wxStaticText* audioStatus = nullptr;
    wxBoxSizer* videoGroup = nullptr;
    wxStaticBoxSizer* videoServerBox = nullptr;
    wxRadioButton* videoHostRadio = nullptr;
    wxRadioButton* videoServerRadio = nullptr;
    wxChoice* videoServerChoice = nullptr;
    wxTextCtrl* videoServerText = nullptr;
    wxRadioBox* startVideoBox = nullptr;
    wxChoice* attendeeSoundChoice = nullptr;
    wxChoice* messageSoundChoice = nullptr;
    wxChoice* raiseHandSoundChoice = nullptr;
    wxTextCtrl* testUrlText = nullptr;
    wxButton* connectButton = nullptr;
    wxStaticText* connectResult = nullptr;
    wxPanel* remoteControlPage = nullptr;
    wxRadioButton* defRelayRadio = nullptr;
    wxRadioButton* otherRelayRadio = nullptr;
    wxChoice* relayChoice = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;

    // Handlers, public so that the main window and tests can run them as a click would.
    void OnClose(wxCloseEvent& event);
    void OnOkClick(wxCommandEvent& event);
    void OnCancelClick(wxCommandEvent& event);
    void OnHelpClick(wxCommandEvent& event);
    void OnAudioServiceClick(wxCommandEvent& event);
    void OnOtherAudioConfClick(wxCommandEvent& event);
    void OnAudioServiceSelected(wxCommandEvent& event);
    void OnProxyServer(wxCommandEvent& event);
    void OnConnect(wxCommandEvent& event);
    // Meeting Web Site page and audio-service buttons (site profiles).
    void OnHostingServiceClick(wxCommandEvent& event);
    void OnOwnSiteClick(wxCommandEvent& event);
    void OnProfileSelected(wxCommandEvent& event);
    void OnAddProfileClick(wxCommandEvent& event);
    void OnEditProfileClick(wxCommandEvent& event);
    void OnImportProfileClick(wxCommandEvent& event);
    void OnExportProfileClick(wxCommandEvent& event);
    void OnDeleteProfileClick(wxCommandEvent& event);
    void OnVerifyLoginClick(wxCommandEvent& event);
    void OnRequestNumberClick(wxCommandEvent& event);
    void OnVerifyNumberClick(wxCommandEvent& event);
    void OnDeleteNumberClick(wxCommandEvent& event);
    void OnSoundSelected(wxCommandEvent& event);

private:
    void Init();
    void CreateControls();
    wxPanel* CreateWebSitePage();
    wxPanel* CreateAudioPage();
    wxPanel* CreateVideoPage();
    wxPanel* CreateSoundsPage();
    wxPanel* CreateNetworkPage();
    wxPanel* CreateRemoteControlPage();

    void ApplyInitFile();
    void FillSoundChoices();
    // Stored indices come from older or edited settings: each is brought into
    // the entries its control holds.
    void ClampStoredIndices();
    void FillServerChoices();

    void ShowNumbers(const wxString& phone, const wxString& hostCode, const wxString& attendeeCode);
    void KeepShownNumbers(wxString& phone, wxString& hostCode, wxString& attendeeCode) const;
    void SetNumbersEditable(bool editable);
    // The three fields as the service takes them (the phone number without
    // dashes); true when none is empty.
    bool ReadServiceNumbers(wxString& phone, wxString& hostCode, wxString& attendeeCode) const;
    void ShowServiceRows(bool show);
    // The relay field of the listed entry in use, else the own value.
    wxString RelayValue(RelayServerField field, const wxString& own) const;
    wxString SoundFor(const wxChoice* choice, int storedIndex, const wxString& userFile,
                      const wxString& defaultFile) const;

    wxDECLARE_CLASS(NOptionsDlg);
    wxDECLARE_EVENT_TABLE();
};
