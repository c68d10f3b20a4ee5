// The audio of a live meeting from the real main window: the recorders made
// for no, one and two inputs against the test sound devices, the MP3 pieces
// on the test site, muting from the menu, the level gauge and the end.
#include "MainFrmLiveFixture.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <thread>


#include <wx/bmpbuttn.h>
#include <wx/gauge.h>

#include "../audio/engine/AudioTestDevices.h"
#include "../audio/engine/Mp3Check.h"
#include "audio/engine/Mp3Recorder.h"
#include "audio/engine/WaveEchoRecorder.h"
#include "mainframe/BuiltInPictures.h"
#include "mainframe/MainFrmIds.h"
#include "net/SitePrompts.h"
#include "net/UploadSpool.h"
#include "support/WxGuiTest.h"
#include <wx/eventfilter.h>
#include <wx/evtloop.h>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
// Xlib's names of mouse buttons, not the status bar's.
#undef Button1
#undef Button2
#include "util/ProgramEvents.h"

namespace {

using namespace audiotest;

constexpr int kLevel1 = 6554;  // the gauge's full scale alone
constexpr int kLevel2 = 1000;
// Two inputs are mixed as their mean: 3,777 and, input 1 muted, 500.
constexpr int kMixedPosition = 57;
constexpr int kSecondOnlyPosition = 7;

// LAME's MP3 at 22,050 Hz: 576 samples a frame, and the samples its decoded
// stream has before the first one put in (the encoder's and decoder's delay).
constexpr size_t kFrameSamples = 576;
constexpr size_t kCodecDelay = 1105;

// The buffers the meeting's recorder captured: the recorder reports the level
// of every buffer it encodes, and once more when its capture ends.
class CapturedBuffers {
public:
    explicit CapturedBuffers(wxEvtHandler* statusBar) : statusBar_(statusBar)
    {
        statusBar_->Bind(EVT_AUDIO_LEVEL, &CapturedBuffers::OnLevel, this);
    }
    ~CapturedBuffers() { statusBar_->Unbind(EVT_AUDIO_LEVEL, &CapturedBuffers::OnLevel, this); }
    // Samples of the buffers, once the capture has ended; every buffer the
    // test device fills is whole.
    size_t Samples() const { return reports_ > 0 ? (reports_ - 1) * WaveRecorder::kBufferSamples : 0; }

private:
    void OnLevel(wxCommandEvent& event)
    {
        ++reports_;
        event.Skip();
    }
    wxEvtHandler* statusBar_;
    size_t reports_ = 0;
};

// The share of a level gauge's bar that the picture shows filled, in percent:
// on the row with the most of the fill's blue, the blue pixels against all
// that differ from the bar's background.
int GaugeFill(const wxImage& picture, const wxRect& gauge, const wxColour& background)
{
    int best = 0, bar = 0;
    for (int y = gauge.y; y <= gauge.GetBottom(); ++y) {
        int blue = 0, drawn = 0;
        for (int x = gauge.x; x <= gauge.GetRight(); ++x) {
            const int r = picture.GetRed(x, y), g = picture.GetGreen(x, y), b = picture.GetBlue(x, y);
            blue += b > r + 60;
            drawn += std::abs(r - background.Red()) + std::abs(g - background.Green()) +
                         std::abs(b - background.Blue()) > 12;
        }
        if (blue > best) {
            best = blue;
            bar = drawn;
        }
    }
    return bar > 0 ? best * 100 / bar : 0;
}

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
    // asked, when given, receives what the dialogs said.
    NMeetingInfoDlg* Start(const wxString& title, bool webcast, std::deque<DialogAnswers::Answer> answers = {},
                           std::vector<std::string>* asked = nullptr)
    {
        Menu(webcast ? 10086 : 10085);  // record never / always
        NMeetingInfoDlg* meeting = AddMeeting(title);
        meeting->webcast = webcast;
        EXPECT_TRUE(meeting->Save());
        DialogAnswers dialogs(std::move(answers));
        Menu(10055);
        EXPECT_EQ(dialogs.Left(), 0u);
        if (asked)
            *asked = dialogs.asked;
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

    // The MP3 pieces of the meeting's audio folder and their bytes, by name.
    // False when a piece listed was gone before it was read: a webcast's site
    // deletes the older pieces whenever a new one arrives, so the caller
    // reads the folder again (the site renames a piece into place whole).
    bool ReadPieces(const NMeetingInfoDlg* meeting, std::map<std::string, std::string>& pieces) const
    {
        pieces.clear();
        const std::string folder = EventFolder(meeting) + "/nmedia";
        if (!Exists(folder))
            return true;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".mp3")
                names.push_back(entry.path().filename().string());
        for (const std::string& name : names) {
            std::ifstream in(folder + "/" + name, std::ios::binary);
            if (!in)
                return false;
            pieces[name].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return true;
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
        return testsupport::PumpUntil([&] { return Gauge()->GetValue() == position; });
    }
    bool ItemEnabled(int id) const { return frame->GetMenuBar()->IsEnabled(id); }
    bool ItemChecked(int id) const { return frame->GetMenuBar()->IsChecked(id); }

    // The status bar as the X server shows it: both buttons with their
    // microphone, and the gauge filled to its position.
    void ExpectStatusBarPicture(int position)
    {
        NMainStatusBar* bar = frame->GetMainStatusBar();
        testsupport::SaveScreenshot(bar, "mainframe", "audio-status-bar");
        const wxImage picture = testsupport::ReadScreenshot("mainframe", "audio-status-bar");
        ASSERT_TRUE(picture.IsOk());
        ASSERT_EQ(picture.GetSize(), bar->GetSize());
        for (wxWindow* button : {Button1(), Button2()})
            EXPECT_TRUE(testsupport::ShowsBitmap(picture, button->GetRect(), GetBuiltInPicture(BuiltInPicture::Microphone)))
                << button->GetId();
        const wxColour background(picture.GetRed(0, 0), picture.GetGreen(0, 0), picture.GetBlue(0, 0));
        EXPECT_NEAR(GaugeFill(picture, Gauge()->GetRect(), background), position, 6);
    }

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
        CapturedBuffers captured(frame->GetMainStatusBar());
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
        ASSERT_TRUE(testsupport::PumpUntil([&] { return Uploads(logStart) >= 3; }))
            << site.HttpLog();
        // A webcast's folder is empty only while the site replaces its piece.
        std::map<std::string, std::string> pieces;
        ASSERT_TRUE(testsupport::PumpUntil([&] { return ReadPieces(meeting, pieces) && !pieces.empty(); }));
        if (c.webcast)
            EXPECT_EQ(pieces.size(), 1u);
        else
            EXPECT_GE(pieces.size(), 3u);
        EXPECT_EQ(UploadsMarked(logStart, c.webcast ? "deleteOld=0" : "deleteOld=1"), 0u);
        EXPECT_EQ(UploadsMarked(logStart, "silent=1"), 0u);
        {
            TempFolder scratch;
            for (const auto& [name, bytes] : pieces) {
                const Mp3Info info = CheckMp3(scratch, bytes);
                EXPECT_TRUE(info.valid) << name << ": " << info.report;
            }
        }
        EXPECT_TRUE(GaugeReaches(c.inputs == 2 ? kMixedPosition : 100)) << Gauge()->GetValue();
        if (c.inputs == 2 && !c.webcast)
            ExpectStatusBarPicture(kMixedPosition);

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
        EXPECT_TRUE(testsupport::PumpUntil([&] { return UploadsMarked(logStart, "silent=1") > 0; }));

        End(!c.webcast);
        testsupport::PumpEvents();
        ExpectNoCapture();
        EXPECT_FALSE(Button2()->IsShown());
        if (!c.webcast) {
            // The recording's audio is every piece once: as long as what was
            // captured, after the codec's delay and up to the end of its last
            // frame. A piece lost or doubled would be 76 frames out.
            NMeetingInfoDlg* recording = Find(meeting->GetMeetingTitle() + " Recording");
            ASSERT_NE(recording, nullptr);
            TempFolder scratch;
            const std::string audio = testsupport::ReadBytes(EventFolder(recording) + "/naudio.mp3");
            const Mp3Info joined = CheckMp3(scratch, audio);
            EXPECT_TRUE(joined.valid) << joined.report;
            const size_t decoded = DecodedSamples(scratch, audio);
            EXPECT_EQ(decoded, joined.frames * kFrameSamples);
            const size_t samples = captured.Samples();
            EXPECT_GT(samples, 3u * Mp3PieceEncoder::kPieceSamples);
            EXPECT_GE(decoded, samples + kCodecDelay) << samples << " samples captured";
            EXPECT_LT(decoded, samples + kCodecDelay + 2 * kFrameSamples) << samples << " samples captured";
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

// A window that goes while its meeting's audio runs (a session that ends, a
// room gone at the end) stops the capture first: the capture threads post to
// its status bar, and no device stays open.
TEST_F(MainFrmAudioTest, ClosedWindowStopsTheCapture)
{
    EnterRoom();
    ChooseDevices(2, kMic, kMic2);
    Start("Audio left running", true);
    ASSERT_NE(frame->GetAudioRecorder(), nullptr);
    ASSERT_TRUE(GaugeReaches(kMixedPosition)) << Gauge()->GetValue();
    // The viewer's stand-in browser goes as the fixture's end would take it.
    if (const long viewer = frame->GetViewerPid(); viewer > 0)
        kill(static_cast<pid_t>(viewer), SIGKILL);
    frame->Destroy();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !frame; }));
    for (const char* device : {kMic, kMic2, kSpeaker})
        EXPECT_EQ(OpenStreams(device), 0) << device;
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
        // One notice that the recording has no sound.
        {"no input, recorded", 0, kMic, kMic2, false, {Button(wxID_OK)}, true, false, {}},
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
        std::vector<std::string> asked;
        Start(wxString::Format("Quiet %d", ++number), c.webcast, c.answers, &asked);
        ASSERT_EQ(frame->IsMeetingRunning(), c.running);
        if (c.inputs == 0 && c.webcast) {
            // The refusal names where the host turns audio on, and that
            // place is there.
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0], "Audio input not enabled.\nTurn it on under Tools > Audio Devices...: choose "
                                "'Single input' or 'Dual input' under 'Input type'.");
            wxMenuBar* menus = frame->GetMenuBar();
            const int tools = menus->FindMenu("Tools");
            ASSERT_NE(tools, wxNOT_FOUND);
            EXPECT_NE(menus->GetMenu(tools)->FindItem("Audio Devices..."), wxNOT_FOUND);
            NMikeCheckDlg* devices = frame->GetAudioDevicesDialog();
            for (const char* choice : {"Input type", "Single input", "Dual input"})
                EXPECT_NE(wxWindow::FindWindowByLabel(choice, devices), nullptr) << choice;
        }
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


