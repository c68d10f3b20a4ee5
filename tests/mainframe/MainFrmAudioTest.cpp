// The audio of a live meeting from the real main window: the recorders made
// for no, one and two inputs against the test sound devices, the MP3 pieces
// on the test site, muting from the menu, the level gauge and the end.
#include "MainFrmLiveFixture.h"

#include <wx/bmpbuttn.h>
#include <wx/gauge.h>

#include "../audio/engine/AudioTestDevices.h"
#include "../audio/engine/Mp3Check.h"
#include "audio/engine/Mp3Recorder.h"
#include "audio/engine/WaveEchoRecorder.h"
#include "mainframe/BuiltInPictures.h"

namespace {

using namespace audiotest;

constexpr int kLevel1 = 6554;  // the gauge's full scale alone
constexpr int kLevel2 = 1000;
// Two inputs are mixed as their mean: 3,777 and, input 1 muted, 500.
constexpr int kMixedPosition = 57;
constexpr int kSecondOnlyPosition = 7;

class MainFrmAudioTest : public MainFrmLiveTest {
protected:
    void SetUp() override
    {
        MainFrmLiveTest::SetUp();
        // Endless steady inputs, far faster than real time; the plugin's clock
        // waits for a late reader, so nothing depends on the machine's pace.
        UseDevices({{kMic, true, "speed 20 loop true"},
                    {kMic2, true, "speed 20 loop true"},
                    {kBusyMic, true, "busy true"},
                    {kSpeaker, false, "speed 1000"}});
        WriteInput(kMic, std::vector<int16_t>(2205, kLevel1));
        WriteInput(kMic2, std::vector<int16_t>(2205, kLevel2));
    }

    // Chooses the devices as the audio devices dialog stores them.
    void ChooseDevices(int inputCount, const char* input1, const char* input2)
    {
        NMikeCheckDlg* devices = frame->GetAudioDevicesDialog();
        devices->InputCount = inputCount;
        devices->InputDevice1ID = InputId(input1) + 1;  // after "Default device"
        devices->InputDevice2ID = InputId(input2) + 1;
        devices->OutputDevice2ID = OutputId(kSpeaker) + 2;  // after "None" and "Default device"
    }

    // Starts a new meeting, recorded or a webcast, answering the dialogs.
    NMeetingInfoDlg* Start(const wxString& title, bool webcast, std::deque<DialogAnswers::Answer> answers = {})
    {
        Menu(webcast ? 10086 : 10085);  // record never / always
        NMeetingInfoDlg* meeting = AddMeeting(title);
        meeting->webcast = webcast;
        EXPECT_TRUE(meeting->Save());
        DialogAnswers dialogs(std::move(answers));
        Menu(10055);
        EXPECT_EQ(dialogs.Left(), 0u);
        return meeting;
    }
    void End(bool recorded)
    {
        std::deque<DialogAnswers::Answer> answers{Button(wxID_OK)};
        if (recorded)
            answers.push_back(Button(wxID_OK));
        DialogAnswers dialogs(answers);
        Menu(10057);
        EXPECT_EQ(dialogs.Left(), 0u);
        EXPECT_FALSE(frame->IsMeetingRunning());
    }

    // The MP3 pieces of the meeting's audio folder, by name.
    std::vector<std::string> Pieces(const NMeetingInfoDlg* meeting) const
    {
        std::vector<std::string> names;
        const std::string folder = EventFolder(meeting) + "/nmedia";
        if (!Exists(folder))
            return names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".mp3")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Audio piece uploads the site has answered since the log had offset bytes,
    // and those whose address holds mark.
    size_t Uploads(size_t offset) const { return UploadsMarked(offset, "deleteOld="); }
    size_t UploadsMarked(size_t offset, const std::string& mark) const
    {
        const std::string log = site.HttpLog();
        size_t count = 0;
        for (size_t at = log.find(mark, offset); at != std::string::npos; at = log.find(mark, at + 1))
            ++count;
        return count;
    }

    wxWindow* Button1() const { return frame->GetMainStatusBar()->FindWindow(17006); }
    wxWindow* Button2() const { return frame->GetMainStatusBar()->FindWindow(17008); }
    wxGauge* Gauge() const { return frame->GetMainStatusBar()->GetLevelGauge(); }
    bool ShowsMuted(wxWindow* button) const
    {
        auto* bitmapButton = dynamic_cast<wxBitmapButton*>(button);
        return bitmapButton &&
               bitmapButton->GetBitmapLabel().IsSameAs(GetBuiltInPicture(BuiltInPicture::MicrophoneMuted));
    }
    bool GaugeReaches(int position)
    {
        return testsupport::PumpUntil([&] { return Gauge()->GetValue() == position; }, std::chrono::seconds(30));
    }
    bool ItemEnabled(int id) const { return frame->GetMenuBar()->IsEnabled(id); }
    bool ItemChecked(int id) const { return frame->GetMenuBar()->IsChecked(id); }

