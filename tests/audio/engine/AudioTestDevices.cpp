/*
 * Builds the sound setup that the audio tests run against: an ALSA configuration of test plugin
 * PCMs, which ALSA finds through an environment variable. A googletest environment makes the
 * temporary folder and installs the standard set before the first test; a test may swap the set
 * later. A device's name ties the parts together, since its slug gives the PCM name, the raw file
 * and the key of the plugin's counters. The rest converts 16-bit samples and lets a test wait for
 * what a recorder has gathered.
 */
#include "AudioTestDevices.h"

#include "platform/WaveDevices.h"
#include "support/TestSupport.h"

#include <cctype>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>

using namespace testsupport;

namespace audiotest {
namespace {

constexpr double kSpeed = 20;  // the test devices run 20 times faster than real time

std::unique_ptr<TempDir> folder;

std::string Slug(const std::string& name)
{
    std::string slug;
    // Names may hold any text; PCM names keep to letters, digits and "-".
    for (char c : name) {
        // isalnum and tolower are undefined for negative values, which a plain char may hold.
        // "Test Microphone" becomes "test-microphone"; names that differ just in case or
        // punctuation would share a PCM and its files.
        const auto byte = static_cast<unsigned char>(c);
        slug += byte < 0x80 && std::isalnum(byte) ? static_cast<char>(std::tolower(byte)) : '-';
    }
    return slug;
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The folder comes first, because the device setup writes its configuration and input
        // files into it.
        folder = std::make_unique<TempDir>();
        UseStandardDevices();
    }
    void TearDown() override { folder.reset(); }
};

// Registered during static initialisation, so that it is in place when the tests run; googletest
// owns and deletes the object.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

// The plugin's own counters: the test program holds the module loaded, so
// ALSA's loads share its state with ours.
int PluginCount(const char* symbol, const std::string& name)
{
    // Loaded once and never closed; after a failed load the pointer stays null, and later calls
    // report a failure again and return -1.
    static void* module = dlopen(QV_ALSA_TEST_PLUGIN, RTLD_NOW);
    if (!module)
        ADD_FAILURE() << "test plugin not loaded: " << dlerror();
    auto* count = module ? reinterpret_cast<int (*)(const char*)>(dlsym(module, symbol)) : nullptr;
    if (!count) {
        ADD_FAILURE() << "test plugin lacks " << symbol;
        return -1;
    }
    return count(name == "default" ? "default" : Slug(name).c_str());
}

int IdOf(WaveDirection direction, const std::string& name)
{
    const auto devices = ListWaveDevices(direction);
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].name == name)
            return static_cast<int>(i);
    return -2;
}

}  // namespace

void UseDevices(const std::vector<TestDevice>& devices)
{
    static int generation = 0;
    // Load the module before ALSA does, so that its counters live for the whole run.
    PluginCount("qvtest_open_streams", "default");
    std::string config = "pcm_type.qvtest { lib \"" QV_ALSA_TEST_PLUGIN "\" }\n";
    config += "pcm.!default { type qvtest speed " + std::to_string(int(kSpeed)) + " infile \"" +
              InputFile("Default Device") + "\" outfile \"" + SpeakerFile("Default Device") + "\" }\n";
    WriteBytes(InputFile("Default Device"), "");
    for (const TestDevice& d : devices) {
        config += "pcm." + Slug(d.name) + " { type qvtest";
        if (d.input) {
            config += " infile \"" + InputFile(d.name) + "\"";
            WriteBytes(InputFile(d.name), "");
        } else {
            config += " outfile \"" + SpeakerFile(d.name) + "\"";
        }
        // The part after the bar in the hint's description tells ALSA whether the PCM is listed as
        // input or output.
        config += " " + d.options + " hint { show on description \"" + d.name +
                  (d.input ? "|IOIDInput" : "|IOIDOutput") + "\" } }\n";
    }
    // A new file each time: ALSA rereads its configuration when the file list changes.
    const std::string path = folder->File("asound-" + std::to_string(++generation) + ".conf");
    // A failed write leaves the function here, with ALSA still pointed at the former
    // configuration.
    ASSERT_TRUE(WriteBytes(path, config));
    setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
}

