// The sharing frame: a borderless window whose 6-pixel striped ring marks the
// screen area the host shares. It owns the sharing session and its capture
// thread, runs the stopped / paused / sharing states, and lets the host move,
// resize and draw on the area. GUI thread only.
#pragma once

#include "sharing/ScreenCaptureThread.h"
#include "sharing/ServerControl.h"
#include "sharing/SharedFrameGeometry.h"
#include "util/DesktopWindows.h"

#include <functional>
#include <memory>
#include <vector>
#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/frame.h>
#include <wx/longlong.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/pen.h>

class MeetingEvent;
class NShareToolsDlg;
class NTipDlg;

// A text for the frame's tip window; the event's client data is an owned
// wxString, which the frame deletes.
wxDECLARE_EVENT(EVT_SHARING_TIP, wxCommandEvent);
class SharingSession;
class UploadSpool;
class wxConfigBase;

// What the main window knows of the meeting whose screen is shared.
struct SharingSessionInfo {
    wxString title;
    wxString meetingId;
    wxString meetingFolderUrl;  // the meeting's folder on the site
    wxString uploadScript;      // the upload script, relative to that folder
    wxString eventFolder;
    wxString framesFolder;
    wxString login;
    wxString password;
    bool recording = false;
    bool asyncUpload = false;
    // The spool the movies go through, kept by the owner beyond the frame
    // (none: the session's own).
    UploadSpool* spool = nullptr;
    wxString relayServer, relayClient, relayPassword;
    wxString remoteUserId, remoteUserName;
};

// The frame's menu commands and submenus.
enum SharedFrmCommand {
    ID_SHARE_PEN_SIZE = 13500,
    ID_SHARE_START = 13501,
    ID_SHARE_PAUSE = 13502,
    ID_SHARE_VIEW_SIZE = 13503,
    ID_SHARE_VIEW_FIRST = 13504,  // the seven view sizes follow
    ID_SHARE_VIEW_LAST = 13510,
    ID_SHARE_PEN_FINE = 13511,
    ID_SHARE_PEN_MEDIUM = 13512,
    ID_SHARE_PEN_BOLD = 13513,
    ID_SHARE_CLOSE = 13514,
    ID_SHARE_PEN_COLOUR = 13515,
    ID_SHARE_PEN_GREEN = 13516,
    ID_SHARE_REFRESH_RATE = 13517,
    ID_SHARE_REFRESH_HIGH = 13518,
    ID_SHARE_REFRESH_MEDIUM = 13519,
    ID_SHARE_REFRESH_LOW = 13520,
    ID_SHARE_PEN_YELLOW = 13521,
    ID_SHARE_PEN_RED = 13522,
    ID_SHARE_QUALITY = 13523,
    ID_SHARE_QUALITY_LOW = 13524,
    ID_SHARE_SHOW_TOOLBAR = 13525,
    ID_SHARE_QUALITY_MEDIUM = 13526,
    ID_SHARE_HELP = 13527,
    ID_SHARE_QUALITY_HIGH = 13528,
    ID_SHARE_RESOLUTION = 13529,
    ID_SHARE_PEN_BLUE = 13530,
    ID_SHARE_PEN_STYLE = 13531,
    ID_SHARE_PEN_HIGHLIGHT = 13532,
    ID_SHARE_PEN_OPAQUE = 13533,
    ID_SHARE_ANNOTATION = 13534,
    ID_SHARE_RESOLUTION_ORIGINAL = 13535,
    ID_SHARE_RESOLUTION_1024 = 13536,
    ID_SHARE_RESOLUTION_800 = 13537,
    ID_SHARE_REMOTE_CONTROL = 13540,
    ID_SHARE_REMOTE_NONE = 13541,
    ID_SHARE_REMOTE_USER = 13542,
    ID_SHARE_REMOTE_SELECT = 13543,
    // The window chooser's popup.
    ID_SHARE_AREA = 19811,
    ID_SHARE_ENTIRE_SCREEN = 19812,
    ID_SHARE_WINDOW_FIRST = 19900,  // one per listed window
    ID_SHARE_WINDOW_LAST = 19999,
};

// The sharing popup menu with every command of the frame.
wxMenu* BuildSharingMenu();

// The attendee a remote-control grant goes to: the client data
// (SetClientData) of a menu command ID_SHARE_REMOTE_USER posted to the frame,
// allocated with new by the poster. The frame deletes it, also when it ignores
// the command.
struct RemoteControlTarget {
    RemoteControlTarget(const wxString& name, const wxString& userId) : name(name), userId(userId) {}
    virtual ~RemoteControlTarget() = default;
    wxString name;    // the attendee's display name
    wxString userId;
};

class NSharedFrm : public wxFrame {
public:
    enum State { kStopped = 0, kPaused = 1, kSharing = 2 };
    static constexpr int kAreaWidth = 800;
    static constexpr int kAreaHeight = 600;

    NSharedFrm(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR);
    ~NSharedFrm() override;

    // Prepares the session once per frame; later calls return true at once.
    bool InitSharing(const SharingSessionInfo& info, const wxString& senderId);
    bool Show(bool show = true) override;

