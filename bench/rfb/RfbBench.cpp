// Read throughput of a Tight stream: our RFB reader beside libvncclient, on
// the same bytes in the same run, both painting every rectangle into a
// frame buffer of 32-bit pixels. The stream is recorded first from a busy
// 1,920 x 1,080 Xvnc desktop, Tight without JPEG, so both sides do the same
// zlib work; a loopback server then replays it to each reader in turn, each
// going first in every other round. libvncclient writes Tight's pixel rows
// into its frame buffer itself (its filters unpack straight into it, with no
// callback to leave that out), so ours is given a transcoder that paints the
// same way: fills, true-colour rows and palette rows into a frame buffer of
// the same pixel format. Each round of each side must read every update (ours
// all the bytes after the handshake in as many messages, libvncclient as many
// messages), and the two frame buffers must end equal, pixel for pixel.
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <rfb/rfbclient.h>

#include "LoopbackListen.h"
#include "sharing/engine/RfbProc.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFullUpdates = 12;
constexpr int kRounds = 7;
constexpr size_t kBusyStreamBytes = 5000000;

using Clock = std::chrono::steady_clock;

// Paints what our reader hands over into a frame buffer of 32-bit pixels
// (red << 16 | green << 8 | blue), as libvncclient's frame buffer holds them.
// A rectangle it cannot paint (not Tight's fill, true-colour or palette rows)
// marks the frame as not whole.
class PaintingTranscoder : public Transcoder {
public:
    const char* GetExtension() const override { return ""; }
    int SetFrameSize(int width, int height) override
    {
        width_ = width;
        frame_.assign(size_t(width) * size_t(height), 0);
        return 0;
    }
    int FillRect(const TranscoderRect& rect, uint32_t length, const unsigned char* colour) override
    {
        if (length != 3) return Unpainted();
        const uint32_t pixel = uint32_t(colour[0]) << 16 | uint32_t(colour[1]) << 8 | colour[2];
        for (int y = 0; y < rect.height; ++y) {
            uint32_t* row = Row(rect, y);
            std::fill(row, row + rect.width, pixel);
        }
        return 0;
    }
    int BitmapRect(const TranscoderRect& rect, uint32_t length, const unsigned char* pixels, int paletteCount,
                   const uint32_t* palette) override
    {
        if (paletteCount == 0) {
            if (length != uint32_t(rect.width) * rect.height * 3) return Unpainted();
            for (int y = 0; y < rect.height; ++y) {
                uint32_t* row = Row(rect, y);
                const unsigned char* p = pixels + size_t(y) * rect.width * 3;
                for (int x = 0; x < rect.width; ++x, p += 3)
                    row[x] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
            return 0;
        }
        // Palette entries hold red in their lowest byte.
        uint32_t colours[256] = {};
        for (int i = 0; i < paletteCount; ++i)
            colours[i] = (palette[i] & 0xFF) << 16 | (palette[i] & 0xFF00) | (palette[i] >> 16 & 0xFF);
        const size_t rowBytes = paletteCount == 2 ? (size_t(rect.width) + 7) / 8 : rect.width;
        if (length != rowBytes * rect.height) return Unpainted();
        for (int y = 0; y < rect.height; ++y) {
            uint32_t* row = Row(rect, y);
            const unsigned char* p = pixels + size_t(y) * rowBytes;
            if (paletteCount == 2)
                for (int x = 0; x < rect.width; ++x) row[x] = colours[p[x / 8] >> (7 - x % 8) & 1];
            else
                for (int x = 0; x < rect.width; ++x) row[x] = colours[p[x]];
        }
        return 0;
    }
    int CopyRect(const TranscoderRect&, int, int) override { return Unpainted(); }
    int JpegRect(const TranscoderRect&, uint32_t, const unsigned char*) override { return Unpainted(); }

    const std::vector<uint32_t>& Frame() const { return frame_; }
    bool Whole() const { return whole_; }

private:
    uint32_t* Row(const TranscoderRect& rect, int y) { return &frame_[size_t(rect.y + y) * width_ + rect.x]; }
    int Unpainted()
    {
        whole_ = false;
        return 0;
    }

    std::vector<uint32_t> frame_;
    int width_ = 0;
    bool whole_ = true;
};

pid_t Spawn(const std::vector<std::string>& argv, const std::string& outFile, const std::string& display = {})
{
    const pid_t pid = fork();
    if (pid == 0) {
        // Xvnc and its viewer end with the benchmark, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(out, 2);
        if (!display.empty())
            setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

std::string ReadFile(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

int ConnectTo(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    close(fd);
    return -1;
}

bool ReadAll(int fd, void* buffer, size_t n, std::string* keep = nullptr)
{
    auto* p = static_cast<char*>(buffer);
    while (n > 0) {
        const ssize_t got = recv(fd, p, n, 0);
        if (got <= 0)
            return false;
        if (keep)
            keep->append(p, size_t(got));
        p += got;
        n -= size_t(got);
    }
    return true;
}

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Steps over one server message of a Tight stream without JPEG, keeping its bytes.
bool SkipMessage(int fd, std::string& keep)
{
    uint8_t header[4];
    if (!ReadAll(fd, header, 4, &keep) || header[0] != 0)
        return false;
    const int rects = header[2] << 8 | header[3];
    std::vector<uint8_t> data;
    for (int i = 0; i < rects; ++i) {
        uint8_t r[12];
        if (!ReadAll(fd, r, 12, &keep))
            return false;
        const int w = r[4] << 8 | r[5], h = r[6] << 8 | r[7];
        const int32_t encoding = int32_t(Get32(r + 8));
        if (encoding == -224)
            break;
        if (encoding != 7)
            return false;
        uint8_t control;
        if (!ReadAll(fd, &control, 1, &keep))
            return false;
        const int type = control >> 4;
        if (type == 8) {
            data.resize(3);
            if (!ReadAll(fd, data.data(), 3, &keep))
                return false;
            continue;
        }
        int bits = 24;
        if (type & 4) {
            uint8_t filter;
            if (!ReadAll(fd, &filter, 1, &keep))
                return false;
            if (filter == 1) {
                uint8_t count;
                if (!ReadAll(fd, &count, 1, &keep))
                    return false;
                data.resize(3 * (count + 1));
                if (!ReadAll(fd, data.data(), data.size(), &keep))
                    return false;
                bits = count == 1 ? 1 : 8;
            }
        }
        size_t size = size_t(h) * ((size_t(w) * bits + 7) / 8);
        if (size >= 12) {
            uint8_t b[3] = {};
            size = 0;
            for (int k = 0; k < 3; ++k) {
                if (!ReadAll(fd, &b[k], 1, &keep))
                    return false;
                size |= size_t(k < 2 ? b[k] & 0x7F : b[k]) << (7 * k);
                if (k < 2 && !(b[k] & 0x80))
                    break;
            }
        }
        data.resize(size);
        if (!ReadAll(fd, data.data(), size, &keep))
            return false;
    }
    return true;
}

// Records the server's side of a session from Xvnc: handshake in the 3.3 form,
// then full updates of the whole screen with Tight at compression level 8 and
// no JPEG.
std::string Record(int port, size_t& handshakeBytes)
{
    const int fd = ConnectTo(port);
    if (fd < 0)
        return {};
    std::string stream;
    uint8_t buffer[64];
    std::string name;
    ReadAll(fd, buffer, 12, &stream);
    send(fd, "RFB 003.003\n", 12, MSG_NOSIGNAL);
    ReadAll(fd, buffer, 4, &stream);
    const uint8_t shared = 1;
    send(fd, &shared, 1, MSG_NOSIGNAL);
    ReadAll(fd, buffer, 24, &stream);
    name.resize(Get32(buffer + 20));
    ReadAll(fd, name.data(), name.size(), &stream);
    const uint8_t format[20] = {0, 0, 0, 0, 32, 24, 0, 1, 0, 255, 0, 255, 0, 255, 16, 8, 0};
    send(fd, format, sizeof format, MSG_NOSIGNAL);
    const uint8_t encodings[] = {2, 0, 0, 3, 0, 0, 0, 7, 0xFF, 0xFF, 0xFF, 0x20, 0xFF, 0xFF, 0xFF, 0x08};
    send(fd, encodings, sizeof encodings, MSG_NOSIGNAL);
    handshakeBytes = stream.size();
    for (int i = 0; i < kFullUpdates; ++i) {
        const uint8_t request[10] = {3, 0, 0, 0, 0, 0, kWidth >> 8, kWidth & 0xFF, kHeight >> 8, kHeight & 0xFF};
        send(fd, request, sizeof request, MSG_NOSIGNAL);
        if (!SkipMessage(fd, stream)) {
            close(fd);
            return {};
        }
    }
    close(fd);
    // Both readers are served the 3.3 form the recording used.
    stream.replace(0, 12, "RFB 003.003\n");
    return stream;
}

// Serves the stream once to the next client, dropping what it sends.
void Replay(int listener, const std::string& stream)
{
    const int fd = accept(listener, nullptr, nullptr);
    std::thread drain([fd] {
        char sink[4096];
        while (recv(fd, sink, sizeof sink, 0) > 0) {
        }
    });
    size_t sent = 0;
    while (sent < stream.size()) {
        const ssize_t n = send(fd, stream.data() + sent, stream.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    shutdown(fd, SHUT_WR);
    drain.join();
    close(fd);
}

// One read of the stream by a side: its time (from connecting to the last
// message read), what it read, and the frame it painted.
struct Reading {
    double seconds = 0;
    int messages = 0;
    uint64_t consumed = 0;
    std::vector<uint32_t> frame;
};

Reading ReadOurs(int listener, int port, const std::string& stream)
{
    std::thread server(Replay, listener, std::cref(stream));
    Reading reading;
    const auto start = Clock::now();
    auto painter = std::make_unique<PaintingTranscoder>();
    PaintingTranscoder* painted = painter.get();
    RfbProc proc(std::move(painter));
    proc.SetPort(port);
    if (proc.Open("", "", "") && proc.Handshake(3, 8)) {
        uint64_t bytes = 0;
        while (proc.ReadServerMessage(false, bytes)) {
            reading.consumed += bytes;
            ++reading.messages;
        }
    }
    reading.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (painted->Whole()) reading.frame = painted->Frame();
    proc.Close();
    server.join();
    return reading;
}

void Quiet(const char*, ...) {}

// libvncclient with its own painting: the drawing callbacks it sets itself
// (fills and copies into its frame buffer) beside the rows its Tight filters
// unpack into it.
Reading ReadLibVncClient(int listener, int port, const std::string& stream)
{
    std::thread server(Replay, listener, std::cref(stream));
    Reading reading;
    const auto start = Clock::now();
    rfbClient* client = rfbGetClient(8, 3, 4);
    client->format.redShift = 16;
    client->format.greenShift = 8;
    client->format.blueShift = 0;
    client->appData.encodingsString = "tight";
    client->appData.compressLevel = 8;
    client->appData.enableJPEG = FALSE;
    client->serverHost = strdup("127.0.0.1");
    client->serverPort = port;
    if (rfbInitClient(client, nullptr, nullptr)) {
        while (WaitForMessage(client, 5000000) > 0 && HandleRFBServerMessage(client))
            ++reading.messages;
        reading.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const auto* pixels = reinterpret_cast<const uint32_t*>(client->frameBuffer);
        reading.frame.assign(pixels, pixels + size_t(client->width) * size_t(client->height));
        free(client->frameBuffer);
        client->frameBuffer = nullptr;
        rfbClientCleanup(client);
    }
    server.join();
    return reading;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main()
{
    std::signal(SIGPIPE, SIG_IGN);
    rfbClientLog = rfbClientErr = Quiet;
    char folder[] = "/tmp/rfbbench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string dir = folder;
    // The recording and its logs go on every return, a failed round's too.
    struct RemovedAtEnd {
        std::string dir;
        ~RemovedAtEnd() { std::filesystem::remove_all(dir); }
    } removedAtEnd{dir};

    // A busy desktop: Xvnc showing a picture of text-like strokes, flat
    // areas, gradients and noise.
    int port = 0;
    const int probe = bench::ListenOnLoopback(port, 1);
    close(probe);
    const pid_t xvnc = Spawn({"Xvnc", "-displayfd", "1", "-rfbport", std::to_string(port), "-localhost",
                              "-SecurityTypes", "None", "-geometry", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                              "-depth", "24", "-nolisten", "tcp"},
                             dir + "/xvnc.log");
    std::string display;
    for (int wait = 0; wait < 400 && display.empty(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string log = ReadFile(dir + "/xvnc.log");
        for (size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = log.substr(start, end - start);
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                display = ":" + line;
        }
    }
    std::string ppm = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int area = (x / 240 + y / 270) % 4;
            uint8_t r, g, b;
            if (area == 0) {  // text: dark strokes on white
                const bool ink = ((x * 7 + y * 3) % 11 < 2) && (y % 18 < 12) && (x % 9 < 6);
                r = g = b = ink ? 20 : 250;
            } else if (area == 1) {  // flat panels
                r = 60, g = 90, b = uint8_t(120 + (y / 135) * 10);
            } else if (area == 2) {  // gradient
                r = uint8_t(x), g = uint8_t(y), b = uint8_t(x + y);
            } else {  // photo-like noise
                r = uint8_t(128 + 60 * std::sin(x / 17.0)) + uint8_t(seed >> 28);
                g = uint8_t(100 + 50 * std::cos(y / 13.0)) + uint8_t(seed >> 29);
                b = uint8_t(seed >> 24);
            }
            ppm += char(r);
            ppm += char(g);
            ppm += char(b);
        }
    if (FILE* f = std::fopen((dir + "/desk.ppm").c_str(), "wb")) {
        std::fwrite(ppm.data(), 1, ppm.size(), f);
        std::fclose(f);
    }
    const pid_t viewer = Spawn({"display", "-borderwidth", "0", "-geometry", "+0+0", dir + "/desk.ppm"},
                               dir + "/display.log", display);
    // Until the picture is painted the screen is black and its stream tiny.
    std::string stream;
    size_t handshakeBytes = 0;
    for (int attempt = 0; attempt < 60 && stream.size() < kBusyStreamBytes; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        stream = Record(port, handshakeBytes);
    }
    kill(viewer, SIGTERM);
    kill(xvnc, SIGTERM);
    waitpid(viewer, nullptr, 0);
    waitpid(xvnc, nullptr, 0);
    if (display.empty() || stream.size() < kBusyStreamBytes) {
        std::fprintf(stderr, "could not record a stream from Xvnc (display '%s')\n", display.c_str());
        return 1;
    }

    int replayPort = 0;
    const int listener = bench::ListenOnLoopback(replayPort, 1);
    std::vector<double> ours, theirs;
    const uint64_t updateBytes = stream.size() - handshakeBytes;
    // Round 0 only warms up; in each counted round the other side goes first.
    for (int round = 0; round <= kRounds; ++round) {
        Reading readings[2];
        for (int k = 0; k < 2; ++k) {
            const int side = (k + round) % 2;
            readings[side] = side == 0 ? ReadOurs(listener, replayPort, stream)
                                       : ReadLibVncClient(listener, replayPort, stream);
        }
        const Reading& our = readings[0];
        const Reading& their = readings[1];
        if (our.messages != kFullUpdates || our.consumed != updateBytes || our.frame.empty()) {
            std::fprintf(stderr, "ours read %d updates, %llu bytes, not %d and %llu%s\n", our.messages,
                         static_cast<unsigned long long>(our.consumed), kFullUpdates,
                         static_cast<unsigned long long>(updateBytes),
                         our.frame.empty() ? ", or handed over what it could not paint" : "");
            return 1;
        }
        if (their.messages != kFullUpdates) {
            std::fprintf(stderr, "libvncclient read %d updates, not %d\n", their.messages, kFullUpdates);
            return 1;
        }
        if (our.frame != their.frame) {
            std::fprintf(stderr, "the frames painted by ours and libvncclient differ\n");
            return 1;
        }
        if (round > 0) {
            ours.push_back(our.seconds);
            theirs.push_back(their.seconds);
        }
    }
    close(listener);
    const double mb = stream.size() / 1e6;
    const double oursRate = mb / Median(ours), theirRate = mb / Median(theirs);
    std::printf("stream: %.2f MB, %d full updates of %dx%d, Tight without JPEG (%llu bytes of messages), "
                "painted into a 32-bit frame buffer by both sides\n",
                mb, kFullUpdates, kWidth, kHeight, static_cast<unsigned long long>(updateBytes));
    std::printf("ours (RfbProc, painting transcoder): %.1f MB/s (median of %d, %.3f s)\n", oursRate, kRounds,
                Median(ours));
    std::printf("anchor (libvncclient):               %.1f MB/s (median of %d, %.3f s)\n", theirRate, kRounds,
                Median(theirs));
    std::printf("ratio ours/anchor: %.2f (goal >= 0.9)\n", oursRate / theirRate);
    return 0;
}
