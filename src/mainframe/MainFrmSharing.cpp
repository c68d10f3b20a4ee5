// The host's screen sharing from the main window: the sharing frame made for
// the meeting and reused until its end, what the frame reports back (started,
// paused, closed) and the choice of the attendee who gets remote control.
#include "mainframe/MainFrm.h"

#include <memory>
#include <wx/choicdlg.h>
#include <wx/config.h>

#include "mainframe/MainFrmIds.h"
#include "mainframe/ReentryGuard.h"
#include "meeting/Attendee.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/SiteConnection.h"
#include "options/OptionsDlg.h"
#include "room/NRoomDlg.h"
#include "sharing/SharedFrm.h"
#include "util/DesktopWindows.h"
#include "util/Log.h"

using namespace mainframe_ids;

void NMainFrm::ShareScreen(bool on)
{
    if (!on) {
        // The control update ends the frame's sharing. It runs at once: the
        // idle update waits while the meeting page covers the meetings list.
        updateMask = UPDATE_SHARING_OFF;
        UpdateControls();
        return;
    }
    NRoomDlg* room = GetRoom(-1);
    if (!room || !IsMeetingInProgress())
        return;
    if (!hostShareFrame) {
        hostShareFrame = new NSharedFrm(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                        wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR);
        SharingSessionInfo info;
        info.meetingFolderUrl = currentMeeting->GetFolderURL();
        info.eventFolder = currentMeeting->GetEventFolder();
        info.framesFolder = "nframes";
        info.uploadScript = MakeScriptUrl(wxString(), "nuploadfile", wxString());
        info.login = room->GetLogin();
        info.password = room->GetPassword();
        info.relayServer = optionsDlg->GetRelayServer();
        info.relayClient = optionsDlg->GetRelayClient();
        info.relayPassword = optionsDlg->GetRelayPwd();
        info.recording = recordingNow;
        info.asyncUpload = false;
        const bool prepared = initSharing ? initSharing(*hostShareFrame, info, GetUserID())
                                          : hostShareFrame->InitSharing(info, GetUserID());
        if (!prepared) {
            ReportError("Couldn't share screen.");
            // An unprepared frame would be shown by the next Share Screen as
            // if it could share: it goes, and Share Screen shows as off.
            hostShareFrame->Destroy();
            hostShareFrame = nullptr;
            updateMask = UPDATE_SHARING_OFF;
            return;
        }
        hostShareFrame->LoadSettings(wxConfigBase::Get());
    } else {
        // Relay options changed since the last sharing reach the next one.
        hostShareFrame->SetRelay(optionsDlg->GetRelayServer(), optionsDlg->GetRelayClient(),
                                 optionsDlg->GetRelayPwd());
    }
    updateMask = UPDATE_SHARING_ON;
    UpdateControls();
    if (!hostShareFrame->Show(true))
        updateMask = UPDATE_SHARING_OFF;
    else
        hostShareFrame->ShowSharingMenu();
}

void NMainFrm::CloseHostSharing()
{
    if (!hostShareFrame)
        return;
    const bool shown = hostShareFrame->IsShown();
    if (shown || sharingMode == 3) {
        updateMask = UPDATE_SHARING_OFF;
        UpdateControls();
    }
    if (shown)
        hostShareFrame->EndSharing();
    hostShareFrame->SaveSettings(wxConfigBase::Get());
    hostShareFrame->Destroy();
    hostShareFrame = nullptr;
}

bool NMainFrm::IsHostSharingShown() const
{
    return hostShareFrame && hostShareFrame->IsShown();
}

void NMainFrm::OnSharingStarted(wxCommandEvent&)
{
    wxString text;
    if (joinedShareFrame) {
        text = joinedShareFrame->GetMeetingID();
        if (text.empty())
            text = joinedShareFrame->GetMeetingTitle();
    } else if (currentMeeting) {
        text = currentMeeting->GetHostID();
    }
    // Our own viewer is known by its process; a title that merely holds the
    // text could be any window.
    DesktopWindow viewer = 0;
    if (!joinedShareFrame && viewerPid != 0)
        viewer = FindWindowOfProcess(viewerPid);
    if (!viewer && !text.empty())
        viewer = FindWindowByTitle(text);
    if (viewer) {
        viewerWindow = viewer;
        MinimizeWindow(viewer);
    }
    ShowMainWindow(false);
}

void NMainFrm::OnSharingPaused(wxCommandEvent&)
{
    if (!joinedShareFrame)
        ShowMainWindow(true);
}

void NMainFrm::OnSharingClosed(wxCommandEvent&)
{
    if (joinedShareFrame) {
        joinedShareFrame->SaveSettings(wxConfigBase::Get());
        joinedShareFrame->Close(true);
        joinedShareFrame = nullptr;
        if (viewerWindow)
            ActivateWindow(viewerWindow);
        return;
    }
    sharingMode = 0;
    if (hostShareFrame)
        hostShareFrame->SaveSettings(wxConfigBase::Get());
    if (viewerWindow)
        ActivateWindow(viewerWindow);
    ShowMainWindow(true);
    if (IsMeetingInProgress()) {
        updateMask |= UPDATE_SHARING_OFF;
        UpdateControls();
    }
}

void NMainFrm::OnRemoteControlRequest(wxCommandEvent& event)
{
    // The attendees offered are those of the meeting in progress: only its
    // own sharing frame is answered.
    wxObject* sender = event.GetEventObject();
    NSharedFrm* asking = sender ? (sender == hostShareFrame ? hostShareFrame : nullptr) : hostShareFrame;
    NRoomDlg* room = GetRoom(-1);
    if (!asking || !room || !IsMeetingInProgress()) {
        if (sender && sender != hostShareFrame)
            Log("Remote control request of another sharing frame ignored.");
        return;
    }
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;

    std::vector<Attendee*> attendees;
    ReadAttendees(*room, attendees);
    wxArrayString names, ids;
    for (Attendee* attendee : attendees) {
        if (attendee->userId != GetUserID()) {
            names.Add(attendee->card.fullName);
            ids.Add(attendee->userId);
        }
        delete attendee;
    }

    wxWeakRef<NSharedFrm> frame(asking);
    int choice = -1;
    {
        // Names are shown as they are: the list box takes them as text.
        wxSingleChoiceDialog chooser(asking, _("Select an attendee to give remote control to:"),
                                     _("Remote Control"), names);
        chooser.SetSize(200, 150);
        chooser.Centre();
        if (chooser.ShowModal() == wxID_OK)
            choice = chooser.GetSelection();
    }
    if (choice < 0 || choice >= static_cast<int>(names.size()) || !frame)
        return;

    // The frame takes the record over when its command runs; a record whose
    // command never runs (the frame went first) or that nobody handles is
    // freed here.
    auto record = std::make_shared<std::unique_ptr<RemoteControlTarget>>(
        std::make_unique<RemoteControlTarget>(RemoteControlTarget{names[choice], ids[choice]}));
    NSharedFrm* target = frame;
    target->CallAfter([target, record] {
        wxCommandEvent grant(wxEVT_MENU, ID_SHARING_GRANT_CONTROL);
        grant.SetEventObject(target);
        RemoteControlTarget* taken = record->release();
        grant.SetClientData(taken);
        if (!target->GetEventHandler()->ProcessEvent(grant))
            delete taken;
    });
}
