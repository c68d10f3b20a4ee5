// Starting and resuming a meeting, the host's viewer, the join page and the
// pages of a meeting opened in the browser.
#include "mainframe/MainFrm.h"

#include <optional>

#include <wx/choicdlg.h>
#include <wx/config.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "audio/NMikeCheckDlg.h"
#include "audio/engine/WaveRecorder.h"
#include "features/SkypeLink.h"
#include "mainframe/BuiltInPictures.h"
#include "mainframe/MainFrmIds.h"
#include "mainframe/MainStatusBar.h"
#include "mainframe/ViewerProcess.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/MeetingEventContent.h"
#include "meeting/MeetingEventDrawing.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/InitFile.h"
#include "options/NProfileDlg.h"
#include "platform/SecureRandom.h"
#include "room/NRoomDlg.h"
#include "util/DesktopWindows.h"
#include "util/Log.h"
#include "util/OperationProgress.h"
#include "util/WindowThreadBusy.h"
#include "util/ReportBox.h"
#include "util/MessageBox.h"
#include "util/ReentryGuard.h"
#include "util/Shell.h"
#include "util/TextUtil.h"

namespace {

// The switches of the deployment, or the defaults without one.
DeploymentSwitches Deployment()
{
    const DeploymentSwitches* config = GetMainFrameHost().GetDeployment();
    return config ? *config : DeploymentSwitches();
}

int InputCount(const NMikeCheckDlg* dialog)
{
    return dialog ? dialog->InputCount : 0;
}

// Writes /MainFrame MeetingUrl, or deletes it for an empty address.
void StoreMeetingUrl(const wxString& url)
{
    wxConfigBase* config = wxConfigBase::Get();
    if (!config)
        return;
    const wxString path = config->GetPath();
    config->SetPath("/MainFrame");
    if (url.empty()) {
        if (config->HasEntry("MeetingUrl"))
            config->DeleteEntry("MeetingUrl", true);
    } else {
        config->Write("MeetingUrl", url);
    }
    config->SetPath(path);
    config->Flush();
}

}  // namespace

void NMainFrm::OnStartMeeting(wxCommandEvent& event)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired())
        return;
    // Whatever ends the handler before a start answers a waiting command:
    // the caller must not wait for an answer that never comes.
    NRoomDlg* room = GetRoom(-1);
    if (!room || meetingRunning) {
        AnswerCommand(false, wxString());
        return;
    }
    const wxString profileName = profileDlg ? profileDlg->GetFullName() : wxString();
    NMeetingInfoDlg* meeting = nullptr;
    if (event.GetClientData() != nullptr) {
        meeting = GetSelectedMeeting(nullptr, -1);
        if (!meeting || meeting->status == MeetingRecorded) {
            wxArrayString titles;
            std::vector<NMeetingInfoDlg*> choices;
            for (NMeetingInfoDlg* candidate : room->meetings) {
                if (candidate->status == MeetingRecorded)
                    continue;
                titles.push_back(candidate->GetMeetingTitle());
                choices.push_back(candidate);
            }
            wxSingleChoiceDialog chooser(this, _("Please select a meeting:"), _("Start Meeting"), titles);
            chooser.SetSize(200, 150);
            chooser.Centre();
            if (chooser.ShowModal() != wxID_OK || chooser.GetSelection() < 0) {
                AnswerCommand(false, wxString());
                return;
            }
            meeting = choices[chooser.GetSelection()];
            const int row = FindMeetingRow(meeting->id);
            if (row >= 0) {
                meetingsList->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
                meetingsList->EnsureVisible(row);
            }
        }
        // The login option names the host in the meeting; the meeting's login
        // mode stays as its host set it.
        const wxString loginName = GetMainFrameHost().GetLoginName();
        meeting->SetHostDisplayName(loginName.empty() ? profileName : loginName);
    } else {
        meeting = GetSelectedMeeting(nullptr, -1);
        if (!meeting) {
            AnswerCommand(false, wxString());
            return;
        }
        if (meeting->status != MeetingRecorded)
            meeting->SetHostDisplayName(profileName);
    }

    bool result = false;
    if (meeting->status == MeetingRecorded)
        OpenRecordingPage(meeting);
    else if (room->LoginAsHost)
        result = StartMeeting();
    AnswerCommand(result, result ? meeting->GetFolderURL() + "/" + room->GetDefaultPage() : wxString());
}

