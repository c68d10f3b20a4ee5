// Ending a meeting: the end event, the viewer, the end time, the recording
// made by the site, the saved meeting and the removal of its live files.
#include "mainframe/MainFrm.h"

#include <algorithm>

#include <wx/config.h>
#include <wx/log.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "mainframe/MainStatusBar.h"
#include "mainframe/TextCtrl.h"
#include "mainframe/ViewerProcess.h"
#include "meeting/Attendee.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/MeetingDialogRules.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/SiteConnection.h"
#include "net/SiteFailure.h"
#include "net/SitePrompts.h"
#include "net/TransferProgress.h"
#include "net/UrlTransfer.h"
#include "net/UploadSpool.h"
#include "room/NRoomDlg.h"
#include "util/DesktopWindows.h"
#include "util/Log.h"
#include "util/WindowThreadBusy.h"
#include "util/ReportBox.h"
#include "util/MessageBox.h"
#include "util/ReentryGuard.h"
#include "util/Shell.h"
#include "util/TextUtil.h"

namespace {

// The end's steps on its progress display.
constexpr int kEndSteps = 16;
// How often the waits of the end (the meeting's last pieces, the viewers'
// last fetch) look at what is left and at the display's Cancel.
constexpr int kPieceLookMs = 100;
// The time the attendees' viewers have to fetch the end event.
constexpr int kViewerFetchMs = 2000;

}  // namespace

size_t NMainFrm::SendWaitingPieces(SiteProgress* display, int value)
{
    auto waiting = [this] { return audioSpool->Waiting() + screenSpool->Waiting(); };
    // The spools send on threads of their own; this thread only watches,
    // with the windows painted and the display's Cancel answered.
    for (size_t left = waiting(); left > 0; left = waiting()) {
        if (display &&
            !display->Update(value, wxString::Format(_("Sending the meeting's audio and screen to the site: %d "
                                                       "pieces left..."),
                                                     int(left))))
            return left;
        PauseWithWindowsPainted(kPieceLookMs);
    }
    return 0;
}

void NMainFrm::OnEndMeeting(wxCommandEvent& event)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    const bool result = currentMeeting ? EndMeeting(event.GetInt() != 1) : false;
    AnswerCommand(result, wxString());
}

