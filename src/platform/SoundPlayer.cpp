#include "platform/SoundPlayer.h"

#include <alsa/asoundlib.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

uint32_t Le32(const std::string& b, size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

uint16_t Le16(const std::string& b, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                                 static_cast<unsigned char>(b[at + 1]) << 8);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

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

bool SoundPlayer::ParseWave(const std::string& bytes, WaveSound& sound, std::string& error)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        error = "not a WAVE file";
        return false;
    }
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        std::string id = bytes.substr(at, 4);
        size_t size = Le32(bytes, at + 4);
        size_t body = at + 8;
        size_t available = bytes.size() - body;
        if (id == "fmt ") {
            if (size < 16 || size > available) {
                error = "broken format chunk";
                return false;
            }
            uint16_t tag = Le16(bytes, body);
            if (tag == kFormatExtensible && size >= 26)
                tag = Le16(bytes, body + 24);  // the sub-format's first two bytes
            sound.channels = Le16(bytes, body + 2);
            sound.rate = Le32(bytes, body + 4);
            sound.bitsPerSample = Le16(bytes, body + 14);
            sound.isFloat = tag == kFormatFloat;
            bool bitsOk = sound.isFloat ? sound.bitsPerSample == 32
                                        : (sound.bitsPerSample == 8 || sound.bitsPerSample == 16 ||
                                           sound.bitsPerSample == 24 || sound.bitsPerSample == 32);
            if ((tag != kFormatPcm && tag != kFormatFloat) || !bitsOk) {
                error = "unsupported sample format";
                return false;
            }
            if (sound.channels < 1 || sound.channels > 8 || sound.rate < 1000 || sound.rate > 384000) {
                error = "unsupported channel count or rate";
                return false;
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                error = "data before format";
                return false;
            }
            // Files written while streaming often leave a size beyond the end.
            size_t frameBytes = sound.channels * (sound.bitsPerSample / 8);
            size_t length = std::min(size, available);
            length -= length % frameBytes;
            sound.samples = bytes.substr(body, length);
            if (sound.samples.empty()) {
                error = "no samples";
                return false;
            }
            return true;
        }
        if (size > available)
            break;
        at = body + size + (size & 1);
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

bool SoundPlayer::PlayFile(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    in.seekg(0, std::ios::end);
    std::streamoff length = in.tellg();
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
    std::unique_ptr<snd_pcm_t, int (*)(snd_pcm_t*)> pcm(raw, snd_pcm_close);
    rc = snd_pcm_set_params(pcm.get(), AlsaFormat(sound), SND_PCM_ACCESS_RW_INTERLEAVED, sound.channels,
                            sound.rate, 1, 500000);
    if (rc < 0) {
        error = std::string("cannot set the sound format: ") + snd_strerror(rc);
        return false;
    }
    size_t frameBytes = sound.channels * (sound.bitsPerSample / 8);
    snd_pcm_uframes_t frames = sound.samples.size() / frameBytes;
    const char* data = sound.samples.data();
    while (frames > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm.get(), data, frames);
        if (written < 0)
            written = snd_pcm_recover(pcm.get(), static_cast<int>(written), 1);
        if (written < 0) {
            error = std::string("cannot play: ") + snd_strerror(static_cast<int>(written));
            return false;
        }
        frames -= static_cast<snd_pcm_uframes_t>(written);
        data += static_cast<size_t>(written) * frameBytes;
    }
    snd_pcm_drain(pcm.get());
    return true;
}
