// Handlers of the main window. Those whose work belongs to the rooms,
// meetings, sharing, polls, options, profile and audio subsystems are
// stand-ins until these exist: they take the busy flag as the real handler
// will, and record that they ran.
#include "mainframe/MainFrm.h"

#include <wx/menu.h>

#include "mainframe/MainFrmIds.h"
#include "mainframe/MainFrameHost.h"
#include "mainframe/MainStatusBar.h"
#include "mainframe/ReentryGuard.h"
#include "net/InitFile.h"
#include "net/WebLinks.h"
#include "options/AboutDlg.h"
#include "util/Log.h"
#include "util/Shell.h"

using namespace mainframe_ids;

#define PENDING_HANDLER(Name, EventType, ...) \
    void NMainFrm::Name(EventType&) { Pending(#Name, __VA_ARGS__); }

// Menu commands.
PENDING_HANDLER(OnNewMeeting, wxCommandEvent, Guard::Take)
PENDING_HANDLER(OnImportRecording, wxCommandEvent, Guard::Take)
PENDING_HANDLER(OnExportRecording, wxCommandEvent, Guard::Take)
PENDING_HANDLER(OnLoadLanguageFile, wxCommandEvent, Guard::Take)
PENDING_HANDLER(OnSelectLanguage, wxCommandEvent, Guard::Take)
PENDING_HANDLER(OnNewLanguageFile, wxCommandEvent, Guard::Take)
PENDING_HANDLER(OnDelete, wxCommandEvent, Guard::Take)
PENDING_HANDLER(OnMeetingProperties, wxCommandEvent, Guard::Take)
PENDING_HANDLER(OnProfile, wxCommandEvent, Guard::Take)
PENDING_HANDLER(OnOptions, wxCommandEvent, Guard::Take)
PENDING_HANDLER(OnStartMeeting, wxCommandEvent, Guard::Take, Answer::Error)
PENDING_HANDLER(OnEndMeeting, wxCommandEvent, Guard::Take, Answer::Error)
PENDING_HANDLER(OnSendInvitation, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnShowViewer, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnShareScreen, wxCommandEvent, Guard::Take, Answer::Error)
PENDING_HANDLER(OnShareWhiteboard, wxCommandEvent, Guard::Take, Answer::Error)
PENDING_HANDLER(OnSharePicture, wxCommandEvent, Guard::Take)
PENDING_HANDLER(OnSendScreenshot, wxCommandEvent, Guard::Take)
PENDING_HANDLER(OnSendFile, wxCommandEvent, Guard::Take)
PENDING_HANDLER(OnAudioDevices, wxCommandEvent, Guard::Take)
PENDING_HANDLER(OnFaq, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnSendFeedback, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnCurrentLog, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnPreviousLog, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnEditMeeting, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnViewWebPage, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnAttendeeActivated, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnPromoteToPresenter, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnAllowDrawing, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnSkypeCall, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnUnraiseHand, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnWhiteboardTool, wxCommandEvent, Guard::Take)

// Meetings page.
PENDING_HANDLER(OnMeetingSelected, wxListEvent, Guard::None)
PENDING_HANDLER(OnMeetingDeselected, wxListEvent, Guard::None)
PENDING_HANDLER(OnMeetingLabelEditBegin, wxListEvent, Guard::Take)
PENDING_HANDLER(OnMeetingLabelEditEnd, wxListEvent, Guard::Take)
PENDING_HANDLER(OnMeetingActivated, wxListEvent, Guard::Take)
PENDING_HANDLER(OnMeetingsListKeyDown, wxListEvent, Guard::Take)
PENDING_HANDLER(OnMeetingsListRightClick, wxListEvent, Guard::None)
PENDING_HANDLER(OnMeetingsColumnClick, wxListEvent, Guard::None)
// Attendees and Messages pages.
PENDING_HANDLER(OnAttendeeSelected, wxListEvent, Guard::Take)
PENDING_HANDLER(OnAttendeeDeselected, wxListEvent, Guard::Take)
PENDING_HANDLER(OnAttendeeActivated, wxListEvent, Guard::None)
PENDING_HANDLER(OnAttendeeRightClick, wxListEvent, Guard::None)
PENDING_HANDLER(OnAttendeeColumnClick, wxListEvent, Guard::None)

// The window's own event types: the sharing frame's notifications and the
// meeting notifications that nothing sends yet.
PENDING_HANDLER(OnMeetingStarted, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnDocumentSent, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnAttendeeJoined, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnMessageReceived, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnScreenShared, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnScreenSharingEnded, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnAttendeesChanged, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnUrlSent, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnSlideSent, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnCloseViewer, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnAttendeeLeft, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnQuestionReceived, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnQuestionEnded, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnPollResults, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnRemoteControlRequest, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnAttendeeState, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnAttendeeStatus, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnViewerShown, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnHandRaised, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnSharingStarted, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnSharingPaused, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnSharingClosed, wxCommandEvent, Guard::None)
PENDING_HANDLER(OnSharingModeCleared, wxCommandEvent, Guard::None)

// Operations of the same subsystems.
void NMainFrm::FillMeetingsList() { Pending("FillMeetingsList", Guard::None); }
void NMainFrm::UpdateInformation(long, const wxString&) { Pending("UpdateInformation", Guard::None); }
void NMainFrm::SetSharingMode(int, bool) { Pending("SetSharingMode", Guard::None); }
void NMainFrm::StartScheduledMeeting(NMeetingInfoDlg&) { Pending("StartScheduledMeeting", Guard::Take); }

bool NMainFrm::EndMeeting(bool)
{
    Pending("EndMeeting", Guard::None);
    return false;
}

// Handlers that are complete.

// An event type reserved for a notification that has no handler.
void NMainFrm::OnReservedEvent(wxCommandEvent&) {}

void NMainFrm::OnSetFocus(wxFocusEvent& event)
{
    // Only takes and releases the busy flag: a guarded handler in progress
    // keeps it, nothing else happens.
    ReentryGuard guard(MainFrameBusy);
    event.Skip();
}

void NMainFrm::OnRecordAsk(wxCommandEvent&) { recordChoice = 0; }
void NMainFrm::OnRecordAlways(wxCommandEvent&) { recordChoice = 1; }
void NMainFrm::OnRecordNever(wxCommandEvent&) { recordChoice = 2; }

// The menu items and the status bar's buttons mute alike: the menu queues a
// click of the button.
void NMainFrm::OnMuteAudio1(wxCommandEvent&)
{
    wxCommandEvent click(wxEVT_BUTTON, ID_MUTE_1_BUTTON);
    statusBar->GetEventHandler()->AddPendingEvent(click);
}

void NMainFrm::OnMuteAudio2(wxCommandEvent&)
{
    wxCommandEvent click(wxEVT_BUTTON, ID_MUTE_2_BUTTON);
    statusBar->GetEventHandler()->AddPendingEvent(click);
}

void NMainFrm::OnEditRoomButton(wxCommandEvent&)
{
    wxCommandEvent edit(wxEVT_MENU, ID_ROOM_PROPERTIES);
    GetEventHandler()->AddPendingEvent(edit);
}

void NMainFrm::OnRefreshSlidesTool(wxCommandEvent&)
{
    RefreshPresentations();
}

void NMainFrm::OnImportPresentationTool(wxCommandEvent& event)
{
    OnImportPresentation(event);
}

// Main toolbar tools run their menu command's handler directly, so that a
// tool behaves exactly like the menu item, busy flag included.
void NMainFrm::OnInviteTool(wxCommandEvent& event) { OnSendInvitation(event); }
void NMainFrm::OnStartTool(wxCommandEvent& event) { OnStartMeeting(event); }
void NMainFrm::OnStopTool(wxCommandEvent& event) { OnEndMeeting(event); }
void NMainFrm::OnShareScreenTool(wxCommandEvent& event) { OnShareScreen(event); }
void NMainFrm::OnSharePictureTool(wxCommandEvent& event) { OnSharePicture(event); }
void NMainFrm::OnSendScreenshotTool(wxCommandEvent& event) { OnSendScreenshot(event); }
void NMainFrm::OnSendFileTool(wxCommandEvent& event) { OnSendFile(event); }
void NMainFrm::OnPollTool(wxCommandEvent& event) { OnMainmenuPollClick(event); }

// Links to the maker's pages open in the browser, in a new window while a
// meeting runs so that the viewer's window is not replaced. An empty link
// (no address configured) opens nothing.
void NMainFrm::OpenWebLink(const wxString& link) const
{
    if (link.empty()) {
        Log("No address is configured for this page.");
        return;
    }
    OpenUrlOrFile(link, meetingRunning, false);
}

void NMainFrm::OnHelpContents(wxCommandEvent&)
{
    OpenWebLink(webLinks->GetHelpUrl(wxString()));
}

void NMainFrm::OnCheckForUpdates(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    OpenWebLink(webLinks->GetUpdateUrl(GetMainFrameHost().GetVersion().GetText()));
}

void NMainFrm::OnReportProblem(wxCommandEvent&)
{
    if (!webLinks) {
        ReportError(_("Couldn't open page."));
        return;
    }
    const MainFrameHost& host = GetMainFrameHost();
    const InitFile* init = host.GetInitFile();
    OpenWebLink(webLinks->GetReportProblemUrl(host.GetVersion().GetLongText(),
                                              init ? init->vendorId : wxString(), wxString()));
}

void NMainFrm::OnAbout(wxCommandEvent&)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    const MainFrameHost& host = GetMainFrameHost();
    const DeploymentSwitches* config = host.GetDeployment();
    ShowAboutBox(this, host.GetDisplayName(), host.GetVersion().GetText(),
                 config ? config->vendor : wxString(), GetIcon());
}
