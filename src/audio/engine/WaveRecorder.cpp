/*
 * Captures one input device on a thread of its own, passing numbered buffers round in a circle.
 * FillNextBuffer reads into the index at the front of queue_ and marks it done, CaptureThreadProc
 * hands it to OnData, and RequeueBuffer puts it back at the end. queueLock_ guards the queue, and
 * queueChanged_ wakes the thread when a buffer returns or a stop is requested. Stopping joins the
 * thread before the device closes.
 */
#include "audio/engine/WaveRecorder.h"

#include "util/Log.h"

#include <cstring>
#include <system_error>

WaveRecorder::WaveRecorder()
{
    // Before C++20 a default-constructed std::atomic holds no defined value, so both arrays are
    // set here.
    for (int i = 0; i < kBufferCount; ++i) {
        recorded_[i] = 0;
        done_[i] = false;
    }
}

// When this runs, the derived part is already destroyed and OnData no longer reaches its override.
// Derived classes that override OnData therefore call StopThread in their own destructors; the
// call here then finds nothing to join.
WaveRecorder::~WaveRecorder()
{
    // An owner that forgot to stop must not leave a thread running on a dead object.
    StopThread();
}

bool WaveRecorder::Start(int deviceId)
{
    return Open(deviceId);
}

bool WaveRecorder::Open(int deviceId)
{
    deviceId_ = deviceId;
    WaveDeviceInfo info;
    int rc = FindWaveDevice(WaveDirection::In, deviceId, info);
    if (rc != kWaveOk) {
        ReportError("%s", WaveErrorText(rc));
        return false;
    }
    // A device held by another program cannot be asked; its open says so below.
    if (WavePcm::QueryFormat(WaveDirection::In, deviceId) == kWaveBadFormat) {
        ReportError("Couldn't start audio recording. error=%s", "unsupported format");
        return false;
    }
    rc = device_.Open(WaveDirection::In, deviceId);
    if (rc != kWaveOk) {
        ReportError("%s [waveInOpen]", WaveErrorText(rc));
        return false;
    }
    rc = device_.SetFormat(kBufferSamples, kBufferCount);
    if (rc != kWaveOk) {
        ReportError("%s [waveInQuerry]", WaveErrorText(rc));
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        queue_.clear();
        // All 20 buffers start out queued: 20 * 2,205 = 44,100 samples, or two seconds. With
        // re-queue off, that is how long capture runs before it needs a buffer back.
        for (int i = 0; i < kBufferCount; ++i) {
            std::memset(buffers_[i], 0, sizeof buffers_[i]);
            recorded_[i] = 0;
            done_[i] = false;
            handed_[i] = false;
            queue_.push_back(i);
        }
    }
    overruns_ = 0;
    // Set before the thread starts, because the thread hands buffers on only while this is true.
    recording_ = true;
    if (!StartThread()) {
        recording_ = false;
        return false;
    }
    return true;
}

bool WaveRecorder::StartThread()
{
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (thread_.joinable())
        return false;
    stopRequested_ = false;
    try {
        thread_ = std::thread(&WaveRecorder::CaptureThreadProc, this);
    } catch (const std::system_error&) {
        ReportError("Couldn't start audio recording. error=%s", "CreateThread");
        return false;
    }
    return true;
}

bool WaveRecorder::StopRecording()
{
    // Cleared first, so that buffers already filled are no longer handed on while the thread winds
    // down.
    recording_ = false;
    StopThread();
    {
        // RequeueBuffer checks the device under the same lock, so a late call from another thread
        // finds it closed and queues nothing.
        std::lock_guard<std::mutex> lock(queueLock_);
        queue_.clear();
        device_.Close();
    }
    return true;
}

void WaveRecorder::StopThread()
{
    if (!thread_.joinable())
        return;
    {
        // Setting the flag under the lock keeps the notification from falling between the thread's
        // check and its wait; it would be lost there and the join could hang.
        std::lock_guard<std::mutex> lock(queueLock_);
        stopRequested_ = true;
    }
    queueChanged_.notify_all();
    // The condition variable reaches a thread waiting for a buffer; this reaches one that is
    // inside a device read.
    device_.Wake();
    // The thread's last OnData may still send what waits for the site, for a
    // bounded time; nothing the thread uses may go away before it ends.
    thread_.join();
}

bool WaveRecorder::OnData(int, int16_t*, int)
{
    return true;
}

