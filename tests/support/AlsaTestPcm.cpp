// A sound device for tests: an ALSA I/O plugin ("type qvtest") that captures
// from a raw file of 16-bit mono samples and then silence, and plays into a raw
// file, paced by a clock that runs "speed" times faster than real time.
//
//   pcm.name { type qvtest infile "in.raw" outfile "out.raw" speed 10
//              refuse_rate 22050 busy false xrun false hint { ... } }
//
// By default the clock waits for a late reader or writer, so no sample is lost
// however busy the machine is; with "xrun true" it runs on and the stream
// overruns (capture) or underruns (playback) like a sound card. "busy true"
// fails every open as a device held by another program; "refuse_rate" takes
// one rate out of the rates offered; "loop true" captures the file over and
// over instead of silence after it.
//
// Tests that load this module themselves (the same file ALSA loads) ask
// qvtest_open_streams and qvtest_stream_opens how many streams of a PCM are
// open now and how many were ever opened.
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace {

// Streams per PCM name: open now, and opened since the module was loaded.
std::mutex countsLock;
std::map<std::string, std::pair<int, int>> counts;

void CountOpen(const std::string& name, int change)
{
    std::lock_guard<std::mutex> hold(countsLock);
    auto& c = counts[name];
    c.first += change;
    if (change > 0)
        c.second += change;
}

struct TestPcm {
    snd_pcm_ioplug_t io{};
    std::string name;
    std::string infile;
    std::string outfile;
    double speed = 1.0;
    bool xrun = false;
    bool loop = false;
    std::vector<char> input;  // whole capture file
    size_t inputAt = 0;
    FILE* output = nullptr;
    int timer = -1;
    snd_pcm_uframes_t boundary = 0;
    unsigned long long hwTotal = 0;    // frames the device has moved since prepare
    unsigned long long applTotal = 0;  // frames the application has moved since prepare
    bool running = false;
    timespec started{};
};

TestPcm* Self(snd_pcm_ioplug_t* io)
{
    return static_cast<TestPcm*>(io->private_data);
}

unsigned long long ElapsedFrames(const TestPcm& p)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double seconds = double(now.tv_sec - p.started.tv_sec) + double(now.tv_nsec - p.started.tv_nsec) / 1e9;
    return static_cast<unsigned long long>(seconds * p.io.rate * p.speed);
}

// Moves the device's position on by the clock; false on an overrun or underrun.
bool Advance(TestPcm& p)
{
    if (!p.running)
        return true;
    unsigned long long target = ElapsedFrames(p);
    const bool capture = p.io.stream == SND_PCM_STREAM_CAPTURE;
    const unsigned long long limit = capture ? p.applTotal + p.io.buffer_size : p.applTotal;
    if (target > limit) {
        if (p.xrun)
            return false;
        target = limit;
    }
    if (target > p.hwTotal)
        p.hwTotal = target;
    return true;
}

int Start(snd_pcm_ioplug_t* io)
{
    TestPcm& p = *Self(io);
    clock_gettime(CLOCK_MONOTONIC, &p.started);
    p.running = true;
    // The clock starts where the device stands, so a restart does not jump.
    const double perFrame = 1.0 / (io->rate * p.speed);
    p.started.tv_sec -= static_cast<time_t>(p.hwTotal * perFrame);
    const long periodNs = static_cast<long>(io->period_size * perFrame * 1e9);
    itimerspec tick{};
    tick.it_interval.tv_sec = periodNs / 1000000000L;
    tick.it_interval.tv_nsec = periodNs % 1000000000L;
    tick.it_value = tick.it_interval;
    if (tick.it_value.tv_sec == 0 && tick.it_value.tv_nsec == 0)
        tick.it_value.tv_nsec = tick.it_interval.tv_nsec = 1000000;
    timerfd_settime(p.timer, 0, &tick, nullptr);
    return 0;
}

