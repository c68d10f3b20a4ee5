// One meeting of a room: its record (settings, schedule, password, status,
// events), the names of its folders on the site, the texts lists and pages
// show for it, and its operations on the site, its password and the desktop
// calendar. The class is also the meeting's properties dialog, whose face
// lives in files of its own. GUI thread only.
#pragma once

#include "meeting/MeetingEvent.h"
#include "util/VersionNumber.h"

#include <cstdint>
#include <memory>
#include <vector>
#include <wx/datetime.h>
#include <wx/dialog.h>
#include <wx/string.h>
#include <wx/weakref.h>

class MeetingRoom;
class SiteProgress;
class wxCalendarCtrlBase;
class wxCalendarEvent;
class wxCheckBox;
class wxComboBox;
class wxListCtrl;
class wxListEvent;
class wxMenu;
class wxNotebook;
class wxPanel;
class wxRadioBox;
class wxTextCtrl;
class wxTextUrlEvent;
class wxTimer;
class wxTimerEvent;

// Meeting status.
enum MeetingStatus : int {
    MeetingPending = 0,
    MeetingStarted = 1,
    MeetingStopped = 2,
    MeetingRecorded = -1,
};

// What an attendee must give to enter.
enum MeetingLoginMode : int {
    LoginNameOnly = 0,
    LoginNameAndPassword = 1,
    LoginRegistration = 2,
    LoginPlaybackOnly = 3,
    LoginRegistrationAndPassword = 4,
};

// The sum of each UTF-16 code unit times its position from 1, in 32-bit
// two's-complement arithmetic.
int32_t WeightedCharacterSum(const wxString& text);
// "pas<sum>.php" of the password ("pas0.php" for an empty one): a PHP file,
// so that a direct request runs it and gets a missing file's answer.
wxString GetPasswordFileName(const wxString& password);
// "pas<sum>.inf", the name earlier versions gave the file: a server that
// reads no access rules serves it to whoever names it, so it goes when the
// meeting's password is set again.
wxString GetOldPasswordFileName(const wxString& password);
// The event folder name that meetings given a password before folders were
// random still use: "evt<sum>_<32 hexadecimal digits derived from the
// password>", "evt" for an empty password.
wxString GetEventFolderName(const wxString& password);
// A new event folder name for a password meeting: "evt_" and 32 hexadecimal
// digits from the secure random source (empty when the source fails). Only
// the private password file and the running meeting's host script hold it.
wxString MakeEventFolderName();
// True for a name the site may give as an event folder: "evt" and letters,
// digits, "_" or "-", at most 64 characters.
bool IsEventFolderName(const wxString& name);
// The text of a meeting's password file: "<?php /*", a line feed, the lines
// "dir=<event folder>", "salt=" (16 random bytes in hexadecimal) and "check="
// (the name-based UUID, SHA-1, of the password's UTF-8 bytes in the salt as
// namespace, in hexadecimal) by which the site's password check knows the
// password without the file holding it, each ended by a line feed, then
// "*/ ?>" and the host file's fixed answer: run, the file prints nothing of
// the lines. Empty when no salt could be made.
wxString MakePasswordFileText(const wxString& password, const wxString& eventFolder);

// Id of a meeting's one-shot start timer.
constexpr int kMeetingStartTimerId = 60001;
// The start timer's delay in milliseconds for a start and a present time
// (both milliseconds since 1970 UTC), or -1 when no timer is armed: the start
// is not later than now, or it lies 2^31 milliseconds (about 24.8 days) or
// more ahead.
long long StartTimerDelay(int64_t startMs, int64_t nowMs);

// Which site template a meeting uses: the room's own unless it is empty or
// "Default", else the initialisation file's when set, else the built-in one.
wxString ChooseTemplate(const wxString& roomTemplate, const wxString& initTemplate, const wxString& builtIn);

// The interface language's locale as the viewer takes it: its first two
// letters, except "zh_TW" and "zh_CN", which stay whole.
wxString GetViewerLocale();

