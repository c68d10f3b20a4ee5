// Plays short RIFF WAVE files (alert sounds) on the default ALSA device and
// returns when the sound has ended.
#pragma once

#include <cstdint>
#include <string>

// The PCM samples of a WAVE file and their format.
struct WaveSound {
    unsigned channels = 0;
    unsigned rate = 0;
    unsigned bitsPerSample = 0;  // 8, 16, 24 or 32
    bool isFloat = false;        // 32-bit IEEE float samples
    std::string samples;         // whole frames only
};

class SoundPlayer {
public:
    // Parses the bytes of a WAVE file. False with the reason in error when it
    // is not a WAVE file with uncompressed PCM or float samples.
    static bool ParseWave(const std::string& bytes, WaveSound& sound, std::string& error);

    // Reads the file and plays it to its end on the "default" PCM. False with
    // the reason in error when the file cannot be read or played.
    static bool PlayFile(const std::string& path, std::string& error);

    // Files above this size are refused rather than read into memory.
    static constexpr size_t kMaxFileBytes = 64u * 1024u * 1024u;
};
