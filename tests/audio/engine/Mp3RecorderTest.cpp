#include "AudioTestDevices.h"
#include "Mp3Check.h"

#include "audio/engine/Mp3Recorder.h"
#include "support/ErrorCapture.h"
#include "support/PhpServer.h"
#include "support/TestSite.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <wx/event.h>

using namespace audiotest;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

constexpr int kB = WaveRecorder::kBufferSamples;

wxDEFINE_EVENT(TEST_AUDIO_LEVEL, wxCommandEvent);

// Takes the recorder's level events as the status bar's queue would.
class LevelSink : public wxEvtHandler {
public:
    void QueueEvent(wxEvent* event) override
    {
        auto* command = static_cast<wxCommandEvent*>(event);
        std::lock_guard<std::mutex> hold(lock);
        if (event->GetEventType() == TEST_AUDIO_LEVEL && event->GetId() == 0)
            levels.push_back(static_cast<int>(reinterpret_cast<intptr_t>(command->GetClientData())));
        delete event;
    }
    std::vector<int> Levels()
    {
        std::lock_guard<std::mutex> hold(lock);
        return levels;
    }
    std::mutex lock;
    std::vector<int> levels;
};

// Passes on exactly `limit` buffers, so a test knows what was sent whatever
// the device delivers before the stop; with waitForSecond each buffer waits
// for the second input's buffer of the same index, so that it is mixed.
class GatedRecorder : public Mp3Recorder {
public:
    ~GatedRecorder() override { StopThread(); }
    bool OnData(int index, int16_t* samples, int count) override
    {
        if (index >= 0) {
            if (passed >= limit)
                return true;
            for (int i = 0; second && i < 10000 && !second->IsBufferDone(index); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++passed;
        }
        Mp3Recorder::OnData(index, samples, count);
        capture.Add(index, samples, count);  // after the mix
        return true;
    }
    size_t limit = 1000000;
    WaveRecorder* second = nullptr;
    Capture capture;

private:
    size_t passed = 0;
};

class Mp3RecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestSite::Options options;
        options.ftp = false;
        ASSERT_TRUE(site.Start(options)) << site.Error();
        fs::create_directories(site.Path("room/mt1"));
        ASSERT_TRUE(site.WriteStub("room/mt1"));
        WriteBytes(site.Path("room/mt1/nmhost.php"), MeetingHostScript("42"));
    }

    // Records the samples as `buffers` buffers and returns the stored pieces in order.
    std::vector<std::string> Record(const std::vector<int16_t>& input, size_t buffers, bool keepPieces,
                                    const std::string& sender = "42")
    {
        fs::remove_all(site.Path("room/mt1/evt"));
        WriteInput(kMic, input);
        GatedRecorder recorder;
        recorder.limit = buffers;
        recorder.SetLevelTarget(&sink, TEST_AUDIO_LEVEL);
        recorder.SetUploadTarget(site.Url("room/mt1/" + site.StubName() + "?s=nuploadfile&key=" + kTestMeetingKey),
                                 "evt/nmedia", sender, "", "");
        EXPECT_TRUE(recorder.Start(InputId(kMic), keepPieces));
        EXPECT_TRUE(recorder.capture.WaitForBuffers(buffers));
        recorder.StopRecording();
        // The stop waits for no site: the pieces follow on the spool's thread.
        EXPECT_TRUE(recorder.Spool() && recorder.Spool()->WaitUntilSent(kSiteWaitMs));
        return StoredPieces();
    }

    // The bound on a wait for the site: far past anything a loaded machine
    // takes, never the thing a test checks.
    static constexpr int kSiteWaitMs = 300000;

    std::vector<std::string> StoredPieces()
    {
        names.clear();
        if (fs::exists(site.Path("room/mt1/evt/nmedia")))
            for (const auto& e : fs::directory_iterator(site.Path("room/mt1/evt/nmedia")))
                if (e.path().extension() == ".mp3")  // the folder's default page is no piece
                    names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        std::vector<std::string> pieces;
        for (const auto& n : names)
            pieces.push_back(ReadBytes(site.Path("room/mt1/evt/nmedia/" + n)));
        return pieces;
    }

    // The pieces the encoder alone makes of the samples, cut every 20 buffers.
    static std::vector<std::string> EncoderPieces(const std::vector<int16_t>& input, size_t buffers)
    {
        Mp3PieceEncoder encoder;
        EXPECT_TRUE(encoder.Setup());
        std::vector<std::string> pieces;
        for (size_t b = 0; b < buffers; ++b) {
            if (encoder.Add(input.data() + b * kB, kB, 0)) {
                pieces.emplace_back(reinterpret_cast<const char*>(encoder.PieceData()), encoder.PieceSize());
                encoder.NextPiece();
            }
        }
        encoder.Finish();
        if (encoder.PieceSize() > 0)
            pieces.emplace_back(reinterpret_cast<const char*>(encoder.PieceData()), encoder.PieceSize());
        return pieces;
    }

    TestSite site;
    LevelSink sink;
    std::vector<std::string> names;
};