// A window seen painting from outside: a thread of the test asks the X server
// to expose the window again and again and waits each time until the window
// has painted; a wait longer than kFrozen counts as a frozen window.
class PaintWatch : public wxEventFilter {
public:
    static constexpr auto kFrozen = std::chrono::seconds(10);

    explicit PaintWatch(wxWindow& window)
        : xid_(GDK_WINDOW_XID(gtk_widget_get_window(window.GetHandle())))
    {
        wxEvtHandler::AddFilter(this);
        thread_ = std::thread([this] { Run(); });
    }
    ~PaintWatch() override
    {
        Stop();
        wxEvtHandler::RemoveFilter(this);
    }
    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_PAINT)
            ++paints_;
        return Event_Skip;
    }

    // Paints answered while counting is on (see CountFrom).
    std::atomic<int> counted{0};
    std::atomic<bool> counting{false};
    std::atomic<bool> frozen{false};
    std::atomic<long> longestMs{0};

private:
    void Run()
    {
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            frozen = true;
            return;
        }
        while (!stop_) {
            const int before = paints_;
            XClearArea(display, xid_, 0, 0, 0, 0, True);
            XFlush(display);
            const auto asked = std::chrono::steady_clock::now();
            while (paints_ == before && !stop_) {
                if (std::chrono::steady_clock::now() - asked > kFrozen)
                    frozen = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (stop_)
                break;
            const long took = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - asked).count());
            longestMs = std::max(longestMs.load(), took);
            if (counting)
                ++counted;
        }
        XCloseDisplay(display);
    }

    const unsigned long xid_;
    std::atomic<int> paints_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The end's progress display as the host sees it: what it says, and Cancel
