// Remote control of the shared screen: the server restarted with its inputs
// on and connected out to the relay, the GrantControl event that hands the
// attendee the viewer's address, and the way back to view-only.
#include "sharing/SharedFrm.h"

#include "meeting/MeetingEventContent.h"
#include "sharing/SharingSession.h"
#include "util/OperationProgress.h"
#include "util/WindowThreadBusy.h"
#include "util/Log.h"
#include "util/ProgramEvents.h"
#include "util/ReentryGuard.h"
#include "util/MessageBox.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace {

constexpr int kRestartSteps = 6;
// Seconds given to the old server's end, one progress step each.
constexpr int kServerEndSeconds = 4;

}  // namespace

bool NSharedFrm::RestartServer(bool inputs)
{
    if (!session_)
        return false;
    wxBusyCursor busy;
    OperationProgressDialog progress(_("Progress"), _("Connecting to the remote control server..."), kRestartSteps,
                                     wxPD_APP_MODAL | wxPD_AUTO_HIDE, this);
    restartProgress_.clear();
    const auto show = [&](int value) {
        restartProgress_.push_back(value);
        progress.Update(value);
    };

    // The thread has ended before its server goes.
    StopCaptureThread();
    show(0);
    int counter = 1;
    if (session_->IsServerRunning()) {
        session_->StopServer();
        for (; counter <= kServerEndSeconds; ++counter) {
            show(counter);
            PauseWithWindowsPainted(1000);
        }
    }

    wxRect area;
    GetShareRect(area);
    if (!session_->StartServer({area.x, area.y, area.x + area.width, area.y + area.height}, wholeScreen_, inputs)) {
        ReportError(_("Couldn't start VNC server."));
        return false;
    }
    show(counter++);
    bool connected = true;
    if (inputs && !session_->ConnectRelay(relayServer_, relayPassword_)) {
        ReportError(_("Couldn't start remote control."));
        connected = false;
    }
    show(counter);
    if (state_ == kSharing)
        StartCaptureThread();
    return connected;
}

void NSharedFrm::OnRemoteControlOff(wxCommandEvent&)
{
    ReentryGuard guard(busy_);
    if (!guard.Acquired())
        return;
    menu_->Check(ID_SHARE_REMOTE_NONE, true);
    RestartServer(false);
    ShowMessageBox(_("You have disabled remote control."), wxOK | wxICON_INFORMATION, this);
}

void NSharedFrm::OnGrantControl(wxCommandEvent& event)
{
    // The record is ours whatever happens next.
    std::unique_ptr<RemoteControlTarget> target(static_cast<RemoteControlTarget*>(event.GetClientData()));
    event.SetClientData(nullptr);
    ReentryGuard guard(busy_);
    if (!guard.Acquired())
        return;

    if (!session_)
        return;

    const wxString keptId = remoteUserId_;
    const bool wasGiven = menu_->IsChecked(ID_SHARE_REMOTE_USER);
    menu_->Check(ID_SHARE_REMOTE_USER, true);
    wxString newId;
    if (target) {
        remoteUserName_ = target->name;
        newId = target->userId;
        target.reset();
    }
    if (!newId.empty() && newId != remoteUserId_)
        remoteUserId_ = newId;
    // Without a user, or without a server the attendee can reach, control is
    // not given: the menu shows it, and the next grant restarts the server.
    if (remoteUserId_.empty()) {
        menu_->Check(wasGiven ? ID_SHARE_REMOTE_USER : ID_SHARE_REMOTE_NONE, true);
        return;
    }
    if ((!wasGiven || remoteUserId_ != keptId) && !RestartServer(true)) {
        menu_->Check(ID_SHARE_REMOTE_NONE, true);
        return;
    }

    const wxSize screen = ScreenSize();
    GrantControlEvent grant(session_->GetViewerUrl(relayClient_, wxGetHostName(), screen.x, screen.y));
    // The attendee has control once the site took the event.
    PostMeetingEvent(grant, remoteUserId_, [this, name = remoteUserName_](bool ok) {
        if (ok)
            ShowMessageBox(wxString::Format(_("You have given remote control to '%s'."), name),
                           wxOK | wxICON_INFORMATION, this);
    });
}

void NSharedFrm::OnSelectUser(wxCommandEvent&)
{
    ReentryGuard guard(busy_);
    if (guard.Acquired())
        PostToParent(EVT_REMOTE_CONTROL_REQUEST);
}