class NMeetingInfoDlg : public wxDialog {
    wxDECLARE_CLASS(NMeetingInfoDlg);
    wxDECLARE_EVENT_TABLE();

public:
    // Builds the record. Its properties dialog, a toolkit window, is made when
    // it is first needed (EnsureWindow): a room holds many records and most
    // are never opened. An empty caption stands for "Meeting Properties".
    NMeetingInfoDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = wxString(),
                    const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    ~NMeetingInfoDlg() override;

    void SetDescription(const wxString& text) { description_ = text; }
    void SetFolder(const wxString& text) { folder_ = text; }
    void SetFolderURL(const wxString& text) { folderURL_ = text; }
    void SetMeetingTitle(const wxString& text) { title_ = text; }
    void SetPhone(const wxString& text) { phone_ = text; }
    void SetAccessCode(const wxString& text) { accessCode_ = text; }
    void SetHostID(const wxString& text) { hostID_ = text; }
    void SetEventFolder(const wxString& text)
    {
        eventFolder_ = text;
        eventFolderAsked_ = true;
    }
    // The field only: SetPassword puts a new password on the site and in the settings.
    void AssignPassword(const wxString& text) { password_ = text; }
    void SetVoIPUserID(const wxString& text) { voipUserID_ = text; }
    void SetVoIPService(const wxString& text) { voipService_ = text; }
    void SetPresenterID(const wxString& text) { presenterID_ = text; }
    void SetHostDisplayName(const wxString& text) { hostDisplayName_ = text; }

    wxString GetDescription() const { return description_; }
    wxString GetFolder() const { return folder_; }
    wxString GetFolderURL() const { return folderURL_; }
    wxString GetMeetingTitle() const { return title_; }
    wxString GetPhone() const { return phone_; }
    wxString GetAccessCode() const { return accessCode_; }
    wxString GetHostID() const { return hostID_; }
    // A loaded password meeting asks the site for its folder when the folder
    // is first needed (FindEventFolder), not when the room loads it. Empty
    // when the site gave none (reported): the caller stops.
    wxString GetEventFolder() const;
    wxString GetPassword() const { return password_; }
    wxString GetVoIPUserID() const { return voipUserID_; }
    wxString GetVoIPService() const { return voipService_; }
    wxString GetPresenterID() const { return presenterID_; }
    wxString GetHostDisplayName() const { return hostDisplayName_; }

    // folder := "nmeetings/mt<id in %x>"; folder URL := room URL + "/" + folder.
    void SetFolderFromId();
    // A new id from the room; returns it (0 without a room).
    int AssignNewId();
    // Reads the stored password of this meeting from the settings; a missing
    // entry leaves the password as it is.
    void LoadPassword();
    // Sets the event folder of the meeting's password: asks the site's
    // password check through the meeting folder (the private password file
    // names it); "evt" without a password. When the site gives no folder the
    // cause is reported, the folder stays unknown (the next use asks again)
    // and the result is false. GUI thread.
    // The host's program moves a folder named after the password (as
    // meetings given one before folders were random have it) to a random
    // name. GUI thread.
    bool FindEventFolder() const;
    bool NeedsPassword() const;
    bool IsHost(const wxString& userId) const { return userId == hostID_; }
    bool IsPresenter(const wxString& userId) const { return userId == presenterID_; }

    wxString GetStatusText() const;
    wxString GetWebcastText() const;
    wxString GetActionText() const;
    wxString GetStartDateText() const;
    wxString GetStartTimeText() const;
    // The start written out with its time zone for attendees ("Thursday 18
    // December 2026, 09:00 UTC+01:00"); empty when not scheduled.
    wxString GetStartTextWithZone() const;
    // The local time zone at the start, as "UTC+01:00"; "" when not scheduled.
    wxString GetStartZoneText() const;
    wxString GetDurationText() const;
    wxString GetVoiceText() const;
    // Takes over the other meeting's settings (not its id, folders, room,
    // status or events); returns this meeting.
    NMeetingInfoDlg& CopyFrom(const NMeetingInfoDlg& other);

