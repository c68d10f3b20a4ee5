// The program's main window: menus, toolbar, the notebook of meeting pages,
// the header strip and information panel, and every host command's handler.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/bmpbndl.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/weakref.h>

#include "mainframe/ListSort.h"
#include "mainframe/MainFrameHost.h"
#include "mainframe/SiteLogNames.h"

class wxBitmapButton;
class wxBoxSizer;
class wxChoice;
class wxComboBox;
class wxMenu;
class wxPanel;
class wxStaticText;
class wxTextCtrl;

class MainToolBar;
class NMainStatusBar;
class ListLabelEditEnd;
class ReportGather;
class NTextCtrl;
class PresentationChoice;
class ThumbnailGrid;
struct PresentationItem;
class wxTextUrlEvent;

// Kept dialogs and objects of later subsystems (see PendingDialogs.h).
class NOptionsDlg;
class NMikeCheckDlg;
class NProfileDlg;
class NPollDlg;
// Types that arrive with the rooms, meetings, sharing, audio and messenger
// subsystems; the window holds only pointers to them, all null until then.
class NRoomDlg;
class NMeetingInfoDlg;
class NSharedFrm;
class SiteProgress;
class UploadSpool;
struct SharingSessionInfo;
class NQuestionDlg;
class NPollResultsDlg;
class Mp3Recorder;
class WaveRecorder;
class WaveEchoRecorder;
class WebLinks;
class SkypeLink;
class SiteConnection;
struct PollQuestion;
class BackgroundFile;
class FtpProfile;
class Registration;
class Attendee;
struct MeetingNotice;

// Set while a guarded handler of the main window runs. GUI thread only.
extern bool MainFrameBusy;

class NMainFrm : public wxFrame {
    wxDECLARE_DYNAMIC_CLASS(NMainFrm);
    wxDECLARE_EVENT_TABLE();

public:
    // Pending control updates, applied by UpdateControls.
    enum UpdateBits : unsigned {
        UPDATE_ROOM = 0x001,
        UPDATE_MEETING_STARTED = 0x004,
        UPDATE_MEETING_ENDED = 0x008,
        UPDATE_PRESENTER_ON = 0x010,
        UPDATE_PRESENTER_OFF = 0x020,
        UPDATE_MEETINGS = 0x040,
        UPDATE_SHARING_ON = 0x200,
        UPDATE_SHARING_OFF = 0x400,
        UPDATE_TITLE = 0x800,
    };

