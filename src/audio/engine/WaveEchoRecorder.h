// Echo: plays every captured buffer at once on an output device, through a
// ring of 10 output buffers (one second). Output device 1000 plays nothing.
#pragma once

#include "audio/engine/WaveRecorder.h"

#include <atomic>
#include <memory>

class WaveEchoRecorder : public WaveRecorder {
public:
    static constexpr int kOutputBuffers = 10;

    WaveEchoRecorder();
    ~WaveEchoRecorder() override;

    // The output device for the next Start: -1 the default one, kNoDevice none.
    void SetOutputDevice(int deviceId) { outputDevice_ = deviceId; }
    int OutputDevice() const { return outputDevice_; }

    // Starts capture and, unless the output is kNoDevice, playback. When the
    // output refuses the format, the failure is reported and capture goes on
    // until the caller stops; other output failures stop the recorder. GUI thread.
    bool Start(int inputDevice) override;
    bool StopRecording() override;
    // Plays the buffer; subclasses with work of their own call this first.
    bool OnData(int index, int16_t* samples, int count) override;

    bool IsPlaybackReady() const { return ready_; }
    // The output buffer the next captured buffer goes to.
    int NextOutputBuffer() const { return next_; }
    // Buffers dropped because the ring was still full.
    unsigned DroppedBuffers() const { return dropped_; }
    // Underruns of the output recovered since the start.
    unsigned Underruns() const { return underruns_; }

private:
    struct Playback;
    std::unique_ptr<Playback> playback_;
    int outputDevice_ = kNoDevice;
    std::atomic<int> next_{0};
    std::atomic<bool> ready_{false};
    std::atomic<unsigned> dropped_{0};
    std::atomic<unsigned> underruns_{0};
};