    // The start as a date (invalid when there is none).
    wxDateTime GetStartDateTime() const;

    // Site operations, through the room's site connection. No room: false.
    // "<room URL>/<nlogin page>?id=<id>".
    wxString GetAttendeeUrl() const;
    bool CreateOnSite();
    // Writes the host script of the meeting with a fresh key code, which the
    // record keeps: the host's secret for the requests of the running meeting,
    // and a fresh sharing key, which the session file hands to a copy of the
    // program that shares its screen into the meeting.
    bool SetHost(const wxString& hostId);
    // The key code of the last SetHost (empty before); never logged or shown.
    const wxString& GetHostKey() const { return hostKey_; }
    void SetHostKey(const wxString& key) { hostKey_ = key; }
    // "key=<key code>" for a script query, empty before SetHost.
    wxString HostKeyQuery() const;
    bool DeleteHostScript();
    // Removes the event folder with its live folders. display (a dialog or a
    // gauge; may be null) shows steps firstStep to firstStep + 7; Cancel there gives false.
    bool DeleteSiteFolders(SiteProgress* display, int firstStep);
    bool UploadFile(const void* data, size_t size, const wxString& fileName, const wxString& subfolder) const;
    // Moves the event folder derived from the password to a random name and
    // rewrites the password file to lead there; false (nothing changed) when
    // the site refused either step.
    bool MoveDerivedEventFolder() const;
    // remotePath receives "<event folder>/ndocuments/<name>", fileSize the size.
    bool UploadDocument(const wxString& localPath, const wxString& remoteName, wxString& remotePath,
                        long long& fileSize, long long sizeLimit);
    // Removes the meeting's folder from the site, showing steps firstStep to
    // firstStep + 12 on gauge, or on a progress display of its own when gauge
    // is null. False on failure and when the user cancelled (the caller shows
    // nothing then: WasDeleteCancelled).
    bool DeleteFromSite(SiteProgress* gauge, int firstStep);
    bool WasDeleteCancelled() const { return deleteCancelled_; }

    // The session file "<user id>.xml" in the meeting folder.
    bool WriteSessionFile(const wxString& userId, bool recording);
    bool DeleteSessionFile(const wxString& userId);

    // Passwords: the meeting already holds the new password.
    bool SetPassword(const wxString& previous);
    bool RemovePassword(const wxString& password);

    // Desktop calendar entries through the calendar program.
    bool AddToCalendar(bool showMessage);
    bool RemoveFromCalendar(const wxDateTime& start, const wxString& title, bool showMessage);

    // Publishing. Load fetches "nmeeting.xml" into the record; Save uploads
    // the viewer parameters, the page, the changed event list and
    // "nmeeting.xml", stopping at the first failure (reported).
    bool Load();
    bool Save();
    // (Re)arms the one-shot start timer (kMeetingStartTimerId) or, with false,
    // only removes it.
    void ScheduleStart(bool on);
    // The event list "<event folder>/nevents.xml": LoadEvents replaces the
    // events only when the list was fetched; UploadEvents stores them. A live
    // meeting's list grows while it is read: a read that meets an append
    // half done is read again, a few times. ReportEventsFailure says why the
    // last LoadEvents failed, once; false, and nothing said, when the list
    // is not on the site (not made yet).
    bool LoadEvents();
    bool ReportEventsFailure();
    bool UploadEvents();

    // Viewer parameter texts (one line of query text).
    wxString GetViewerParams() const;
    wxString GetHostViewerParams(const wxString& hostName, const wxString& hostId, int presenterControls,
                                 int drawingTools) const;
    // Pages. BuildMeetingPage fills the markers in place (unchanged without a
    // room); the loaders answer empty text on failure, reported.
    void BuildMeetingPage(wxString& page, const wxString& viewFolder) const;
    wxString LoadPageTemplate(const wxString& path, const wxString& viewFolder) const;
    wxString BuildRegistrationPage(const wxString& path) const;
    // The template paths the room's meetings use.
    wxString GetMeetingTemplatePath() const;
    wxString GetRegistrationTemplatePath() const;
    wxString GetPageUrl() const;
    wxString GetEmbedHtml() const;
    // The attendance address with the identification and password choices below.
    wxString GetOneClickUrl() const;