    // Nothing of the capture is left: recorders, open devices, controls.
    void ExpectNoCapture()
    {
        EXPECT_EQ(frame->GetAudioRecorder(), nullptr);
        EXPECT_EQ(frame->GetEchoRecorder(), nullptr);
        EXPECT_EQ(frame->GetSecondInputRecorder(), nullptr);
        for (const char* device : {kMic, kMic2, kSpeaker})
            EXPECT_EQ(OpenStreams(device), 0) << device;
        EXPECT_FALSE(Button1()->IsShown());
        EXPECT_FALSE(Gauge()->IsShown());
        EXPECT_FALSE(ItemEnabled(10076));
        EXPECT_FALSE(ItemEnabled(10078));
    }
};

// One and two inputs, recorded or a webcast: the pieces on the site, the
// controls, muting each input from the menu, the gauge, and the end.
TEST_F(MainFrmAudioTest, InputsAreCapturedMutedAndStopped)
{
    struct Case {
        int inputs;
        bool webcast;
    };
    const Case cases[] = {{1, false}, {1, true}, {2, false}, {2, true}};
    EnterRoom();
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inputs) + (c.webcast ? " inputs, webcast" : " inputs, recorded"));
        ChooseDevices(c.inputs, kMic, kMic2);
        testsupport::ErrorCapture errors;
        const size_t logStart = site.HttpLog().size();
        NMeetingInfoDlg* meeting = Start(wxString::Format("Audio %d", ++number), c.webcast);
        ASSERT_TRUE(frame->IsMeetingRunning());
        EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());

        ASSERT_NE(frame->GetAudioRecorder(), nullptr);
        EXPECT_TRUE(frame->GetAudioRecorder()->IsRecording());
        EXPECT_EQ(frame->GetEchoRecorder() != nullptr, c.inputs == 2);
        EXPECT_EQ(frame->GetSecondInputRecorder() != nullptr, c.inputs == 2);
        EXPECT_EQ(OpenStreams(kMic), 1);
        EXPECT_EQ(OpenStreams(kMic2), c.inputs == 2 ? 2 : 0) << "mixed input and echo";
        EXPECT_TRUE(Button1()->IsShown() && Button1()->IsEnabled());
        EXPECT_TRUE(Gauge()->IsShown());
        EXPECT_EQ(Button2()->IsShown() && Button2()->IsEnabled(), c.inputs == 2);
        EXPECT_TRUE(ItemEnabled(10076));
        EXPECT_EQ(ItemEnabled(10078), c.inputs == 2);

        // Pieces: a recorded meeting keeps them all, a webcast only the newest.
        ASSERT_TRUE(testsupport::PumpUntil([&] { return Uploads(logStart) >= 3; }, std::chrono::seconds(60)))
            << site.HttpLog();
        const std::vector<std::string> pieces = Pieces(meeting);
        if (c.webcast)
            EXPECT_LE(pieces.size(), 1u);
        else
            EXPECT_GE(pieces.size(), 3u);
        EXPECT_EQ(UploadsMarked(logStart, c.webcast ? "deleteOld=0" : "deleteOld=1"), 0u);
        EXPECT_EQ(UploadsMarked(logStart, "silent=1"), 0u);
        {
            TempFolder scratch;
            for (const std::string& piece : pieces) {
                const Mp3Info info = CheckMp3(scratch, testsupport::ReadBytes(EventFolder(meeting) + "/nmedia/" + piece));
                EXPECT_TRUE(info.valid) << piece << ": " << info.report;
            }
        }
        EXPECT_TRUE(GaugeReaches(c.inputs == 2 ? kMixedPosition : 100)) << Gauge()->GetValue();

        // Mute Audio 1 behaves as a click on its button.
        Menu(10076);
        testsupport::PumpEvents();
        EXPECT_TRUE(frame->GetMainStatusBar()->IsMute1());
        EXPECT_TRUE(ItemChecked(10076));
        EXPECT_TRUE(frame->GetAudioRecorder()->IsMuted());
        EXPECT_TRUE(ShowsMuted(Button1()));
        if (c.inputs == 2) {
            // Only the second input is heard now.
            EXPECT_TRUE(GaugeReaches(kSecondOnlyPosition)) << Gauge()->GetValue();
            Menu(10078);
            testsupport::PumpEvents();
            EXPECT_TRUE(ItemChecked(10078));
            EXPECT_TRUE(frame->GetEchoRecorder()->IsMuted());
            EXPECT_TRUE(ShowsMuted(Button2()));
        }
        EXPECT_TRUE(GaugeReaches(1)) << Gauge()->GetValue();
        EXPECT_TRUE(testsupport::PumpUntil([&] { return UploadsMarked(logStart, "silent=1") > 0; },
                                           std::chrono::seconds(60)));

        End(!c.webcast);
        ExpectNoCapture();
        EXPECT_FALSE(Button2()->IsShown());
        if (!c.webcast) {
            NMeetingInfoDlg* recording = Find(meeting->GetMeetingTitle() + " Recording");
            ASSERT_NE(recording, nullptr);
            TempFolder scratch;
            const Mp3Info joined = CheckMp3(scratch, testsupport::ReadBytes(EventFolder(recording) + "/naudio.mp3"));
            EXPECT_TRUE(joined.valid) << joined.report;
            EXPECT_GT(joined.frames, 0);
        }
        // The buttons keep their state after the end: the host unmutes.
        if (frame->GetMainStatusBar()->IsMute1())
            Menu(10076);
        if (frame->GetMainStatusBar()->IsMute2())
            Menu(10078);
        testsupport::PumpEvents();
        EXPECT_FALSE(frame->GetMainStatusBar()->IsMute1() || frame->GetMainStatusBar()->IsMute2());
    }
}

