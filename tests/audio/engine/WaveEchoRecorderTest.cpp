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
    const std::string played = ReadBytes(SpeakerFile());
    const std::string captured = Bytes(input);
    ASSERT_GE(played.size(), size_t(25 * kB * 2));
    const size_t skipped = echo.capture.Buffers() - echo.headers.size();
    EXPECT_LE(skipped, 2u);
    EXPECT_TRUE(captured.compare(skipped * kB * 2, std::min(played.size(), captured.size() - skipped * kB * 2),
                                 played, 0, std::min(played.size(), captured.size() - skipped * kB * 2)) == 0);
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

}  // namespace
