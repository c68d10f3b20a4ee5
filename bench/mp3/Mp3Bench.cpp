// Encoding speed of the live audio path: 10 minutes of generated 22,050 Hz
// mono samples (sweeps, noise, silence) through the encoder and piece cutter
// in buffers of 100 ms, without uploads, beside the lame command line encoding
// the same samples with the same settings, in the same run. Prints both times
// (the median of six runs each, the sides taking turns in a rotating order)
// and ours / lame's, the ratio of the medians; the goal is at most 1.1.
#include "CurlAnchors.h"
#include "audio/engine/Mp3PieceEncoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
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

double Ours(const std::vector<int16_t>& samples, size_t& bytes)
{
    const auto start = Clock::now();
    Mp3PieceEncoder encoder;
    if (!encoder.Setup()) {
        std::fprintf(stderr, "encoder set-up failed\n");
        std::exit(1);
    }
    bytes = 0;
    for (size_t at = 0; at + kBuffer <= samples.size(); at += kBuffer) {
        const int level = Mp3PieceEncoder::Level(samples.data() + at, kBuffer);
        if (encoder.Add(samples.data() + at, kBuffer, level)) {
            bytes += encoder.PieceSize();
            encoder.NextPiece();
        }
    }
    encoder.Finish();
    bytes += encoder.PieceSize();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Lame(const std::string& raw, const std::string& mp3, bool replayGain)
{
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The command line also measures ReplayGain by default; the library does not.
        const char* gain = replayGain ? "--replaygain-fast" : "--noreplaygain";
        execlp("lame", "lame", gain, "--quiet", "-r", "-s", "22.05", "--bitwidth", "16", "--signed", "--little-endian", "-m",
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

    std::vector<double> oursRuns, lameRuns, lameNoGainRuns;
    size_t bytes = 0;
    // Taking turns, so that drift hits every side alike.
    for (int i = 0; i < kRuns; ++i)
        for (int k = 0; k < 3; ++k) {
            switch ((k + i) % 3) {
            case 0: oursRuns.push_back(Ours(samples, bytes)); break;
            case 1: lameRuns.push_back(Lame(raw, mp3, true)); break;
            default: lameNoGainRuns.push_back(Lame(raw, mp3, false)); break;
            }
        }
    const double ours = bench::Median(oursRuns), lame = bench::Median(lameRuns),
                 lameNoGain = bench::Median(lameNoGainRuns);
    std::printf("10 minutes of 22,050 Hz mono to 16 kbit/s MP3 (median of %d)\n", kRuns);
    std::printf("  ours (encoder and piece cutter): %.3f s, %zu bytes\n", ours, bytes);
    std::printf("  lame command line:               %.3f s\n", lame);
    std::printf("  ours / lame:                     %.2f (goal: at most 1.10)\n", ours / lame);
    std::printf("  lame without ReplayGain:         %.3f s, ours / that: %.2f\n", lameNoGain, ours / lameNoGain);
    unlink(raw.c_str());
    unlink(mp3.c_str());
    rmdir(folder);
    return 0;
}