// No input, and inputs that cannot start: the meeting runs on without what
// failed, says so once, and shows no control of a missing capture.
TEST_F(MainFrmAudioTest, MissingOrBusyInputsLeaveTheMeetingWithoutThem)
{
    const std::string kBusy = "Error=4 (resource already allocated) [waveInOpen]";
    const std::string kCouldNot = "Couldn't start audio recording.";
    struct Case {
        const char* name;
        int inputs;
        const char* input1;
        const char* input2;
        bool webcast;
        std::deque<DialogAnswers::Answer> answers;
        bool running;
        bool recorder;  // input 1 captures
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        // The audio devices dialog (Cancel), then "recorded without audio".
        {"no input, recorded", 0, kMic, kMic2, false, {Button(wxID_CANCEL), Button(wxID_OK)}, true, false, {}},
        {"no input, webcast", 0, kMic, kMic2, true, {Button(wxID_OK)}, false, false, {}},
        // The devices' refresh runs a sound check that meets the busy device
        // first; then the recorder fails.
        {"busy input 1", 1, kBusyMic, kMic2, false, {}, true, false, {kBusy, kCouldNot, kBusy, kCouldNot}},
        // After the check, the echo fails; the mixed second input reports its
        // own failure and input 1 goes on alone.
        {"busy input 2", 2, kMic, kBusyMic, true, {}, true, true, {kBusy, kCouldNot, kBusy, kCouldNot, kBusy}},
    };
    EnterRoom();
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChooseDevices(c.inputs, c.input1, c.input2);
        testsupport::ErrorCapture errors;
        Start(wxString::Format("Quiet %d", ++number), c.webcast, c.answers);
        ASSERT_EQ(frame->IsMeetingRunning(), c.running);
        EXPECT_EQ(Texts(errors), c.errors);
        EXPECT_EQ(frame->GetAudioRecorder() != nullptr, c.recorder);
        EXPECT_EQ(frame->GetEchoRecorder(), nullptr);
        EXPECT_EQ(Button1()->IsShown(), c.recorder);
        EXPECT_EQ(ItemEnabled(10076), c.recorder);
        EXPECT_FALSE(ItemEnabled(10078));
        if (!c.running)
            continue;
        if (c.inputs == 0) {
            // Recorded without audio: the disabled crossed-out microphone.
            EXPECT_TRUE(Button2()->IsShown() && !Button2()->IsEnabled());
            EXPECT_TRUE(ShowsMuted(Button2()));
        } else {
            EXPECT_FALSE(Button2()->IsShown());
        }
        if (c.recorder) {
            EXPECT_TRUE(GaugeReaches(100)) << "input 1 alone";
        }
        End(!c.webcast);
        ExpectNoCapture();
        EXPECT_FALSE(Button2()->IsShown());
        EXPECT_EQ(OpenStreams(kBusyMic), 0);
    }
}

}  // namespace
