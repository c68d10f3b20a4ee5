#include "audio/engine/WaveEchoRecorder.h"

#include "util/Log.h"

#include <cstring>
#include <new>

// The output device and its ring. The device copies what is written, so a
// buffer is "queued" while the device has not yet played past its end.
struct WaveEchoRecorder::Playback {
    WavePcm device;
    int16_t buffers[kOutputBuffers][kBufferSamples] = {};
    unsigned long long end[kOutputBuffers] = {};  // stream position after buffer i
    unsigned long long written = 0;               // samples written since the open
};

WaveEchoRecorder::WaveEchoRecorder() = default;

WaveEchoRecorder::~WaveEchoRecorder()
{
    StopThread();
}

bool WaveEchoRecorder::Start(int inputDevice)
{
    ready_ = false;
    next_ = 0;
    dropped_ = 0;
    underruns_ = 0;
    if (!WaveRecorder::Start(inputDevice))
        return false;
    if (outputDevice_ == kNoDevice)
        return true;
    if (!playback_) {
        playback_.reset(new (std::nothrow) Playback);
        if (!playback_)
            return false;
    }
    int rc = WavePcm::QueryFormat(WaveDirection::Out, outputDevice_);
    if (rc != kWaveOk) {
        ReportError("%s", WaveErrorText(rc));
        return false;
    }
    rc = playback_->device.Open(WaveDirection::Out, outputDevice_);
    if (rc == kWaveOk)
        rc = playback_->device.SetFormat(kBufferSamples, kOutputBuffers);
    if (rc != kWaveOk) {
        ReportError("%s", WaveErrorText(rc));
        StopRecording();
        return false;
    }
    playback_->written = 0;
    std::memset(playback_->end, 0, sizeof playback_->end);
    ready_ = true;
    return true;
}

bool WaveEchoRecorder::StopRecording()
{
    WaveRecorder::StopRecording();
    if (outputDevice_ != kNoDevice && playback_) {
        ready_ = false;
        // Closing drops what is still queued; the ring is ours, never the device's.
        playback_->device.Close();
        playback_.reset();
    }
    return true;
}

bool WaveEchoRecorder::OnData(int, int16_t* samples, int count)
{
    if (outputDevice_ == kNoDevice || !ready_ || count <= 0 || !samples)
        return true;
    Playback& p = *playback_;
    const int k = next_;
    // A buffer the device has not played yet is never rewritten: with playback
    // a second behind, the new buffer is dropped instead.
    const unsigned long long played = p.written - p.device.Queued();
    if (p.end[k] > played) {
        if (dropped_++ == 0)
            Log("Audio output is behind; buffers are dropped");
        return true;
    }
    const int frames = count < kBufferSamples ? count : kBufferSamples;
    std::memcpy(p.buffers[k], samples, static_cast<size_t>(frames) * sizeof(int16_t));
    const long rc = p.device.Write(p.buffers[k], static_cast<size_t>(frames));
    underruns_ = p.device.Xruns();
    if (rc < 0) {
        Log("%s", WaveErrorText(static_cast<int>(-rc)));
    } else {
        p.written += static_cast<unsigned long long>(rc);
        p.end[k] = p.written;
    }
    next_ = (k + 1) % kOutputBuffers;
    return true;
}
