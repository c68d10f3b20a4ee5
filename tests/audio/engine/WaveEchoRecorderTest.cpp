#include "AudioTestDevices.h"

#include "audio/engine/WaveEchoRecorder.h"
#include "support/ErrorCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace audiotest;
using testsupport::FileExists;
using testsupport::ReadBytes;

namespace {

constexpr int kB = WaveRecorder::kBufferSamples;

// The played file as whole captured buffers: the index of each, or -1.
// Buffers are found in increasing order only.
std::vector<int> PlayedBuffers(const std::string& played, const std::string& captured)
{
    std::vector<int> indexes;
    const size_t size = kB * 2;
    size_t from = 0;  // silent buffers look alike: each match is searched after the last
    for (size_t at = 0; at + size <= played.size(); at += size) {
        int found = -1;
        for (size_t b = from; (b + 1) * size <= captured.size() && found < 0; ++b)
            if (captured.compare(b * size, size, played, at, size) == 0)
                found = int(b);
        indexes.push_back(found);
        if (found >= 0)
            from = size_t(found) + 1;
    }
    return indexes;
}


class CollectingEcho : public WaveEchoRecorder {
public:
    ~CollectingEcho() override { StopThread(); }
    bool OnData(int index, int16_t* samples, int count) override
    {
        if (index >= 0 && IsPlaybackReady())
            headers.push_back(NextOutputBuffer());
        WaveEchoRecorder::OnData(index, samples, count);
        capture.Add(index, samples, count);
        return true;
    }
    Capture capture;
    std::vector<int> headers;  // capture thread only until the stop
};

TEST(WaveEchoRecorderTest, PlaysTheCapturedInputThroughARingOfTenBuffers)
{
    const auto input = Signal(30 * kB, 3);
    WriteInput(kMic, input);
    unlink(SpeakerFile().c_str());
    CollectingEcho echo;
    echo.SetOutputDevice(OutputId(kSpeaker));
    ASSERT_TRUE(echo.Start(InputId(kMic)));
    EXPECT_TRUE(echo.IsPlaybackReady());
    ASSERT_TRUE(echo.capture.WaitForBuffers(30));
    echo.StopRecording();
    EXPECT_FALSE(echo.IsPlaybackReady());

    // Playback begins with the first buffer captured after the output opened
    // (buffer 0 unless the capture was quicker) and then follows it exactly.
    const auto played = PlayedBuffers(ReadBytes(SpeakerFile()), echo.capture.bytes);
    ASSERT_GE(played.size(), echo.headers.size());
    EXPECT_LE(played.size(), echo.headers.size() + 1);
    ASSERT_GE(played.size(), 10u);
    EXPECT_EQ(echo.capture.Buffers() - played.size(), size_t(played[0]));
    for (size_t i = 1; i < played.size(); ++i)
        EXPECT_EQ(played[i - 1] + 1, played[i]) << i;
    EXPECT_TRUE(Bytes(input).compare(played[0] * kB * 2, std::string::npos, ReadBytes(SpeakerFile()), 0,
                                     input.size() * 2 - played[0] * kB * 2) == 0);
    EXPECT_EQ(0u, echo.DroppedBuffers());

    // The eleventh buffer goes to output buffer 0 again.
    ASSERT_GE(echo.headers.size(), 12u);
    for (size_t i = 0; i < echo.headers.size(); ++i)
        EXPECT_EQ(int(i % 10), echo.headers[i]) << i;
}

TEST(WaveEchoRecorderTest, OutputDeviceNoneCapturesOnly)
{
    WriteInput(kMic, Signal(4 * kB));
    unlink(SpeakerFile().c_str());
    CollectingEcho echo;
    EXPECT_EQ(WaveRecorder::kNoDevice, echo.OutputDevice());
    ASSERT_TRUE(echo.Start(InputId(kMic)));
    ASSERT_TRUE(echo.capture.WaitForBuffers(4));
    EXPECT_FALSE(echo.IsPlaybackReady());
    echo.StopRecording();
    EXPECT_FALSE(FileExists(SpeakerFile()));
    EXPECT_TRUE(echo.headers.empty());
}

TEST(WaveEchoRecorderTest, RefusedOutputFormatLeavesCaptureRunningUntilTheCallerStops)
{
    WriteInput(kMic, Signal(4 * kB));
    testsupport::ErrorCapture errors;
    CollectingEcho echo;
    echo.SetOutputDevice(OutputId(kNarrowSpeaker));
    EXPECT_FALSE(echo.Start(InputId(kMic)));
    ASSERT_EQ(1u, errors.errors.size());
    EXPECT_EQ("Error=32 (unsupported format)", errors.errors[0]);
    EXPECT_TRUE(echo.IsRecording());
    ASSERT_TRUE(echo.capture.WaitForBuffers(2));
    echo.StopRecording();
    EXPECT_FALSE(echo.IsRecording());
    EXPECT_TRUE(echo.headers.empty());
}

TEST(WaveEchoRecorderTest, PlaybackASecondBehindDropsNewBuffersAndNeverRewritesQueuedOnes)
{
    const auto input = Signal(30 * kB, 4);
    WriteInput(kMic, input);
    CollectingEcho echo;
    echo.SetOutputDevice(OutputId(kSlowSpeaker));
    ASSERT_TRUE(echo.Start(InputId(kMic)));
    ASSERT_TRUE(echo.capture.WaitForBuffers(30));
    echo.StopRecording();

    EXPECT_GT(echo.DroppedBuffers(), 0u);
    const auto played = PlayedBuffers(ReadBytes(SpeakerFile(kSlowSpeaker)), echo.capture.bytes);
    ASSERT_GE(played.size(), 10u);
    EXPECT_LT(played.size(), 30u);
    // The ring's ten buffers are played whole and in order; later ones only
    // once the device has room, never over a queued one.
    for (size_t i = 0; i < played.size(); ++i) {
        ASSERT_GE(played[i], 0) << i;
        if (i > 0) {
            EXPECT_GT(played[i], played[i - 1]) << i;
        }
        if (i > 0 && i < 10) {
            EXPECT_EQ(played[i - 1] + 1, played[i]) << i;
        }
    }
}

TEST(WaveEchoRecorderTest, UnderrunsAreRecoveredAndPlaybackGoesOn)
{
    const auto input = Signal(30 * kB, 6);
    WriteInput(kMic, input);
    CollectingEcho echo;
    echo.SetOutputDevice(OutputId(kFastSpeaker));
    ASSERT_TRUE(echo.Start(InputId(kMic)));
    ASSERT_TRUE(echo.capture.WaitForBuffers(30));
    const unsigned underruns = echo.Underruns();
    echo.StopRecording();

    EXPECT_GE(underruns, 1u);
    EXPECT_EQ(0u, echo.DroppedBuffers());
    const auto played = PlayedBuffers(ReadBytes(SpeakerFile(kFastSpeaker)), echo.capture.bytes);
    ASSERT_GE(played.size(), echo.headers.size());
    EXPECT_LE(played.size(), echo.headers.size() + 1);
    ASSERT_GE(played.size(), 10u);
    EXPECT_EQ(echo.capture.Buffers() - played.size(), size_t(played[0]));
    for (size_t i = 1; i < played.size(); ++i)
        EXPECT_EQ(played[i - 1] + 1, played[i]) << i;
}

}  // namespace