    // The "/ShareFrame" settings: a missing key leaves its field as it is.
    // Always true.
    bool LoadSettings(wxConfigBase* store);
    bool SaveSettings(wxConfigBase* store);

    void StartSharing();
    void PauseSharing();
    // Ends sharing when the frame is shown; a hidden frame is left alone.
    void EndSharing();

    void GetShareRect(wxRect& rect) const;
    void SetShareArea(int x, int y, int width, int height);
    void CenterShareArea(int width, int height);
    void UpdateServerRect();
    void SetCaptureStatus(int state = -1);
    void SetHollow(bool hollow);
    void SetAnnotation(bool on);
    void ToggleAnnotation();
    void SetWholeScreen(bool whole) { wholeScreen_ = whole; }
    void SetViewSize(int viewSize) { viewSize_ = viewSize; }

    wxString GetMeetingTitle() const { return meetingTitle_; }
    wxString GetMeetingID() const { return meetingId_; }
    void SetRelay(const wxString& server, const wxString& client, const wxString& password);

    // The attendees' scale for a view size index: 0 (auto), 0.5 ... 3; -1
    // for an index outside the table.
    static double ViewScale(int viewSize);

    // Sets the screen size through the resolution program and places the
    // share area on the new screen; false, with area and capture unchanged,
    // when the size could not be set.
    bool SetResolution(int width, int height);
    // The window chooser: pops up its menu under the toolbar's window button.
    void ChooseSharingWindow();
    // The chooser's menu for the windows listed now (kept as the frame's
    // window list); the caller owns it.
    wxMenu* MakeWindowMenu();
    // Outside text as a menu label shows it: "&" as itself, control
    // characters as blanks.
    static wxString MenuLabelText(const wxString& text);
    // The toolbar: its menu button pops the menu up below the toolbar, its
    // play button starts or pauses, its close button ends the sharing.
    void ShowSharingMenu();
    void StartOrPause();
    void CloseFromToolbar();
    void PlaceToolbar();
    // Where the toolbar belongs: on the upper-left corner of the frame.
    wxPoint ToolbarPlace() const;
    // Esc pressed in the frame or its toolbar: ends annotation.
    void OnEscape();
    NShareToolsDlg& Toolbar() { return *toolbar_; }
    bool IsHelpShown() const { return showHelp_; }
    // Sets the entries' states for a popup: annotation, relay and user.
    void UpdateMenuStates();
    // Pops the sharing menu up at (x, y) in frame coordinates; the chosen
    // command has run when it returns.
    void PopupSharingMenu(int x, int y);
    // The title as a chooser entry shows it: at most 40 characters, else 37
    // and "...", with "&" shown as itself and control characters as blanks.
    static wxString WindowMenuLabel(const wxString& title);

    // Restarts the VNC server with its inputs on or off, connecting it to the
    // relay when on, under a progress dialog; sharing resumes with a new
    // capture thread. False, after the report, when the server did not start
    // or could not reach the relay.
    bool RestartServer(bool inputs);
    // The remote-control user, and the progress values the last restart
    // showed (tests).
    const wxString& GetRemoteUserId() const { return remoteUserId_; }
    const wxString& GetRemoteUserName() const { return remoteUserName_; }
    const std::vector<int>& GetRestartProgress() const { return restartProgress_; }

    // Settings, for the main window and tests.
    int GetRefreshRate() const { return controls_.refreshRate.load(); }
    int GetQuality() const { return controls_.imageQuality.load(); }
    int GetResolution() const { return resolution_; }
    bool IsToolbarShown() const { return showToolbar_; }
    int GetViewSize() const { return viewSize_; }
    bool IsWholeScreen() const { return wholeScreen_; }
    DesktopWindow GetSharedWindow() const { return sharedWindow_; }
    const std::vector<DesktopWindow>& GetWindowList() const { return windowList_; }

    // State, for the main window and tests.
    State GetState() const { return state_; }
    bool IsAnnotating() const { return annotating_; }
    // A stroke is being drawn (the left button is down in annotation).
    bool IsStroking() const;
    bool IsCapturing() const { return !controls_.notCapturing.load(); }
    bool HasCaptureThread() const { return bool(captureThread_); }
    const wxString& GetStatusText() const { return statusText_; }
    wxMenu& GetMenu() { return *menu_; }
    CaptureControls& Controls() { return controls_; }
    SharingSession* Session() { return session_.get(); }

private:
    // Commands behind the guard.
    void OnStartCommand(wxCommandEvent& event);
    void OnPauseCommand(wxCommandEvent& event);
    void OnCloseCommand(wxCommandEvent& event);
    void OnAnnotation(wxCommandEvent& event);
    void OnPenCommand(wxCommandEvent& event);
    void OnSharingFailed(wxCommandEvent& event);
    // Puts the frame at r and remembers it there: a move of the window
    // manager's own is undone when the window is idle.
    void PlaceFrame(const wxRect& r);
    void OnSharingTip(wxCommandEvent& event);
    // Closes the tip window when there is one.
    void HideTip();
    void OnIdle(wxIdleEvent& event);

