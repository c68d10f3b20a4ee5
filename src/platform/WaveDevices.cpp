/*
 * Lists ALSA's PCMs, opens one of them without blocking and moves samples through it. An id
 * becomes an ALSA name by listing the hints anew; a stream must then be opened and given its
 * format before samples flow. A read sleeps in poll on the device's descriptors together with an
 * eventfd, which is how another thread ends the wait. Overruns, underruns and suspends pass
 * through one recovery step that counts them. Reads report how they ended, while the other calls
 * return wave codes, negated where the result can also be a count.
 */
#include "platform/WaveDevices.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// The hint's value of one key, freed after copying; empty when absent.
std::string HintValue(const void* hint, const char* key)
{
    char* value = snd_device_name_get_hint(hint, key);
    if (!value)
        return {};
    std::string text(value);
    std::free(value);
    return text;
}

std::string PcmName(WaveDirection direction, int id)
{
    if (id == kWaveDefaultDevice)
        return "default";
    WaveDeviceInfo device;
    // An id outside the list gives an empty name, which QueryFormat and Open turn into
    // kWaveBadDeviceId.
    if (FindWaveDevice(direction, id, device) != kWaveOk)
        return {};
    return device.pcm;
}

// Room for the device's descriptors in Read's array on the stack, which has one more place for the
// wake descriptor.
constexpr unsigned kMaxPollFds = 8;

snd_pcm_stream_t Stream(WaveDirection direction)
{
    return direction == WaveDirection::In ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
}

// Whether the opened device takes 16-bit mono at 22,050 Hz exactly.
bool TakesFormat(snd_pcm_t* pcm)
{
    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_hw_params_alloca(&params);
    // The tests leave params as it is, so each property is checked alone against everything the
    // device offers. The last 0 asks for the exact rate, not one just above or below.
    return snd_pcm_hw_params_any(pcm, params) >= 0 &&
           snd_pcm_hw_params_test_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
           snd_pcm_hw_params_test_format(pcm, params, SND_PCM_FORMAT_S16_LE) >= 0 &&
           snd_pcm_hw_params_test_channels(pcm, params, 1) >= 0 &&
           snd_pcm_hw_params_test_rate(pcm, params, kWaveRate, 0) >= 0;
}

}  // namespace

std::vector<WaveDeviceInfo> ListWaveDevices(WaveDirection direction)
{
    std::vector<WaveDeviceInfo> devices;
    void** hints = nullptr;
    // Card -1 asks for the PCMs of all cards. On failure the list is empty, and then only the
    // default id can be found.
    if (snd_device_name_hint(-1, "pcm", &hints) < 0)
        return devices;
    const char* wanted = direction == WaveDirection::In ? "Input" : "Output";
    for (void** hint = hints; *hint; ++hint) {
        const std::string ioid = HintValue(*hint, "IOID");
        if (!ioid.empty() && ioid != wanted)
            continue;  // no hint says the device goes one way only: it goes both
        WaveDeviceInfo device;
        device.pcm = HintValue(*hint, "NAME");
        // Entries skipped here take no id: ids count the devices pushed below, not the hints.
        if (device.pcm.empty() || device.pcm == "null")
            continue;
        const std::string description = HintValue(*hint, "DESC");
        // Without a line break find gives npos and substr keeps the whole text; a device without a
        // description is shown by its PCM name.
        device.name = description.substr(0, description.find('\n'));
        if (device.name.empty())
            device.name = device.pcm;
        devices.push_back(device);
    }
    snd_device_name_free_hint(hints);
    return devices;
}

int FindWaveDevice(WaveDirection direction, int id, WaveDeviceInfo& device)
{
    if (id == kWaveDefaultDevice) {
        device.pcm = device.name = "default";
        return kWaveOk;
    }
    if (id < 0)
        return kWaveBadDeviceId;
    // The list is read again on each call, so an id is a position in the present list and may mean
    // another device once one is plugged in or removed. With three devices, ids 0 to 2 are found
    // and 3 is refused.
    const std::vector<WaveDeviceInfo> devices = ListWaveDevices(direction);
    if (static_cast<size_t>(id) >= devices.size())
        return kWaveBadDeviceId;
    device = devices[static_cast<size_t>(id)];
    return kWaveOk;
}