    NMainFrm();
    // Builds the whole window without showing it.
    NMainFrm(wxWindow* parent, wxWindowID id, const wxString& title,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 500),
             long style = wxDEFAULT_FRAME_STYLE);
    ~NMainFrm() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);
    void CreateControls();

    // The built-in picture registered under an "img/..." name; a null bitmap
    // for any other name. Nothing is read from disk.
    static wxBitmapBundle GetBitmapResource(const wxString& name);

    // Appends the keyboard shortcuts to the menu labels that have one.
    void AppendAccelerators();

    // Start-up: called once after the window is shown.
    void Initialize(bool loadRooms);
    void RunStartupTasks(bool showWelcomePage, bool checkNewVersion);

    // External commands. A command is a record: the word, its argument, the
    // response file named on its command line and whether that line came as
    // a link. SetCommand stores it for the idle handler, which carries it out;
    // each record is answered once, into its own file. One ordinary command
    // waits at a time: a newer one replaces it, and the replaced one is
    // answered "ERROR". A quit or an end, once waiting, stays until it is
    // carried out: an ordinary command that arrives behind it is answered
    // "ERROR" at once, and a later quit or end waits behind it. An empty word
    // (a line that only showed or hid the window) stores nothing. The
    // two-argument form takes the application's response file and a line
    // that did not come as a link. GUI thread only: the single-instance
    // channel hands commands over to the GUI thread first.
    void SetCommand(const wxString& word, const wxString& argument, const wxString& responseFile,
                    bool fromLink);
    void SetCommand(const wxString& word, const wxString& argument);
    // True while a quit or an end waits to be carried out. A task that asked
    // a question cancels itself when this is true once the question is closed:
    // the leave answered the question as Cancel, and nothing may be started,
    // sent or published because of that answer.
    bool IsLeavePending() const;
    // false minimises; true restores, shows and raises the window.
    void ShowMainWindow(bool show);
    // Writes "OK" or "ERROR" (and the text after a blank) as UTF-8 into file;
    // false when no file was named or it could not be written.
    static bool WriteCommandResult(const wxString& file, bool success, const wxString& text);
    // Called by the handlers of the menu commands that commands post, with
    // their outcome: answers the command being carried out, if any and not
    // yet answered. A user's own choice of the menu command answers nothing.
    void AnswerCommand(bool success, const wxString& text = wxString());

    // The room of entry index of the room list, -1 for the selected one; null when none.
    NRoomDlg* GetRoom(int index) const;

    // The room list. LoadRooms rebuilds it from the settings. EnterRoom runs
    // the site checks of the selected room and loads its meetings; false only
    // when no room is selected (failures are reported and leave the room not
    // entered). OpenRoomAddress selects and enters the entry of the address,
    // or, given a room, replaces that entry with it (or adds it) and enters it.
    // RemoveRoomFromList drops the selected entry and its settings;
    // DeleteRoomWebsite first deletes its site and keeps the entry when that
    // fails.
    void LoadRooms();
    bool EnterRoom(int unused);
    bool OpenRoomAddress(const wxString& text, NRoomDlg* room, int unused);
    void GoToRoomAddress();
    void RefreshMeetings();
    bool DeleteRoomMeetings(NRoomDlg* room);
    void RemoveRoomFromList();
    void DeleteRoomWebsite();
    // The list index of the room with this id; -1 when none.
    int FindRoomIndex(int roomID) const;
    void SelectRoom(int index);
    int GetEnteredRoomIndex() const { return enteredRoomIndex; }
    // Makes a room folder on the site of the current site profile, publishes
    // the room there and adds and enters it; false when no room was added.
    bool CreateRoom();
    // The folder name of a new room with blanks and the like replaced; empty
    // when it is not a plain name of up to 64 letters, digits, '_' and '-'.
    static wxString CleanRoomFolderName(const wxString& text);
    // A new user id: two random numbers in decimal.
    static wxString NewUserID();

    // Room editing and room files. SaveRoom shows the selected host room's
    // properties and republishes what changed; OpenRoomFile adds (or, asked
    // first, replaces) and enters the room of a local room file; ShowRoomPage
    // opens the selected room's page in the browser; ShowAndOpenFile shows the
    // window and opens a room file given by its path.
    void SaveRoom();
    bool OpenRoomFile(const wxString& path);
    void ShowRoomPage();
    void ShowAndOpenFile(const wxString& path);

    void SetUserID(const wxString& id) { userID = id; }
    wxString GetUserID() const { return userID; }
    // The options and profile dialogs the window keeps for the whole run (none before it is built).
    NOptionsDlg* GetOptionsDialog() const { return optionsDlg; }
    // A web login entered for the room at roomUrl: with remember, the site
    // profile that holds the room keeps it (see MeetingHost::KeepSiteLogin).
    void KeepSiteLogin(const wxString& roomUrl, const wxString& user, const wxString& password, bool remember);
    NProfileDlg* GetProfileDialog() const { return profileDlg; }
    // The help, update and report addresses; owned by the window.
    const WebLinks* GetWebLinks() const { return webLinks.get(); }
    void SetIPAddress(const wxString& address) { ipAddress = address; }

    // Control state.
    void SetUpdateMask(unsigned mask) { updateMask = mask; }
    unsigned GetUpdateMask() const { return updateMask; }
    // Adds requests to those not yet applied; of two opposite requests
    // (started/ended, presenter on/off, sharing on/off) the later one stays.
    void RequestUpdate(unsigned bits);
    void UpdateControls();
    void ShowInformation(bool show);
    void RemovePageByText(const wxString& text);

    void SaveSettings();
    void LoadSettings();
    // Rebuilds the viewer-background list from res/backgrounds/ and the user's own.
    void LoadBackgrounds();
    // The stored window rectangle with each value outside its range replaced:
    // x 0..4096 else 100, y 0..2048 else 100, width 0..4096 else 400, height
    // 0..2048 else 400.
    static wxRect ClampWindowRect(long x, long y, long width, long height);

    // Mutes input 0 or 1 of the meeting audio (status bar buttons).
    void SetMute(int input, bool mute);
    // Sends a file into the running meeting (dropped files, Send File...).
    bool SendFile(const wxString& path);

    bool IsMeetingRunning() const { return meetingRunning; }
    // Selects the meeting in the meetings list and starts it (its scheduled start came).
    void StartScheduledMeeting(NMeetingInfoDlg& meeting);
    int GetRecordChoice() const { return recordChoice; }
    NMainStatusBar* GetMainStatusBar() const { return statusBar; }

    // Meetings page: the meetings of the entered room, their rows and commands.
    // The accessors answer null (or 0, -1) when there is no room, row or meeting.
    NMeetingInfoDlg* FindMeeting(int id, int* position = nullptr) const;
    int GetMeetingIdOfRow(long row) const;
    long FindMeetingRow(int id) const;
    long GetMeetingRow(const NMeetingInfoDlg* meeting) const;
    NMeetingInfoDlg* GetSelectedMeeting(int* position = nullptr, long row = -1) const;
    NMeetingInfoDlg* FindMeetingByName(const wxString& title) const;
    // Shows the meetings of the entered room, keeping the selected one.
    void FillMeetingsList();
    // Makes a meeting (kind 0) or recording (kind 2) in the selected room, on
    // the site and saved; null when none was made (reported). Within an
    // operation whose display (given) steers the requests it opens none of
    // its own.
    NMeetingInfoDlg* CreateMeeting(const wxString& title, const NMeetingInfoDlg* source, int kind, bool webcast,
                                   SiteProgress* display = nullptr);
    // The meeting the window runs or ran last; forgotten when the meeting is destroyed.
    NMeetingInfoDlg* GetCurrentMeeting() const { return currentMeeting.get(); }
    void SetCurrentMeeting(NMeetingInfoDlg* meeting, bool running);
    // The context menu of the meetings list once it was first shown.
    wxMenu* GetMeetingPopupMenu() const { return meetingPopupMenu.get(); }
    wxString GetInformationText() const;
    // A recording's export file name: the title's first 30 characters with
    // blanks and slashes made "_".
    static wxString SuggestExportName(const wxString& title);
    // The invitation's detail lines (schedule, telephone, VoIP), each CR LF ended.
    static wxString InvitationDetails(const NMeetingInfoDlg& meeting);

    // Handlers whose work is built with later subsystems record their name
    // here when they run (and log it), so the routing can be checked.
    const std::vector<wxString>& GetPendingCalls() const { return pendingCalls; }
    void ClearPendingCalls() { pendingCalls.clear(); }

    // Presentations page, poll exchange, clicked addresses and chat.
    // The live-meeting values that the poll exchange and the chat read; a
    // meeting start sets them, tests set them directly.
    void SetLiveMeetingState(bool running, NMeetingInfoDlg* meeting, const wxString& host,
                             const wxString& presenter, int mode);