    // The border and the mouse.
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void DrawStroke(const wxPoint& from, const wxPoint& to);
    // The frame's shape in annotation: the ring and the strokes.
    void ApplyAnnotationShape();
    // Annotation holds the pointer, so that presses over the live area
    // beneath the frame reach it; only while the frame can take it.
    void KeepPointer(bool keep);
    // Watches the program's modal dialogs: while one is up the pointer is let go.
    void WatchDialogs();
    void UpdateZoneCursor(const wxPoint& screenPos);

    // Remote control.
    void OnRemoteControlOff(wxCommandEvent& event);
    void OnGrantControl(wxCommandEvent& event);
    void OnSelectUser(wxCommandEvent& event);

    // Options: capture, view size, resolution and the chooser's entries.
    void OnShowToolbar(wxCommandEvent& event);
    void OnSharingHelp(wxCommandEvent& event);
    // Runs the hint dialog with its check box preset; show help follows it.
    void RunHint(bool dontShow);
    // The play button's picture and tooltip for the state.
    void SetPlayButton(bool sharing);
    void OnRefreshRate(wxCommandEvent& event);
    void OnQuality(wxCommandEvent& event);
    void OnViewSize(wxCommandEvent& event);
    void OnResolution(wxCommandEvent& event);
    void OnRectangularArea(wxCommandEvent& event);
    void OnEntireScreen(wxCommandEvent& event);
    void OnSharingWindow(wxCommandEvent& event);
    void ApplySettings();
    void SetRefreshRate(int rate);
    void SetQuality(int quality);
    void RestoreResolution();
    void ShareEntireScreen();
    wxSize ScreenSize() const;

    // Posts the meeting event (to the recipient, when given) behind the posts
    // before it, without waiting for the site; a failure is reported when it
    // comes. done, when given, runs with the result while the frame lives.
    void PostMeetingEvent(MeetingEvent& event, const wxString& recipient = wxString(),
                          std::function<void(bool ok)> done = {});
    // The start of run was refused or never reached the site: while that
    // sharing runs, the frame goes back to the state it had before.
    void UndoStart(State before, unsigned run);
    void StopCaptureThread();
    // Starts the capture thread unless one runs; a thread that cannot start is fatal.
    void StartCaptureThread();
    void PostToParent(wxEventType type);
    void SetStateMenus(bool sharing);
    void ApplyPen();
    sharedframe::FrameRect FrameRectNow() const;
    // The frame's shape without strokes: the ring (hollow) or the whole
    // frame, less the toolbar's place, which it notes in toolbarCut_.
    wxRegion FrameShape(bool hollow);

    // Settings.
    bool showHelp_ = true;
    int penSize_ = 1;
    int penColour_ = 0;
    int penStyle_ = 1;
    bool showToolbar_ = true;
    int resolution_ = 0;
    bool annotating_ = false;
    wxPen pen_;
    std::unique_ptr<wxMenu> menu_;
    NShareToolsDlg* toolbar_ = nullptr;  // a child window
    NTipDlg* tip_ = nullptr;             // a child window while a tip shows
    std::unique_ptr<SharingSession> session_;
    wxString meetingTitle_, meetingId_, uploadUrl_;
    CaptureControls controls_;
    std::unique_ptr<ScreenCaptureThread> captureThread_;
    State state_ = kStopped;
    unsigned startRun_ = 0;  // counts the starts, so that a late refusal finds its own
    wxCursor cursors_[6];
    int hitZone_ = sharedframe::kZoneMove;
    bool wholeScreen_ = false;
    std::vector<DesktopWindow> windowList_;
    DesktopWindow sharedWindow_ = 0;
    int savedWidth_ = 0, savedHeight_ = 0;  // the screen when the frame was shown
    wxLongLong windowMovedAt_ = -1;         // ms; the shared window's last move seen
    wxRect placed_;                         // where the program last put the frame
    // The toolbar's place in frame coordinates when the shape was last set:
    // the shape leaves it out, so that the ring never covers the toolbar.
    wxRect toolbarCut_;
    static constexpr int kWindowSettleMs = 1000;
    int viewSize_ = 3;
    wxString statusText_;
    wxString remoteUserId_, remoteUserName_, relayServer_, relayClient_, relayPassword_;
    bool userPreset_ = false;
    std::vector<int> restartProgress_;
    // Shared by every sharing frame: a guarded command runs while set.
    static bool busy_;
    // Annotation: the strokes drawn so far in area coordinates, shown over
    // the live area (the frame's shape is the ring and strokeRegion_).
    wxBitmap strokes_;
    wxRegion strokeRegion_;
    bool holdingPointer_ = false;
    // Lets go of a held pointer while a modal dialog of the program is up,
    // so that the dialog takes its clicks.
    std::unique_ptr<wxModalDialogHook> dialogWatch_;
    int dialogsUp_ = 0;  // modal dialogs up that the watch saw start

    wxDECLARE_EVENT_TABLE();
};
