// The sharing frame's states: starting, pausing and ending the sharing, the
// capture thread's life and its failure.
#include "sharing/SharedFrm.h"

#include "options/TipDlg.h"
#include "platform/OwnWindowWatch.h"

#include "meeting/MeetingEventBodiless.h"
#include "meeting/MeetingEventDrawing.h"
#include "net/DataUploader.h"
#include "sharing/ShareToolsDlg.h"
#include "sharing/SharingSession.h"
#include "util/Log.h"
#include "util/ProgramEvents.h"
#include "util/ReentryGuard.h"
#include "util/WindowThreadBusy.h"

#include <wx/bmpbuttn.h>
#include <wx/log.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/weakref.h>

void NSharedFrm::PostMeetingEvent(MeetingEvent& event, const wxString& recipient, std::function<void(bool)> done)
{
    if (!done) {
        event.SendLater(recipient);
        return;
    }
    wxWeakRef<NSharedFrm> self(this);
    event.SendLater(recipient, [self, done = std::move(done)](bool ok) {
        if (self)
            done(ok);
    });
}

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

void NSharedFrm::StartCaptureThread()
{
    if (captureThread_)
        return;
    captureThread_ = std::make_unique<ScreenCaptureThread>(*session_, controls_, ProgramWindows(this), this);
    if (captureThread_->Run() != wxTHREAD_NO_ERROR)
        FatalError("Couldn't create or start thread.");
}

void NSharedFrm::StartSharing()
{
    if (!session_)
        return;
    wxBusyCursor busy;
    HideTip();
    wxRect area;
    GetShareRect(area);
    const ScreenRect rect{area.x, area.y, area.x + area.width, area.y + area.height};
    if (session_->IsServerRunning()) {
        session_->SetShareRect(rect, wholeScreen_);
    } else if (!session_->StartServer(rect, wholeScreen_, false)) {
        ReportError(_("Couldn't start VNC server"));
        return;
    }

    // The events go to the site behind the host's earlier ones; the capture
    // starts at once and stops again should the site refuse the start.
    const State before = state_ == kSharing ? kPaused : state_;
    const unsigned run = ++startRun_;
    StartScreenSharingEvent start;
    PostMeetingEvent(start, wxString(), [this, before, run](bool ok) {
        if (!ok)
            UndoStart(before, run);
    });
    // The view size goes only with a start the site took: one refusal, one message.
    const double scale = ViewScale(viewSize_);
    if (scale >= 0) {
        SetViewEvent view(scale);
        view.SendLater(wxString(), {}, true);
    }

    controls_.notCapturing = false;
    controls_.errorCode = 0;
    StartCaptureThread();
    SetStateMenus(true);
    state_ = kSharing;
    SetCaptureStatus(-1);
    SetPlayButton(true);
    PostToParent(EVT_SHARING_STARTED);
}

void NSharedFrm::UndoStart(State before, unsigned run)
{
    if (run != startRun_ || state_ != kSharing || !IsShown())
        return;
    // Not inside another command's wait: it runs again once that is over.
    if (busy_) {
        CallAfter([this, before, run] { UndoStart(before, run); });
        return;
    }
    StopCaptureThread();
    SetStateMenus(false);
    if (annotating_)
        SetAnnotation(false);
    state_ = before;
    SetCaptureStatus(-1);
    SetPlayButton(false);
    PostToParent(EVT_SHARING_PAUSED);
}

void NSharedFrm::PauseSharing()
{
    wxBusyCursor busy;
    HideTip();
    // The capture stops whatever the site answers: a pause that reaches the
    // site late, or not at all, is reported when that is known.
    PauseScreenSharingEvent pause;
    PostMeetingEvent(pause);
    StopCaptureThread();
    SetStateMenus(false);
    if (annotating_) {
        SetAnnotation(false);
        LetWindowsPaint();
    }
    state_ = kPaused;
    SetCaptureStatus(-1);
    SetPlayButton(false);
    PostToParent(EVT_SHARING_PAUSED);
}

