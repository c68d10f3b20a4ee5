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

// Echoes 30 buffers of a signal to the output and returns the played file
// as captured buffers; underruns receives the output's count before the stop.
std::vector<int> EchoThirtyBuffers(CollectingEcho& echo, const char* output, int seed, unsigned* underruns = nullptr)
{
    WriteInput(kMic, Signal(30 * kB, seed));
    unlink(SpeakerFile(output).c_str());
    echo.SetOutputDevice(OutputId(output));
    EXPECT_TRUE(echo.Start(InputId(kMic)));
    EXPECT_TRUE(echo.IsPlaybackReady());
    EXPECT_TRUE(echo.capture.WaitForBuffers(30));
    if (underruns)
        *underruns = echo.Underruns();
    echo.StopRecording();
    EXPECT_FALSE(echo.IsPlaybackReady());
    return PlayedBuffers(ReadBytes(SpeakerFile(output)), echo.capture.bytes);
}

// Every buffer captured once playback was ready was played, in order, none lost.
void ExpectPlayedEveryBuffer(CollectingEcho& echo, const std::vector<int>& played)
{
    ASSERT_GE(played.size(), echo.headers.size());
    EXPECT_LE(played.size(), echo.headers.size() + 1);  // the ready flag may turn between two looks
    ASSERT_GE(played.size(), 10u);
    EXPECT_EQ(echo.capture.Buffers() - played.size(), size_t(played[0]));
    for (size_t i = 1; i < played.size(); ++i)
        EXPECT_EQ(played[i - 1] + 1, played[i]) << i;
    EXPECT_EQ(0u, echo.DroppedBuffers());
}

TEST(WaveEchoRecorderTest, PlaysTheCapturedInputThroughARingOfTenBuffers)
{
    CollectingEcho echo;
    const auto played = EchoThirtyBuffers(echo, kSpeaker, 3);
    // Playback begins with the first buffer captured after the output opened
    // (buffer 0 unless the capture was quicker) and then follows it exactly.
    ExpectPlayedEveryBuffer(echo, played);
    ASSERT_FALSE(played.empty());
    ASSERT_GE(played[0], 0);
    const std::string input = Bytes(Signal(30 * kB, 3));
    EXPECT_TRUE(input.compare(played[0] * kB * 2, std::string::npos, ReadBytes(SpeakerFile()), 0,
                              input.size() - played[0] * kB * 2) == 0);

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
    CollectingEcho echo;
    const auto played = EchoThirtyBuffers(echo, kSlowSpeaker, 4);
    EXPECT_GT(echo.DroppedBuffers(), 0u);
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
    CollectingEcho echo;
    unsigned underruns = 0;
    const auto played = EchoThirtyBuffers(echo, kFastSpeaker, 6, &underruns);
    EXPECT_GE(underruns, 1u);
    ExpectPlayedEveryBuffer(echo, played);
}

}  // namespace
