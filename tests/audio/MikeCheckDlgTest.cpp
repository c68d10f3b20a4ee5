// The "Audio Devices" dialog under Xvfb with the test sound devices: lists and
// stored choices, the sound check (meters, echo, restarts, failures), OK,
// Cancel and the close box, the "/Audio" settings and Help. Modal runs are
// driven through the toolkit's modal-dialog hook.
#include "audio/NMikeCheckDlg.h"
#include "engine/AudioTestDevices.h"
#include "net/SettingsFixture.h"
#include "support/WxGuiTest.h"
#include "support/WxTestEnvironment.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>

using namespace audiotest;
using testsupport::PumpUntil;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

// The call runs during static initialisation, ahead of the tests; the pointer itself is not read
// again.
auto* const gui = testsupport::AddWxGuiEnvironment();

// The limit given to the waits for meters and speaker output, which depend on capture threads and
// posted events.
constexpr auto kPatience = std::chrono::seconds(60);

constexpr const char* kLoud = "Loud Microphone";    // every buffer peaks at 6,554
constexpr const char* kHalf = "Half Microphone";    // every buffer peaks at 3,277
constexpr const char* kQuiet = "Quiet Microphone";  // every buffer peaks at 200
// Configured with "busy true", so opening it fails and the failure paths can be tested.
constexpr const char* kBusy = "Busy Microphone";
constexpr const char* kOut = "Test Speaker";
constexpr const char* kOut2 = "Second Speaker";

// A looping pattern of four buffers whose largest sample is peak.
std::vector<int16_t> Pattern(int16_t peak)
{
    // The ramp runs from -peak / 2 up to about peak / 2 (for 6554, from -3277 to 3277), which
    // leaves the samples set below as the only ones at peak. peak must not be negative, as peak +
    // 1 is the divisor.
    std::vector<int16_t> samples(4 * 2205);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<int>(i * 7 % (peak + 1)) - peak / 2);
    // One peak per 2205-sample buffer, at 100, 2305, 4510 and 6715, so each captured buffer gives
    // the same meter level.
    for (size_t i = 0; i < samples.size(); i += 2205)
        samples[i + 100] = peak;
    return samples;
}

// The usual devices: three looping microphones, a busy one, two speakers.
void UseDialogDevices(const std::string& speed = "speed 20")
{
    // The order matters: the index constants below count the inputs and the outputs in the order
    // listed here.
    UseDevices({{kLoud, true, speed + " loop true"},
                {kHalf, true, speed + " loop true"},
                {kQuiet, true, speed + " loop true"},
                {kBusy, true, "busy true"},
                {kOut, false, "speed 1000"},
                {kOut2, false, "speed 1000"}});
    // The busy microphone gets no samples, since the tests expect it never to open.
    WriteInput(kLoud, Pattern(6554));
    WriteInput(kHalf, Pattern(3277));
    WriteInput(kQuiet, Pattern(200));
}

// Choice indices of the usual devices (0 is "Default device"; outputs 0 "None", 1 "Default device").
constexpr int kLoudIndex = 1, kHalfIndex = 2, kQuietIndex = 3, kBusyIndex = 4;
// Outputs have two entries ahead of the devices, so index 2 is output device 0 and index 3 is
// output device 1.
constexpr int kOutIndex = 2, kOut2Index = 3;

// Despite the name the speakers count too: a running dual check with echo gives 3, two microphones
// and one speaker. 0 means that none of the test devices, nor the default, is left open.
int OpenCaptures()
{
    int open = OpenStreams("default");
    for (const char* name : {kLoud, kHalf, kQuiet, kBusy, kOut, kOut2})
        open += OpenStreams(name);
    return open;
}

// Runs act inside the dialog's real modal loop; any other modal dialog (a
// message box) fails the test and is cancelled.
class DriveDialog : public wxModalDialogHook {
public:
    // Registering in the constructor puts the hook in place before ShowModal is called; the
    // destructor takes it out again, so one run's hook cannot see the next run's dialogs.
    DriveDialog(wxDialog* dialog, std::function<void()> act) : dialog_(dialog), act_(std::move(act)) { Register(); }
    ~DriveDialog() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        // Enter is called before the dialog is shown, so act cannot run here. CallAfter queues it
        // for the modal loop, and wxID_NONE lets ShowModal carry on as usual.
        if (dialog == dialog_ && act_) {
            dialog->CallAfter(std::move(act_));
            // A moved-from std::function has no specified state, so it is cleared by hand. Showing
            // the same dialog a second time under one hook then lands in the failure branch.
            act_ = nullptr;
            return wxID_NONE;
        }
        ADD_FAILURE() << "unexpected dialog \"" << dialog->GetTitle().utf8_string() << "\"";
        // A value other than wxID_NONE becomes the result of that ShowModal without the dialog
        // appearing, so a stray message box cannot block the test.
        return wxID_CANCEL;
    }
    // The base class declares Exit pure virtual, so it needs a body even with nothing to do.
    void Exit(wxDialog*) override {}

