// Wave-in capture: the base of every audio capture. One device in the fixed
// format (16-bit mono, 22,050 Hz), 20 buffers of 100 ms, and a capture thread
// of its own that hands every filled buffer to OnData and then, with re-queue
// on, gives it back to the device.
#pragma once

#include "platform/WaveDevices.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <wx/string.h>

class WaveRecorder {
public:
    static constexpr int kBufferCount = 20;
    static constexpr int kBufferSamples = 2205;  // 100 ms
    // Device id that names no device (an output left unused).
    static constexpr int kNoDevice = 1000;

    WaveRecorder();
    // Does not stop the capture: owners call StopRecording first.
    virtual ~WaveRecorder();
    WaveRecorder(const WaveRecorder&) = delete;
    WaveRecorder& operator=(const WaveRecorder&) = delete;

    // Opens the device (-1 the default one) and starts capturing; a failure is
    // reported to the user and returns false, and the caller then calls
    // StopRecording to release what was opened. GUI thread.
    virtual bool Start(int deviceId);
    // Ends the capture and waits for the capture thread, whose last act is
    // OnData(-1, nullptr, 0). Returns true. GUI thread.
    virtual bool StopRecording();
    virtual bool IsRecording() const { return recording_; }
    // Called on the capture thread for each filled buffer (index 0..19, 1 to
    // 2,205 samples, which may be changed in place), and once more with index
    // -1 and no samples when the thread ends. The result is not used.
    virtual bool OnData(int index, int16_t* samples, int count);

    // Whether buffer index holds captured samples not yet given back.
    bool IsBufferDone(int index) const;
    // Samples captured into a done buffer.
    int BufferSampleCount(int index) const;
    const int16_t* BufferSamples(int index) const { return buffers_[index]; }
    // Hands a buffer back to the device; a wave result code. Any thread.
    int RequeueBuffer(int index);

    // While muted, captured samples are zeros. Any thread.
    void SetMuted(bool muted) { muted_ = muted; }
    bool IsMuted() const { return muted_; }
    // With re-queue off, buffers come back only through RequeueBuffer.
    void SetRequeue(bool requeue) { requeue_ = requeue; }
    int DeviceId() const { return deviceId_; }
    // Overruns the device recovered from since the last start.
    unsigned Overruns() const { return overruns_; }

protected:
    bool Open(int deviceId);
    // False, without a message, while a thread runs.
    bool StartThread();
    void StopThread();

private:
    void CaptureThreadProc();
    // Waits for a queued buffer and fills it; false when the thread must end.
    bool FillNextBuffer();

    int16_t buffers_[kBufferCount][kBufferSamples] = {};
    std::atomic<int> recorded_[kBufferCount];  // samples, valid while done
    std::atomic<bool> done_[kBufferCount];
    bool handed_[kBufferCount] = {};  // capture thread only
    int deviceId_ = kWaveDefaultDevice;
    std::atomic<bool> recording_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> muted_{false};
    std::atomic<bool> requeue_{true};
    std::atomic<unsigned> overruns_{0};

    WavePcm device_;
    std::thread thread_;
    mutable std::mutex queueLock_;
    std::condition_variable queueChanged_;
    std::deque<int> queue_;  // buffers the device fills next, in order
};

// The name of a wave-in device, empty when there is none.
wxString GetWaveInDeviceName(int deviceId);
// The text of a wave result code.
wxString WaveErrorText(int code);