    // Copies of a recording. ExportRecording writes the recording's audio
    // into path when it ends in ".mp3" (any case), else an offline copy: the
    // meeting page at path and the recording beside it in "<name>_files/".
    // Import makes this new meeting, whose room is set, a recording of the
    // room from the offline copy whose page is path. Both report their
    // failures and answer true when they ran to the end.
    bool ExportRecording(const wxString& path);
    bool Import(const wxString& path);

    // Choices of the one-click address, set by the properties dialog:
    // identification 0 user name, 1 e-mail address.
    int oneClickIdentification = 0;
    bool oneClickWithPassword = false;
    wxString oneClickPassword;

    // Fields read and written directly by the parts that use them.
    bool publish = false;
    MeetingRoom* room = nullptr;  // the owning room, not owned
    int id = 0;
    bool scheduled = false;
    int64_t start = -1;    // milliseconds since 1970 UTC; -1 none
    int64_t duration = 0;  // milliseconds
    bool telephoneOn = false;
    int status = MeetingPending;
    bool addToCalendar = false;
    int registration = 0;  // 0 open, 1 closed
    bool voipOn = false;
    bool webcast = false;
    int loginMode = LoginNameOnly;
    std::unique_ptr<wxTimer> startTimer;
    VersionNumber fileVersion;
    std::vector<std::unique_ptr<MeetingEvent>> events;
    bool eventsChanged = false;
    int64_t eventsStart = 0;
    int64_t eventsLength = 0;
    int framesPerMovie = 10;

    // The properties dialog (NMeetingInfoDlgFace.cpp, NMeetingInfoDlgPlayback.cpp).
    // EnsureWindow makes the dialog's window with the constructor's arguments
    // (no parent when that window has gone since); HasWindow tells whether it
    // is made. A record without one is deleted at once by Destroy.
    void EnsureWindow();
    bool HasWindow() const { return GetHandle() != nullptr; }
    bool Destroy() override;
    void CreateControls();
    // The controls are made at the first showing or transfer: a room holds many
    // meeting records and only the one being edited needs its window filled.
    void EnsureFace();
    int ShowModal() override;
    bool Show(bool show = true) override;
    void EnableOK(bool enable);
    // Opening: the controls from the record; the Playback page of a recording
    // loads its events when the list is empty.
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    // Rebuilds the Playback list (recordings only), selecting the event when given.
    void FillEventList(bool showHidden, const MeetingEvent* select);

private:
    wxString SettingsGroup() const;
    wxString SettingsKey() const;
    // DeleteSiteFolders; settle waits a second before the event folder itself goes.
    bool RemoveEventFolders(SiteProgress* display, int firstStep, bool settle);

    wxString description_;
    wxString folder_;
    wxString folderURL_;
    wxString title_;
    wxString phone_;
    wxString accessCode_;
    wxString hostID_;
    // The folder, and whether the site was asked for it: a room loads every
    // meeting, and a check of a password counts against the host when the
    // stored one is stale, so the site is asked only for a meeting in use.
    mutable wxString eventFolder_ = "evt";
    mutable bool eventFolderAsked_ = true;
    wxString hostKey_;
    wxString shareKey_;
    // Set by CopyFrom: the next SetPassword from no password keeps the event
    // folder taken from the source, where the source's data are copied
    // (a recording's events land under the running meeting's folder name).
    bool keepCopiedFolder_ = false;
    wxString password_;
    wxString voipUserID_;
    wxString voipService_;
    wxString presenterID_;
    wxString hostDisplayName_;
    bool deleteCancelled_ = false;

