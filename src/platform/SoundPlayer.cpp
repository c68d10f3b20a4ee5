/*
 * Plays a whole wave file on the default ALSA device and returns when it has been heard or has
 * failed. The file is read into memory, ParseWave turns it into a format and samples, and the
 * samples are then written frame by frame count until none are left. Each failure puts its reason
 * in error.
 */
#include "platform/SoundPlayer.h"

#include <alsa/asoundlib.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

snd_pcm_format_t AlsaFormat(const WaveSound& sound)
{
    if (sound.isFloat)
        return SND_PCM_FORMAT_FLOAT_LE;
    switch (sound.bitsPerSample) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    default: return SND_PCM_FORMAT_S32_LE;
    }
}

}  // namespace

bool SoundPlayer::PlayFile(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    in.seekg(0, std::ios::end);
    std::streamoff length = in.tellg();
    // tellg gives -1 on failure, and the size is checked before memory is taken for it.
    if (length < 0 || static_cast<unsigned long long>(length) > kMaxFileBytes) {
        error = "file too large";
        return false;
    }
    in.seekg(0);
    std::string bytes(static_cast<size_t>(length), '\0');
    if (!in.read(&bytes[0], length)) {
        error = "cannot read the file";
        return false;
    }
    WaveSound sound;
    if (!ParseWave(bytes, sound, error))
        return false;

    snd_pcm_t* raw = nullptr;
    int rc = snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (rc < 0) {
        error = std::string("cannot open the sound device: ") + snd_strerror(rc);
        return false;
    }
    // From here on the device is closed on every return.
    std::unique_ptr<snd_pcm_t, int (*)(snd_pcm_t*)> pcm(raw, snd_pcm_close);
    // The last two arguments let ALSA resample in software and ask for a latency of half a second,
    // in microseconds.
    rc = snd_pcm_set_params(pcm.get(), AlsaFormat(sound), SND_PCM_ACCESS_RW_INTERLEAVED, sound.channels,
                            sound.rate, 1, 500000);
    if (rc < 0) {
        error = std::string("cannot set the sound format: ") + snd_strerror(rc);
        return false;
    }
    size_t frameBytes = sound.channels * (sound.bitsPerSample / 8);
    // ALSA counts in frames, one sample for each channel: 16-bit stereo has 4 bytes a frame. The
    // division drops an incomplete last frame.
    snd_pcm_uframes_t frames = sound.samples.size() / frameBytes;
    const char* data = sound.samples.data();
    while (frames > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm.get(), data, frames);
        // A successful recovery, as after an underrun, returns 0, so the same data is tried again.
        // A short write moves on by just the frames taken.
        if (written < 0)
            written = snd_pcm_recover(pcm.get(), static_cast<int>(written), 1);
        if (written < 0) {
            error = std::string("cannot play: ") + snd_strerror(static_cast<int>(written));
            return false;
        }
        frames -= static_cast<snd_pcm_uframes_t>(written);
        data += static_cast<size_t>(written) * frameBytes;
    }
    // Waits for the buffered sound to finish; closing at once would cut off its end.
    snd_pcm_drain(pcm.get());
    return true;
}