void UseStandardDevices()
{
    const std::string speed = "speed " + std::to_string(int(kSpeed));
    // Outputs far faster than the inputs keep up with capture however it
    // bunches on a busy machine; the slow one falls behind at once.
    UseDevices({
        {kMic, true, speed},
        {kMic2, true, speed},
        {kBusyMic, true, "busy true"},
        {kNarrowMic, true, speed + " refuse_rate 22050"},
        {kLateMic, true, speed + " xrun true"},
        {kSpeaker, false, "speed 1000"},
        {kSlowSpeaker, false, "speed 1"},
        {kFastSpeaker, false, "speed 1000 xrun true"},
        {kNarrowSpeaker, false, speed + " refuse_rate 22050"},
    });
}

int OpenStreams(const std::string& name)
{
    return PluginCount("qvtest_open_streams", name);
}

int StreamOpens(const std::string& name)
{
    return PluginCount("qvtest_stream_opens", name);
}

int InputId(const std::string& name)
{
    return IdOf(WaveDirection::In, name);
}

int OutputId(const std::string& name)
{
    return IdOf(WaveDirection::Out, name);
}

std::string InputFile(const std::string& name)
{
    return folder->File(Slug(name) + ".raw");
}

std::string SpeakerFile(const std::string& name)
{
    return folder->File(Slug(name) + ".out");
}

void WriteInput(const std::string& name, const std::vector<int16_t>& samples)
{
    ASSERT_TRUE(WriteBytes(InputFile(name), Bytes(samples)));
}

std::string Bytes(const std::vector<int16_t>& samples)
{
    std::string bytes;
    bytes.reserve(samples.size() * 2);
    for (int16_t s : samples) {
        bytes += static_cast<char>(s & 0xff);
        bytes += static_cast<char>((s >> 8) & 0xff);
    }
    return bytes;
}

std::vector<int16_t> Samples(const std::string& bytes)
{
    std::vector<int16_t> samples(bytes.size() / 2);
    // Both bytes go through unsigned char, or a low byte from 0x80 up could sign-extend over the
    // high one: FE FF gives 0xFFFE, which is -2. An odd last byte is dropped.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                          static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return samples;
}

std::vector<int16_t> Signal(size_t count, int seed)
{
    std::vector<int16_t> samples(count);
    // The remainder lies in 0 to 20010, so values stay within -10005 to 10011 and fit 16 bits. The
    // last term grows by one every 2205 samples and wraps after seven steps. With seed 1 the first
    // sample is 1009 - 10005 = -8996.
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(((i * 37 + seed * 1009) % 20011) - 10005 + (i / 2205) % 7);
    return samples;
}

bool WaitUntil(std::mutex& lock, std::condition_variable& changed, const std::function<bool()>& done)
{
    std::unique_lock<std::mutex> hold(lock);
    // The mutex is released during the sleep and held whenever the predicate runs, so the
    // predicate must not lock it again. On a timeout the result is the predicate's last value.
    return changed.wait_for(hold, std::chrono::seconds(60), done);
}

void Capture::Add(int index, const int16_t* samples, int count)
{
    std::lock_guard<std::mutex> hold(lock);
    calls.emplace_back(index, count);
    if (index >= 0)
        bytes.append(reinterpret_cast<const char*>(samples), static_cast<size_t>(count) * 2);
    changed.notify_all();
}

size_t Capture::Buffers()
{
    std::lock_guard<std::mutex> hold(lock);
    size_t n = 0;
    for (const auto& c : calls)
        n += c.first >= 0;
    return n;
}

bool Capture::WaitForBuffers(size_t count)
{
    // The count is repeated here because Buffers() would lock the mutex that the predicate already
    // runs under.
    return WaitUntil(lock, changed, [&] {
        size_t n = 0;
        for (const auto& c : calls)
            n += c.first >= 0;
        return n >= count;
    });
}

}  // namespace audiotest
