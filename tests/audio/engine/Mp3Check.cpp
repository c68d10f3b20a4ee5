/*
 * Judges MP3 data by writing it to a file in the caller's folder, running a command line tool on
 * it and taking numbers from the tool's text or the size of its output. The file names are fixed,
 * so a later call with the same folder overwrites the files of an earlier one.
 */
#include "Mp3Check.h"

#include "AudioTestDevices.h"

#include <regex>

using namespace testsupport;

namespace audiotest {
namespace {

int MatchNumber(const std::string& text, const std::string& pattern)
{
    std::smatch m;
    // The pattern needs a group around the digits; without a match the result is 0.
    return std::regex_search(text, m, std::regex(pattern)) ? std::stoi(m[1]) : 0;
}

int Mp3valFrames(const std::string& path, std::string& report, bool& valid)
{
    std::string out;
    RunCommand({"mp3val", path}, &out);
    report += out;
    // Empty output does not pass: the layer and CBR must both appear, and a warning tied to an
    // offset in this file rules the data out.
    valid = out.find("(MPEG 2 Layer III)") != std::string::npos && out.find(", CBR") != std::string::npos &&
            out.find("WARNING: \"" + path + "\" (offset") == std::string::npos;
    return MatchNumber(out, "([0-9]+) MPEG frames");
}

}  // namespace

Mp3Info CheckMp3(const TempFolder& folder, const std::string& mp3)
{
    Mp3Info info;
    const std::string path = folder.File("check.mp3");
    WriteBytes(path, mp3);
    info.frames = Mp3valFrames(path, info.report, info.valid);
    std::string out;
    RunCommand({"ffprobe", "-v", "error", "-show_entries", "stream=sample_rate,channels,bit_rate", "-of",
                "default=nw=1", path},
               &out);
    info.report += out;
    info.rate = MatchNumber(out, "sample_rate=([0-9]+)");
    info.channels = MatchNumber(out, "channels=([0-9]+)");
    info.bitRate = MatchNumber(out, "bit_rate=([0-9]+)");
    return info;
}

size_t DecodedSamples(const TempFolder& folder, const std::string& mp3)
{
    const std::string path = folder.File("decode.mp3");
    WriteBytes(path, mp3);
    const std::string raw = folder.File("decode.raw");
    RunCommand({"mpg123", "-q", "-s", "-w", raw, path});
    // -w writes a WAVE file; its header is 44 bytes.
    const std::string wave = ReadBytes(raw);
    // Two bytes a sample holds for 16-bit mono: a file of 1196 bytes gives (1196 - 44) / 2 = 576
    // samples.
    return wave.size() > 44 ? (wave.size() - 44) / 2 : 0;
}

std::string ReferenceMp3(const TempFolder& folder, const std::vector<int16_t>& samples)
{
    const std::string raw = folder.File("reference.raw");
    const std::string mp3 = folder.File("reference.mp3");
    WriteBytes(raw, Bytes(samples));
    RunCommand({"lame", "--quiet", "-r", "-s", "22.05", "--bitwidth", "16", "--signed", "--little-endian", "-m", "m",
                "-b", "16", "--cbr", "--resample", "22.05", raw, mp3});
    return ReadBytes(mp3);
}

}  // namespace audiotest
