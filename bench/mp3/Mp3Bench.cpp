// Encoding speed of the live audio path: 10 minutes of generated 22,050 Hz
// mono samples (sweeps, noise, silence) through the encoder and piece cutter
// in buffers of 100 ms, without uploads, beside the lame command line encoding
// the same samples with the same settings and, like ours, without measuring
// ReplayGain, in the same run. Each side's MP3 of every run must come out at
// the bit rate's size and decode with mpg123 to the input's length. Prints
// both times (the median of six runs each after a warm-up round, the sides
// taking turns so that each goes first as often) and ours / lame's, the ratio
// of the medians; the goal is at most 1.1. The command's start (a few milliseconds)
// is within its figure: the encoding takes about a second.
#include "CurlAnchors.h"
#include "audio/engine/Mp3PieceEncoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = 22050;
constexpr int kSeconds = 600;
constexpr int kBuffer = 2205;
constexpr int kRuns = 6;

// Ten-second stretches in turn: a sine sweep, noise, silence, speech-like bursts.
std::vector<int16_t> Generate()
{
    std::vector<int16_t> samples(static_cast<size_t>(kRate) * kSeconds);
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 3000.0);
    double phase = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i % (kRate * 10)) / kRate;
        double value = 0;
        switch ((i / (kRate * 10)) % 4) {
        case 0:
            phase += 2 * M_PI * (100 + 400 * t) / kRate;
            value = 12000 * std::sin(phase);
            break;
        case 1: value = noise(random); break;
        case 2: value = 0; break;
        default: value = (std::fmod(t, 0.4) < 0.25 ? 1.0 : 0.05) * (6000 * std::sin(phase += 0.09) + noise(random) / 3);
        }
        samples[i] = static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, value)));
    }
    return samples;
}

// Ours' pieces go one after the other into out (room made before the
// clock starts), as the pieces would be sent: the MP3 stream ours made.
double Ours(const std::vector<int16_t>& samples, std::string& out)
{
    out.clear();
    out.reserve(size_t(16000 / 8 * kSeconds * 2));
    const auto start = Clock::now();
    Mp3PieceEncoder encoder;
    if (!encoder.Setup()) {
        std::fprintf(stderr, "encoder set-up failed\n");
        std::exit(1);
    }
    for (size_t at = 0; at + kBuffer <= samples.size(); at += kBuffer) {
        const int level = Mp3PieceEncoder::Level(samples.data() + at, kBuffer);
        if (encoder.Add(samples.data() + at, kBuffer, level)) {
            out.append(reinterpret_cast<const char*>(encoder.PieceData()), encoder.PieceSize());
            encoder.NextPiece();
        }
    }
    encoder.Finish();
    out.append(reinterpret_cast<const char*>(encoder.PieceData()), encoder.PieceSize());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// True when mpg123 decodes the MP3 file to the input's length (within the
// encoder's delay and padding, a few frames) with no error; names the fault.
bool DecodesWhole(const char* side, const std::string& mp3, const std::string& pcm, size_t samples)
{
    if (!bench::RunCommand({"mpg123", "-q", "-s", mp3}, pcm)) {
        std::fprintf(stderr, "mpg123 could not decode %s's MP3\n", side);
        return false;
    }
    struct stat info {};
    const long long decoded = stat(pcm.c_str(), &info) == 0 ? info.st_size / 2 : 0;
    const long long frames = 4 * 576;
    if (decoded < (long long)samples - frames || decoded > (long long)samples + frames) {
        std::fprintf(stderr, "%s's MP3 decodes to %lld samples, not about %zu\n", side, decoded, samples);
        return false;
    }
    return true;
}

double Lame(const std::string& raw, const std::string& mp3)
{
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The command line also measures ReplayGain by default; ours does not.
        execlp("lame", "lame", "--noreplaygain", "--quiet", "-r", "-s", "22.05", "--bitwidth", "16", "--signed", "--little-endian", "-m",
               "m", "-b", "16", "--cbr", "--resample", "22.05", raw.c_str(), mp3.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "lame failed (is it installed?)\n");
        std::exit(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main()
{
    const std::vector<int16_t> samples = Generate();
    char folder[] = "/tmp/mp3benchXXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string raw = std::string(folder) + "/in.raw";
    const std::string mp3 = std::string(folder) + "/out.mp3";
    FILE* out = std::fopen(raw.c_str(), "wb");
    if (!out || std::fwrite(samples.data(), 2, samples.size(), out) != samples.size())
        return 1;
    std::fclose(out);

    // 16 kbit/s for the whole length, within 2 % (the frames' padding and the
    // encoder's delay): a side that stopped early or wrote nothing fails.
    const double expected = 16000.0 / 8 * kSeconds;
    const auto wholeSize = [&](const char* side, double size) {
        if (std::abs(size - expected) <= expected * 0.02) return true;
        std::fprintf(stderr, "%s wrote %.0f bytes of MP3, not about %.0f\n", side, size, expected);
        return false;
    };
    const std::string oursMp3 = std::string(folder) + "/ours.mp3";
    const std::string pcm = std::string(folder) + "/decoded.raw";
    std::vector<double> oursRuns, lameRuns;
    std::string stream;
    // Taking turns, so that drift hits both sides alike and each goes first
    // as often; round 0 only warms up. Each run's MP3 is decoded after it.
    for (int i = 0; i <= kRuns; ++i)
        for (int k = 0; k < 2; ++k) {
            if ((k + i) % 2 == 0) {
                const double seconds = Ours(samples, stream);
                if (i > 0) oursRuns.push_back(seconds);
                FILE* file = std::fopen(oursMp3.c_str(), "wb");
                const bool written = file && std::fwrite(stream.data(), 1, stream.size(), file) == stream.size();
                if (!(file && std::fclose(file) == 0 && written) || !wholeSize("ours", double(stream.size())) ||
                    !DecodesWhole("ours", oursMp3, pcm, samples.size()))
                    return 1;
            } else {
                unlink(mp3.c_str());
                const double seconds = Lame(raw, mp3);
                if (i > 0) lameRuns.push_back(seconds);
                struct stat info {};
                if (!wholeSize("lame", stat(mp3.c_str(), &info) == 0 ? double(info.st_size) : 0) ||
                    !DecodesWhole("lame", mp3, pcm, samples.size()))
                    return 1;
            }
        }
    const double ours = bench::Median(oursRuns), lame = bench::Median(lameRuns);
    std::printf("10 minutes of 22,050 Hz mono to 16 kbit/s MP3 (median of %d)\n", kRuns);
    std::printf("  ours (encoder and piece cutter): %.3f s\n", ours);
    std::printf("  lame command line, no ReplayGain: %.3f s\n", lame);
    std::printf("  ours / lame:                     %.2f (goal: at most 1.10)\n", ours / lame);
    for (const std::string& file : {raw, mp3, oursMp3, pcm}) unlink(file.c_str());
    rmdir(folder);
    return 0;
}