int WaveResultFromAlsa(int alsaError)
{
    switch (alsaError) {
    case -ENOENT:
    case -ENODEV:
    case -ENXIO:
        return kWaveBadDeviceId;
    case -EBUSY:
    // The devices are opened with SND_PCM_NONBLOCK, so a busy one is reported at once instead of
    // being waited for.
    case -EAGAIN:
        return kWaveAllocated;
    case -ENOMEM:
        return kWaveNoMemory;
    case -EINVAL:
        return kWaveBadFormat;
    case -EBADFD:
        return kWaveInvalidHandle;
    default:
        return kWaveError;
    }
}

// The eventfd must not block: Open drains it even when no wake is pending, and a blocking read
// would hang there. EFD_CLOEXEC keeps it out of programs this process starts.
WavePcm::WavePcm() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WavePcm::~WavePcm()
{
    Close();
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

int WavePcm::QueryFormat(WaveDirection direction, int id)
{
    const std::string name = PcmName(direction, id);
    if (name.empty())
        return kWaveBadDeviceId;
    snd_pcm_t* pcm = nullptr;
    const int rc = snd_pcm_open(&pcm, name.c_str(), Stream(direction), SND_PCM_NONBLOCK);
    if (rc < 0)
        return WaveResultFromAlsa(rc);
    const bool takes = TakesFormat(pcm);
    snd_pcm_close(pcm);
    return takes ? kWaveOk : kWaveBadFormat;
}

int WavePcm::Open(WaveDirection direction, int id)
{
    // Closing first lets the object be opened again; if the new open fails, it stays closed.
    Close();
    const std::string name = PcmName(direction, id);
    if (name.empty())
        return kWaveBadDeviceId;
    const int rc = snd_pcm_open(&pcm_, name.c_str(), Stream(direction), SND_PCM_NONBLOCK);
    if (rc < 0) {
        pcm_ = nullptr;
        return WaveResultFromAlsa(rc);
    }
    xruns_ = 0;
    // A wake meant for the previous stream must not end the first read of this one.
    uint64_t stale = 0;
    (void)!read(wakeFd_, &stale, sizeof stale);
    return kWaveOk;
}

int WavePcm::SetFormat(unsigned periodFrames, unsigned periods)
{
    if (!pcm_)
        return kWaveInvalidHandle;
    if (!TakesFormat(pcm_))
        return kWaveBadFormat;
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    snd_pcm_hw_params_any(pcm_, hw);
    snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    snd_pcm_hw_params_set_format(pcm_, hw, SND_PCM_FORMAT_S16_LE);
    snd_pcm_hw_params_set_channels(pcm_, hw, 1);
    unsigned rate = kWaveRate;
    snd_pcm_hw_params_set_rate(pcm_, hw, rate, 0);
    snd_pcm_uframes_t period = periodFrames;
    int dir = 0;
    // The device may settle on another size near the one asked for; period then holds the size
    // chosen and is used for avail_min below.
    snd_pcm_hw_params_set_period_size_near(pcm_, hw, &period, &dir);
    // The buffer sets the longest delay: 441 frames in 4 periods ask for 1764 frames, which is 80
    // ms at 22,050 Hz.
    snd_pcm_uframes_t buffer = static_cast<snd_pcm_uframes_t>(periodFrames) * periods;
    snd_pcm_hw_params_set_buffer_size_near(pcm_, hw, &buffer);
    int rc = snd_pcm_hw_params(pcm_, hw);
    if (rc < 0)
        return WaveResultFromAlsa(rc);
    // The size granted may differ from the size asked for, and Queued subtracts from it, so it is
    // read back.
    snd_pcm_hw_params_get_buffer_size(hw, &buffer);
    bufferFrames_ = buffer;

    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    snd_pcm_sw_params_current(pcm_, sw);
    // A capture starts with the first read, a playback with the first sample:
    // an echo must not wait until its whole buffer is full.
    snd_pcm_sw_params_set_start_threshold(pcm_, sw, 1);
    // Poll reports the device ready only when a whole period can be moved, which spares a wake-up
    // for every few samples.
    snd_pcm_sw_params_set_avail_min(pcm_, sw, period);
    rc = snd_pcm_sw_params(pcm_, sw);
    if (rc < 0)
        return WaveResultFromAlsa(rc);
    rc = snd_pcm_prepare(pcm_);
    return rc < 0 ? WaveResultFromAlsa(rc) : kWaveOk;
}

void WavePcm::Close()
{
    if (!pcm_)
        return;
    // Drop throws away what is still queued, so closing does not wait for a playback to end. The
    // count of xruns stays readable until the next Open.
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
    bufferFrames_ = 0;
}

bool WavePcm::Recover(int error)
{
    // -EPIPE is an overrun or underrun, -ESTRPIPE a suspended device; other errors are left to the
    // caller. The count rises before the recovery is tried, so a failed one is counted too.
    if (error != -EPIPE && error != -ESTRPIPE)
        return false;
    ++xruns_;
    return snd_pcm_recover(pcm_, error, 1) >= 0;
}

WavePcm::ReadEnd WavePcm::Read(int16_t* samples, size_t frames, size_t& got)
{
    got = 0;
    if (!pcm_)
        return ReadEnd::Failed;
    // Each pass takes what is there, recovers, or waits. If 441 frames are wanted and 300 come
    // first, the next pass asks for the other 141 behind them. After a recovery the next
    // snd_pcm_readi starts the capture again.
    while (got < frames) {
        const snd_pcm_sframes_t n = snd_pcm_readi(pcm_, samples + got, frames - got);
        if (n > 0) {
            got += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && n != -EAGAIN) {
            if (!Recover(static_cast<int>(n)))
                return ReadEnd::Failed;
            continue;
        }
        // Nothing to read yet: wait for the device or a wake-up.
        // No allocation on the capture path: a device has one or two descriptors.
        pollfd fds[kMaxPollFds + 1] = {};
        const int count = snd_pcm_poll_descriptors(pcm_, fds + 1, kMaxPollFds);
        if (count <= 0)
            return ReadEnd::Failed;
        fds[0].fd = wakeFd_;
        fds[0].events = POLLIN;
        // There is no time limit: only the device, a wake or a signal ends the wait. After a
        // signal the loop tries to read again.
        if (poll(fds, static_cast<nfds_t>(count) + 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return ReadEnd::Failed;
        }
        // The wake is looked at before the device, so steady samples cannot hold it back once poll
        // has run. Reading the eventfd sets its counter to zero, so several wakes before this
        // point end one read only.
        if (fds[0].revents & POLLIN) {
            uint64_t value = 0;
            (void)!read(wakeFd_, &value, sizeof value);
            return ReadEnd::Woken;
        }
        unsigned short revents = 0;
        // ALSA has to translate the raw poll results, since a plugin's descriptors need not signal
        // in the stream's own direction.
        snd_pcm_poll_descriptors_revents(pcm_, fds + 1, static_cast<unsigned>(count), &revents);
        if (revents & (POLLERR | POLLNVAL)) {
            // After an overrun or a suspend the loop goes on: the next snd_pcm_readi returns the
            // error and Recover handles it. In another state the device is taken as lost.
            const snd_pcm_state_t state = snd_pcm_state(pcm_);
            if (state != SND_PCM_STATE_XRUN && state != SND_PCM_STATE_SUSPENDED)
                return ReadEnd::Failed;
        }
    }
    return ReadEnd::Full;
}

// Touches the eventfd alone and never pcm_, so it needs no lock against the reading thread.
void WavePcm::Wake()
{
    const uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
}

long WavePcm::Writable()
{
    if (!pcm_)
        return -kWaveInvalidHandle;
    snd_pcm_sframes_t avail = snd_pcm_avail(pcm_);
    if (avail < 0 && Recover(static_cast<int>(avail)))
        avail = snd_pcm_avail(pcm_);
    // The sign tells a code from a count: -ENODEV becomes -2, while 0 means that the buffer is
    // full.
    return avail < 0 ? -WaveResultFromAlsa(static_cast<int>(avail)) : static_cast<long>(avail);
}

long WavePcm::Write(const int16_t* samples, size_t frames)
{
    if (!pcm_)
        return -kWaveInvalidHandle;
    snd_pcm_sframes_t n = snd_pcm_writei(pcm_, samples, frames);
    if (n < 0 && Recover(static_cast<int>(n)))
        n = snd_pcm_writei(pcm_, samples, frames);
    // A full buffer is no failure here. It is caught before WaveResultFromAlsa, which would turn
    // -EAGAIN into kWaveAllocated.
    if (n == -EAGAIN)
        return 0;
    return n < 0 ? -WaveResultFromAlsa(static_cast<int>(n)) : static_cast<long>(n);
}

unsigned long WavePcm::Queued()
{
    const long writable = Writable();
    // With a buffer of 1764 frames and 1323 writable, 441 are queued. A failure, or at least a
    // whole buffer writable, counts as nothing queued, which also keeps the unsigned subtraction
    // from wrapping. Asking may recover an underrun, as Writable does.
    if (writable < 0 || static_cast<unsigned long>(writable) >= bufferFrames_)
        return 0;
    return bufferFrames_ - static_cast<unsigned long>(writable);
}
