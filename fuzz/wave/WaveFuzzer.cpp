// Parses arbitrary bytes as a WAVE file. An accepted sound must hold a format
// the player can hand to the device and whole frames of samples.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    WaveSound sound;
    std::string error;
    if (!ParseWave(bytes, sound, error)) {
        if (error.empty())
            abort();
        return 0;
    }
    const unsigned bits = sound.bitsPerSample;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        abort();
    if (sound.isFloat && bits != 32)
        abort();
    if (sound.channels < 1 || sound.channels > 8 || sound.rate < 1000 || sound.rate > 384000)
        abort();
    const size_t frameBytes = sound.channels * (bits / 8);
    if (sound.samples.empty() || sound.samples.size() % frameBytes != 0 || sound.samples.size() > size)
        abort();
    return 0;
}
