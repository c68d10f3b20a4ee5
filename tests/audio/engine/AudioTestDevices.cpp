#include "AudioTestDevices.h"

#include "platform/WaveDevices.h"
#include "support/TestSupport.h"

#include <cctype>
#include <cstdlib>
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
    for (char c : name)
        slug += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return slug;
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        folder = std::make_unique<TempDir>();
        const std::string speed = " speed " + std::to_string(int(kSpeed));
        auto input = [](const char* name, const std::string& options) {
            return "pcm." + Slug(name) + " { type qvtest infile \"" + InputFile(name) + "\"" + options +
                   " hint { show on description \"" + name + "|IOIDInput\" } }\n";
        };
        auto output = [](const char* name, const std::string& options) {
            return "pcm." + Slug(name) + " { type qvtest" + options + " hint { show on description \"" + name +
                   "|IOIDOutput\" } }\n";
        };
        std::string config = "pcm_type.qvtest { lib \"" QV_ALSA_TEST_PLUGIN "\" }\n";
        config += input(kMic, speed);
        config += input(kMic2, speed);
        config += input(kBusyMic, " busy true");
        config += input(kNarrowMic, speed + " refuse_rate 22050");
        config += input(kLateMic, speed + " xrun true");
        // Outputs far faster than the inputs keep up with capture however it
        // bunches on a busy machine; the slow one falls behind at once.
        config += output(kSpeaker, " speed 1000 outfile \"" + SpeakerFile() + "\"");
        config += output(kSlowSpeaker, " speed 1 outfile \"" + SpeakerFile(kSlowSpeaker) + "\"");
        config += output(kFastSpeaker, " speed 1000 xrun true outfile \"" + SpeakerFile(kFastSpeaker) + "\"");
        config += output(kNarrowSpeaker, speed + " refuse_rate 22050");
        for (const char* name : {kMic, kMic2, kBusyMic, kNarrowMic, kLateMic})
            WriteBytes(InputFile(name), "");
        const std::string path = folder->File("asound.conf");
        ASSERT_TRUE(WriteBytes(path, config));
        setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    }
    void TearDown() override { folder.reset(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

int IdOf(WaveDirection direction, const std::string& name)
{
    const auto devices = ListWaveDevices(direction);
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].name == name)
            return static_cast<int>(i);
    return -2;
}

}  // namespace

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
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                          static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return samples;
}

std::vector<int16_t> Signal(size_t count, int seed)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(((i * 37 + seed * 1009) % 20011) - 10005 + (i / 2205) % 7);
    return samples;
}

bool WaitUntil(std::mutex& lock, std::condition_variable& changed, const std::function<bool()>& done)
{
    std::unique_lock<std::mutex> hold(lock);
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
    return WaitUntil(lock, changed, [&] {
        size_t n = 0;
        for (const auto& c : calls)
            n += c.first >= 0;
        return n >= count;
    });
}

}  // namespace audiotest