bool NMainFrm::EndMeeting(bool ask)
{
    ShowMainWindow(true);
    NRoomDlg* room = GetRoom(-1);
    if (!room)
        return false;
    if (!currentMeeting)
        return true;
    NMeetingInfoDlg* meeting = currentMeeting;
    if (ask && ShowMessageBox(_("Do you want to end the meeting?"),
                              wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION, this) != wxOK)
        return false;
    wxBusyCursor busy;
    SetSharingMode(0, true);
    CloseHostSharing();
    meeting->status = MeetingStopped;
    // The operation's display: what opens during the end sits on it, and it
    // steers every request of the end, so that its Cancel cuts the one under
    // way. After a Cancel the end finishes here and asks nothing more of the
    // site: a site that does not answer holds the host no longer.
    const wxString ending = wxString::Format(_("Ending meeting '%s'..."), meeting->GetMeetingTitle());
    std::unique_ptr<SiteProgress> progress = GetSitePrompts().OpenProgress(_("Progress"), ending, kEndSteps);
    SiteConnection& site = room->GetSite();
    TransferProgress record(progress.get(), 0, kEndSteps, 0, 0);
    StandingTransferProgress steered({&site.GetHttp(), &site.GetFtp()}, record);
    bool cut = false;
    // Shows value; false from the host's Cancel on.
    auto step = [&](int value) {
        record.step = value;
        if (!cut && !ShowProgress(progress.get(), value))
            cut = true;
        return !cut;
    };
    step(0);
    bool failed = false;
    const wxString userId = GetUserID();
    EndMeetingEvent end;
    const bool told = end.Send(wxString(), wxString(), wxString());
    if (told) {
        meeting->DeleteSessionFile(userId);
    } else if (step(0)) {
        ReportError(_("Couldn't send end meeting event"));
        failed = true;
    }
    // Gives the attendees' viewers time to fetch the end event.
    for (int waited = 0; waited < kViewerFetchMs && step(0); waited += kPieceLookMs)
        PauseWithWindowsPainted(kPieceLookMs);
    KillViewer();
    step(1);

    meetingIdText->SetLabel(wxString());
    messageView->Clear();
    for (int row = 0; row < attendeesList->GetItemCount(); ++row) {
        delete reinterpret_cast<Attendee*>(attendeesList->GetItemData(row));
        attendeesList->SetItemPtrData(row, 0);
    }
    attendeesList->DeleteAllItems();

    const bool hasAudio = recorder != nullptr;
    StopAudioRecording();
    if (recordingNow && !hasAudio)
        statusBar->EnableMute2(false);
    // The recording joins the pieces the site has: what is still on its way
    // goes first. A host who stops waiting keeps the meeting on the site,
    // where the pieces go on arriving, for the next start to end.
    if (recordingNow && step(2)) {
        SendWaitingPieces(progress.get(), 2);
        if (progress)
            progress->Update(3, ending);
    }
    // A reply that is no time (a script error page) is no time either.
    long endTime = 0;
    if (step(3) && room->GetServerTime(endTime) && endTime > 0) {
        meetingEndTime = endTime;
    } else {
        meetingEndTime = meetingStartTime;
        if (step(3)) {
            ReportError(_("Couldn't run PHP scripts"));
            failed = true;
        }
    }

    NMeetingInfoDlg* recording = nullptr;
    // The meeting's live files stay on the site until it is saved whole.
    bool keepLiveFiles = cut;
    if (recordingNow && step(4)) {
        // The step's own cause goes in the same box; a Cancel has none.
        ReportedStep(
            [&] { return (recording = SaveRecording(meeting, hasAudio, progress.get())) != nullptr || !step(4); },
            _("Couldn't save meeting recording."));
        if (!recording) {
            failed = true;
            keepLiveFiles = true;
        } else {
            Log("Recording created OK");
        }
    }
    if (!keepLiveFiles && step(5)) {
        // Saved without its host: nobody runs the meeting any more.
        meeting->SetHostID(wxString());
        bool saved = meeting->Save();
        while (!saved && step(5)) {
            // Save has reported what failed, with the cause. The live files
            // go only with a saved meeting: the host may try again.
            if (ShowMessageBox(_("Do you want to try to save the meeting again?"),
                               wxYES_NO | wxICON_QUESTION, this) != wxYES)
                break;
            saved = meeting->Save();
        }
        if (!saved) {
            failed = true;
            keepLiveFiles = true;
        } else {
            Log("Meeting saved OK");
        }
    }
    // The host script goes whatever failed: without it the site no longer
    // takes the host's events, and the meeting does not look "in progress".
    // After a Cancel it stays, and the next start resumes the meeting.
    bool hostScriptGone = false;
    if (step(7)) {
        hostScriptGone = meeting->DeleteHostScript();
        if (!hostScriptGone) {
            Log("Couldn't delete meeting file");
            failed = true;
        } else if (keepLiveFiles && !meeting->GetPassword().empty() && step(7)) {
            // The folder a running meeting kept under the name derived from its
            // password moves now that nobody is told to look there.
            meeting->FindEventFolder();
        }
    }
    if (!keepLiveFiles && step(8)) {
        if (!ReportedStep([&] { return meeting->DeleteSiteFolders(nullptr, 0) || !step(8); },
                          _("Couldn't delete meeting folders")))
            failed = true;
        if (!varsFile.empty() && step(8)) {
            site.RmFile(JoinPath(meeting->GetFolder(), varsFile), false);
            varsFile.clear();
        }
    }
    step(kEndSteps);
    progress.reset();

    RequestUpdate(UPDATE_MEETING_ENDED);
    UpdateControls();
    meetingRunning = false;
    meeting->SetHostID(wxString());
    ApplyDueUserID();
    if (cut)
        ReportEndCut(told, recordingNow && !recording, hostScriptGone);
    if (recording) {
        FillMeetingsList();
        const int row = FindMeetingRow(recording->id);
        if (row >= 0)
            meetingsList->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        ShowMessageBox(wxString::Format(_("Your recording has been saved as\n'%s'"), recording->GetMeetingTitle()),
                       wxOK | wxICON_INFORMATION, this);
    }
    RequestUpdate(UPDATE_MEETINGS);
    if (wxConfigBase* config = wxConfigBase::Get()) {
        const wxString path = config->GetPath();
        config->SetPath("/MainFrame");
        if (config->HasEntry("MeetingUrl"))
            config->DeleteEntry("MeetingUrl", true);
        config->SetPath(path);
        config->Flush();
    }
    if (!failed && !cut)
        Log("Meeting ended OK");
    return true;
}

