// The sharing frame's states: starting, pausing and ending the sharing, the
// capture thread's life and its failure.
#include "sharing/SharedFrm.h"

#include "mainframe/MainFrmEvents.h"
#include "mainframe/ReentryGuard.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/MeetingEventDrawing.h"
#include "sharing/SharingSession.h"
#include "util/Log.h"

#include <wx/log.h>
#include <wx/utils.h>

namespace {

// Posts the event to the meeting; a refusal is reported. True when accepted.
bool SendSharingEvent(MeetingEvent& event)
{
    if (event.Send(wxEmptyString, wxEmptyString, wxEmptyString))
        return true;
    ReportError("Couldn't send event %s. Error=%s", wxString(event.GetType()), event.GetLastReply());
    return false;
}

}  // namespace

void NSharedFrm::OnStartCommand(wxCommandEvent&)
{
    ReentryGuard guard(busy_);
    if (guard.Acquired())
        StartSharing();
}

void NSharedFrm::OnPauseCommand(wxCommandEvent&)
{
    ReentryGuard guard(busy_);
    if (guard.Acquired())
        PauseSharing();
}

void NSharedFrm::OnCloseCommand(wxCommandEvent&)
{
    ReentryGuard guard(busy_);
    if (guard.Acquired())
        EndSharing();
}

void NSharedFrm::SetStateMenus(bool sharing)
{
    menu_->Enable(ID_SHARE_START, !sharing);
    menu_->Enable(ID_SHARE_PAUSE, sharing);
    menu_->Enable(ID_SHARE_RESOLUTION, !sharing);
}

void NSharedFrm::StopCaptureThread()
{
    if (captureThread_) {
        captureThread_->Stop();
        captureThread_.reset();
    }
}

void NSharedFrm::StartSharing()
{
    if (!session_)
        return;
    wxBusyCursor busy;
    wxRect area;
    GetShareRect(area);
    const ScreenRect rect{area.x, area.y, area.x + area.width, area.y + area.height};
    if (session_->IsServerRunning()) {
        session_->SetShareRect(rect, wholeScreen_);
    } else if (!session_->StartServer(rect, wholeScreen_, false)) {
        ReportError("Couldn't start VNC server");
        return;
    }

    StartScreenSharingEvent start;
    if (!SendSharingEvent(start))
        return;
    const double scale = ViewScale(viewSize_);
    if (scale >= 0) {
        SetViewEvent view(scale);
        SendSharingEvent(view);
    }

    controls_.notCapturing = false;
    controls_.errorCode = 0;
    if (!captureThread_) {
        captureThread_ = std::make_unique<ScreenCaptureThread>(*session_, controls_, this);
        if (captureThread_->Run() != wxTHREAD_NO_ERROR)
            FatalError("Couldn't create or start thread.");
    }
    SetStateMenus(true);
    state_ = kSharing;
    SetCaptureStatus(-1);
    PostToParent(EVT_SHARING_STARTED);
}

void NSharedFrm::PauseSharing()
{
    wxBusyCursor busy;
    PauseScreenSharingEvent pause;
    if (!SendSharingEvent(pause))
        return;
    StopCaptureThread();
    SetStateMenus(false);
    if (annotating_) {
        SetAnnotation(false);
        wxYield();
    }
    state_ = kPaused;
    SetCaptureStatus(-1);
    PostToParent(EVT_SHARING_PAUSED);
}

void NSharedFrm::EndSharing()
{
    if (!IsShown())
        return;
    Show(false);
    wxBusyCursor busy;
    if (state_ == kPaused || state_ == kSharing) {
        EndScreenSharingEvent end;
        SendSharingEvent(end);
    }
    StopCaptureThread();
    controls_.notCapturing = true;
    if (session_)
        session_->StopServer();
    SetStateMenus(false);
    state_ = kStopped;
    SetAnnotation(false);
    if (!wholeScreen_)
        CenterShareArea(kAreaWidth, kAreaHeight);
    PostToParent(EVT_SHARING_CLOSED);
}

void NSharedFrm::OnSharingFailed(wxCommandEvent&)
{
    // The thread has ended by itself; it is joined once, here or by
    // EndSharing, and never deleted while it still runs.
    StopCaptureThread();
    EndSharing();
    const int code = controls_.errorCode.load();
    if (code == 12)
        wxLogMessage("%s", _("Screen sharing is stopped or not allowed."));
    else if (code == 13)
        ReportError("%s", _("Screen sharing is stopped because of an error.\nPlease see program log for details."));
    else
        ReportError("%s", _("Screen sharing is stopped because of an error.\nPlease restart screen sharing."));
}

void NSharedFrm::OnIdle(wxIdleEvent& event)
{
    // Following a shared window is the window chooser's; nothing to track yet.
    event.Skip();
}
