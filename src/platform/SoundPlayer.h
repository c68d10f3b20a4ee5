// Plays short RIFF WAVE files (alert sounds) on the default ALSA device and
// returns when the sound has ended.
#pragma once

#include "platform/WaveFile.h"

#include <cstddef>
#include <string>

class SoundPlayer {
public:
    // Reads the file and plays it to its end on the "default" PCM. False with
    // the reason in error when the file cannot be read or played.
    static bool PlayFile(const std::string& path, std::string& error);

    // Files above this size are refused rather than read into memory.
    static constexpr size_t kMaxFileBytes = 64u * 1024u * 1024u;
};
