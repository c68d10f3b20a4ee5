// The audio of a running meeting: the recorders of the two inputs, their
// start and stop, and muting.
#include "mainframe/MainFrm.h"

#include <new>

#include <wx/intl.h>
#include <wx/menu.h>

#include "audio/NMikeCheckDlg.h"
#include "audio/engine/Mp3Recorder.h"
#include "audio/engine/WaveEchoRecorder.h"
#include "mainframe/BuiltInPictures.h"
#include "mainframe/MainFrmIds.h"
#include "mainframe/MainStatusBar.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/SiteConnection.h"
#include "room/NRoomDlg.h"
#include "util/Log.h"
#include "util/ProgramEvents.h"

using namespace mainframe_ids;

namespace {

// Stops a recorder (always after a failed start, which may leave a device
// open; otherwise when it still captures), deletes it and clears the pointer.
template <typename Recorder>
void DropRecorder(Recorder*& recorder, bool failedStart = false)
{
    if (!recorder)
        return;
    if (failedStart || recorder->IsRecording())
        recorder->StopRecording();
    delete recorder;
    recorder = nullptr;
}

}  // namespace

void NMainFrm::StartAudioRecording()
{
    NRoomDlg* room = GetRoom(-1);
    if (!room || !currentMeeting || !audioDevicesDlg)
        return;
    audioDevicesDlg->RefreshSettings();
    const int inputCount = audioDevicesDlg->InputCount;
    // A started input offers its mute button and menu item.
    auto offerMute = [this](int input) {
        const wxBitmapBundle* microphone = &GetBuiltInBundle(BuiltInPicture::Microphone);
        const wxBitmapBundle* crossedOut = &GetBuiltInBundle(BuiltInPicture::MicrophoneMuted);
        if (input == 0) {
            statusBar->SetMute1Bitmaps(microphone, crossedOut);
            statusBar->EnableMute1(true);
        } else {
            statusBar->SetMute2Bitmaps(microphone, crossedOut);
            statusBar->EnableMute2(true);
        }
        // A recording without audio may have left the button disabled.
        if (wxWindow* button = statusBar->FindWindow(input == 0 ? ID_MUTE_1_BUTTON : ID_MUTE_2_BUTTON))
            button->Enable();
        GetMenuBar()->Enable(input == 0 ? ID_MUTE_AUDIO_1 : ID_MUTE_AUDIO_2, true);
    };
    auto dropFailed = [](auto*& failed) {
        DropRecorder(failed, true);
        ReportError(_("Couldn't start audio recording."));
    };

    if (inputCount > 0) {
        if (!recorder)
            recorder = new (std::nothrow) Mp3Recorder();
        if (!recorder) {
            // The meeting goes on without audio.
            ReportError(_("Couldn't start audio recording."));
            return;
        }
        recorder->SetUploadTarget(MakeScriptUrl(currentMeeting->GetFolderURL(), "nuploadfile",
                                                currentMeeting->HostKeyQuery()),
                                  wxString::Format("%s/%s", currentMeeting->GetEventFolder(), "nmedia"),
                                  GetUserID(), room->GetLogin(), room->GetPassword());
        recorder->SetLevelTarget(statusBar, EVT_AUDIO_LEVEL);
        // What a recording leaves unsent goes on in the background, and the
        // next recording's pieces follow it.
        recorder->SetSpool(audioSpool.get());
    }
    if (inputCount == 2) {
        const int device2 = audioDevicesDlg->GetInputDevice2();
        if (!echoRecorder)
            echoRecorder = new WaveEchoRecorder();
        echoRecorder->SetOutputDevice(audioDevicesDlg->GetOutputDevice2());
        if (echoRecorder->Start(device2))
            offerMute(1);
        else
            dropFailed(echoRecorder);
        if (!secondInputRecorder)
            secondInputRecorder = new WaveRecorder();
        recorder->SetSecondInput(secondInputRecorder, device2);
    }
    if (recorder) {
        if (recorder->Start(audioDevicesDlg->GetInputDevice1(), recordingNow))
            offerMute(0);
        else
            dropFailed(recorder);
    }
    statusBar->SendSizeEvent();
}

void NMainFrm::StopAudioRecording()
{
    statusBar->EnableMute1(false);
    GetMenuBar()->Enable(ID_MUTE_AUDIO_1, false);
    // The MP3 recorder mixes the second input's buffers: it stops first.
    DropRecorder(recorder);
    statusBar->EnableMute2(false);
    GetMenuBar()->Enable(ID_MUTE_AUDIO_2, false);
    DropRecorder(echoRecorder);
    DropRecorder(secondInputRecorder);
    Log("Stop audio recording OK");
}

void NMainFrm::SetMute(int input, bool mute)
{
    if (input != 0 && input != 1)
        return;
    if (recorder) {
        if (input == 0) {
            recorder->SetMuted(mute);
            GetMenuBar()->Check(ID_MUTE_AUDIO_1, mute);
        } else {
            recorder->MuteSecondInput(mute);
            GetMenuBar()->Check(ID_MUTE_AUDIO_2, mute);
            if (echoRecorder)
                echoRecorder->SetMuted(mute);
        }
    } else if (input == 1 && echoRecorder) {
        echoRecorder->SetMuted(mute);
    }
}