TEST_F(Mp3RecorderTest, PiecesOnTheSiteFormTheEncodedStream)
{
    const size_t buffers = 105;  // 231,525 samples
    const auto input = Signal(buffers * kB, 11);
    const auto pieces = Record(input, buffers, true);

    EXPECT_TRUE(EncoderPieces(input, buffers) == pieces);
    ASSERT_EQ(6u, pieces.size());
    TempFolder folder;
    std::string joined;
    int frames = 0;
    for (const auto& piece : pieces) {
        const Mp3Info info = CheckMp3(folder, piece);
        EXPECT_TRUE(info.valid) << info.report;
        EXPECT_EQ(22050, info.rate) << info.report;
        EXPECT_EQ(1, info.channels) << info.report;
        EXPECT_EQ(16000, info.bitRate) << info.report;
        frames += info.frames;
        joined += piece;
    }
    // The joined pieces are one stream without a gap: as many frames as the
    // lame command line makes of the same samples (404), decoding to the same
    // length, the input plus the encoder's delay and padding.
    const std::string reference = ReferenceMp3(folder, input);
    EXPECT_EQ(404, frames);
    EXPECT_EQ(CheckMp3(folder, reference).frames, frames);
    EXPECT_EQ(CheckMp3(folder, joined).frames, frames);
    const size_t decoded = DecodedSamples(folder, joined);
    EXPECT_EQ(DecodedSamples(folder, reference), decoded);
    EXPECT_EQ(frames * 576u, decoded);
    EXPECT_GE(decoded, input.size());
    EXPECT_LT(decoded, input.size() + 3 * 576);

    const auto levels = sink.Levels();
    ASSERT_EQ(buffers + 1, levels.size());
    for (size_t i = 0; i < buffers; ++i)
        EXPECT_EQ(Mp3PieceEncoder::Level(input.data() + i * kB, kB), levels[i]) << i;
    EXPECT_EQ(0, levels.back());
}