bool WaveRecorder::IsBufferDone(int index) const
{
    // The range check comes first, so an index such as -1 gives false without touching the array.
    // The acquire pairs with the release in FillNextBuffer: whoever sees true also sees the
    // samples.
    return index >= 0 && index < kBufferCount && done_[index].load(std::memory_order_acquire);
}

int WaveRecorder::BufferSampleCount(int index) const
{
    return IsBufferDone(index) ? recorded_[index].load() : 0;
}

int WaveRecorder::RequeueBuffer(int index)
{
    if (index < 0 || index >= kBufferCount)
        return kWaveError;
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        if (!device_.IsOpen() || stopRequested_)
            return kWaveInvalidHandle;
        // A buffer that is not done is still in the queue; refusing it keeps an index from being
        // queued twice.
        if (!done_[index])
            return kWaveStillPlaying;
        done_[index] = false;
        queue_.push_back(index);
    }
    queueChanged_.notify_all();
    return kWaveOk;
}

bool WaveRecorder::FillNextBuffer()
{
    int index = 0;
    {
        std::unique_lock<std::mutex> lock(queueLock_);
        // With every buffer out, nothing is read and the device overruns; the
        // read after a buffer comes back recovers from that.
        queueChanged_.wait(lock, [this] { return stopRequested_ || !queue_.empty(); });
        if (stopRequested_)
            return false;
        // The index stays at the front during the read and is removed only after success, so a
        // woken read leaves the buffer next in line. Buffers given back meanwhile join at the end.
        index = queue_.front();
    }
    size_t got = 0;
    // Only the increase during this read is added, so overruns_ counts from the last start
    // wherever the device's own counter stands.
    const unsigned xruns = device_.Xruns();
    const WavePcm::ReadEnd end = device_.Read(buffers_[index], kBufferSamples, got);
    overruns_ += device_.Xruns() - xruns;
    if (end == WavePcm::ReadEnd::Woken)
        return !stopRequested_;
    if (end == WavePcm::ReadEnd::Failed) {
        Log("Couldn't read audio input %d", deviceId_);
        // After a failed read the thread stays until a stop is requested, so the closing OnData
        // call does not come early.
        std::unique_lock<std::mutex> lock(queueLock_);
        queueChanged_.wait(lock, [this] { return bool(stopRequested_); });
        return false;
    }
    if (muted_)
        std::memset(buffers_[index], 0, sizeof buffers_[index]);
    std::lock_guard<std::mutex> lock(queueLock_);
    queue_.pop_front();
    // The count is written before done_ is set, since readers take done_ as the sign that count
    // and samples are complete.
    recorded_[index] = static_cast<int>(got);
    handed_[index] = false;
    done_[index].store(true, std::memory_order_release);
    return true;
}

void WaveRecorder::CaptureThreadProc()
{
    while (!stopRequested_) {
        if (!FillNextBuffer())
            break;
        // Buffers are visited in index order; a done buffer that is not handed
        // on (not recording) waits for the next pass.
        for (int i = 0; i < kBufferCount && !stopRequested_; ++i) {
            // With re-queue off a buffer stays done over many passes; handed_ keeps it from
            // reaching OnData twice. The next fill clears the mark.
            if (!done_[i] || handed_[i] || !recording_)
                continue;
            const int count = recorded_[i];
            if (count <= 0)
                continue;
            OnData(i, buffers_[i], count);
            handed_[i] = true;
            if (requeue_)
                RequeueBuffer(i);
        }
    }
    // Runs on the capture thread after its loop, so the join in StopThread also waits for whatever
    // OnData finishes here.
    OnData(-1, nullptr, 0);
}

wxString GetWaveInDeviceName(int deviceId)
{
    WaveDeviceInfo info;
    if (FindWaveDevice(WaveDirection::In, deviceId, info) != kWaveOk)
        return wxString();
    return wxString::FromUTF8(info.name.c_str());
}

wxString WaveErrorText(int code)
{
    // Codes without a text of their own still show their number.
    switch (code) {
    case kWaveBadDeviceId: return wxString::Format("Error=%d (bad device id)", code);
    case kWaveAllocated: return wxString::Format("Error=%d (resource already allocated)", code);
    case kWaveInvalidHandle: return wxString::Format("Error=%d (invalid device)", code);
    case kWaveNoDriver: return wxString::Format("Error=%d (no device driver)", code);
    case kWaveNoMemory: return wxString::Format("Error=%d (can't allocate memory)", code);
    case kWaveBadFormat: return wxString::Format("Error=%d (unsupported format)", code);
    case kWaveUnprepared: return wxString::Format("Error=%d (buffer not prepared)", code);
    default: return wxString::Format("Error=%d", code);
    }
}