private:
    void Init();
    void CreateMenuBar();
    void BuildLanguageMenu();
    wxPanel* CreateMeetingsPage();
    wxPanel* CreateAttendeesPage();
    wxPanel* CreateMessagesPage();
    wxPanel* CreatePresentationsPage();
    wxPanel* CreateRegistrationsPage();
    wxPanel* CreateReportsPage();
    // The request the empty search field shows, and a width that shows it whole.
    void SetReportSearchHint();
    wxPanel* CreateLivePage();
    void CreateHeaderStrip();
    void CreateInfoPanel();
    void SetUpLists();
    void QueuePageChanged();
    void EnableItems(std::initializer_list<int> ids, bool enable);
    void EnableTools(std::initializer_list<int> ids, bool enable);
    void EnableRoomCreation(const DeploymentSwitches& config);
    void ProcessCommand();
    // A session file named by a link first asks the user, naming its meeting
    // and where the screen would go.
    bool JoinSharingSession(const wxString& pathOrUrl, bool fromLink);
    // Whether an address is on the server of one of the listed rooms; a
    // session file named by a link must be.
    bool IsOwnSite(const wxString& address) const;
    bool RefuseForeignLinkSession(const wxString& address);
    // The login of a joined session file's site is used for that site only.
    void KeepJoinedLoginFor(const wxString& siteRoot);
    // Asks for the new room's folder until the name is usable; empty on Cancel.
    wxString AskRoomFolderName(const FtpProfile& profile);
    // The information box about a failed network request with its error text;
    // for a site on this computer (address) it names the command that starts it.
    void ShowNetworkMessage(const wxString& error, const wxString& address = wxString());

    // Stand-in body of a handler whose Part is built later: honours the busy
    // flag when guarded, records the call and, for the commands that answer
    // an external command, answers "ERROR" because nothing was done.
    enum class Guard { None, Take };
    enum class Answer { None, Error };
    void Pending(const char* name, Guard guard, Answer answer = Answer::None);

    // Meetings page (see the public accessors).
    void MeetingRowSelected(long row);
    void MeetingRowDeselected();
    void ShowMeetingProperties();
    void DeleteMeeting();
    // The meeting and room texts of the information panel.
    wxString DescribeMeeting(const NMeetingInfoDlg& meeting) const;

    // The slides, reports and registrations pages, the information panel,
    // the sharing mode and the meeting's end.
    void FillSlidesView();
    void RemoveTemporaryPresentations();
    void RefreshPresentations();
    void UpdateSlideTools(long row);
    void LoadReports();
    void LoadRegistrations();
    // Whether the meeting's folder on the site holds registrations.
    static bool HasRegistrations(NRoomDlg& room, const NMeetingInfoDlg& meeting);
    void UpdateInformation(long item, const wxString& pageName);
    void SetSharingMode(int mode, bool announce);
    bool EndMeeting(bool ask);
    // Waits, with the windows painted, until the audio and screen spools have
    // sent what waits, showing value and what is left on display (may be
    // null); the display's Cancel stops the wait. How many pieces were left
    // unsent. GUI thread only.
    size_t SendWaitingPieces(SiteProgress* display, int value);

    // Presentations page, poll exchange, clicked addresses and chat.
    bool LoadPresentations(NRoomDlg* room, PresentationChoice* choice);
    void DeletePresentation(int index, bool confirm, bool fromSite);
    void DeletePresentationFromSite(const PresentationItem& item, const wxString& name, NRoomDlg& room);
    bool ImportPresentationFile(const wxString& path);
    // 0 uploaded, 1 cancelled, 2 failed or nothing uploaded.
    int UploadImportedPresentation(PresentationItem& item, const wxString& localFolder, NRoomDlg& room);
    // Selects the slide step rows away from the selected one (Previous, Next).
    void MoveSlideSelection(int step);
    // Rebuilds the rows of the slides view for the selected presentation.
    void FillSlideRows(PresentationItem& item);
    // Forgets the slides view's pictures and rows before a presentation goes.
    void ClearSlidesView();
    // The slides view shows its slides as pictures (slidesGrid) or as rows
    // (slidesList); both hold every slide, the shown one the selection.
    // The selected slide's row in the shown view, or -1.
    long GetSelectedSlide() const;
    // Selects row (-1: nothing) in the shown view and scrolls to it; the view
    // reports the selection as a user's would.
    void SelectSlideRow(long row);
    // The window of the shown view.
    wxWindow* GetSlidesView() const;
    // Shows the pictures (icons true) or the rows; the selection goes along.
    void ShowSlidesAs(bool icons);
    wxString GetMessageRecipient() const;
    void SendChatMessage();
    // Opens an address clicked in one of the window's texts.
    void OpenClickedAddress(wxTextUrlEvent& event, wxTextCtrl* text, bool newWindow, bool roomPage,
                            wxWindow* focus);

    // Window events.
    void OnClose(wxCloseEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnInfoButton(wxCommandEvent& event);

    // File menu.
    void OnNewRoom(wxCommandEvent& event);
    void OnNewMeeting(wxCommandEvent& event);
    void OnSaveRoomFile(wxCommandEvent& event);
    void OnOpenRoomFile(wxCommandEvent& event);
    void OnImportRecording(wxCommandEvent& event);
    void OnExportRecording(wxCommandEvent& event);
    void OnViewRoomPage(wxCommandEvent& event);
    void OnUpdateRoom(wxCommandEvent& event);
    void OnLoadLanguageFile(wxCommandEvent& event);
    void OnSelectLanguage(wxCommandEvent& event);
    void OnNewLanguageFile(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    // Edit menu.
    void OnDelete(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void OnRoomProperties(wxCommandEvent& event);
    void OnMeetingProperties(wxCommandEvent& event);
    void OnProfile(wxCommandEvent& event);
    void OnOptions(wxCommandEvent& event);
    // Meeting menu.
    void OnStartMeeting(wxCommandEvent& event);
    void OnEndMeeting(wxCommandEvent& event);
    void OnSendInvitation(wxCommandEvent& event);
    void OnShowInformation(wxCommandEvent& event);
    void OnShowViewer(wxCommandEvent& event);
    void OnImportPresentation(wxCommandEvent& event);
    void OnShareScreen(wxCommandEvent& event);
    void OnShareWhiteboard(wxCommandEvent& event);
    void OnSharePicture(wxCommandEvent& event);
    void OnSendScreenshot(wxCommandEvent& event);
    void OnSendFile(wxCommandEvent& event);
    void OnMainmenuPollClick(wxCommandEvent& event);
    // Tools menu.
    void OnRoomCheck(wxCommandEvent& event);
    void OnAudioDevices(wxCommandEvent& event);
    void OnRecordAsk(wxCommandEvent& event);
    void OnRecordAlways(wxCommandEvent& event);
    void OnRecordNever(wxCommandEvent& event);
    void OnMuteAudio1(wxCommandEvent& event);
    void OnMuteAudio2(wxCommandEvent& event);
    // Help menu.
    void OnHelpContents(wxCommandEvent& event);
    void OnFaq(wxCommandEvent& event);
    void OnCheckForUpdates(wxCommandEvent& event);
    void OnReportProblem(wxCommandEvent& event);
    void OnSendFeedback(wxCommandEvent& event);
    void OnCurrentLog(wxCommandEvent& event);
    void OnPreviousLog(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    // Opens a link to the maker's pages; an empty one opens nothing.
    void OpenWebLink(const wxString& link) const;
    // Disables the Help menu's items of services that have no address in
    // this installation, the reason in their help text; enables the others.
    void ShowServiceAvailability();
    // Context menus.
    void OnEditMeeting(wxCommandEvent& event);
    void OnViewWebPage(wxCommandEvent& event);
    void OnAttendeeActivated(wxCommandEvent& event);
    void OnPromoteToPresenter(wxCommandEvent& event);
    void OnAllowDrawing(wxCommandEvent& event);
    void OnSkypeCall(wxCommandEvent& event);
    void OnUnraiseHand(wxCommandEvent& event);

    // Main toolbar tools that run a menu command's handler.
    void OnInviteTool(wxCommandEvent& event);
    void OnStartTool(wxCommandEvent& event);
    void OnStopTool(wxCommandEvent& event);
    void OnShareScreenTool(wxCommandEvent& event);
    void OnWhiteboardTool(wxCommandEvent& event);
    void OnSharePictureTool(wxCommandEvent& event);
    void OnSendScreenshotTool(wxCommandEvent& event);
    void OnSendFileTool(wxCommandEvent& event);
    void OnPollTool(wxCommandEvent& event);

    // Meetings page.
    void OnRoomSelected(wxCommandEvent& event);
    void OnGoToRoom(wxCommandEvent& event);
    void OnRoomAddressTyped(wxCommandEvent& event);
    void OnEditRoomButton(wxCommandEvent& event);
    void OnDeleteRoom(wxCommandEvent& event);
    void OnRefreshMeetings(wxCommandEvent& event);
    void OnMeetingSelected(wxListEvent& event);
    void OnMeetingDeselected(wxListEvent& event);
    void OnMeetingLabelEditBegin(wxListEvent& event);
    void OnMeetingLabelEditEnd(wxListEvent& event);
    void OnMeetingActivated(wxListEvent& event);
    void OnMeetingsListKeyDown(wxListEvent& event);
    void OnMeetingsListRightClick(wxListEvent& event);
    void OnMeetingsColumnClick(wxListEvent& event);
    // Links in the four address and message texts.
    void OnMeetingUrlClicked(wxTextUrlEvent& event);
    void OnMessageUrlClicked(wxTextUrlEvent& event);
    void OnLiveUrlClicked(wxTextUrlEvent& event);
    void OnInfoUrlClicked(wxTextUrlEvent& event);
    // Attendees and Messages pages.
    void OnAttendeeSelected(wxListEvent& event);
    void OnAttendeeDeselected(wxListEvent& event);
    void OnAttendeeActivated(wxListEvent& event);
    void OnAttendeeRightClick(wxListEvent& event);
    void OnAttendeeColumnClick(wxListEvent& event);
    void OnMessageTextChanged(wxCommandEvent& event);
    void OnSendMessage(wxCommandEvent& event);
    // Presentations page.
    void OnSlideSelected(wxListEvent& event);
    void OnSlidesKeyDown(wxListEvent& event);
    void OnSlideDeselected(wxListEvent& event);
    void OnSlideActivated(wxListEvent& event);
    void OnPresentationSelected(wxCommandEvent& event);
    void OnImportPresentationTool(wxCommandEvent& event);
    void OnDeletePresentation(wxCommandEvent& event);
    void OnRefreshSlidesTool(wxCommandEvent& event);
    void OnIconView(wxCommandEvent& event);
    void OnListView(wxCommandEvent& event);
    void OnPreviousSlide(wxCommandEvent& event);
    void OnNextSlide(wxCommandEvent& event);
    // Registrations page.
    void OnRegistrationSelected(wxListEvent& event);
    void OnRegistrationDeselected(wxListEvent& event);
    void OnRegistrationColumnClick(wxListEvent& event);
    void OnShowRegistrations(wxCommandEvent& event);
    void OnShowRegistrations(wxListEvent& event);
    void OnRegistrationMeetingChosen(wxCommandEvent& event);
    void OnRefreshRegistrations(wxCommandEvent& event);
    // Reports page.
    void OnReportSelected(wxListEvent& event);
    void OnReportDeselected(wxListEvent& event);
    void OnShowReports(wxCommandEvent& event);
    void OnShowReports(wxListEvent& event);
    void OnSearchEnter(wxCommandEvent& event);
    void OnSearchReports(wxCommandEvent& event);
    void OnRefreshReports(wxCommandEvent& event);

    // The window's own event types.
    void OnMeetingStarted(wxCommandEvent& event);
    void OnDocumentSent(wxCommandEvent& event);
    void OnAttendeeJoined(wxCommandEvent& event);
    void OnMessageReceived(wxCommandEvent& event);
    void OnScreenShared(wxCommandEvent& event);
    void OnScreenSharingEnded(wxCommandEvent& event);
    void OnAttendeesChanged(wxCommandEvent& event);
    void OnUrlSent(wxCommandEvent& event);
    void OnSlideSent(wxCommandEvent& event);
    void OnCloseViewer(wxCommandEvent& event);
    void OnAttendeeLeft(wxCommandEvent& event);
    void OnQuestionReceived(wxCommandEvent& event);
    void OnQuestionEnded(wxCommandEvent& event);
    void OnPollResults(wxCommandEvent& event);
    void OnRemoteControlRequest(wxCommandEvent& event);
    void OnAttendeeState(wxCommandEvent& event);
    void OnAttendeeStatus(wxCommandEvent& event);
    void OnViewerShown(wxCommandEvent& event);
    void OnReservedEvent(wxCommandEvent& event);
    void OnHandRaised(wxCommandEvent& event);
    void OnSharingStarted(wxCommandEvent& event);
    void OnSharingPaused(wxCommandEvent& event);
    void OnSharingClosed(wxCommandEvent& event);
    void OnSharingModeCleared(wxCommandEvent& event);

    MainToolBar* toolBar = nullptr;
    wxBoxSizer* frameSizer = nullptr;
    wxNotebook* notebook = nullptr;
    // Meetings page.
    wxPanel* meetingsPage = nullptr;
    wxComboBox* roomCombo = nullptr;
    wxBitmapButton* goButton = nullptr;
    wxBitmapButton* folderButton = nullptr;
    wxStaticText* roomStatusText = nullptr;
    wxBitmapButton* editRoomButton = nullptr;
    wxBitmapButton* viewPageButton = nullptr;
    wxBitmapButton* deleteRoomButton = nullptr;
    wxBitmapButton* refreshButton = nullptr;
    wxListCtrl* meetingsList = nullptr;
    // Attendees page.
    wxPanel* attendeesPage = nullptr;
    wxTextCtrl* meetingUrlText = nullptr;
    wxBitmapButton* statusButton = nullptr;
    wxStaticText* attendeeStatusText = nullptr;
    wxStaticText* meetingIdText = nullptr;
    wxListCtrl* attendeesList = nullptr;
    // Messages page.
    wxPanel* messagesPage = nullptr;
    NTextCtrl* messageView = nullptr;
    wxTextCtrl* messageEntry = nullptr;
    wxChoice* recipientChoice = nullptr;
    // Presentations page.
    wxPanel* presentationsPage = nullptr;
    ThumbnailGrid* slidesGrid = nullptr;
    wxListCtrl* slidesList = nullptr;
    MainToolBar* slidesToolBar = nullptr;
    PresentationChoice* presentationChoice = nullptr;
    // Registrations page.
    wxPanel* registrationsPage = nullptr;
    wxListCtrl* registrationsList = nullptr;
    MainToolBar* registrationsToolBar = nullptr;
    wxChoice* registrationMeetingChoice = nullptr;
    wxChoice* registrationFormatChoice = nullptr;
    // Reports page.
    wxPanel* reportsPage = nullptr;
    wxListCtrl* reportsList = nullptr;
    MainToolBar* reportsToolBar = nullptr;
    wxTextCtrl* reportSearchText = nullptr;
    wxChoice* reportFormatChoice = nullptr;
    // Meeting page.
    wxPanel* livePage = nullptr;
    wxStaticText* liveTitleText = nullptr;
    wxTextCtrl* liveMeetingIdText = nullptr;
    wxTextCtrl* liveUrlText = nullptr;
    // Header strip and information panel.
    wxPanel* headerPanel = nullptr;
    wxBitmapButton* personButton = nullptr;
    wxStaticText* headerStatusText = nullptr;
    wxStaticText* userNameText = nullptr;
    wxBitmapButton* infoButton = nullptr;
    wxPanel* infoPanel = nullptr;
    wxTextCtrl* infoText = nullptr;

    NMainStatusBar* statusBar = nullptr;
    int enteredRoomIndex = -1;
    NOptionsDlg* optionsDlg = nullptr;
    NMikeCheckDlg* audioDevicesDlg = nullptr;
    wxString userID;
    long lastMeetingTime = 0;
    bool meetingRunning = false;
    NProfileDlg* profileDlg = nullptr;
    NPollDlg* pollDlg = nullptr;
    wxString ipAddress;
    bool showIEMsg = true;
    Mp3Recorder* recorder = nullptr;
    // What the meeting's audio and screen sharing send waits in these while
    // the site does not answer, and goes on after a recording or a share
    // ends: nothing on this window's thread waits for it. Kept until the
    // window goes.
    std::unique_ptr<UploadSpool> audioSpool;
    std::unique_ptr<UploadSpool> screenSpool;
    int64_t meetingStartTime = 0;
    int64_t meetingEndTime = 0;
    wxString messageRecipient;
    NSharedFrm* hostShareFrame = nullptr;
    long viewerPid = 0;
    bool slidesStale = true;
    bool slidesAsIcons = true;
    bool registrationMeetingsStale = true;
    unsigned updateMask = 0;
    NQuestionDlg* questionDlg = nullptr;
    PollQuestion* runningPollQuestion = nullptr;
    NPollResultsDlg* pollResultsDlg = nullptr;
    wxString registrationFile;
    // The meeting whose registrations the list shows (0: none).
    int registrationsMeetingId = 0;
    // The last Refresh could not read the site's list: the list is not "none".
    bool registrationsUnread = false;
    bool reportsUnread = false;
    int lastRoomID = -1;
    int recordChoice = 0;
    bool recordingNow = false;
    WaveEchoRecorder* echoRecorder = nullptr;
    WaveRecorder* secondInputRecorder = nullptr;
    std::unique_ptr<wxMenu> meetingPopupMenu;
    // Ends the meetings list's title editor before commands, and never
    // inside a focus change.
    std::unique_ptr<ListLabelEditEnd> meetingTitleEditEnd;
    std::unique_ptr<wxMenu> attendeePopupMenu;
    wxMenu* languageMenu = nullptr;
    std::unique_ptr<WebLinks> webLinks;
    wxString userLanguageFile;
    SkypeLink* skypeLink = nullptr;
    int sharingMode = 0;
    bool skypeRecordingDeviceSet = false;
    bool skypePlaybackDeviceSet = false;
    wxString skypeRecordingDevice = "none";
    wxString skypePlaybackDevice = "none";
    wxString pictureIdPrefix;
    wxArrayString sharedPicturePaths;
    wxArrayString sharedPictureUrls;
    std::vector<BackgroundFile*> backgrounds;
    wxString varsFile;
    bool attendeesChanged = false;
    SiteConnection* joinedSiteConnection = nullptr;
    // The login asked for the site of a joined session file (its address
    // without a path), kept for this run.
    struct JoinedLogin {
        wxString site;
        wxString user;
        wxString password;
    } joinedLogin;
    NSharedFrm* joinedShareFrame = nullptr;
    unsigned long viewerWindow = 0;
    wxString hostID;
    wxString presenterID;
    wxWeakRef<NMeetingInfoDlg> currentMeeting;

    // A live meeting: start and resume, the viewer, sharing modes and what
    // is shown in them, the end and the recording (MainFrmMeeting*.cpp).
public:
    bool StartMeeting();
    // The invitation page of the deployment for a meeting; empty when none is configured.
    wxString GetJoinURL(const NRoomDlg* room, const NMeetingInfoDlg* meeting) const;
    // Shows the host's viewer. A browser that does not start is said in a
    // box, or for the start's own viewer (quiet) in the status bar and the
    // log: the meeting runs, and Show Meeting Viewer says it again in a box.
    void ShowMeetingViewer(bool quiet = false);
    bool UploadViewerParams();
    // Closes the viewer: its window is asked to close, and the child this
    // window started is killed while it still runs.
    void KillViewer();
    // Whether the host's viewer shows: the browser child runs, or a window
    // holds the host page, or a browser handed the page may still be opening it.
    bool IsViewerOpen();
    // Makes the recording of an ended meeting, shown on the end's display;
    // null when none could be made or the display's Cancel stopped it.
    NMeetingInfoDlg* SaveRecording(NMeetingInfoDlg* meeting, bool hasAudio, SiteProgress* display);
    // Tells the host, in one box, what a Cancel left undone on the site at
    // the end: whether the end event went, whether the recording was made,
    // whether the host script went.
    void ReportEndCut(bool told, bool recordingUnsaved, bool hostScriptGone);
    bool IsPresenter() const;
    // Shows slide index of the selected presentation to the meeting when this
    // user may present in it, else opens it in the browser.
    void ShowSlide(int index);
    bool SharePicture();
    void SendScreenshot();
    int GetSharingMode() const { return sharingMode; }
    NSharedFrm* GetHostShareFrame() const { return hostShareFrame; }
    NSharedFrm* GetJoinedShareFrame() const { return joinedShareFrame; }
    unsigned long GetViewerWindow() const { return viewerWindow; }
    long GetViewerPid() const { return viewerPid; }
    wxString GetViewerParamsFile() const { return varsFile; }
    wxString GetPictureIdPrefix() const { return pictureIdPrefix; }
    int64_t GetMeetingStartTime() const { return meetingStartTime; }
    // Called when the viewer browser this window started has ended, with its
    // exit status.
    void ViewerEnded(long pid, int status);

private:
    void OpenMeetingPage(bool loginPage);
    void OpenRecordingPage(NMeetingInfoDlg* meeting);
    // The shared end of a failed start; rollBack also takes back what the
    // start put on the site (status, host script, session file). Its line
    // and the causes reports holds make one box.
    bool FailStart(NMeetingInfoDlg* meeting, bool rollBack, ReportGather& reports);
    // The end of a start that a quit or an end cancelled: as a failed start,
    // without the failure message.
    bool CancelStart(NMeetingInfoDlg* meeting, bool rollBack);
    // Undoes a start attempt for FailStart and CancelStart.
    void UndoStart(NMeetingInfoDlg* meeting, bool rollBack);
    // Asks a question of the start (ShowMessageBox); wxCANCEL, without asking,
    // when a quit or an end waits, and wxCANCEL when one came while it was
    // open. A notice (OK alone) otherwise answers wxOK however it was closed.
    // With extraLabel, a button so labelled answers wxHELP.
    int AskDuringStart(const wxString& text, long style, const wxString& extraLabel = wxString());
    // The start time of a resumed meeting: its first StartMeeting on the site,
    // fallback when the list is not there or holds none; none when the list
    // could not be read (said).
    std::optional<int64_t> FindResumedStartTime(NMeetingInfoDlg& meeting, int64_t fallback);
    // Switches to the presentation mode without sending events.
    void EnterPresentationMode();
    // Audio input 1 follows the messenger's microphone for a meeting held
    // over the messenger.
    void MatchMessengerInputDevice(const NMeetingInfoDlg& meeting);
    // The host's screen (MainFrmSharing.cpp) and the meeting audio. Sharing
    // on answers false when the host's sharing frame cannot be made.
    bool ShareScreen(bool on);
    // The host's sharing frame of the meeting in progress, made and prepared
    // on first use; false (reported) when it cannot be.
    bool PrepareHostShareFrame();
    // Ends the host's screen sharing with the meeting and destroys its frame,
    // keeping the frame's settings.
    void CloseHostSharing();
    // Makes and prepares a sharing frame into frame; a frame that cannot be
    // prepared is reported and destroyed, and frame is null.
    bool PrepareSharingFrame(NSharedFrm*& frame, const SharingSessionInfo& info, const wxString& senderId);
    // Prepares new sharing frames; tests may put a failing one in.
    std::function<bool(NSharedFrm&, const SharingSessionInfo&, const wxString&)> initSharing;
    void StartAudioRecording();
    void StopAudioRecording();

    class ViewerProcess* viewerProcess = nullptr;  // the running viewer child, owned until it ends
    // The window showing the host page: the one the viewer child opened,
    // else the one whose title holds the host id; 0 when none is found.
    unsigned long FindViewerWindow();
    // Forgets the viewer: nothing is followed any more.
    void ForgetViewer();
    int64_t viewerLaunchedAt = -1;  // local milliseconds of the launch; -1: no viewer followed
    bool viewerWindowSeen = false;     // the viewer's window was found since the launch
    bool viewerQuiet = false;          // the launch's failure goes to the status bar and the log
    // Says that the viewer's browser did not start, as viewerQuiet asks.
    void SayViewerFailure();
    // What the start says without asking (a recording without sound, a
    // viewer that did not start): kept in the status bar beside "meeting
    // started" until the next start, and logged (as logged, when given).
    wxString startNotes;
    void AddStartNote(const wxString& text, const wxString& logged = wxString());

    std::vector<wxString> pendingCalls;

    // External commands: the record waiting for the idle handler, the one
    // whose menu command is being handled and the "presentation" wait.
public:
    struct CommandRecord {
        wxString word;
        wxString argument;
        wxString responseFile;
        bool fromLink = false;
        bool answered = false;
    };
    // Answers a waiting "presentation" command with the outcome of an import.
    void AnswerPresentationCommand(bool success);

private:
    // Queues the menu command for record and answers the record once its
    // handler has run: with the handler's answer, else "OK" for a word whose
    // handler never answers and "ERROR" for one that left early.
    void PostCommand(const CommandRecord& record, wxCommandEvent& event, bool handlerAnswers);
    void AnswerRecord(CommandRecord& record, bool success, const wxString& text = wxString());
    // Answers the records still waiting when the window goes: a quit or an
    // end is done by then, anything else is not.
    void AnswerWaitingCommands();
    // A command line that came as a link asks the user before it acts.
    bool ConfirmLinkCommand(const CommandRecord& record);
    // Asks whether what a link wants (the question's first line) may be done.
    bool AllowLinkAction(const wxString& what);
    // Waiting records, oldest first: quits and ends, or one ordinary command.
    std::deque<CommandRecord> pendingCommands;
    CommandRecord* runningCommand = nullptr;
    std::optional<CommandRecord> presentationCommand;

    // Registrations and Reports pages.
public:
    // "Delete..." on these pages: asks, then deletes the selected
    // registrations or meeting logs on the room's site.
    void DeleteSelectedRegistrations();
    void DeleteSelectedLogs();

private:
    // The pages' part of a page change.
    void ShowRegistrationsPage();
    void ShowReportsPage();
    // The selected rows of a list, top to bottom.
    static std::vector<long> SelectedRows(const wxListCtrl& list);
    // The meeting chosen on the Registrations page of the selected room when
    // that room's user is its host; null otherwise.
    NMeetingInfoDlg* GetRegistrationMeeting() const;
    void ClearRegistrationRows();
    // Shows the records in file order; the list takes them over.
    void FillRegistrationRows(std::vector<Registration*>& registrations);
    int CompareRegistrations(wxIntPtr first, wxIntPtr second, int column) const;
    void WriteRegistrationReport();
    // Removes the given registrations from the list on the site as it is now
    // (read again, so that registrations that came in since stay) and shows
    // the result; false, reported, when the site keeps the old list.
    bool SaveRegistrations(const std::vector<const Registration*>& removed);
    // The site path of the log shown in the row.
    wxString GetLogPath(long row) const;
    void WriteActivityReport(const wxString& searchWords);

    ListSortState registrationSortDirections{};
    // The logs of the reports list; each row's item data is its index here.
    std::vector<ListedLog> reportLogs;

    // Interface language, shell commands, the attendee list and the meeting notifications.
public:
    // Shows the profile dialog; true when it ended with OK. A changed full
    // name makes a new user id.
    bool EnsureProfile();
    // Loads the user's own compiled catalog; an empty name is read from the
    // .po file beside it or asked for. True when the language was switched.
    bool LoadLanguageFile(const wxString& path, const wxString& languageName);
    // Sets every text of the window in the current language and makes the
    // kept dialogs and the room objects again.
    void RelabelControls();
    NMikeCheckDlg* GetAudioDevicesDialog() const { return audioDevicesDlg; }
    NPollDlg* GetPollDialog() const { return pollDlg; }

    // The attendee list of a live meeting; each row owns its attendee.
    // FindAttendee gives the first row's attendee with the user id (and its
    // row), or null. ClearAttendeeList deletes the attendees and keeps the
    // rows. FillAttendeeList takes the attendees over, also when no meeting
    // runs (they are then deleted).
    Attendee* FindAttendee(const wxString& userId, long* row = nullptr) const;
    void ClearAttendeeList();
    void FillAttendeeList(std::vector<Attendee*>& attendees, const wxString& selectedId);
    // The full name of the listed attendee; empty when not listed.
    wxString GetAttendeeName(const wxString& userId) const;
    // Grants or withdraws presenting for the row (-1: the selected one);
    // false when nothing was changed or an event could not be sent.
    bool SetPresenterPermission(bool grant, long row);
    void SetDrawingPermission(bool allow);
    // Reads the attendee list from the site and fills the list with it.
    void DownloadAttendeeList();
    // The attendees of the meeting in progress as the site lists them now;
    // the caller owns them.
    void ReadAttendees(NRoomDlg& room, std::vector<Attendee*>& attendees);
    // A line of the message view: time stamp, sender, header, then the content.
    void AppendMessageLine(int32_t time, const wxString& senderName, bool fromMe, const wxString& header,
                           const wxString& content);
    // Selects slide number (from 1) in the slides view; out of range: nothing.
    void SelectSlide(int number);

private:
    void ShowProgramLog(const wxString& fileName);
    // Makes the options, profile, poll and audio devices dialogs the window keeps.
    void CreateKeptDialogs();
    // Selects the language, relabels when that worked and stores the choice.
    bool ApplyLanguage(const wxString& name, const wxString& userFile);
    bool IsMeetingInProgress() const;
    void DeleteAttendeeRow(long row);
    void SetAttendeeCount();
    void RefreshAttendeeIcon(long row);
    void MarkHost(Attendee& attendee) const;
    long InsertAttendeeRow(long index, Attendee* attendee);
    int CompareAttendees(wxIntPtr first, wxIntPtr second, int column) const;
    void SortAttendees(int column, bool toggle);
    void RemoveSessionFile(const wxString& userId);
    bool IsHostSharingShown() const;
    void ShowAttendeeInformation();
    // Rows of the user id get the flag bit; the number of rows changed.
    int SetAttendeeBit(const wxString& userId, int bit, bool value);
    void ShowNoticeStatus(const wxString& text, const wxString& sound);
    void ShowChatNotice(const MeetingNotice& notice, const wxString& header, const wxString& content);
    wxString RecipientName(const wxString& recipientId) const;
    void SetScreenSharedByOther(bool shared);
    void ShowViewerForNotice();
    // Direction per column of the attendee list.
    std::array<int, 3> attendeeSort{};
    // Tests set up a live meeting's state through it.
    friend class MainFrmLiveState;
    // The language menu's entry of the user's own catalog (0 while there is
    // none) and the language it was loaded as.
    int userLanguageId = 0;
    wxString userLanguageName;
    // The toolkit's description ("German") of each installed language's
    // entry, which shows the language's own name ("Deutsch").
    std::map<int, wxString> languageDescriptions;

    // Meeting audio (MainFrmAudio.cpp): the recorders of the running meeting.
public:
    const Mp3Recorder* GetAudioRecorder() const { return recorder; }
    const UploadSpool* GetAudioSpool() const { return audioSpool.get(); }
    const WaveEchoRecorder* GetEchoRecorder() const { return echoRecorder; }
    const WaveRecorder* GetSecondInputRecorder() const { return secondInputRecorder; }

private:
    // Start-up: the first room and meeting, and the user id kept while a meeting runs.
    // Creates the first room (asking unless the deployment keeps one room),
    // with the profile filled in first when it has no name, and its first meeting.
    void OfferFirstRoom(const DeploymentSwitches& config);
    // Makes the new user id that a change of the full name during a meeting
    // put off; called when the meeting has ended.
    void ApplyDueUserID();
    // A new user id is due once the running meeting ends.
    bool userIDDue = false;
};