TEST_F(Mp3RecorderTest, KeepPiecesDecidesWhetherTheSiteDeletesOldOnes)
{
    const auto input = Signal(25 * kB, 12);
    const auto expected = EncoderPieces(input, 25);
    ASSERT_EQ(2u, expected.size());
    const std::pair<bool, std::vector<std::string>> cases[] = {
        {true, expected},
        {false, {expected.back()}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.second == Record(input, 25, c.first)) << c.first;
}

TEST_F(Mp3RecorderTest, APieceBelowTwoHundredIsMarkedSilent)
{
    struct Case {
        size_t at;
        int16_t value;
        bool silent;
    };
    const Case cases[] = {{0, 199, true}, {16, 200, false}, {1, 32767, true}, {2192, -32768, true}};
    for (const auto& c : cases) {
        std::vector<int16_t> input(20 * kB, 0);
        input[5 * kB + c.at] = c.value;
        Record(input, 20, true);
        ASSERT_EQ(2u, names.size());
        EXPECT_EQ(c.silent, names[0].find("s.mp3") != std::string::npos) << names[0] << " " << c.at;
        EXPECT_NE(std::string::npos, names[1].find("s.mp3"));  // the final flush holds no loud sample
    }
}

// The site's refusal arrives while the capture goes on: the next report
// after it is -1, and the one after that its level again. The last piece's
// refusal comes after the end, which waits for no site.
TEST_F(Mp3RecorderTest, AFailedUploadPostsMinusOneAndTheNextBufferItsLevel)
{
    const auto input = Signal(22 * kB, 13);
    EXPECT_TRUE(Record(input, 22, true, "41").empty());
    const auto levels = sink.Levels();
    ASSERT_EQ(23u, levels.size());
    for (size_t i = 0; i < 22; ++i) {
        const int level = Mp3PieceEncoder::Level(input.data() + i * kB, kB);
        if (i < 19 || levels[i] != -1) {
            EXPECT_EQ(level, levels[i]) << i;
        }
    }
    EXPECT_LE(std::count(levels.begin(), levels.end() - 1, -1), 1);
}

TEST_F(Mp3RecorderTest, SecondInputIsMixedIn)
{
    struct Case {
        int16_t first, second;
        bool muted;
        int16_t mixed;
    };
    const Case cases[] = {{1000, -1001, false, -1}, {32767, 32767, false, 32767}, {1000, -1001, true, 500}};
    for (const auto& c : cases) {
        WriteInput(kMic, std::vector<int16_t>(8 * kB, c.first));
        WriteInput(kMic2, std::vector<int16_t>(8 * kB, c.second));
        WaveRecorder second;
        GatedRecorder recorder;
        recorder.limit = 8;
        recorder.second = &second;
        recorder.SetSecondInput(&second, InputId(kMic2));
        recorder.MuteSecondInput(c.muted);
        recorder.SetLevelTarget(&sink, TEST_AUDIO_LEVEL);
        ASSERT_TRUE(recorder.Start(InputId(kMic), true));
        ASSERT_TRUE(recorder.capture.WaitForBuffers(8));
        recorder.StopRecording();
        EXPECT_FALSE(second.IsRecording());
        std::lock_guard<std::mutex> hold(recorder.capture.lock);
        EXPECT_TRUE(Bytes(std::vector<int16_t>(8 * kB, c.mixed)) == recorder.capture.bytes) << c.first << " " << c.second;
    }
}

TEST_F(Mp3RecorderTest, AFailingSecondInputLeavesInputOneAlone)
{
    const auto input = Signal(4 * kB, 14);
    WriteInput(kMic, input);
    testsupport::ErrorCapture errors;
    WaveRecorder second;
    GatedRecorder recorder;
    recorder.limit = 4;
    recorder.SetSecondInput(&second, InputId(kBusyMic));
    ASSERT_TRUE(recorder.Start(InputId(kMic), true));
    ASSERT_TRUE(recorder.capture.WaitForBuffers(4));
    recorder.StopRecording();
    ASSERT_EQ(1u, errors.errors.size());
    EXPECT_EQ("Error=4 (resource already allocated) [waveInOpen]", errors.errors[0]);
    std::lock_guard<std::mutex> hold(recorder.capture.lock);
    EXPECT_TRUE(Bytes(input) == recorder.capture.bytes);
}

// A site that stops answering for 30 seconds in the middle of a meeting,
// with a microphone that overruns as a sound card does when it is not read:
// the capture never waits for the site, the pieces wait and follow in their
// order once it answers, and the stored audio is all that was captured.
TEST_F(Mp3RecorderTest, ASiteOutageDelaysThePiecesButLosesNoAudio)
{
    const char* kRealTimeMic = "Real-time Microphone";
    UseDevices({{kRealTimeMic, true, "speed 1 xrun true loop true"}});
    WriteInput(kRealTimeMic, Signal(37 * kB, 16));
    fs::remove_all(site.Path("room/mt1/evt"));
    {
        GatedRecorder recorder;
        recorder.SetLevelTarget(&sink, TEST_AUDIO_LEVEL);
        recorder.SetUploadTarget(site.Url("room/mt1/" + site.StubName() + "?s=nuploadfile&key=" + kTestMeetingKey),
                                 "evt/nmedia", "42", "", "");
        ASSERT_TRUE(recorder.Start(InputId(kRealTimeMic), true));
        const auto waitFor = [](const std::function<bool()>& done) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!done() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return done();
        };
        ASSERT_TRUE(waitFor([&] { return StoredPieces().size() >= 2; }));
        {
            // The site stays away until the capture has shown that it goes on
            // without it: three pieces wait, and the buffers they hold were
            // captured while nothing reached the site.
            StoppedSite stopped(site);
            ASSERT_TRUE(stopped.Stopped());
            const size_t buffersAtStop = recorder.capture.Buffers();
            EXPECT_TRUE(waitFor([&] { return recorder.PiecesWaiting() >= 3; }));
            // Pieces are counted as they are handed over, before the capture's
            // own count has caught up on a busy machine: wait for the buffers
            // too, while the site is still away.
            EXPECT_TRUE(waitFor([&] { return recorder.capture.Buffers() >= buffersAtStop + 3 * 20; }))
                << "the capture waited for the site";
        }
        ASSERT_TRUE(waitFor([&] { return recorder.PiecesWaiting() == 0; })) << recorder.PiecesWaiting();
        const size_t buffersAfter = recorder.capture.Buffers();
        ASSERT_TRUE(waitFor([&] { return recorder.capture.Buffers() >= buffersAfter + 25; }));
        recorder.StopRecording();
        EXPECT_EQ(recorder.Overruns(), 0u) << "the capture waited for the site";
        ASSERT_TRUE(recorder.Spool()->WaitUntilSent(kSiteWaitMs));

        // Piece for piece what the encoder makes of the captured buffers.
        std::vector<std::string> expected;
        Mp3PieceEncoder encoder;
        ASSERT_TRUE(encoder.Setup());
        size_t captured = 0;
        {
            std::lock_guard<std::mutex> hold(recorder.capture.lock);
            size_t at = 0;
            for (const auto& call : recorder.capture.calls) {
                if (call.first < 0)
                    continue;
                const auto* samples = reinterpret_cast<const int16_t*>(recorder.capture.bytes.data() + at);
                at += size_t(call.second) * 2;
                captured += size_t(call.second);
                if (encoder.Add(samples, call.second, 0)) {
                    expected.emplace_back(reinterpret_cast<const char*>(encoder.PieceData()), encoder.PieceSize());
                    encoder.NextPiece();
                }
            }
        }
        encoder.Finish();
        if (encoder.PieceSize() > 0)
            expected.emplace_back(reinterpret_cast<const char*>(encoder.PieceData()), encoder.PieceSize());
        const auto pieces = StoredPieces();
        // Two pieces before the outage, three during it, one after it at least.
        EXPECT_GE(expected.size(), 6u) << "a meeting longer than the outage";
        ASSERT_EQ(expected.size(), pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i)
            EXPECT_TRUE(expected[i] == pieces[i]) << "piece " << i << " of " << pieces.size();

        // The decoder finds as long a stream as was captured.
        TempFolder folder;
        std::string joined;
        for (const auto& piece : pieces)
            joined += piece;
        const Mp3Info info = CheckMp3(folder, joined);
        EXPECT_TRUE(info.valid) << info.report;
        const size_t decoded = DecodedSamples(folder, joined);
        EXPECT_EQ(size_t(info.frames) * 576, decoded);
        EXPECT_GE(decoded, captured);
        EXPECT_LT(decoded, captured + 3 * 576);
    }
    UseStandardDevices();
}