// pressed once the test says so. Displays opened after the end's (a slow
// request's own) are kept among the messages and never cancelled.
class EndPrompts : public SitePrompts {
public:
    class Display : public SiteProgress {
    public:
        Display(EndPrompts& owner, int range, bool theEnds) : owner_(owner), range_(range), theEnds_(theEnds) {}
        int GetRange() const override { return range_; }
        bool Update(int, const wxString& message) override
        {
            if (!message.empty()) {
                owner_.messages.push_back(Narrow(message));
                owner_.sending = message.StartsWith("Sending");
            }
            return !(theEnds_ && owner_.cancel);
        }

    private:
        EndPrompts& owner_;
        int range_;
        bool theEnds_;
    };

    bool AskYesNo(const wxString& question, const wxString&) override
    {
        ADD_FAILURE() << "unexpected question: " << Narrow(question);
        return false;
    }
    std::unique_ptr<SiteProgress> OpenProgress(const wxString&, const wxString& message, int range) override
    {
        messages.push_back(Narrow(message));
        return std::make_unique<Display>(*this, range, messages.size() == 1);
    }

    std::vector<std::string> messages;
    std::atomic<bool> sending{false};  // the display shows the wait for the pieces
    std::atomic<bool> cancel{false};

private:
    ScopedSitePrompts installed_{*this};
};