void NMainFrm::ReportEndCut(bool told, bool recordingUnsaved, bool hostScriptGone)
{
    wxString text = _("The meeting has ended in this program, but Cancel stopped its end on the site:");
    if (!told)
        text += "\n- " + wxString(_("The attendees were not told that it ended."));
    if (recordingUnsaved)
        text += "\n- " + wxString(_("Its recording was not saved; what was recorded stays on the site."));
    if (!hostScriptGone)
        text += "\n- " + wxString(_("The site shows it as in progress: start it again to resume it, then end it."));
    else
        text += "\n- " + wxString(_("Its files stay on the site."));
    ReportErrorText(text);
}

void NMainFrm::KillViewer()
{
    // The window is asked to close as its close box would (it may belong to
    // a browser that runs on); only the browser this window started is
    // killed, while it still runs: a remembered process id may belong to
    // another program by now.
    const DesktopWindow window = viewerLaunchedAt >= 0 ? FindViewerWindow() : 0;
    if (window)
        CloseDesktopWindow(window);
    if (viewerPid != 0 && viewerProcess && viewerProcess->IsRunning())
        KillProcess(viewerPid, 9);
    ForgetViewer();
}

NMeetingInfoDlg* NMainFrm::SaveRecording(NMeetingInfoDlg* meeting, bool hasAudio, SiteProgress* display)
{
    NRoomDlg* room = GetRoom(-1);
    if (!room || !meeting)
        return nullptr;
    const wxString title =
        FreeMeetingTitle(wxString::Format("%s %s", meeting->GetMeetingTitle(), _("Recording")),
                         [this](const wxString& taken) { return FindMeetingByName(taken); });
    NMeetingInfoDlg* recording = CreateMeeting(title, meeting, 2, hasAudio, display);
    if (!recording)
        return nullptr;
    const wxString request =
        MakeScriptUrl(meeting->GetFolder(), "nsave", meeting->HostKeyQuery()) +
        wxString::Format("&evtdir=%s&from=%s&to=mt%x", EncodeUrlText(meeting->GetEventFolder()),
                         EncodeUrlText(GetUserID()), static_cast<unsigned>(recording->id));
    wxString reply;
    DeclinedResumeNote causeAsked;
    SiteConnection& site = room->GetSite();
    const bool copied = site.ReadSiteFile(request, reply, true) && reply.Strip(wxString::both) == "OK";
    if (copied)
        return recording;
    // After the host's Cancel the site is asked nothing more: the meeting's
    // live files stay there for the next start, and the recording is
    // forgotten here.
    const bool cancelled = site.GetHttp().WasCancelled();
    // The site's own answer, or why the request failed, is the cause; the
    // resume question said it already when it was answered No.
    if (!causeAsked.Declined() && !cancelled)
        ReportErrorText(DescribeSiteFailure(site.GetHttp(), room->RoomURL, reply));
    // The recording holds none of the meeting's events: it goes again, and
    // the meeting's live files stay on the site.
    if (!cancelled && !recording->DeleteFromSite(nullptr, 0))
        Log("Couldn't delete meeting directory '%s'.", recording->GetFolder());
    auto& meetings = room->meetings;
    meetings.erase(std::remove(meetings.begin(), meetings.end(), recording), meetings.end());
    recording->Destroy();
    return nullptr;
}