void NSharedFrm::EndSharing()
{
    if (!IsShown())
        return;
    HideTip();
    Show(false);
    wxBusyCursor busy;
    if (state_ == kPaused || state_ == kSharing) {
        EndScreenSharingEvent end;
        PostMeetingEvent(end);
    }
    StopCaptureThread();
    controls_.notCapturing = true;
    if (session_)
        session_->StopServer();
    SetStateMenus(false);
    state_ = kStopped;
    SetAnnotation(false);
    SetPlayButton(false);
    // The next sharing starts where this one was: on the same area, or the
    // whole screen; a shared window's area stays where the window was.
    sharedWindow_ = 0;
    PostToParent(EVT_SHARING_CLOSED);
}

void NSharedFrm::SetPlayButton(bool sharing)
{
    wxBitmapButton* play = toolbar_->PlayButton();
    play->SetBitmap(NShareToolsDlg::GetBitmapResource(sharing ? "img/pause.xpm" : "img/play.gif"));
    toolbar_->SetButtonTip(play, sharing ? _("Pause sharing") : _("Start sharing"));
    toolbar_->SetQuiet(sharing);
}

void NSharedFrm::StartOrPause()
{
    if (annotating_) {
        ToggleAnnotation();
        LetWindowsPaint();
    }
    wxCommandEvent command(wxEVT_MENU, state_ == kSharing ? ID_SHARE_PAUSE : ID_SHARE_START);
    if (state_ == kSharing)
        OnPauseCommand(command);
    else
        OnStartCommand(command);
}

void NSharedFrm::CloseFromToolbar()
{
    if (annotating_) {
        ToggleAnnotation();
        LetWindowsPaint();
    }
    wxCommandEvent command(wxEVT_MENU, ID_SHARE_CLOSE);
    OnCloseCommand(command);
}

void NSharedFrm::OnSharingFailed(wxCommandEvent&)
{
    // The thread has ended by itself; it is joined once, here or by
    // EndSharing, and never deleted while it still runs.
    StopCaptureThread();
    EndSharing();
    const int code = controls_.errorCode.load();
    if (code == DataUploader::kNotAuthorized)
        wxLogMessage("%s", _("Screen sharing is stopped or not allowed."));
    else if (code == DataUploader::kScriptError || code == ScreenCaptureThread::kWatchFailed)
        ReportError("%s", _("Screen sharing is stopped because of an error.\nPlease see program log for details."));
    else
        ReportError("%s", _("Screen sharing is stopped because of an error.\nPlease restart screen sharing."));
}

void NSharedFrm::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    // Annotation takes the pointer back from a menu or dialog that had it.
    if (annotating_)
        KeepPointer(true);
    // The window manager may place the frame on its own when it maps it,
    // or push it back onto the screen when the screen changes size (the
    // whole-screen frame is larger than the screen): the frame goes back to
    // where the program put it, which is the area the server was given.
    if (IsShown() && !placed_.IsEmpty() && GetRect() != placed_)
        PlaceFrame(placed_);
    // The same for the toolbar, which the window manager may place as it
    // maps it: it belongs on the frame's corner.
    if (IsShown() && toolbar_->IsShown() && toolbar_->GetPosition() != ToolbarPlace())
        PlaceToolbar();
    if (!sharedWindow_)
        return;
    if (!IsWindowShown(sharedWindow_) || IsWindowMinimized(sharedWindow_)) {
        sharedWindow_ = 0;
        CenterShareArea(kAreaWidth, kAreaHeight);
        wholeScreen_ = false;
        PauseSharing();
        return;
    }
    // The area follows the window at once; the server is re-targeted only
    // once the window has stood still for a second.
    const wxSize screen = ScreenSize();
    const wxRect r = GetWindowRectangle(sharedWindow_);
    sharedframe::FrameRect window{r.x, r.y, r.width, r.height};
    sharedframe::ClampRect(window, 0, screen.x, 0, screen.y);
    wxRect area;
    GetShareRect(area);
    const wxLongLong now = wxGetLocalTimeMillis();
    if (!(sharedframe::FrameRect{area.x, area.y, area.width, area.height} == window)) {
        if (IsCapturing())
            SetCaptureStatus(kPaused);
        SetShareArea(window.x, window.y, window.width, window.height);
        windowMovedAt_ = now;
    } else if (windowMovedAt_ >= 0) {
        if (now - windowMovedAt_ <= kWindowSettleMs) {
            event.RequestMore();
            return;
        }
        UpdateServerRect();
        windowMovedAt_ = -1;
        if (state_ == kSharing && !IsCapturing())
            SetCaptureStatus(-1);
    } else {
        return;
    }
    event.RequestMore();
}