// The end of a recording waits for no site: with a site that answers each
// piece after 20 seconds, the stop returns at once, the recorder goes, and
// its pieces follow from the spool that outlives it (the main window's), in
// their order, once the site takes them.
TEST_F(Mp3RecorderTest, TheEndWaitsForNoSiteAndThePiecesFollowInTheBackground)
{
    PhpServer server;
    ASSERT_TRUE(server.AddFile("slow.php", "<?php usleep(20000000); foreach ($_FILES as $f) "
                                           "file_put_contents(__DIR__ . '/got', file_get_contents($f['tmp_name']), "
                                           "FILE_APPEND); echo 'OK';"));
    ASSERT_TRUE(server.Start());
    const size_t buffers = 25;
    const auto input = Signal(buffers * kB, 15);
    WriteInput(kMic, input);
    UploadSpool spool("audio pieces");
    {
        GatedRecorder recorder;
        recorder.limit = buffers;
        recorder.SetLevelTarget(&sink, TEST_AUDIO_LEVEL);
        recorder.SetSpool(&spool);
        recorder.SetUploadTarget(server.Url("slow.php?"), "evt/nmedia", "42", "", "");
        ASSERT_TRUE(recorder.Start(InputId(kMic), true));
        ASSERT_TRUE(recorder.capture.WaitForBuffers(buffers));
        const auto start = std::chrono::steady_clock::now();
        recorder.StopRecording();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(1))
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_FALSE(recorder.IsRecording());
    }
    // The first piece is at the site, or still waits; the last one waits.
    EXPECT_GE(spool.Waiting(), 1u);
    EXPECT_TRUE(spool.WaitUntilSent(kSiteWaitMs));
    std::string expected;
    for (const std::string& piece : EncoderPieces(input, buffers))
        expected += piece;
    EXPECT_TRUE(ReadBytes(server.DocRoot() + "/got") == expected) << server.Output();
}

}  // namespace
