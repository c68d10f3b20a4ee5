// Reads RIFF WAVE files: the format and the PCM samples. No device and no
// window types, so tests and fuzzers use it alone.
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

// Parses the bytes of a WAVE file. False with the reason in error when it is
// not a WAVE file with uncompressed PCM or float samples.
bool ParseWave(const std::string& bytes, WaveSound& sound, std::string& error);