// What the host is told when his Cancel stopped the end on the site.
const std::string kEndCutLead = "The meeting has ended in this program, but Cancel stopped its end on the site:";
const std::string kAttendeesNotTold = "\n- The attendees were not told that it ended.";
const std::string kRecordingUnsaved = "\n- Its recording was not saved; what was recorded stays on the site.";
const std::string kShownInProgress =
    "\n- The site shows it as in progress: start it again to resume it, then end it.";
const std::string kFilesStay = "\n- Its files stay on the site.";

// The site answers several requests at once, and each audio piece only after
// 20 s while the gate file is there.
class MainFrmSlowAudioSiteTest : public MainFrmAudioTest {
protected:
    testsupport::TestSiteOptions SiteOptions() const override
    {
        testsupport::TestSiteOptions options;
        options.workers = 4;
        return options;
    }
    void SlowAudioPieces()
    {
        gate_ = temp.File("slow-audio");
        ASSERT_TRUE(testsupport::WriteBytes(gate_, "held"));
        Override("nuploadfile", "if (strpos($_SERVER['QUERY_STRING'] ?? '', 'deleteOld=') !== false) {\n"
                                "    for ($i = 0; $i < 200 && file_exists('" + gate_ + "'); ++$i) usleep(100000);\n"
                                "}\n"
                                "require $real;");
    }
    void OpenGate() { std::remove(gate_.c_str()); }
    // A recorded meeting with one input whose pieces pile up behind the one
    // the site holds.
    NMeetingInfoDlg* StartWithPiecesWaiting(const wxString& title)
    {
        ChooseDevices(1, kMic, kMic2);
        NMeetingInfoDlg* meeting = Start(title, false);
        EXPECT_TRUE(frame->IsMeetingRunning());
        EXPECT_TRUE(testsupport::PumpUntil([&] { return frame->GetAudioSpool()->Waiting() >= 3; }))
            << frame->GetAudioSpool()->Waiting();
        return meeting;
    }

    std::string gate_;
};