int Stop(snd_pcm_ioplug_t* io)
{
    TestPcm& p = *Self(io);
    p.running = false;
    itimerspec off{};
    timerfd_settime(p.timer, 0, &off, nullptr);
    return 0;
}

snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t* io)
{
    TestPcm& p = *Self(io);
    if (!Advance(p))
        return -EPIPE;
    return static_cast<snd_pcm_sframes_t>(p.hwTotal % (p.boundary ? p.boundary : io->buffer_size));
}

snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas, snd_pcm_uframes_t offset,
                           snd_pcm_uframes_t size)
{
    TestPcm& p = *Self(io);
    char* at = static_cast<char*>(areas->addr) + (areas->first + areas->step * offset) / 8;
    const size_t bytes = size * 2;
    if (io->stream == SND_PCM_STREAM_CAPTURE) {
        size_t filled = 0;
        do {
            if (p.loop && p.inputAt == p.input.size())
                p.inputAt = 0;
            const size_t fromFile = std::min(bytes - filled, p.input.size() - p.inputAt);
            std::memcpy(at + filled, p.input.data() + p.inputAt, fromFile);
            p.inputAt += fromFile;
            filled += fromFile;
        } while (p.loop && !p.input.empty() && filled < bytes);
        std::memset(at + filled, 0, bytes - filled);
    } else if (p.output) {
        fwrite(at, 1, bytes, p.output);
        fflush(p.output);
    }
    p.applTotal += size;
    return static_cast<snd_pcm_sframes_t>(size);
}

int Prepare(snd_pcm_ioplug_t* io)
{
    TestPcm& p = *Self(io);
    Stop(io);
    p.hwTotal = 0;
    p.applTotal = 0;
    return 0;
}

// The positions the pointer reports wrap at the stream's boundary.
int SwParams(snd_pcm_ioplug_t* io, snd_pcm_sw_params_t* params)
{
    snd_pcm_uframes_t boundary = 0;
    if (snd_pcm_sw_params_get_boundary(params, &boundary) >= 0)
        Self(io)->boundary = boundary;
    return 0;
}

int PollRevents(snd_pcm_ioplug_t* io, pollfd* pfd, unsigned int, unsigned short* revents)
{
    TestPcm& p = *Self(io);
    *revents = 0;
    if (pfd->revents & POLLIN) {
        uint64_t ticks = 0;
        (void)!read(p.timer, &ticks, sizeof ticks);
    }
    if (!Advance(p)) {
        *revents = io->stream == SND_PCM_STREAM_CAPTURE ? POLLIN : POLLOUT;
        return 0;
    }
    const unsigned long long avail =
        io->stream == SND_PCM_STREAM_CAPTURE ? p.hwTotal - p.applTotal : io->buffer_size - (p.applTotal - p.hwTotal);
    if (avail >= io->period_size || !p.running)
        *revents = io->stream == SND_PCM_STREAM_CAPTURE ? POLLIN : POLLOUT;
    return 0;
}

int Close(snd_pcm_ioplug_t* io)
{
    TestPcm* p = Self(io);
    CountOpen(p->name, -1);
    if (p->output)
        fclose(p->output);
    if (p->timer >= 0)
        close(p->timer);
    delete p;
    return 0;
}

const snd_pcm_ioplug_callback_t kCallbacks = {
    Start,   Stop,    Pointer, Transfer, Close, nullptr, nullptr, SwParams,    Prepare, nullptr, nullptr,
    nullptr, nullptr, nullptr, PollRevents, nullptr, nullptr, nullptr, nullptr, nullptr,
};