void NMainFrm::StartScheduledMeeting(NMeetingInfoDlg& meeting)
{
    ReentryGuard guard(MainFrameBusy);
    if (!guard.Acquired() || meetingRunning)
        return;
    NRoomDlg* room = GetRoom(-1);
    if (!room || meeting.room != room || !room->LoginAsHost)
        return;
    const int row = FindMeetingRow(meeting.id);
    if (row < 0)
        return;
    meetingsList->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                               wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    if (GetSelectedMeeting(nullptr, row) != &meeting || meeting.status == MeetingRecorded)
        return;
    meeting.SetHostDisplayName(profileDlg ? profileDlg->GetFullName() : wxString());
    StartMeeting();
}

bool NMainFrm::StartMeeting()
{
    meetingRunning = true;
    // The notes of an earlier start go with it.
    if (!startNotes.empty())
        statusBar->SetStatusText(wxString(), 0);
    startNotes.clear();
    std::optional<wxBusyCursor> busy;
    busy.emplace();
    std::unique_ptr<OperationProgressDialog> progress;
    auto quietFailure = [&]() {
        meetingRunning = false;
        ApplyDueUserID();
        progress.reset();
        busy.reset();
        return false;
    };

    if (!profileDlg || profileDlg->GetFullName().empty()) {
        if (!EnsureProfile())
            return quietFailure();
    }
    if (GetUserID().empty()) {
        SetUserID(NewUserID());
        SaveSettings();
    }
    NRoomDlg* room = GetRoom(-1);
    if (!room || !room->entered)
        return quietFailure();
    NMeetingInfoDlg* meeting = GetSelectedMeeting(nullptr, -1);
    if (!meeting)
        return quietFailure();
    const DeploymentSwitches config = Deployment();
    const bool webcast = meeting->webcast && config.canAudio;
    if (webcast && InputCount(audioDevicesDlg) == 0) {
        ShowMessageBox(_("Audio input not enabled.\nTurn it on under Tools > Audio Devices...: choose 'Single input' "
                         "or 'Dual input' under 'Input type'."),
                       wxOK | wxICON_INFORMATION, this);
        return quietFailure();
    }

    progress = std::make_unique<OperationProgressDialog>(
        _("Progress"), wxString::Format(_("Starting meeting '%s'..."), meeting->GetMeetingTitle()), 6,
        wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    progress->Update(0);
    progress->Update(1);
    if (!meeting->Load()) {
        ReportError(_("Couldn't load meeting from the server."));
        return quietFailure();
    }
    // The attendees' password check sends them to the folder that the site's
    // password file names: a host who went elsewhere would be alone there.
    if (!meeting->FindEventFolder())
        return quietFailure();  // reported with its cause
    currentMeeting = meeting;
    progress->Update(2);

    const wxString userId = GetUserID();
    const bool started = meeting->status == MeetingStarted;
    if (started && !meeting->IsHost(userId)) {
        if (ShowMessageBox(_("The meeting is already started by someone else.\nDo you want to join the meeting as an attendee?"),
                           wxYES_NO | wxICON_QUESTION, this) == wxYES)
            OpenMeetingPage(false);
        return quietFailure();
    }
    const bool fresh = !started;
    const int previousStatus = meeting->status;
    if (!fresh)
        progress->Update(3);
    // The start's questions are answered before anything is written to the
    // site, so that no answer, nor a program killed while one is open, leaves
    // a host script or a session file behind. A quit or an end that cancels
    // one of them cancels the start, which has nothing on the site to take back.
    auto cancelled = [&]() {
        progress.reset();
        return CancelStart(meeting, false);
    };
    // One box at most: whether to record, which also says when the recording
    // would have no sound and offers the audio devices; "Always record"
    // without audio input says so in the one box, with the same offer. A
    // resume is said at the head of that box, or without one in the status
    // bar.
    const wxString resuming = fresh ? wxString() : _("You are resuming as the host of a meeting already in progress.");
    const wxString lead = resuming.empty() ? wxString() : resuming + "\n\n";
    bool asked = false;
    recordingNow = false;
    bool chooseAudio = false;
    const bool silent = InputCount(audioDevicesDlg) == 0 && audioDevicesDlg;
    const wxString silentNote = _("Audio input is off: the recording will have no sound. To record sound, click "
                                  "'Audio Devices...' and choose 'Single input' or 'Dual input'.");
    if (config.canRecord) {
        int answer = wxOK;
        if (recordChoice == 0) {
            const wxString question = lead + _("Do you want to record the meeting?");
            answer = silent ? AskDuringStart(question + "\n\n" + silentNote, wxYES_NO | wxICON_QUESTION,
                                             _("Audio Devices..."))
                            : AskDuringStart(question, wxYES_NO | wxICON_QUESTION);
            recordingNow = answer == wxYES || answer == wxHELP;
            asked = true;
        } else if (recordChoice == 1) {
            recordingNow = true;
            if (silent) {
                answer = AskDuringStart(lead + silentNote, wxOK | wxCANCEL | wxICON_INFORMATION,
                                        _("Audio Devices..."));
                asked = true;
            }
        }
        if (answer == wxCANCEL)
            return cancelled();
        chooseAudio = answer == wxHELP;
    }
    if (chooseAudio) {
        progress->Hide();
        {
            WindowThreadFree free;
            if (audioDevicesDlg->ShowModal() == wxID_OK)
                audioDevicesDlg->SaveSettings();
        }
        if (IsLeavePending())
            return cancelled();
        progress->Show();
        progress->Raise();
    }
    if (!resuming.empty() && !asked)
        AddStartNote(resuming);
    if (recordingNow && InputCount(audioDevicesDlg) == 0)
        AddStartNote(_("Recording without sound: audio input is off (Tools > Audio Devices...)."));
    const bool audioRecording = InputCount(audioDevicesDlg) >= 1 && recordingNow && config.canRecord;

    // A step that fails says its cause; the start's own line joins it in one box.
    ReportGather reports;
    if (!fresh) {
        hostID = meeting->GetHostID();
        // The host script may be gone (an end that could not save the
        // meeting removes it): the host registers again.
        if (!meeting->SetHost(userId)) {
            ReportError(_("Couldn't write host file."));
            progress.reset();
            return FailStart(meeting, false, reports);
        }
        long now = 0;
        const bool timed = room->GetServerTime(now) && now > 0;
        const std::optional<int64_t> resumed =
            FindResumedStartTime(*meeting, timed ? now : wxDateTime::Now().GetTicks());
        if (!resumed) {
            progress.reset();
            return FailStart(meeting, false, reports);
        }
        meetingStartTime = *resumed;
    } else {
        meeting->status = MeetingStarted;
        long now = 0;
        if (room->GetServerTime(now) && now > 0)
            meetingStartTime = now;
        meeting->SetHostID(userId);
        hostID = meeting->GetHostID();
        meeting->SetPresenterID(userId);
        presenterID = meeting->GetPresenterID();
        // The host script names the event folder, found above.
        if (!meeting->SetHost(userId)) {
            ReportError(_("Couldn't write host file."));
            meeting->status = previousStatus;
            progress.reset();
            return FailStart(meeting, false, reports);
        }
        progress->Update(3);
        if (!meeting->Save()) {
            ReportError(_("Couldn't save meeting."));
            meeting->status = previousStatus;
            progress.reset();
            return FailStart(meeting, true, reports);
        }
    }

    progress->Update(4);
    meeting->WriteSessionFile(userId, recordingNow);

    SiteConnection& site = room->GetSite();
    SetEventContext(&site.GetHttp(), userId, MakeScriptUrl(meeting->GetFolderURL(), "npostevent", wxString()),
                    meeting->GetEventFolder(), meeting->GetHostKey());
    if (fresh) {
        AttendeeInfo card;
        if (profileDlg)
            profileDlg->GetProfile(card);
        StartMeetingEvent start;
        AddAttendeeEvent attendee(card);
        AllowDrawingEvent drawing;
        AllowPresentingEvent presenting;
        const struct {
            MeetingEvent* event;
            const char* name;
            bool toHost;
        } opening[] = {{&start, "StartMeeting", false},
                       {&attendee, "AddAttendee", false},
                       {&drawing, "AllowDrawing", true},
                       {&presenting, "AllowPresenting", true}};
        for (const auto& step : opening) {
            if (!step.event->Send(step.toHost ? userId : wxString(), wxString(), wxString())) {
                ReportError(_("Couldn't send meeting event '%s'"), step.name);
                meeting->status = previousStatus;
                progress.reset();
                return FailStart(meeting, true, reports);
            }
        }
    }

    varsFile.clear();
    skypeRecordingDeviceSet = false;
    skypeRecordingDevice = "none";
    if (audioRecording || webcast) {
        MatchMessengerInputDevice(*meeting);
        StartAudioRecording();
    }
    if (recordingNow && !audioRecording && !webcast) {
        // The disabled crossed-out microphone marks a recording without audio.
        statusBar->SetMute2Bitmaps(&GetBuiltInBundle(BuiltInPicture::MicrophoneMuted), nullptr);
        statusBar->EnableMute2(true);
        if (wxWindow* button = statusBar->FindWindow(mainframe_ids::ID_MUTE_2_BUTTON))
            button->Disable();
    }
    if (fresh && recorder) {
        PauseWithWindowsPainted(2000);
        StartAudioEvent audio(webcast);
        if (!audio.Send(wxString(), wxString(), wxString())) {
            ReportError(_("Couldn't send attend meeting event"));
            meeting->status = previousStatus;
            progress.reset();
            return FailStart(meeting, true, reports);
        }
    }

    progress->Update(5);
    pictureIdPrefix = wxString::Format("%d", static_cast<int>(SecureRandomSmall()));
    sharedPicturePaths.clear();
    sharedPictureUrls.clear();
    progress->Update(6);
    meetingIdText->SetLabel(wxString::Format("%d", meeting->id));
    SetSharingMode(0, true);
    RequestUpdate(fresh ? UPDATE_MEETING_STARTED | UPDATE_MEETINGS : UPDATE_MEETING_STARTED);
    StoreMeetingUrl(meeting->GetFolderURL() + "/" + room->GetDefaultPage());
    const InitFile* init = GetMainFrameHost().GetInitFile();
    if (init && init->autoInvite) {
        const wxString url = GetJoinURL(room, meeting);
        if (!url.empty())
            OpenUrlOrFile(url, true, false);
    }
    ForgetViewer();
    ShowMeetingViewer(true);
    progress.reset();
    return true;
}

bool NMainFrm::FailStart(NMeetingInfoDlg* meeting, bool rollBack, ReportGather& reports)
{
    UndoStart(meeting, rollBack);
    reports.Fail(_("Couldn't start meeting"));
    return false;
}

bool NMainFrm::CancelStart(NMeetingInfoDlg* meeting, bool rollBack)
{
    UndoStart(meeting, rollBack);
    // A question of the start closes as Cancel for a quit or an end, and
    // when the host answers it with Escape or its close box.
    if (IsLeavePending())
        Log("The start of meeting '%s' was cancelled: the program is leaving or ending the meeting",
            meeting->GetMeetingTitle());
    else
        Log("The start of meeting '%s' was cancelled by the host", meeting->GetMeetingTitle());
    return false;
}

int NMainFrm::AskDuringStart(const wxString& text, long style, const wxString& extraLabel)
{
    if (IsLeavePending())
        return wxCANCEL;
    // Nothing is on the site yet: a quit or an end that comes meanwhile runs
    // and cancels the start.
    WindowThreadFree free;
    const int answer = extraLabel.empty() ? ShowMessageBox(text, style, this)
                                          : ShowMessageBoxWithChoice(text, style, extraLabel, this);
    if (IsLeavePending())
        return wxCANCEL;
    if (answer == wxHELP)
        return answer;
    // A notice closed with Escape or its close box was read all the same.
    const bool notice = !(style & (wxYES_NO | wxCANCEL));
    return notice ? wxOK : answer;
}

void NMainFrm::UndoStart(NMeetingInfoDlg* meeting, bool rollBack)
{
    // The start's own request goes; requests of others stay.
    updateMask &= ~UPDATE_MEETING_STARTED;
    StopAudioRecording();
    statusBar->EnableMute2(false);
    // What the start put on the site is taken back, so that the meeting is
    // not left "in progress"; whatever stays is resumed by the next start.
    if (meeting && rollBack) {
        meeting->DeleteHostScript();
        meeting->DeleteSessionFile(GetUserID());
        if (!meeting->Save())
            Log("Couldn't take back the start of meeting '%s'", meeting->GetMeetingTitle());
    }
    meetingRunning = false;
    recordingNow = false;
    ApplyDueUserID();
}

std::optional<int64_t> NMainFrm::FindResumedStartTime(NMeetingInfoDlg& meeting, int64_t fallback)
{
    // A list not made yet holds no start; one that could not be read is said
    // and stops the start, rather than timing the meeting from a guess.
    if (!meeting.LoadEvents()) {
        if (meeting.ReportEventsFailure())
            return std::nullopt;
        return fallback;
    }
    // Loaded events count their time from the list's first event.
    for (const auto& event : meeting.events)
        if (wxString(event->GetType()) == "StartMeeting")
            return meeting.eventsStart + event->time;
    return fallback;
}

namespace {

// How long a browser handed the host page may take to show it.
constexpr int64_t kViewerOpeningMs = 30000;

}  // namespace

DesktopWindow NMainFrm::FindViewerWindow()
{
    if (!currentMeeting)
        return viewerWindow && !GetWindowTitle(viewerWindow).empty() ? viewerWindow : 0;
    // The host page's title ends in " - " and the host id.
    const wxString mark = " - " + currentMeeting->GetHostID();
    auto showsPage = [&](DesktopWindow window) {
        // The id whole: " - 4711" is no mark of the host 47110.
        const wxString title = GetWindowTitle(window);
        const int at = title.Find(mark);
        if (at == wxNOT_FOUND)
            return false;
        const size_t end = static_cast<size_t>(at) + mark.length();
        return end == title.length() || !wxIsdigit(title[end]);
    };
    if (viewerWindow && showsPage(viewerWindow))
        return viewerWindow;
    DesktopWindow found = 0;
    if (viewerPid != 0 && viewerProcess && viewerProcess->IsRunning())
        found = FindWindowOfProcess(viewerPid);
    if (!found || !showsPage(found)) {
        // Launchers hand the page to a browser that runs already: its
        // window is no child of ours.
        found = FindWindowByTitle(mark);
        if (found && !showsPage(found))
            found = 0;
    }
    viewerWindow = found;
    if (found)
        viewerWindowSeen = true;
    return found;
}

bool NMainFrm::IsViewerOpen()
{
    if (viewerLaunchedAt < 0)
        return false;
    if ((viewerProcess && viewerProcess->IsRunning()) || FindViewerWindow())
        return true;
    return !viewerWindowSeen && wxGetLocalTimeMillis().GetValue() - viewerLaunchedAt < kViewerOpeningMs;
}

void NMainFrm::ForgetViewer()
{
    viewerPid = 0;
    viewerWindow = 0;
    viewerLaunchedAt = -1;
    viewerWindowSeen = false;
}

void NMainFrm::ShowMeetingViewer(bool quiet)
{
    NRoomDlg* room = GetRoom(-1);
    if (!room || !currentMeeting)
        return;
    // One viewer: the one open is brought to the front.
    if (IsViewerOpen()) {
        const DesktopWindow window = FindViewerWindow();
        if (window && (IsWindowMinimized(window) || !IsForegroundWindow(window)))
            ActivateWindow(window);
        return;
    }
    if (varsFile.empty()) {
        // The file carries the meeting password: its name must not be guessable.
        unsigned char bytes[16];
        const wxString hex = SecureRandomBytes(bytes, sizeof bytes) ? HexText(bytes, sizeof bytes) : wxString();
        varsFile = "var" + hex + ".inf";
    }
    UploadViewerParams();
    // The parameter file carries the meeting password, and a server that
    // reads no access rules serves it by name: its name follows "#", which
    // the browser keeps to itself, so that no server log holds it.
    const wxString url = wxString::Format("%s/%s#vars=%s", currentMeeting->GetFolderURL(),
                                          room->GetScriptFileName("nhost"), varsFile);
    ForgetViewer();
    viewerQuiet = quiet;
    auto process = new ViewerProcess(this);
    viewerPid = process->Start(url);
    if (viewerPid == 0) {
        delete process;
        SayViewerFailure();
        return;
    }
    viewerProcess = process;
    viewerLaunchedAt = wxGetLocalTimeMillis().GetValue();
}

void NMainFrm::ViewerEnded(long pid, int status)
{
    if (pid != viewerPid)
        return;
    viewerProcess = nullptr;
    viewerPid = 0;
    // A launcher that handed the page to a browser ends at once: the viewer
    // lives on in that browser's window, which the idle check follows.
    if (status == 0 || FindViewerWindow())
        return;
    const bool started = viewerWindowSeen;
    ForgetViewer();
    // A closed viewer ends what it showed, once the window is idle again;
    // one that never showed is said.
    CallAfter([this, started]() {
        if (!started)
            SayViewerFailure();
        if (meetingRunning && viewerLaunchedAt < 0 && (sharingMode == 1 || sharingMode == 2))
            SetSharingMode(0, true);
    });
}

void NMainFrm::SayViewerFailure()
{
    if (!viewerQuiet) {
        ViewerProcess::ReportStartFailure();
        return;
    }
    const wxString text = ViewerProcess::StartFailureText();
    AddStartNote(text.BeforeFirst('\n'), text);
}

void NMainFrm::AddStartNote(const wxString& text, const wxString& logged)
{
    Log("%s", logged.empty() ? text : logged);
    startNotes += (startNotes.empty() ? wxString() : wxString(" ")) + text;
    statusBar->SetStatusText(startNotes, 0);
}

void NMainFrm::OnShowViewer(wxCommandEvent&)
{
    ShowMeetingViewer();
}

wxString NMainFrm::GetJoinURL(const NRoomDlg* room, const NMeetingInfoDlg* meeting) const
{
    const InitFile* init = GetMainFrameHost().GetInitFile();
    if (!init || init->invitationUrl.empty() || !room || !meeting)
        return wxString();
    wxString url = wxString::Format("%s?url=%s&title=%s", init->invitationUrl,
                                    EncodeUrlText(meeting->GetAttendeeUrl()),
                                    EncodeUrlText(meeting->GetMeetingTitle()));
    if (!room->GetHostEmail().empty())
        url += "&from=" + EncodeUrlText(room->GetHostEmail());
    if (!meeting->GetPassword().empty())
        url += "&password=" + EncodeUrlText(meeting->GetPassword());
    if (meeting->status == MeetingRecorded)
        url += "&replay=1";
    return url;
}

void NMainFrm::OpenMeetingPage(bool loginPage)
{
    NRoomDlg* room = GetRoom(-1);
    NMeetingInfoDlg* meeting = GetSelectedMeeting(nullptr, -1);
    if (!room || !meeting)
        return;
    const wxString url = loginPage ? meeting->GetAttendeeUrl()
                                   : meeting->GetFolderURL() + "/" + room->GetScriptFileName("dravo");
    OpenUrlOrFile(url, meetingRunning, false);
}

void NMainFrm::OpenRecordingPage(NMeetingInfoDlg* meeting)
{
    NRoomDlg* room = GetRoom(-1);
    if (!room || !meeting)
        return;
    OpenUrlOrFile(meeting->GetFolderURL() + "/" + room->GetScriptFileName("dravo"), meetingRunning, false);
}

// A meeting held over the messenger records from the microphone the
// messenger uses: its input device is asked and audio input 1 follows it.
void NMainFrm::MatchMessengerInputDevice(const NMeetingInfoDlg& meeting)
{
    if (!skypeLink)
        return;
    const int inputs = InputCount(audioDevicesDlg);
    if (meeting.voipOn && meeting.GetVoIPService() == "Skype") {
        skypeLink->Connect();
        if (skypeLink->IsSkypeConnected() && inputs >= 1 && skypeLink->GetAudioIn()) {
            skypeLink->WaitForReply();
            const wxString reply = skypeLink->GetReply();
            const int blank = reply.Find(' ');
            if (blank != wxNOT_FOUND) {
                skypeRecordingDevice = reply.Mid(blank + 1);
                skypeRecordingDeviceSet = true;
            }
        }
    }
    if (!skypeLink->IsSkypeConnected())
        return;
    if (inputs >= 1 && audioDevicesDlg) {
        const int device = audioDevicesDlg->GetInputDevice1();
        const wxString name1 = device == -1 ? wxString() : GetWaveInDeviceName(device);
        bool adjusted = false;
        if (skypeRecordingDevice != name1 && skypeRecordingDevice != "none") {
            audioDevicesDlg->SelectInputDevice1(skypeRecordingDevice);
            adjusted = true;
        }
        if (adjusted)
            ShowMessageBox(_("The Audio Devices settings have been set to match Skype's Sound Devices."),
                           wxOK | wxICON_INFORMATION, this);
    }
    skypeLink->Quit();
}
