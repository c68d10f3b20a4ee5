// Handlers of the main window that belong to no page or meeting step of
// their own: recording choice, muting from the menu, About and the like.
#include "mainframe/MainFrm.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "mainframe/MainFrameHost.h"
#include "mainframe/MainFrmIds.h"
#include "mainframe/MainStatusBar.h"
#include "net/InitFile.h"
#include "net/WebLinks.h"
#include "options/AboutDlg.h"
#include "util/Log.h"
#include "util/MessageBox.h"
#include "util/ReentryGuard.h"
#include "util/Shell.h"

using namespace mainframe_ids;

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
        // The service has no server in this installation: say so rather
        // than do nothing.
        Log("No address is configured for this page.");
        ShowCaptionedMessageBox(
            _("This service is not available in this installation: no address is configured for it.\n"
              "An address can be set in the program's configuration file init.xml."),
            _("Message"), wxOK | wxICON_INFORMATION, const_cast<NMainFrm*>(this));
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
