/*
 * Walks the chunks of a WAVE file held in memory, checks the format chunk and copies the samples
 * of the first data chunk after it. Other chunks are stepped over by their size. Numbers are put
 * together byte by byte, so the host's byte order does not matter. The sound is filled in as the
 * chunks are met, so after a failure it may hold part of a format.
 */
#include "platform/WaveFile.h"

#include <algorithm>

namespace {

// The caller makes sure that four bytes follow at. The casts to unsigned char keep bytes above 127
// from being sign-extended: 22 56 00 00 in hex gives 22050.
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

}  // namespace

bool ParseWave(const std::string& bytes, WaveSound& sound, std::string& error)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        error = "not a WAVE file";
        return false;
    }
    bool haveFormat = false;
    size_t at = 12;
    // A chunk header takes 8 bytes; with them present, body cannot lie past the end and available
    // cannot wrap.
    while (at + 8 <= bytes.size()) {
        std::string id = bytes.substr(at, 4);
        size_t size = Le32(bytes, at + 4);
        size_t body = at + 8;
        size_t available = bytes.size() - body;
        if (id == "fmt ") {
            // The fields read below reach to byte 16 of the chunk.
            if (size < 16 || size > available) {
                error = "broken format chunk";
                return false;
            }
            uint16_t tag = Le16(bytes, body);
            // An extensible chunk too short for a sub-format keeps its tag and is refused below as
            // unsupported.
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
            // Drops a frame cut short: 1003 bytes of 16-bit stereo, 4 bytes a frame, become 1000.
            // The format checks above keep frameBytes from being zero.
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
        // Chunks start at even offsets: one of 5 bytes with its body at 20 is followed by a pad
        // byte, and the next starts at 26.
        at = body + size + (size & 1);
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}