    // The dialog face.
    struct WindowArguments {
        wxWeakRef<wxWindow> parent;
        wxWindowID id = wxID_ANY;
        wxString caption;
        wxPoint position;
        wxSize size;
        long style = 0;
    };
    WindowArguments windowArguments_;
    void PrepareFace();
    void PreparePlayback();
    void OpenPlayback();
    void RestorePlayback();
    void EndDialog(int code);
    bool CheckOk();
    MeetingEvent* GetSelectedEvent() const;
    size_t FindEvent(const MeetingEvent* event) const;
    void OnMeetingUrlClicked(wxTextUrlEvent& event);
    void OnScheduledClick(wxCommandEvent& event);
    void OnCalendarSelChanged(wxCalendarEvent& event);
    void OnTelephoneClick(wxCommandEvent& event);
    void OnVoIPClick(wxCommandEvent& event);
    void OnLoginSelected(wxCommandEvent& event);
    void OnOneClickUrlClick(wxCommandEvent& event);
    void OnShowHtmlClick(wxCommandEvent& event);
    void OnViewWebPageClick(wxCommandEvent& event);
    void OnOkClick(wxCommandEvent& event);
    void OnCancelClick(wxCommandEvent& event);
    void OnHelpClick(wxCommandEvent& event);
    void OnStartTimer(wxTimerEvent& event);
    void OnDisplayHiddenClick(wxCommandEvent& event);
    void OnEventRightClick(wxListEvent& event);
    void OnEventActivated(wxListEvent& event);
    void OnShowLabel(wxCommandEvent& event);
    void OnEditEvent(wxCommandEvent& event);
    void OnAddLabel(wxCommandEvent& event);
    void OnDeleteEvent(wxCommandEvent& event);

    wxNotebook* notebook_ = nullptr;
    wxTextCtrl* meetingUrlField_ = nullptr;
    wxTextCtrl* meetingIdField_ = nullptr;
    wxTextCtrl* titleField_ = nullptr;
    wxPanel* schedulePage_ = nullptr;
    wxCheckBox* scheduledSwitch_ = nullptr;
    wxPanel* schedulePanel_ = nullptr;
    wxTextCtrl* startDateField_ = nullptr;
    wxComboBox* startTimeBox_ = nullptr;
    wxComboBox* durationBox_ = nullptr;
    wxCalendarCtrlBase* calendar_ = nullptr;
    wxCheckBox* calendarSwitch_ = nullptr;
    wxPanel* voicePage_ = nullptr;
    wxTextCtrl* phoneField_ = nullptr;
    wxTextCtrl* attendeeCodeField_ = nullptr;
    wxCheckBox* voipSwitch_ = nullptr;
    wxComboBox* voipServiceBox_ = nullptr;
    wxTextCtrl* voipUserIdField_ = nullptr;
    wxCheckBox* webcastSwitch_ = nullptr;
    wxRadioBox* loginChoice_ = nullptr;
    wxCheckBox* passwordSwitch_ = nullptr;
    wxTextCtrl* passwordField_ = nullptr;
    wxRadioBox* registrationChoice_ = nullptr;
    wxPanel* htmlPage_ = nullptr;
    wxTextCtrl* embedField_ = nullptr;
    wxPanel* playbackPage_ = nullptr;
    wxCheckBox* hiddenEventsSwitch_ = nullptr;
    wxListCtrl* eventList_ = nullptr;
    wxWindow* okButton_ = nullptr;
    bool showHidden_ = false;
    std::unique_ptr<wxMenu> eventMenu_;
    // The event list and its changed mark as they were at the opening, given
    // back by Cancel.
    std::vector<std::unique_ptr<MeetingEvent>> openedEvents_;
    bool openedEventsChanged_ = false;
    bool playbackOpened_ = false;
    bool eventsAsked_ = false;  // the event list was asked for since the dialog opened
    bool eventsMalformed_ = false;  // the last LoadEvents read text that was no event list
};
