// Checks of MP3 data with outside tools: mp3val for the frames and their kind,
// ffprobe for the stream's format, mpg123 to decode, and the lame command line
// as the reference encoder.
#pragma once

#include "support/TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

using TempFolder = testsupport::TempDir;

struct Mp3Info {
    bool valid = false;  // MPEG 2 layer III, constant bit rate, no problem found
    int frames = 0;
    int rate = 0;
    int channels = 0;
    int bitRate = 0;
    std::string report;  // what the tools said
};

Mp3Info CheckMp3(const TempFolder& folder, const std::string& mp3);
// Samples mpg123 decodes from the data.
size_t DecodedSamples(const TempFolder& folder, const std::string& mp3);
// The lame command line's output for the same samples and settings.
std::string ReferenceMp3(const TempFolder& folder, const std::vector<int16_t>& samples);

}  // namespace audiotest