bool ReadWhole(const std::string& path, std::vector<char>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

extern "C" SND_PCM_PLUGIN_DEFINE_FUNC(qvtest)
{
    (void)root;
    std::string infile, outfile;
    double speed = 1.0;
    long refuseRate = 0;
    bool busy = false, xrun = false, loop = false;
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, conf)
    {
        snd_config_t* n = snd_config_iterator_entry(i);
        const char* id = nullptr;
        if (snd_config_get_id(n, &id) < 0)
            continue;
        const std::string key = id;
        const char* text = nullptr;
        long number = 0;
        if (key == "comment" || key == "type" || key == "hint")
            continue;
        if (key == "infile" && snd_config_get_string(n, &text) >= 0)
            infile = text;
        else if (key == "outfile" && snd_config_get_string(n, &text) >= 0)
            outfile = text;
        else if (key == "speed" && snd_config_get_ireal(n, &speed) >= 0)
            ;
        else if (key == "refuse_rate" && snd_config_get_integer(n, &number) >= 0)
            refuseRate = number;
        else if (key == "busy")
            busy = snd_config_get_bool(n) > 0;
        else if (key == "xrun")
            xrun = snd_config_get_bool(n) > 0;
        else if (key == "loop")
            loop = snd_config_get_bool(n) > 0;
        else {
            SNDERR("Unknown field %s", id);
            return -EINVAL;
        }
    }
    if (busy)
        return -EBUSY;
    if (speed <= 0)
        speed = 1.0;

    auto* p = new TestPcm;
    p->speed = speed;
    p->xrun = xrun;
    p->loop = loop;
    p->name = name ? name : "";
    if (stream == SND_PCM_STREAM_CAPTURE && !infile.empty() && !ReadWhole(infile, p->input)) {
        delete p;
        return -ENOENT;
    }
    if (stream == SND_PCM_STREAM_PLAYBACK && !outfile.empty()) {
        p->output = fopen(outfile.c_str(), "wb");
        if (!p->output) {
            delete p;
            return -errno;
        }
    }
    p->timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    p->io.version = SND_PCM_IOPLUG_VERSION;
    p->io.name = "quorvex test device";
    p->io.flags = SND_PCM_IOPLUG_FLAG_BOUNDARY_WA;
    p->io.poll_fd = p->timer;
    p->io.poll_events = POLLIN;
    p->io.mmap_rw = 0;
    p->io.callback = &kCallbacks;
    p->io.private_data = p;
    int err = snd_pcm_ioplug_create(&p->io, name, stream, mode);
    if (err < 0) {
        if (p->output)
            fclose(p->output);
        close(p->timer);
        delete p;
        return err;
    }
    static const unsigned int accesses[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    static const unsigned int formats[] = {SND_PCM_FORMAT_S16_LE};
    std::vector<unsigned int> rates;
    for (unsigned int r : {8000u, 11025u, 16000u, 22050u, 44100u, 48000u})
        if (long(r) != refuseRate)
            rates.push_back(r);
    snd_pcm_ioplug_set_param_list(&p->io, SND_PCM_IOPLUG_HW_ACCESS, 1, accesses);
    snd_pcm_ioplug_set_param_list(&p->io, SND_PCM_IOPLUG_HW_FORMAT, 1, formats);
    snd_pcm_ioplug_set_param_minmax(&p->io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 1);
    snd_pcm_ioplug_set_param_list(&p->io, SND_PCM_IOPLUG_HW_RATE, static_cast<unsigned>(rates.size()), rates.data());
    snd_pcm_ioplug_set_param_minmax(&p->io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 20);
    snd_pcm_ioplug_set_param_minmax(&p->io, SND_PCM_IOPLUG_HW_PERIODS, 2, 1024);
    *pcmp = p->io.pcm;
    CountOpen(p->name, 1);
    return 0;
}

extern "C" __attribute__((visibility("default"))) int qvtest_open_streams(const char* name)
{
    std::lock_guard<std::mutex> hold(countsLock);
    const auto found = counts.find(name);
    return found == counts.end() ? 0 : found->second.first;
}

extern "C" __attribute__((visibility("default"))) int qvtest_stream_opens(const char* name)
{
    std::lock_guard<std::mutex> hold(countsLock);
    const auto found = counts.find(name);
    return found == counts.end() ? 0 : found->second.second;
}

SND_PCM_PLUGIN_SYMBOL(qvtest);