// End while the site takes each audio piece 20 s late: the window paints all
// along, the progress display says what is still sent and its Cancel stops
// the wait, and the host is told what the recording lacks.
TEST_F(MainFrmSlowAudioSiteTest, EndPaintsAndAnswersWhileTheSiteTakesEachAudioPieceLate)
{
    EnterRoom();
    SlowAudioPieces();
    NMeetingInfoDlg* meeting = StartWithPiecesWaiting("Slow audio");
    ASSERT_TRUE(frame->IsMeetingRunning());

    EndPrompts prompts;
    testsupport::ErrorCapture errors;
    PaintWatch watch(*frame);
    // Once the window has painted five times while the end waits for the
    // pieces, the host presses Cancel; a window that froze gets it at once, so
    // that the end goes on and the test says so.
    std::thread host([&] {
        while (!prompts.cancel) {
            if (watch.frozen)
                prompts.cancel = true;
            if (prompts.sending && !watch.counting)
                watch.counting = true;
            if (watch.counted >= 5)
                prompts.cancel = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    {
        // The host's command runs from the program's running event loop;
        // the test calls it directly, so a loop is made the active one.
        wxEventLoopGuarantor activeLoop;
        // No recording is made, so no box says where it went.
        End(false);
    }
    prompts.cancel = true;
    host.join();
    watch.Stop();
    EXPECT_FALSE(watch.frozen) << "the window did not paint for " << PaintWatch::kFrozen.count() << " s";
    EXPECT_GE(watch.counted, 5);
    std::cout << "longest wait for a paint during the end: " << watch.longestMs << " ms\n";

    ASSERT_GE(prompts.messages.size(), 3u);
    EXPECT_EQ(prompts.messages.front(), "Ending meeting 'Slow audio'...");
    EXPECT_TRUE(std::regex_match(prompts.messages[1],
                                 std::regex("Sending the meeting's audio and screen to the site: [0-9]+ pieces left...")))
        << prompts.messages[1];
    // After the wait the display says again what it does.
    const auto lastSending = std::find_if(prompts.messages.rbegin(), prompts.messages.rend(),
                                          [](const std::string& m) { return m.rfind("Sending", 0) == 0; });
    ASSERT_NE(lastSending, prompts.messages.rbegin());
    EXPECT_EQ(*std::prev(lastSending), "Ending meeting 'Slow audio'...");
    // The host stopped the end: the meeting stays on the site, where the
    // pieces go on arriving, for the next start to end with everything.
    EXPECT_EQ(Texts(errors), std::vector<std::string>{kEndCutLead + kRecordingUnsaved + kShownInProgress});
    EXPECT_EQ(Find("Slow audio Recording"), nullptr);
    EXPECT_TRUE(Exists(testsupport::KeyedFile(Folder(meeting), "nmhost.php")));

    // The pieces go on in the background once the site takes them.
    OpenGate();
    EXPECT_TRUE(testsupport::PumpUntil([&] { return frame->GetAudioSpool()->Waiting() == 0; }));
}

// Pieces still waiting when the program ends, the site gone: the host is
// told how many never went.
TEST_F(MainFrmSlowAudioSiteTest, PiecesTheSiteNeverTookAreToldAtTheProgramsEnd)
{
    EnterRoom();
    SlowAudioPieces();
    StartWithPiecesWaiting("Unsent audio");
    const size_t waiting = frame->GetAudioSpool()->Waiting();
    // The server and its workers, one of which holds a piece.
    const pid_t server = site.PhpPid();
    std::istringstream workers(testsupport::ReadBytes("/proc/" + std::to_string(server) + "/task/" +
                                                      std::to_string(server) + "/children"));
    ASSERT_EQ(kill(server, SIGKILL), 0);
    for (pid_t worker; workers >> worker;)
        kill(worker, SIGKILL);
    if (const long viewer = frame->GetViewerPid(); viewer > 0)
        kill(static_cast<pid_t>(viewer), SIGKILL);
    testsupport::ErrorCapture errors;
    frame->Destroy();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !frame; }));
    const std::vector<std::string> said = Texts(errors);
    ASSERT_EQ(said.size(), 1u) << said.front();
    std::smatch unsent;
    ASSERT_TRUE(std::regex_match(
        said[0], unsent,
        std::regex("Couldn't send ([0-9]+) pieces of the meeting's audio and screen: the site did not take them.")))
        << said[0];
    EXPECT_GE(size_t(std::stoul(unsent[1])), waiting);
}