private:
    // Compared by address to tell the dialog under test from others; not owned.
    wxDialog* dialog_;
    std::function<void()> act_;
};

// act has to end the dialog itself, by OK, Cancel or Close, because ShowModal does not return
// before that. Its captures may be references, as the caller's frame outlives the whole run.
int RunModal(NMikeCheckDlg* dialog, std::function<void()> act)
{
    DriveDialog hook(dialog, std::move(act));
    return dialog->ShowModal();
}

// What a user's click or pick sends.
void Pick(wxChoice* choice, int index)
{
    // SetSelection sends no event, so the event a user's pick would cause is built by hand.
    // ProcessEvent runs the handlers before it returns, which lets callers check the streams
    // straight afterwards without pumping.
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(index);
    choice->GetEventHandler()->ProcessEvent(event);
}

void Select(wxRadioButton* radio)
{
    // SetValue sends no event either, so the handler for the input type runs through the explicit
    // one.
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
    event.SetEventObject(radio);
    event.SetInt(1);
    radio->GetEventHandler()->ProcessEvent(event);
}

void Click(NMikeCheckDlg* dialog, int id)
{
    // The cast gives null if the id is missing or belongs to something other than a button.
    // ASSERT_NE then leaves this function but not the caller, which goes on with a recorded
    // failure.
    auto* button = wxDynamicCast(dialog->FindWindow(id), wxButton);
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Both levels must hold at the same moment. Levels reach the gauges through posted events, so the
// event loop has to be pumped while waiting.
bool MetersReach(NMikeCheckDlg* dialog, int level1, int level2)
{
    return PumpUntil([&] { return dialog->meter1->GetValue() == level1 && dialog->meter2->GetValue() == level2; },
                     kPatience);
}

class MikeCheckTest : public ::testing::Test {
protected:
    // Devices are set up before a dialog exists; tests that need others call UseDevices again
    // before Make.
    void SetUp() override { UseDialogDevices(); }
    void TearDown() override
    {
        // A test that destroys its dialog must clear or replace the pointer, or this would use a
        // destroyed window.
        if (dialog) {
            dialog->StopSoundCheck();
            dialog->Destroy();
        }
        // Applies to every test of the fixture: whatever path closed the dialog, no stream may
        // stay open.
        EXPECT_EQ(OpenCaptures(), 0);
    }

    // The dialog as the main window builds it, with stored choices.
    NMikeCheckDlg* Make(int inputCount, int input1, int input2, int output)
    {
        // The constructor reads the "/Audio" settings, so the choices are assigned after it; the
        // other way round they would be overwritten. An earlier dialog must be destroyed first, as
        // its pointer is replaced here.
        dialog = new NMikeCheckDlg(nullptr, wxID_ANY, "Audio Devices");
        dialog->InputCount = inputCount;
        dialog->InputDevice1ID = input1;
        dialog->InputDevice2ID = input2;
        dialog->OutputDevice2ID = output;
        return dialog;
    }

    TempSettings settings;
    testsupport::ErrorCapture errors;
    NMikeCheckDlg* dialog = nullptr;
};

// TransferDataToWindow is called directly, without a modal loop. It fits the stored values, writes
// them back to the fields, fills the choices and starts the sound check, hence the StopSoundCheck
// in each round.
TEST_F(MikeCheckTest, ShowingFitsTheStoredChoicesToTheDevicesPresent)
{
    struct Case {
        const char* what;
        std::vector<TestDevice> devices;
        AudioChoices stored, fitted;
        bool single, dual;  // enabled
        unsigned inputs, outputs;  // entries of the choices
        int device1, device2, echo;
    };
    const std::vector<TestDevice> three = {{"In A", true, ""}, {"In B", true, ""}, {"In C", true, ""},
                                           {"Out A", false, ""}, {"Out B", false, ""}};
    const std::vector<TestDevice> one = {{"In A", true, ""}, {"Out A", false, ""}};
    const std::vector<TestDevice> none = {{"Out A", false, ""}, {"Out B", false, ""}};
    // Three inputs give 4 entries with the default, two outputs give 4 with "None" and the
    // default. Stored input 2 of 7 becomes index 3, which is device 2. With no input the choices
    // are empty, without even the default, so the selection is -1 and the device 1000.
    const Case cases[] = {
        {"three inputs, input 2 past the last", three, {0, 0, 7, 0}, {0, 0, 3, 0}, true, true, 4, 4, -1, 2, 1000},
        {"one input: dual disabled", one, {2, 1, 1, 2}, {1, 1, 1, 2}, true, false, 2, 3, 0, 0, 0},
        {"no input: only no audio", none, {2, 1, 2, 3}, {0, -1, -1, 3}, false, false, 0, 4, 1000, 1000, 1},
        {"the last output stays", three, {2, 2, 3, 3}, {2, 2, 3, 3}, true, true, 4, 4, 1, 2, 1},
        {"an output past the list", three, {2, 2, 3, 4}, {2, 2, 3, 0}, true, true, 4, 4, 1, 2, 1000},
        {"a negative output", three, {1, 1, 1, -4}, {1, 1, 1, -1}, true, true, 4, 4, 0, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseDevices(c.devices);
        Make(c.stored.inputCount, c.stored.input1, c.stored.input2, c.stored.output);
        EXPECT_TRUE(dialog->TransferDataToWindow());
        EXPECT_EQ(dialog->InputCount, c.fitted.inputCount);
        EXPECT_EQ(dialog->InputDevice1ID, c.fitted.input1);
        EXPECT_EQ(dialog->InputDevice2ID, c.fitted.input2);
        EXPECT_EQ(dialog->OutputDevice2ID, c.fitted.output);
        // The control must agree with the field: both hold the fitted index, with -1 for no
        // selection.
        EXPECT_EQ(dialog->input1Choice->GetSelection(), c.fitted.input1);
        EXPECT_EQ(dialog->input2Choice->GetSelection(), c.fitted.input2);
        EXPECT_EQ(dialog->outputChoice->GetSelection(), c.fitted.output);
        EXPECT_TRUE(dialog->noAudioRadio->IsEnabled());
        EXPECT_EQ(dialog->singleInputRadio->IsEnabled(), c.single);
        EXPECT_EQ(dialog->dualInputRadio->IsEnabled(), c.dual);
        // A greyed-out choice says why; an open one says nothing.
        EXPECT_EQ(dialog->singleInputRadio->GetToolTipText().empty(), c.single);
        EXPECT_EQ(dialog->dualInputRadio->GetToolTipText().empty(), c.dual);
        EXPECT_TRUE(dialog->okButton->IsEnabled());
        EXPECT_EQ(dialog->input1Choice->GetCount(), c.inputs);
        EXPECT_EQ(dialog->input2Choice->GetCount(), c.inputs);
        EXPECT_EQ(dialog->outputChoice->GetCount(), c.outputs);
        dialog->StopSoundCheck();
        // The device ids come from the choices, so they can still be read after the sound check
        // has stopped.
        EXPECT_EQ(dialog->GetInputDevice1(), c.device1);
        EXPECT_EQ(dialog->GetInputDevice2(), c.device2);
        EXPECT_EQ(dialog->GetOutputDevice2(), c.echo);
        dialog->Destroy();
        // Cleared so that TearDown leaves the destroyed dialog alone if this was the last round.
        dialog = nullptr;
    }
}

TEST_F(MikeCheckTest, ControlsFollowTheInputCount)
{
    const struct {
        int count;
        // A pointer to member lets a row name its radio button before the dialog of that round
        // exists.
        wxRadioButton* NMikeCheckDlg::*radio;
        bool input1, input2;
    } cases[] = {{0, &NMikeCheckDlg::noAudioRadio, false, false},
                 {1, &NMikeCheckDlg::singleInputRadio, true, false},
                 {2, &NMikeCheckDlg::dualInputRadio, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Both inputs use the same microphone, so its open streams equal the input count: 0, 1 or
        // 2.
        Make(c.count, kQuietIndex, kQuietIndex, 0);
        dialog->TransferDataToWindow();
        EXPECT_TRUE((dialog->*c.radio)->GetValue());
        EXPECT_EQ(dialog->input1Choice->IsEnabled(), c.input1);
        EXPECT_EQ(dialog->meter1->IsShown(), c.input1);
        EXPECT_EQ(dialog->input2Choice->IsEnabled(), c.input2);
        // The output follows input 2 because input 2 is the one echoed; a single input has nothing
        // to play.
        EXPECT_EQ(dialog->outputChoice->IsEnabled(), c.input2);
        EXPECT_EQ(dialog->meter2->IsShown(), c.input2);
        // The sound check captures what the input type asks for.
        EXPECT_EQ(OpenStreams(kQuiet), c.count);
        // The level recorder belongs to input 1 and the echo recorder to input 2, so a null
        // pointer shows which check is not running.
        EXPECT_EQ(dialog->GetLevelRecorder() != nullptr, c.count >= 1);
        EXPECT_EQ(dialog->GetEchoRecorder() != nullptr, c.count >= 2);
        dialog->StopSoundCheck();
        EXPECT_EQ(OpenCaptures(), 0);
        dialog->Destroy();
        dialog = nullptr;
    }
}

TEST_F(MikeCheckTest, SoundCheckMetersFollowTheInputsAndInput2IsEchoed)
{
    Make(2, kLoudIndex, kHalfIndex, kOutIndex);
    const int answer = RunModal(dialog, [&] {
        EXPECT_EQ(OpenStreams(kLoud), 1);
        EXPECT_EQ(OpenStreams(kHalf), 1);
        EXPECT_EQ(OpenStreams(kOut), 1);
        EXPECT_TRUE(MetersReach(dialog, 100, 50));
        // Input 2 plays on the chosen output: whole buffers of its looping input, in order.
        EXPECT_TRUE(PumpUntil([] { return ReadBytes(SpeakerFile(kOut)).size() >= 4 * 4410; }, kPatience));
        // The speaker file can keep growing while the dialog is open, so one read is cut to four
        // buffers of 4410 bytes (2205 samples of 2 bytes) and compared from then on.
        const std::string played = ReadBytes(SpeakerFile(kOut)).substr(0, 4 * 4410);
        const std::string input = Bytes(Pattern(3277));
        // Echo may begin at any buffer of the loop, so the first one played is searched for. The
        // four buffers differ: their ramps start at -1638, 685, -270 and -1225, so a match tells
        // which one it was.
        const size_t at = (input + input).find(played.substr(0, 4410));
        ASSERT_NE(at, std::string::npos);
        // An offset that is no multiple of 4410 would mean playback began in the middle of a
        // buffer.
        EXPECT_EQ(at % 4410, 0u);
        // Four buffers can wrap past the end of the input, so it is repeated. Starting at the last
        // buffer, 13230, they reach byte 30870, while one copy ends at 17640.
        EXPECT_EQ(played, (input + input + input).substr(at, played.size()));
        Click(dialog, NMikeCheckDlg::ID_CANCEL);
    });
    EXPECT_EQ(answer, wxID_CANCEL);
    // Closing stops the check and sets both meters back to 0, although the last levels were 100
    // and 50.
    EXPECT_EQ(dialog->meter1->GetValue(), 0);
    EXPECT_EQ(dialog->meter2->GetValue(), 0);
}

TEST_F(MikeCheckTest, ChangesRestartOnlyWhatChanged)
{
    Make(2, kLoudIndex, kHalfIndex, kOutIndex);
    RunModal(dialog, [&] {
        ASSERT_TRUE(MetersReach(dialog, 100, 50));
        // StreamOpens counts openings so far, OpenStreams the streams open now. An unchanged count
        // therefore proves a stream ran on, where a quick close and reopen would leave OpenStreams
        // the same.
        auto opens = [] {
            return std::vector<int>{StreamOpens(kLoud), StreamOpens(kHalf), StreamOpens(kQuiet), StreamOpens(kOut),
                                    StreamOpens(kOut2)};
        };
        std::vector<int> before = opens();
        // Input 1: only the level check moves to the new device.
        Pick(dialog->input1Choice, kQuietIndex);
        std::vector<int> after = opens();
        EXPECT_EQ(after[0], before[0]);
        EXPECT_GT(after[2], before[2]);
        EXPECT_EQ(after[1], before[1]);
        EXPECT_EQ(after[3], before[3]);
        EXPECT_EQ(OpenStreams(kLoud), 0);
        // The quiet microphone peaks at 200, which is level 3; input 2 still shows 50.
        EXPECT_TRUE(MetersReach(dialog, 3, 50));

        // The echo output: input 2 restarts on the new output, input 1 stays.
        before = opens();
        Pick(dialog->outputChoice, kOut2Index);
        after = opens();
        EXPECT_EQ(after[2], before[2]);
        // The microphone of input 2 is opened again too, as capture and echo restart together.
        EXPECT_GT(after[1], before[1]);
        EXPECT_GT(after[4], before[4]);
        EXPECT_EQ(OpenStreams(kOut), 0);
        EXPECT_EQ(OpenStreams(kOut2), 1);

        // Input 2 to the loud microphone, still echoed on the second speaker.
        Pick(dialog->input2Choice, kLoudIndex);
        // Input 1 moved to the quiet microphone earlier, so this one stream belongs to input 2.
        EXPECT_EQ(OpenStreams(kLoud), 1);
        EXPECT_EQ(OpenStreams(kHalf), 0);
        EXPECT_EQ(OpenStreams(kOut2), 1);
        EXPECT_TRUE(MetersReach(dialog, 3, 100));

        // Single input ends input 2; "No audio" ends both; chosen again it does nothing.
        Select(dialog->singleInputRadio);
        EXPECT_EQ(OpenStreams(kLoud), 0);
        EXPECT_EQ(OpenStreams(kQuiet), 1);
        EXPECT_FALSE(dialog->meter2->IsShown());
        Select(dialog->noAudioRadio);
        EXPECT_EQ(OpenCaptures(), 0);
        before = opens();
        Select(dialog->noAudioRadio);
        // Equal counts show that nothing was opened, not merely that nothing is open now.
        EXPECT_EQ(opens(), before);
        EXPECT_FALSE(dialog->input1Choice->IsEnabled());
        // Dual again: both checks come back on the chosen devices.
        Select(dialog->dualInputRadio);
        // The choices kept their selections while disabled, so quiet and loud return without a new
        // pick.
        EXPECT_EQ(OpenStreams(kQuiet), 1);
        EXPECT_EQ(OpenStreams(kLoud), 1);
        Click(dialog, NMikeCheckDlg::ID_OK);
    });
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(MikeCheckTest, OkStoresCancelAndCloseBoxStoreNothing)
{
    const struct {
        const char* what;
        int button;  // 0: the close box
        int answer;
    } cases[] = {{"OK", NMikeCheckDlg::ID_OK, wxID_OK},
                 {"Cancel", NMikeCheckDlg::ID_CANCEL, wxID_CANCEL},
                 {"close box", 0, wxID_CANCEL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Stored input 2 past the list: showing makes it the last device.
        Make(1, kLoudIndex, 9, 0);
        // The same picks are made in each round, so the way the dialog is closed is the one
        // difference between the rows.
        const int answer = RunModal(dialog, [&] {
            // Input 2 picked while disabled; dual input then checks it.
            Pick(dialog->input2Choice, kHalfIndex);
            Select(dialog->dualInputRadio);
            Pick(dialog->input1Choice, kQuietIndex);
            Pick(dialog->outputChoice, kOutIndex);
            // Quiet as input 1, half as input 2 and the speaker for its echo.
            EXPECT_EQ(OpenCaptures(), 3);
            if (c.button)
                Click(dialog, c.button);
            else
                dialog->Close();
        });
        EXPECT_EQ(answer, c.answer);
        const bool ok = c.answer == wxID_OK;
        EXPECT_EQ(dialog->InputCount, ok ? 2 : 1);
        EXPECT_EQ(dialog->InputDevice1ID, ok ? kQuietIndex : kLoudIndex);
        // After Cancel the value is 4, not the stored 9: showing the dialog already wrote the
        // fitted index into the field, and cancelling does not undo that. With four microphones
        // the last index is 4.
        EXPECT_EQ(dialog->InputDevice2ID, ok ? kHalfIndex : 4);
        EXPECT_EQ(dialog->OutputDevice2ID, ok ? kOutIndex : 0);
        EXPECT_EQ(dialog->GetLevelRecorder(), nullptr);
        EXPECT_EQ(dialog->GetEchoRecorder(), nullptr);
        EXPECT_EQ(OpenCaptures(), 0);
        dialog->Destroy();
        dialog = nullptr;
    }
    EXPECT_TRUE(errors.errors.empty());
    // OK updates the dialog's fields but does not write the settings; that takes a separate
    // SaveSettings call.
    EXPECT_FALSE(settings.Store().HasGroup("/Audio"));
}

TEST_F(MikeCheckTest, ADeviceThatFailsIsReportedAndAnotherCanBeChosen)
{
    Make(2, kBusyIndex, kHalfIndex, kOutIndex);
    RunModal(dialog, [&] {
        // One failed start gives two messages, the device error and then the general one, so the
        // count grows by two per failure: 2, 4 and 6.
        ASSERT_EQ(errors.errors.size(), 2u);
        EXPECT_EQ(errors.errors[0], "Error=4 (resource already allocated) [waveInOpen]");
        EXPECT_EQ(errors.errors[1], "Couldn't start audio recording.");
        // Input 1 failed: input 2 was not started either.
        EXPECT_EQ(OpenCaptures(), 0);
        Pick(dialog->input1Choice, kLoudIndex);
        EXPECT_EQ(OpenStreams(kLoud), 1);
        EXPECT_TRUE(PumpUntil([&] { return dialog->meter1->GetValue() == 100; }, kPatience));
        // The busy one again from the choice: reported the same way.
        Pick(dialog->input1Choice, kBusyIndex);
        EXPECT_EQ(errors.errors.size(), 4u);
        EXPECT_EQ(errors.errors.back(), "Couldn't start audio recording.");
        // A failing input 1 leaves no capture or echo running at all, unlike a failing input 2
        // further down.
        EXPECT_EQ(OpenCaptures(), 0);
        // Going to single and back to dual starts input 2 afresh after the failure, which brings
        // the count to 3 with its echo.
        Pick(dialog->input1Choice, kQuietIndex);
        Select(dialog->singleInputRadio);
        Select(dialog->dualInputRadio);
        EXPECT_EQ(OpenCaptures(), 3);
        // Input 2 fails: reported, its echo stopped, input 1 goes on.
        Pick(dialog->input2Choice, kBusyIndex);
        ASSERT_EQ(errors.errors.size(), 6u);
        EXPECT_EQ(errors.errors[4], "Error=4 (resource already allocated) [waveInOpen]");
        EXPECT_EQ(errors.errors[5], "Couldn't start audio recording.");
        EXPECT_EQ(OpenStreams(kQuiet), 1);
        EXPECT_EQ(OpenStreams(kOut), 0);
        Pick(dialog->input2Choice, kHalfIndex);
        EXPECT_EQ(OpenStreams(kHalf), 1);
        EXPECT_EQ(OpenStreams(kOut), 1);
        Click(dialog, NMikeCheckDlg::ID_OK);
    });
    // Still 6: the recovery on the half microphone and OK itself added no message.
    EXPECT_EQ(errors.errors.size(), 6u);
    EXPECT_EQ(dialog->InputDevice1ID, kQuietIndex);
    EXPECT_EQ(dialog->InputDevice2ID, kHalfIndex);
}

TEST_F(MikeCheckTest, StoppingNeverWaitsOnTheWindowAndLateLevelsAreDropped)
{
    // Devices at full speed: the capture threads are in UpdateLevel nearly all the time.
    UseDialogDevices("speed 100000");
    Make(2, kLoudIndex, kHalfIndex, kOutIndex);
    RunModal(dialog, [&] {
        // Even rounds choose single input on the quiet microphone, odd rounds dual input on the
        // loud one. Round 19 is the last and odd, so the meters must settle at 100 and 50. A stop
        // that waited for the window while a capture thread waited too would hang here.
        for (int round = 0; round < 20; ++round) {
            Select(round % 2 ? dialog->dualInputRadio : dialog->singleInputRadio);
            Pick(dialog->input1Choice, round % 2 ? kLoudIndex : kQuietIndex);
        }
        EXPECT_TRUE(MetersReach(dialog, 100, 50));
        // A value posted just before the stop arrives after it: the meter stays at 0.
        const std::vector<int16_t> loud = Pattern(6554);
        // UpdateLevel hands the level on through the event queue, so nothing has reached the
        // gauges when StopSoundCheck runs. PumpEvents then delivers it, and a level of 100 would
        // show if it were not dropped.
        dialog->UpdateLevel(1, loud.data(), 2205);
        dialog->UpdateLevel(2, loud.data(), 2205);
        dialog->StopSoundCheck();
        testsupport::PumpEvents();
        EXPECT_EQ(dialog->meter1->GetValue(), 0);
        EXPECT_EQ(dialog->meter2->GetValue(), 0);
        Click(dialog, NMikeCheckDlg::ID_CANCEL);
    });
    EXPECT_EQ(OpenCaptures(), 0);
}

TEST_F(MikeCheckTest, UpdateLevelMovesTheMeterOfItsInput)
{
    // The dialog is never shown, so no capture thread posts levels of its own between the steps.
    Make(0, 0, 1, 0);
    const struct {
        int meter;
        int16_t peak;
        int level;
    } cases[] = {{1, 199, 0}, {1, 200, 3}, {1, 6553, 99}, {1, 6554, 100}, {2, 6554, 100}, {2, 200, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "meter " << c.meter << ", peak " << c.peak);
        std::vector<int16_t> samples(2205, 0);
        samples[2000] = c.peak;
        // 50 is not among the expected levels, so a meter that was not updated, or the wrong one
        // being updated, shows at once.
        dialog->meter1->SetValue(50);
        dialog->meter2->SetValue(50);
        dialog->UpdateLevel(c.meter, samples.data(), 2205);
        testsupport::PumpEvents();
        EXPECT_EQ((c.meter == 1 ? dialog->meter1 : dialog->meter2)->GetValue(), c.level);
        EXPECT_EQ((c.meter == 1 ? dialog->meter2 : dialog->meter1)->GetValue(), 50);
    }
}

TEST_F(MikeCheckTest, SettingsGroupAudio)
{
    // A missing group: the defaults, and nothing written.
    Make(0, 0, 1, 0);
    // 9 is no valid count, so finding it again after LoadSettings shows that a missing group
    // leaves the field as it was.
    dialog->InputCount = 9;
    dialog->Volume1 = 1;
    dialog->LoadSettings();
    EXPECT_EQ(dialog->InputCount, 9);
    dialog->Destroy();
    // A path other than the root, to show that loading and saving put the current path back.
    settings.Store().SetPath("/MainFrame");
    dialog = new NMikeCheckDlg(nullptr, wxID_ANY, "Audio Devices");
    // These defaults come from the constructor, since there is still no "/Audio" group.
    EXPECT_EQ(dialog->InputCount, 0);
    EXPECT_EQ(dialog->InputDevice1ID, 0);
    EXPECT_EQ(dialog->InputDevice2ID, 1);
    EXPECT_EQ(dialog->OutputDevice2ID, 0);
    EXPECT_EQ(dialog->Volume1, 5);
    EXPECT_EQ(dialog->Volume2, 5);
    EXPECT_FALSE(dialog->AutoAdjustVolume);
    EXPECT_EQ(settings.Store().GetPath(), "/MainFrame");
    EXPECT_EQ(ReadBytes(settings.FilePath()), "");

    // A round trip through the file, as the next run reads it.
    dialog->InputCount = 2;
    dialog->InputDevice1ID = 3;
    // -1 and -2 lie outside what the controls offer, and come back unchanged: loading does not fit
    // values, showing does.
    dialog->InputDevice2ID = -1;
    dialog->OutputDevice2ID = 4;
    dialog->Volume1 = 7;
    dialog->Volume2 = -2;
    dialog->AutoAdjustVolume = true;
    dialog->SaveSettings();
    EXPECT_EQ(settings.Store().GetPath(), "/MainFrame");
    dialog->Destroy();
    const auto reopened = settings.Reopen();
    // The constructor reads the global config, so the reopened one is put in place just for that
    // call. It must be replaced again before reopened goes out of scope, or the global pointer
    // would dangle.
    wxConfigBase::Set(reopened.get());
    dialog = new NMikeCheckDlg(nullptr, wxID_ANY, "Audio Devices");
    wxConfigBase::Set(&settings.Store());
    EXPECT_EQ(dialog->InputCount, 2);
    EXPECT_EQ(dialog->InputDevice1ID, 3);
    EXPECT_EQ(dialog->InputDevice2ID, -1);
    EXPECT_EQ(dialog->OutputDevice2ID, 4);
    EXPECT_EQ(dialog->Volume1, 7);
    EXPECT_EQ(dialog->Volume2, -2);
    EXPECT_TRUE(dialog->AutoAdjustVolume);
    // The fallback is 0, so -1 proves that the key was written under this name.
    EXPECT_EQ(reopened->Read("/Audio/InputDevice2ID", 0L), -1);
}

TEST_F(MikeCheckTest, SelectInputDevice1MatchesTheExactNameOnly)
{
    // The second device's name is not text: it is left out, and the ones after it keep their ids.
    UseDevices({{"Alpha", true, ""}, {"Bad\xff\xfe", true, ""}, {"Gamma", true, ""}, {"Delta", true, ""}});
    Make(0, 0, 1, 0);
    // Left out of the list, the bad name shifts the indices but not the ids: Gamma is entry 2
    // after the default and Alpha, with device id 2. A different case, a prefix or an empty name
    // matches nothing and gives the default, index 0 and id -1.
    const struct {
        const char* name;
        int index, device;
    } cases[] = {{"Gamma", 2, 2}, {"Delta", 3, 3}, {"gamma", 0, -1}, {"GAMMA", 0, -1},
                 {"Alpha", 1, 0},  {"Gam", 0, -1},   {"", 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 5 is no expected index, so a result of 0 must have been written by the call. It returns
        // true even without a match.
        dialog->InputDevice1ID = 5;
        EXPECT_TRUE(dialog->SelectInputDevice1(wxString::FromUTF8(c.name)));
        EXPECT_EQ(dialog->InputDevice1ID, c.index);
        EXPECT_EQ(dialog->GetInputDevice1(), c.device);
    }
    dialog->TransferDataToWindow();
    dialog->StopSoundCheck();
    ASSERT_EQ(dialog->input1Choice->GetCount(), 4u);
    EXPECT_EQ(dialog->input1Choice->GetString(2), "Gamma");
    dialog->InputDevice1ID = 2;
    // By position alone index 2 would be device 1, the one left out, so the filled list must be
    // consulted.
    EXPECT_EQ(dialog->GetInputDevice1(), 2);
}

TEST_F(MikeCheckTest, DeviceNamesAreShownAsTheyAre)
{
    // The names hold printf specifiers, which would be altered or misread if a name were used as a
    // format string, and a two-byte UTF-8 character.
    UseDevices({{"Mic %s %n 100% \xc3\xa9", true, ""}, {"Out %d", false, ""}});
    Make(1, 1, 1, 2);
    dialog->TransferDataToWindow();
    dialog->StopSoundCheck();
    EXPECT_EQ(dialog->input1Choice->GetString(1), wxString::FromUTF8("Mic %s %n 100% \xc3\xa9"));
    EXPECT_EQ(dialog->outputChoice->GetString(2), "Out %d");
}

TEST_F(MikeCheckTest, RefreshSettingsComparesWithoutShowing)
{
    UseDevices({{kLoud, true, ""}, {kHalf, true, ""}, {kQuiet, true, ""}, {kOut, false, ""}, {kOut2, false, ""}});
    // Three inputs and two outputs are present: input 2 of 7 becomes 3, which is device 2, and
    // output 9 of 4 entries becomes "None", device 1000.
    Make(2, 2, 7, 9);
    dialog->RefreshSettings();
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_EQ(dialog->InputCount, 2);
    EXPECT_EQ(dialog->InputDevice1ID, 2);
    EXPECT_EQ(dialog->InputDevice2ID, 3);
    EXPECT_EQ(dialog->OutputDevice2ID, 0);
    EXPECT_EQ(dialog->GetInputDevice2(), 2);
    EXPECT_EQ(dialog->GetOutputDevice2(), 1000);
    // Neither a recorder nor a stream outlives the call, though the dialog was never shown or
    // closed.
    EXPECT_EQ(dialog->GetLevelRecorder(), nullptr);
    EXPECT_EQ(OpenCaptures(), 0);
    // The busy device stored as input 1: reported, and the rest still compared.
    UseDialogDevices();
    dialog->InputDevice1ID = kBusyIndex;
    // With the busy microphone there are four inputs, so 99 becomes 4. That value shows the
    // fitting was completed in spite of the failure on input 1.
    dialog->InputDevice2ID = 99;
    dialog->RefreshSettings();
    EXPECT_EQ(dialog->InputDevice2ID, 4);
    ASSERT_FALSE(errors.errors.empty());
    EXPECT_EQ(errors.errors.back(), "Couldn't start audio recording.");
}

TEST_F(MikeCheckTest, HelpOpensTheAudioDevicesTopic)
{
    testsupport::TempDir temp;
    const std::string record = temp.File("opened.txt");
    const std::string fake = temp.File("xdg-open");
    ASSERT_TRUE(WriteBytes(fake, "#!/bin/sh\necho \"$1\" >> '" + record + "'\n"));
    chmod(fake.c_str(), 0755);
    testsupport::EnvGuard env;
    // The temporary directory goes first in PATH so that the script is found ahead of an installed
    // xdg-open; the rest is kept because the script needs a shell.
    env.Set("PATH", temp.Path() + ":" + getenv("PATH"));

    Make(0, 0, 1, 0);
    dialog->SetHelpLink([](const wxString& topic) { return "http://help.example/dravo?agent=a&topic=" + topic; });
    RunModal(dialog, [&] {
        Click(dialog, NMikeCheckDlg::ID_HELP);
        // The script runs as another process, so the test waits for its output, pumping events so
        // the dialog stays responsive. Help leaves the dialog open, hence the Cancel afterwards.
        testsupport::WaitForRecord(record, [](const std::string& text) { return !text.empty(); },
                                   testsupport::PumpOnce);
        Click(dialog, NMikeCheckDlg::ID_CANCEL);
    });
    // The whole file is compared, so the link was opened exactly once, with the topic handed
    // through SetHelpLink's function.
    EXPECT_EQ(ReadBytes(record), "http://help.example/dravo?agent=a&topic=AudioDevices\n");
}

}  // namespace
