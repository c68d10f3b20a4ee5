/*
 * Runs recorders against test devices whose input is a signal written beforehand, and checks what
 * reaches the OnData callback. A capture test writes the input, starts the recorder, waits until
 * enough buffers have arrived and then stops it. The callback runs while the test goes on and
 * fills a Capture that both share, so tests that look into its calls or bytes after a capture take
 * its lock first. The first two tests need no recorder: they check device lookup and error texts.
 */
#include "AudioTestDevices.h"

#include "audio/engine/WaveRecorder.h"
#include "support/ErrorCapture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

using namespace audiotest;

namespace {

class CollectingRecorder : public WaveRecorder {
public:
    // Stops the thread while capture and the OnData override still exist; by the time the base
    // destructor runs, both are gone.
    ~CollectingRecorder() override { StopThread(); }
    bool OnData(int index, int16_t* samples, int count) override
    {
        // The closing call with index -1 and count 0 is recorded too, so calls can hold more
        // entries than there are buffers.
        capture.Add(index, samples, count);
        return true;
    }
    bool StartThreadAgain() { return StartThread(); }
    Capture capture;
};

// Counted in samples; byte offsets are twice as large, as a sample is an int16_t.
constexpr int kB = WaveRecorder::kBufferSamples;

TEST(WaveDevicesTest, ListsDevicesByDirectionWithTheirNames)
{
    const int mic = InputId(kMic);
    ASSERT_GE(mic, 0);
    EXPECT_GE(InputId(kLateMic), 0);
    // A name that exists only in the other direction gives -2, not -1, because -1 stands for the
    // default device.
    EXPECT_EQ(-2, InputId(kSpeaker));
    EXPECT_GE(OutputId(kSpeaker), 0);
    EXPECT_EQ(-2, OutputId(kMic));
    EXPECT_EQ(kMic, GetWaveInDeviceName(mic));
    EXPECT_EQ("default", GetWaveInDeviceName(-1));
    EXPECT_EQ("", GetWaveInDeviceName(999));
    EXPECT_EQ("", GetWaveInDeviceName(-5));
}

TEST(WaveDevicesTest, ErrorTextsByCode)
{
    // Codes without a text give the bare number, even 33, which lies between two codes that have
    // one.
    const std::pair<int, const char*> cases[] = {
        {2, "Error=2 (bad device id)"},          {4, "Error=4 (resource already allocated)"},
        {5, "Error=5 (invalid device)"},         {6, "Error=6 (no device driver)"},
        {7, "Error=7 (can't allocate memory)"},  {32, "Error=32 (unsupported format)"},
        {34, "Error=34 (buffer not prepared)"},  {33, "Error=33"},
        {0, "Error=0"},                          {-1, "Error=-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, WaveErrorText(c.first)) << c.first;
}

TEST(WaveRecorderTest, HandsOverTheInputByteForByteInBufferOrderThenEndsOnce)
{
    // The 100 extra samples make the 24th buffer part signal and part silence, so the end of the
    // input falls inside a buffer.
    const auto input = Signal(23 * kB + 100);
    WriteInput(kMic, input);
    CollectingRecorder recorder;
    ASSERT_TRUE(recorder.Start(InputId(kMic)));
    EXPECT_TRUE(recorder.IsRecording());
    EXPECT_FALSE(recorder.StartThreadAgain());  // one thread per recorder, no message
    ASSERT_TRUE(recorder.capture.WaitForBuffers(24));
    recorder.StopRecording();
    EXPECT_FALSE(recorder.IsRecording());

    std::lock_guard<std::mutex> hold(recorder.capture.lock);
    const auto& calls = recorder.capture.calls;
    // At least 24 buffers and the closing call; more buffers may arrive before the stop takes
    // effect, hence the lower bound.
    ASSERT_GE(calls.size(), 25u);
    // Leaves out the last call. Buffer indexes wrap after 20, so call 20 brings buffer 0 again and
    // call 23 buffer 3.
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(int(i % 20), calls[i].first) << i;
        EXPECT_EQ(kB, calls[i].second) << i;
    }
    // The loop above found a proper buffer index in every earlier call, so this is the only
    // closing one.
    EXPECT_EQ(std::make_pair(-1, 0), calls.back());
    const std::string expected = Bytes(input);
    ASSERT_GE(recorder.capture.bytes.size(), expected.size());
    EXPECT_TRUE(recorder.capture.bytes.compare(0, expected.size(), expected) == 0);
    // After the input the device gives silence.
    EXPECT_TRUE(std::string(recorder.capture.bytes.size() - expected.size(), '\0') ==
                recorder.capture.bytes.substr(expected.size()));
}

TEST(WaveRecorderTest, MutedCaptureGivesZerosOfTheFullLength)
{
    WriteInput(kMic, Signal(5 * kB));
    CollectingRecorder recorder;
    // Set before the start so that the very first buffer is muted as well.
    recorder.SetMuted(true);
    ASSERT_TRUE(recorder.Start(InputId(kMic)));
    ASSERT_TRUE(recorder.capture.WaitForBuffers(3));
    recorder.StopRecording();
    std::lock_guard<std::mutex> hold(recorder.capture.lock);
    EXPECT_TRUE(std::string(recorder.capture.bytes.size(), '\0') == recorder.capture.bytes);
    EXPECT_EQ(kB, recorder.capture.calls.front().second);
}

TEST(WaveRecorderTest, WithoutRequeueCaptureEndsAfterTwentyBuffersUntilOneComesBack)
{
    WriteInput(kMic, Signal(40 * kB));
    CollectingRecorder recorder;
    // Each buffer now stays out after its callback until RequeueBuffer returns it.
    recorder.SetRequeue(false);
    ASSERT_TRUE(recorder.Start(InputId(kMic)));
    ASSERT_TRUE(recorder.capture.WaitForBuffers(20));
    // Three seconds of device time: plenty for more buffers, were any queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(20u, recorder.capture.Buffers());
    EXPECT_TRUE(recorder.IsBufferDone(7));
    EXPECT_EQ(kB, recorder.BufferSampleCount(7));

    // Buffer 7 is the only one queued now, so it must be the 21st delivered, at calls[20].
    EXPECT_EQ(kWaveOk, recorder.RequeueBuffer(7));
    ASSERT_TRUE(recorder.capture.WaitForBuffers(21));
    recorder.StopRecording();
    std::lock_guard<std::mutex> hold(recorder.capture.lock);
    EXPECT_EQ(7, recorder.capture.calls[20].first);
    EXPECT_EQ(std::make_pair(-1, 0), recorder.capture.calls.back());
    // Once recording has stopped, a buffer can no longer be handed back.
    EXPECT_EQ(kWaveInvalidHandle, recorder.RequeueBuffer(7));
}

TEST(WaveRecorderTest, AnUnreadInputOverrunsAndRecovers)
{
    // The late device runs on when nobody reads: with every buffer out for a
    // while it overruns, and capture goes on once buffers come back.
    WriteInput(kLateMic, Signal(100 * kB));
    CollectingRecorder recorder;
    recorder.SetRequeue(false);
    ASSERT_TRUE(recorder.Start(InputId(kLateMic)));
    ASSERT_TRUE(recorder.capture.WaitForBuffers(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // 6 s of device time, 2 s fit
    // Returns every buffer, since a count above 20 can be reached only with returned ones.
    for (int i = 0; i < WaveRecorder::kBufferCount; ++i)
        recorder.RequeueBuffer(i);
    // Five buffers beyond the first twenty show that capture went on after the overrun.
    ASSERT_TRUE(recorder.capture.WaitForBuffers(25));
    EXPECT_GE(recorder.Overruns(), 1u);
    EXPECT_TRUE(recorder.IsRecording());
    recorder.StopRecording();
}

TEST(WaveRecorderTest, StartFailuresAreReportedWithTheirTexts)
{
    const std::pair<int, std::string> cases[] = {
        {999, "Error=2 (bad device id)"},
        {InputId(kBusyMic), "Error=4 (resource already allocated) [waveInOpen]"},
        {InputId(kNarrowMic), "Couldn't start audio recording. error=unsupported format"},
    };
    // A fresh recorder and error capture for each case keep the count of one message from mixing
    // cases.
    for (const auto& c : cases) {
        testsupport::ErrorCapture errors;
        CollectingRecorder recorder;
        EXPECT_FALSE(recorder.Start(c.first)) << c.second;
        EXPECT_FALSE(recorder.IsRecording());
        // Stopping after a failed start must add neither a second message nor a closing call; both
        // are checked below.
        recorder.StopRecording();
        ASSERT_EQ(1u, errors.errors.size()) << c.second;
        EXPECT_EQ(c.second, errors.errors[0]);
        EXPECT_TRUE(recorder.capture.calls.empty());
    }
}

TEST(WaveRecorderTest, StartsAgainAfterAStop)
{
    const auto input = Signal(3 * kB, 5);
    WriteInput(kMic, input);
    CollectingRecorder recorder;
    ASSERT_TRUE(recorder.Start(InputId(kMic)));
    ASSERT_TRUE(recorder.capture.WaitForBuffers(3));
    recorder.StopRecording();
    // Read after the stop, because more than three buffers may have come in by then. The capture
    // isn't cleared between rounds, so the second wait counts on from here.
    const size_t firstRound = recorder.capture.Buffers();
    ASSERT_TRUE(recorder.Start(InputId(kMic)));
    ASSERT_TRUE(recorder.capture.WaitForBuffers(firstRound + 3));
    recorder.StopRecording();

    std::lock_guard<std::mutex> hold(recorder.capture.lock);
    const auto& calls = recorder.capture.calls;
    // If the first round had 4 buffers, calls 0 to 3 are those, call 4 closes the round and call 5
    // is the first of the second.
    ASSERT_EQ(std::make_pair(-1, 0), calls[firstRound]);
    EXPECT_EQ(std::make_pair(-1, 0), calls.back());
    // The second start begins with buffer 0 and reads the input from its start.
    EXPECT_EQ(0, calls[firstRound + 1].first);
    // Closing calls add no bytes, so the second round starts right after the first round's
    // buffers, at two bytes per sample.
    EXPECT_TRUE(Bytes(input) == recorder.capture.bytes.substr(firstRound * kB * 2, input.size() * 2));
}

}  // namespace