// The site stops answering before one of the end's requests, as a dead site
// does: the request that hangs is cut by the host's Cancel (not waited out
// for the minute the site is given), the window paints meanwhile, the
// meeting is ended here, nothing more is asked of the site, and the host is
// told once what was not done there.
TEST_F(MainFrmSlowAudioSiteTest, CancelCutsTheEndAtASiteThatStopsAnswering)
{
    struct Case {
        const char* step;
        const char* script;  // the script that stops answering
        const char* mark;    // on requests whose address holds this
        bool recorded;
        std::string said;    // after the lead
        bool hostScriptStays;
    };
    const Case cases[] = {
        {"end event", "npostevent", "type=EndMeeting", false, kAttendeesNotTold + kShownInProgress, true},
        {"server time", "ngettime", "", false, kShownInProgress, true},
        {"recording save", "nsave", "", true, kRecordingUnsaved + kShownInProgress, true},
        {"meeting save", "nftp", "cmd=mpost", false, kShownInProgress, true},
        {"host script delete", "nftp", "nmhost", false, kShownInProgress, true},
        {"folder delete", "nftp", "cmd=rmdir", false, kFilesStay, false},
    };
    // What the site's log shows of each of the end's requests, in the order
    // of the cases above.
    const char* const requests[] = {"type=EndMeeting", "s=ngettime", "s=nsave", "cmd=mpost", "nmhost", "cmd=rmdir"};
    static_assert(std::size(requests) == std::size(cases));
    EnterRoom();
    ChooseDevices(1, kMic, kMic2);
    const std::string gate = temp.File("dead-site");
    const std::string entered = temp.File("entered");
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        NMeetingInfoDlg* meeting = Start(wxString::Format("Dead site %d", ++number), !c.recorded);
        ASSERT_TRUE(frame->IsMeetingRunning());
        // The window shows the running meeting, and the start's events are sent.
        testsupport::PumpEvents();
        EXPECT_TRUE(testsupport::PumpUntil([&] { return !EventPostQueue::Get().IsBusy(); }));
        ASSERT_TRUE(testsupport::WriteBytes(gate, "dead"));
        std::remove(entered.c_str());
        Override(c.script, "if (strpos($_SERVER['QUERY_STRING'] ?? '', '" + std::string(c.mark) +
                               "') !== false) {\n"
                               "    touch('" + entered + "');\n"
                               "    for ($i = 0; $i < 1200 && file_exists('" + gate + "'); ++$i) usleep(100000);\n"
                               "    exit;\n"
                               "}\n"
                               "require $real;");

        EndPrompts prompts;
        testsupport::ErrorCapture errors;
        PaintWatch watch(*frame);
        // Once the site holds the request and the window has painted three
        // times meanwhile, the host presses Cancel; a frozen window gets it
        // at once, so that the test says so.
        std::optional<std::chrono::steady_clock::time_point> clicked;
        size_t logAtCancel = 0;
        std::thread host([&] {
            while (!prompts.cancel) {
                if (!watch.counting && Exists(entered))
                    watch.counting = true;
                if (watch.frozen || watch.counted >= 3) {
                    logAtCancel = site.HttpLog().size();
                    clicked = std::chrono::steady_clock::now();
                    prompts.cancel = true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        {
            wxEventLoopGuarantor activeLoop;
            DialogAnswers dialogs({Button(wxID_OK)});
            Menu(10057);
            EXPECT_EQ(dialogs.Left(), 0u);
        }
        const auto returned = std::chrono::steady_clock::now();
        prompts.cancel = true;
        host.join();
        watch.Stop();
        const std::vector<std::string> said = Texts(errors);
        // The request held is written to the log once the site lets it go.
        const std::string askedAfter = site.HttpLog().substr(logAtCancel);
        const bool hostScript = Exists(testsupport::KeyedFile(Folder(meeting), "nmhost.php"));
        const bool eventFolder = Exists(EventFolder(meeting));
        std::remove(gate.c_str());
        Restore(c.script);

        ASSERT_TRUE(clicked.has_value()) << "the end did not reach the request the site holds";
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(returned - *clicked);
        std::cout << c.step << ": " << took.count() << " ms from the Cancel to the end's return\n";
        EXPECT_LT(took.count(), 10000) << "the request was waited out, not cut";
        EXPECT_FALSE(watch.frozen) << "the window did not paint for " << PaintWatch::kFrozen.count() << " s";
        EXPECT_FALSE(frame->IsMeetingRunning());
        EXPECT_EQ(meeting->status, MeetingStopped);
        EXPECT_EQ(dynamic_cast<wxListCtrl&>(*frame->FindWindow(mainframe_ids::ID_ATTENDEES_LIST)).GetItemCount(), 0);
        ExpectNoCapture();
        EXPECT_EQ(said, std::vector<std::string>{kEndCutLead + c.said});
        // The end's display alone shows its requests.
        const std::string ending = "Ending meeting 'Dead site " + std::to_string(number) + "'...";
        for (const std::string& message : prompts.messages)
            EXPECT_TRUE(message == ending || message.rfind("Sending", 0) == 0) << message;
        EXPECT_EQ(hostScript, c.hostScriptStays);
        EXPECT_TRUE(eventFolder) << "the meeting's files stay on the site";
        EXPECT_EQ(Find(wxString::Format("Dead site %d Recording", number)), nullptr);
        for (size_t later = size_t(&c - cases) + 1; later < std::size(requests); ++later)
            EXPECT_EQ(askedAfter.find(requests[later]), std::string::npos) << "asked after the Cancel: " << requests[later];
    }
}

}  // namespace
