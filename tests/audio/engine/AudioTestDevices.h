// The test sound devices of the audio tests: an ALSA configuration naming PCMs
// of our test plugin, set up once per test program before ALSA is first used.
// Capture devices read a raw file that a test writes before it starts them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace audiotest {

// Device names (the hints' descriptions).
constexpr const char* kMic = "Test Microphone";
constexpr const char* kMic2 = "Second Microphone";
constexpr const char* kBusyMic = "Busy Microphone";
constexpr const char* kNarrowMic = "Narrow Microphone";
constexpr const char* kLateMic = "Late Microphone";      // overruns when not read
constexpr const char* kSpeaker = "Test Speaker";      // plays at once
constexpr const char* kNarrowSpeaker = "Narrow Speaker";
constexpr const char* kSlowSpeaker = "Slow Speaker";  // plays in real time: 20 times slower than capture
constexpr const char* kFastSpeaker = "Fast Speaker";  // plays at once and underruns

// A device of our own set: capture devices read InputFile(name), outputs play
// into SpeakerFile(name); options are the plugin's own ("speed 20 loop true").
struct TestDevice {
    std::string name;
    bool input = true;
    std::string options;
};
// Replaces the test devices by these, with "default" both ways reading and
// writing the files of the name "Default Device" (a new configuration file,
// which ALSA reads at its next use). Input files are made empty.
void UseDevices(const std::vector<TestDevice>& devices);
// The devices the program started with (the names below).
void UseStandardDevices();

// Streams of a device (by its name; "default" for the default one) open now,
// and opened since the program started, as the test plugin counts them.
int OpenStreams(const std::string& name);
int StreamOpens(const std::string& name);

// The id of a device by its name; -2 when it is missing.
int InputId(const std::string& name);
int OutputId(const std::string& name);

// The raw input file of a capture device, and the playback file of an output.
std::string InputFile(const std::string& name);
std::string SpeakerFile(const std::string& name = kSpeaker);
void WriteInput(const std::string& name, const std::vector<int16_t>& samples);

// Little-endian bytes of samples and back.
std::string Bytes(const std::vector<int16_t>& samples);
std::vector<int16_t> Samples(const std::string& bytes);
// A recognisable signal: a sweep with a counter in it, no two buffers alike.
std::vector<int16_t> Signal(size_t count, int seed = 1);

// Waits until the predicate holds, at most 60 seconds; the lock is held.
bool WaitUntil(std::mutex& lock, std::condition_variable& changed, const std::function<bool()>& done);

// What OnData received, gathered by test recorders.
struct Capture {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<int, int>> calls;  // (index, count)
    std::string bytes;                       // samples of the real buffers in order

    void Add(int index, const int16_t* samples, int count);
    size_t Buffers();  // calls with a real index
    bool WaitForBuffers(size_t count);
};

}  // namespace audiotest
