// The RFB client against real servers on private displays and free loopback
// ports: x11vnc on Xvfb, TigerVNC's Xvnc, and two of libvncserver's example
// servers, built by the test from their sources.
#include "sharing/engine/RfbProc.h"

#include "net/Des.h"
#include "RfbTestSupport.h"
#include "sharing/engine/SWFTranscoder.h"
#include "SwfScreen.h"
#include "support/ProgramLogFile.h"
#include "support/ServerProcess.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <regex>
#include <thread>
#include <wx/image.h>

using namespace rfbtest;
using namespace testsupport;

namespace {

constexpr int kScreenW = 800;
constexpr int kScreenH = 600;
constexpr int kImageW = 320;
constexpr int kImageH = 240;
constexpr int kPhotoH = 100;

// The movie writer the sharing session uses, also recording what it is
// handed: the movies show what an attendee sees, the record what the client
// decoded.
class TeeTranscoder : public SWFTranscoder {
public:
    int SetPixelFormat(int depth, int bitsPerPixel) override
    {
        record.SetPixelFormat(depth, bitsPerPixel);
        return SWFTranscoder::SetPixelFormat(depth, bitsPerPixel);
    }
    int SetFrameSize(int width, int height) override
    {
        record.SetFrameSize(width, height);
        return SWFTranscoder::SetFrameSize(width, height);
    }
    int CopyRect(const TranscoderRect& rect, int srcX, int srcY) override
    {
        record.CopyRect(rect, srcX, srcY);
        return SWFTranscoder::CopyRect(rect, srcX, srcY);
    }
    int JpegRect(const TranscoderRect& rect, uint32_t length, const unsigned char* data) override
    {
        record.JpegRect(rect, length, data);
        return SWFTranscoder::JpegRect(rect, length, data);
    }
    int FillRect(const TranscoderRect& rect, uint32_t length, const unsigned char* colour) override
    {
        record.FillRect(rect, length, colour);
        return SWFTranscoder::FillRect(rect, length, colour);
    }
    int BitmapRect(const TranscoderRect& rect, uint32_t length, const unsigned char* pixels, int paletteCount,
                   const uint32_t* palette) override
    {
        record.BitmapRect(rect, length, pixels, paletteCount, palette);
        return SWFTranscoder::BitmapRect(rect, length, pixels, paletteCount, palette);
    }
    int CursorShape(int hotX, int hotY, int width, int height, uint32_t length, const unsigned char* data) override
    {
        record.CursorShape(hotX, hotY, width, height, length, data);
        return SWFTranscoder::CursorShape(hotX, hotY, width, height, length, data);
    }
    int CursorPos(int x, int y) override
    {
        record.CursorPos(x, y);
        return SWFTranscoder::CursorPos(x, y);
    }

    RecordingTranscoder record;
};

// One movie the client posted.
struct PostedMovie {
    std::string bytes;
    bool keyFrame = false;
};

// Keeps the posted movies in place of the site's upload script.
class MovieKeeper : public RfbFrameUploader {
public:
    explicit MovieKeeper(std::vector<PostedMovie>& movies) : movies_(movies) {}
    bool SetTarget(const wxString&, const wxString&, const wxString&) override { return true; }
    int Upload(const void* data, size_t size, const wxString& query, bool) override
    {
        movies_.push_back({std::string(static_cast<const char*>(data), size), query.Contains("&isKeyframe=1")});
        return 0;
    }
    bool Close() override { return true; }

private:
    std::vector<PostedMovie>& movies_;
};

// A client of one server, running the sharing session's capture cycles: each
// cycle's updates become one movie, posted unless unchanged.
struct Client {
    explicit Client(int port, const std::string& password = {}) : proc(std::make_unique<TeeTranscoder>())
    {
        proc.SetByteSource(std::make_unique<TeeSocket>(port, received));
        proc.SetUploader(std::make_unique<MovieKeeper>(movies));
        proc.SetPassword(password);
        proc.SetChallengeResponder(&VncChallengeResponse);
    }
    bool Connect(int quality) { return proc.Open("", "", "") && proc.Handshake(quality, 8); }
    RecordingTranscoder& Out() { return static_cast<TeeTranscoder*>(proc.GetTranscoder())->record; }
    // What arrived, for failure messages.
    std::string Describe()
    {
        std::string text = std::to_string(movies.size()) + " movies, " + std::to_string(Out().calls.size()) +
                           " calls:";
        for (size_t i = Out().calls.size() > 12 ? Out().calls.size() - 12 : 0; i < Out().calls.size(); ++i)
            text += "\n  " + Out().calls[i];
        return text;
    }

    // One capture cycle: a request, then up to ten turns that each read a
    // message and end a frame of the movie, asking for more after each; the
    // movie is finished and posted at the end. False when the connection broke;
    // filmed tells whether anything came to make a movie of.
    bool Cycle(bool full, bool& filmed)
    {
        filmed = false;
        if (!proc.RequestUpdate(!full))
            return false;
        if (!proc.WaitForData(3000))
            return proc.IsConnected();
        filmed = true;
        proc.BeginFrame(full, true, "live", "host", true);
        bool ok = true;
        for (int turn = 0; turn < 10 && ok; ++turn) {
            proc.PassKeyFrameRequest();
            uint64_t bytes = 0;
            ok = proc.ReadServerMessage(false, bytes);
            proc.EndMessage();
            if (ok && turn < 9 && (ok = proc.RequestUpdate(true)))
                proc.WaitForData(50);
        }
        int size = 0;
        proc.FinishFrame(size);
        return ok;
    }

    // Runs capture cycles (when full, asking for the whole screen until a
    // movie was made) until done says so after a cycle, the connection breaks,
    // or 30 seconds have passed. False unless done.
    template <typename Done>
    bool ReadUntil(Done done, bool full = true)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            bool filmed = false;
            if (!Cycle(full, filmed))
                return false;
            full = full && !filmed;
            if (done())
                return true;
        }
        return false;
    }

    ProgramLogFile log;
    std::string received;
    std::vector<PostedMovie> movies;
    RfbProc proc;
};

// The screen the posted movies from the first one on show, each decoded by
// ffmpeg.
SwfScreen ShowMovies(const std::vector<PostedMovie>& movies, size_t first = 0)
{
    SwfScreen screen;
    for (size_t i = first; i < movies.size(); ++i)
        if (!screen.Show(movies[i].bytes, movies[i].keyFrame))
            break;
    return screen;
}

// The picture the tests show: a smooth photo-like band over a two-colour
// checker board and three-colour stripes, stacked so that a server cutting
// the screen into wide strips finds strips of few colours below the photo.
wxImage TestPicture()
{
    wxImage image(kImageW, kImageH);
    for (int y = 0; y < kImageH; ++y)
        for (int x = 0; x < kImageW; ++x) {
            unsigned char r, g, b;
            if (y < kPhotoH) {
                r = (unsigned char)(128 + 100 * std::sin(x / 23.0) * std::cos(y / 31.0));
                g = (unsigned char)(128 + 90 * std::sin((x + y) / 41.0));
                b = (unsigned char)(100 + 80 * std::cos(y / 19.0));
            } else if (y < 170) {
                const bool dark = ((x / 4) + (y / 4)) % 2;
                r = dark ? 20 : 240, g = dark ? 40 : 230, b = dark ? 60 : 10;
            } else {
                const int band = (x / 3) % 3;
                r = band == 0 ? 200 : 10, g = band == 1 ? 180 : 30, b = band == 2 ? 250 : 5;
            }
            image.SetRGB(x, y, r, g, b);
        }
    return image;
}

// The window's place on the screen as xwininfo tells it.
bool FindPicture(const std::string& display, const std::string& title, int& x, int& y)
{
    std::string out;
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (RunCommand({"xwininfo", "-display", display, "-name", title}, &out) == 0) {
            // The absolute corner is the border's; the picture starts inside it.
            std::smatch mx, my, mb;
            if (std::regex_search(out, mx, std::regex("Absolute upper-left X:\\s+(-?\\d+)")) &&
                std::regex_search(out, my, std::regex("Absolute upper-left Y:\\s+(-?\\d+)")) &&
                std::regex_search(out, mb, std::regex("Border width:\\s+(\\d+)"))) {
                x = std::stoi(mx[1]) + std::stoi(mb[1]);
                y = std::stoi(my[1]) + std::stoi(mb[1]);
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// How the received screen compares with the picture at (left, top).
struct Comparison {
    long lossless = 0, losslessWrong = 0, jpeg = 0;
    double psnr = 0;
    bool Good() const { return lossless > 0 && losslessWrong == 0 && (jpeg == 0 || psnr >= 30); }
};

// Screen: what the client decoded or what the movies show.
template <typename Screen>
Comparison Compare(const Screen& out, const wxImage& picture, int left, int top)
{
    Comparison c;
    double squares = 0;
    for (int y = 0; y < kImageH; ++y)
        for (int x = 0; x < kImageW; ++x) {
            const size_t at = size_t(top + y) * out.width + left + x;
            if (left + x >= out.width || top + y >= out.height)
                return Comparison();
            const uint32_t got = out.pixels[at];
            const int want[3] = {picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y)};
            const int have[3] = {int(got >> 16), int(got >> 8 & 0xFF), int(got & 0xFF)};
            if (out.sources[at] == kJpeg) {
                // JPEG is judged on the photo: on the sharp patterns a server
                // may also cover at low quality, no JPEG reaches 30 dB.
                if (y >= kPhotoH)
                    continue;
                ++c.jpeg;
                for (int k = 0; k < 3; ++k)
                    squares += double(want[k] - have[k]) * (want[k] - have[k]);
            } else if (out.sources[at] == kLossless) {
                ++c.lossless;
                if (want[0] != have[0] || want[1] != have[1] || want[2] != have[2])
                    ++c.losslessWrong;
            }
        }
    if (c.jpeg > 0) {
        const double mse = squares / (3.0 * c.jpeg);
        c.psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
    }
    return c;
}

// One VNC server on a private display, with a password or without.
class VncServer {
public:
    enum Kind { kX11vnc, kXvnc };

    // depth: of the Xvfb display under x11vnc (Xvnc always has 24).
    bool Start(Kind kind, const std::string& password, int depth = 24)
    {
        kind_ = kind;
        if (!password.empty()) {
            passwordFile_ = dir_.File("passwd");
            std::string out;
            if (RunCommand({"x11vnc", "-storepasswd", password, passwordFile_}, &out) != 0)
                return Fail("x11vnc -storepasswd: " + out);
        }
        const std::string geometry = std::to_string(kScreenW) + "x" + std::to_string(kScreenH);
        if (kind == kXvnc) {
            std::vector<std::string> security = password.empty()
                ? std::vector<std::string>{"-SecurityTypes", "None"}
                : std::vector<std::string>{"-SecurityTypes", "VncAuth", "-PasswordFile", passwordFile_};
            if (!vnc_.Start([&](int port) {
                    std::vector<std::string> argv = {"Xvnc", "-displayfd", "1", "-rfbport", std::to_string(port),
                                                     "-localhost", "-geometry", geometry, "-depth", "24", "-br",
                                                     "-nolisten", "tcp"};
                    argv.insert(argv.end(), security.begin(), security.end());
                    return argv;
                }))
                return Fail("Xvnc did not start");
            display_ = WaitForDisplay([&] { return vnc_.Output(); }, [&] { return vnc_.Running(); });
            return !display_.empty() || Fail("no display number from Xvnc: " + vnc_.Output());
        }
        display_ = StartXServer(xvfb_, {"Xvfb", "-screen", "0", geometry + "x" + std::to_string(depth), "-br",
                                        "-nolisten", "tcp"});
        if (display_.empty())
            return Fail("Xvfb did not start: " + xvfb_.Output());
        const bool started = vnc_.Start([&](int port) {
            std::vector<std::string> argv = {"x11vnc", "-display", display_, "-rfbport", std::to_string(port),
                                             "-localhost", "-noipv6", "-forever", "-shared", "-norc",
                                             "-noxdamage", "-cursor", "none"};
            if (password.empty())
                argv.push_back("-nopw");
            else
                argv.insert(argv.end(), {"-rfbauth", passwordFile_});
            return argv;
        });
        return started || Fail("x11vnc did not start");
    }

    // Why Start failed.
    std::string error;

    int Port() const { return vnc_.Port(); }
    const std::string& Display() const { return display_; }
    std::string Output() const { return vnc_.Output(); }
    const char* Name() const { return kind_ == kXvnc ? "Xvnc" : "x11vnc"; }

    // Runs an X client on the display, kept until the server stops.
    bool RunClient(const std::vector<std::string>& argv)
    {
        clients_.emplace_back(std::make_unique<ChildProcess>());
        return clients_.back()->Start(argv, {}, {"DISPLAY=" + display_});
    }

private:
    bool Fail(const std::string& why)
    {
        error = why;
        return false;
    }

    Kind kind_ = kX11vnc;
    TempDir dir_;
    std::string passwordFile_;
    ChildProcess xvfb_;
    ServerProcess vnc_;
    std::string display_;
    std::vector<std::unique_ptr<ChildProcess>> clients_;
};

// Builds one of libvncserver's example servers; the program's path, or empty.
std::string BuildExample(const TempDir& dir, const std::string& name)
{
    const std::string program = dir.File(name);
    std::string out;
    const int rc = RunCommand({"cc", "-O1", "-o", program, "/usr/share/doc/libvncserver-dev/examples/" + name + ".c",
                               "-lvncserver"},
                              &out);
    EXPECT_EQ(rc, 0) << out;
    return rc == 0 ? program : std::string();
}

}  // namespace

TEST(RfbServer, HandshakeWithRealServers)
{
    struct Case {
        VncServer::Kind kind;
        const char* serverPassword;
        const char* clientPassword;
        bool ok;
        const char* logged;
    } cases[] = {
        {VncServer::kX11vnc, "pw4711", "pw4711", true, ""},
        {VncServer::kX11vnc, "pw4711", "pw4712", false, "VNC authentication failed"},
        {VncServer::kX11vnc, "", "", true, ""},
        {VncServer::kXvnc, "pw4711", "pw4711", true, ""},
        {VncServer::kXvnc, "pw4711", "nope", false, "VNC authentication failed"},
        {VncServer::kXvnc, "", "", true, ""},
    };
    for (const Case& c : cases) {
        VncServer server;
        ASSERT_TRUE(server.Start(c.kind, c.serverPassword)) << server.error;
        SCOPED_TRACE(std::string(server.Name()) + " password '" + c.serverPassword + "' given '" +
                     c.clientPassword + "'");
        Client client(server.Port(), c.clientPassword);
        EXPECT_EQ(client.Connect(3), c.ok) << client.log.Text() << server.Output();
        if (*c.logged) {
            EXPECT_NE(client.log.Text().find(c.logged), std::string::npos) << client.log.Text();
        }
        if (c.ok) {
            EXPECT_EQ(client.proc.Width(), kScreenW);
            EXPECT_EQ(client.proc.Height(), kScreenH);
            EXPECT_EQ(client.Out().calls.at(0), "format 24/32");
        }
        EXPECT_EQ(client.log.Text().find(c.clientPassword[0] ? c.clientPassword : "\x01"), std::string::npos);
    }
}

TEST(RfbServer, SixteenBitScreenArrivesInThirtyTwoBits)
{
    VncServer server;
    ASSERT_TRUE(server.Start(VncServer::kX11vnc, "", 16)) << server.error;
    std::string out;
    ASSERT_EQ(RunCommand({"xsetroot", "-display", server.Display(), "-solid", "#ff0000"}, &out), 0) << out;
    for (int quality : {0, 3}) {
        Client client(server.Port());
        ASSERT_TRUE(client.Connect(quality)) << client.log.Text();
        EXPECT_EQ(client.proc.ServerFormat().bitsPerPixel, 16);
        EXPECT_EQ(client.proc.Format().bitsPerPixel, 32);
        RecordingTranscoder& frame = client.Out();
        const auto allRed = [&] {
            if (!frame.Covered())
                return false;
            for (uint32_t p : frame.pixels)
                if (p != 0xFF0000)
                    return false;
            return true;
        };
        EXPECT_TRUE(client.ReadUntil(allRed)) << "quality " << quality << "\n" << client.log.Text();
    }
}

// What the posted movies show beside what the client decoded: every pixel
// comes from the same kind of rectangle, lossless pixels are equal.
std::string MoviesAgainstRecord(const SwfScreen& screen, const RecordingTranscoder& record)
{
    if (screen.width != record.width || screen.height != record.height)
        return "movies of " + std::to_string(screen.width) + "x" + std::to_string(screen.height) + ", screen of " +
               std::to_string(record.width) + "x" + std::to_string(record.height);
    long otherSource = 0, otherPixel = 0;
    for (size_t i = 0; i < screen.pixels.size(); ++i) {
        if (screen.sources[i] != record.sources[i])
            ++otherSource;
        else if (screen.sources[i] == kLossless && screen.pixels[i] != record.pixels[i])
            ++otherPixel;
    }
    if (otherSource + otherPixel == 0)
        return {};
    return std::to_string(otherSource) + " pixels from another kind of rectangle, " + std::to_string(otherPixel) +
           " lossless pixels differ";
}

// The test picture shown on a server's display; its place on the screen.
struct ShownPicture {
    wxImage image = TestPicture();
    int left = 0, top = 0;

    bool ShowOn(VncServer& server, const TempDir& dir)
    {
        EnsureImageHandlers();
        const std::string file = dir.File("picture.png");
        return image.SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG) &&
               server.RunClient({"display", "-title", "qvpicture", "-geometry", "+21+17", file}) &&
               FindPicture(server.Display(), "qvpicture", left, top);
    }
};

std::string Describe(const Comparison& c)
{
    return "lossless " + std::to_string(c.lossless) + " wrong " + std::to_string(c.losslessWrong) + " jpeg " +
           std::to_string(c.jpeg) + " psnr " + std::to_string(c.psnr);
}

TEST(RfbServer, PictureArrivesAsFillJpegAndPaletteRects)
{
    TempDir dir;
    for (VncServer::Kind kind : {VncServer::kX11vnc, VncServer::kXvnc}) {
        VncServer server;
        ASSERT_TRUE(server.Start(kind, "secret1")) << server.error;
        SCOPED_TRACE(server.Name());
        ShownPicture picture;
        ASSERT_TRUE(picture.ShowOn(server, dir));

        for (int quality : {0, 3, 4, 7}) {
            SCOPED_TRACE("quality " + std::to_string(quality));
            Client client(server.Port(), "secret1");
            ASSERT_TRUE(client.Connect(quality)) << client.log.Text();
            RecordingTranscoder& frame = client.Out();
            Comparison seen;
            const bool shown = client.ReadUntil([&] {
                if (!frame.Covered())
                    return false;
                seen = Compare(frame, picture.image, picture.left, picture.top);
                return seen.Good() && (quality == 0 || (frame.jpegs > 0 && frame.palettes > 0 && frame.fills > 0));
            });
            EXPECT_TRUE(shown) << Describe(seen) << " fills " << frame.fills << " jpegs " << frame.jpegs
                               << " palettes " << frame.palettes << "\n" << client.log.Text();
            EXPECT_EQ(frame.badJpegs, 0);
            if (quality != 0)  // a raw screen is megabytes: too large a seed
                KeepSeed(std::string(server.Name()) + "-quality" + std::to_string(quality), client.received);
            if (quality == 0) {
                EXPECT_EQ(frame.jpegs + frame.palettes, 0);
                EXPECT_EQ(seen.lossless, long(kImageW) * kImageH);
            }

            // What an attendee sees: the posted movies, every bitmap decoded
            // by ffmpeg at its shape's place.
            ASSERT_FALSE(client.movies.empty());
            EXPECT_TRUE(client.movies[0].keyFrame);
            const SwfScreen screen = ShowMovies(client.movies);
            const Comparison fromMovies = Compare(screen, picture.image, picture.left, picture.top);
            EXPECT_TRUE(screen.Covered() && fromMovies.Good()) << Describe(fromMovies);
            EXPECT_EQ(MoviesAgainstRecord(screen, frame), "");
            EXPECT_EQ(screen.fills, frame.fills);
            EXPECT_EQ(screen.jpegs, frame.jpegs);
            EXPECT_EQ(screen.palettes, frame.palettes);
            EXPECT_EQ(screen.trueColour, frame.trueColour);
        }
    }
}

TEST(RfbServer, ClippedScreenSendsNewSizeAndAKeyFrame)
{
    TempDir dir;
    VncServer server;
    ASSERT_TRUE(server.Start(VncServer::kX11vnc, "")) << server.error;
    ShownPicture picture;
    ASSERT_TRUE(picture.ShowOn(server, dir));
    Client client(server.Port());
    ASSERT_TRUE(client.Connect(3)) << client.log.Text();
    RecordingTranscoder& frame = client.Out();
    ASSERT_TRUE(client.ReadUntil([&] { return frame.Covered(); }));

    struct Case {
        const char* clip;
        int width, height;
        int left, top;  // of the screen on the display
    } cases[] = {{"clip:400x300+10+10", 400, 300, 10, 10}, {"clip:none", kScreenW, kScreenH, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        std::string out;
        // x11vnc drops remote commands that come while it is still measuring a
        // new client's connection; it logs when it has done so.
        for (int wait = 0; wait < 600 && server.Output().find("client_set_net") == std::string::npos; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(RunCommand({"x11vnc", "-display", server.Display(), "-sync", "-R", c.clip}, &out), 0) << out;
        const std::string size = "size " + std::to_string(c.width) + "x" + std::to_string(c.height);
        const size_t callsBefore = frame.calls.size(), moviesBefore = client.movies.size();
        EXPECT_TRUE(client.ReadUntil(
            [&] {
                return std::find(frame.calls.begin() + long(callsBefore), frame.calls.end(), size) !=
                           frame.calls.end() &&
                       frame.Covered();
            },
            false))
            << out << client.log.Text() << client.Describe() << server.Output();
        EXPECT_EQ(client.proc.Width(), c.width);
        EXPECT_EQ(client.proc.Height(), c.height);

        // The next movie posted is a key frame of the new size that shows the
        // whole screen on its own.
        ASSERT_GT(client.movies.size(), moviesBefore) << client.Describe();
        const PostedMovie& next = client.movies[moviesBefore];
        int width = 0, height = 0;
        SwfFrameSize(next.bytes, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_TRUE(next.keyFrame);
        SwfScreen screen;
        ASSERT_TRUE(screen.Show(next.bytes, true));
        const Comparison shown = Compare(screen, picture.image, picture.left - c.left, picture.top - c.top);
        EXPECT_TRUE(screen.Covered() && shown.Good()) << Describe(shown);
    }
    KeepSeed("x11vnc-clip", client.received);
}

TEST(RfbServer, LibVncServerExamples)
{
    TempDir dir;
    const std::string pnmshow = BuildExample(dir, "pnmshow");
    const std::string colourmap = BuildExample(dir, "colourmaptest");
    ASSERT_FALSE(pnmshow.empty());
    ASSERT_FALSE(colourmap.empty());

    // A picture of distinct red, green and blue values (a swap would show),
    // too rough for JPEG.
    constexpr int w = 64, h = 48;
    const auto colour = [](int x, int y) {
        return uint32_t((x * 73 ^ y * 151) & 0xFF) << 16 | uint32_t((x * 29 + y * 7) & 0xFF) << 8 |
               uint32_t((y * 113 ^ x * 5) & 0xFF);
    };
    std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ppm += std::string{char(colour(x, y) >> 16), char(colour(x, y) >> 8), char(colour(x, y))};
    ASSERT_TRUE(WriteBytes(dir.File("picture.ppm"), ppm));

    ServerProcess server;
    ASSERT_TRUE(server.Start([&](int port) {
        return std::vector<std::string>{pnmshow, dir.File("picture.ppm"), "-rfbport", std::to_string(port), "-listen",
                                        "127.0.0.1"};
    }));
    for (int quality : {0}) {
        Client client(server.Port());
        ASSERT_TRUE(client.Connect(quality)) << client.log.Text();
        RecordingTranscoder& frame = client.Out();
        const auto exact = [&] {
            if (!frame.Covered())
                return false;
            // The server paints its pointer into the top left corner.
            for (int y = 0; y < h; ++y)
                for (int x = y < 24 ? 24 : 0; x < w; ++x)
                    if (frame.sources[size_t(y) * w + x] != kLossless || frame.pixels[size_t(y) * w + x] != colour(x, y))
                        return false;
            return true;
        };
        EXPECT_TRUE(client.ReadUntil(exact)) << "quality " << quality << "\n" << client.log.Text() << client.Describe();
    }

    // A colour-mapped server translates into the format the client asked for.
    ServerProcess colourServer;
    ASSERT_TRUE(colourServer.Start([&](int port) {
        return std::vector<std::string>{colourmap, "-rfbport", std::to_string(port), "-listen", "127.0.0.1"};
    }));
    Client client(colourServer.Port());
    ASSERT_TRUE(client.Connect(0)) << client.log.Text();
    RecordingTranscoder& frame = client.Out();
    const auto mapped = [&] {
        if (!frame.Covered())
            return false;
        for (int y = 0; y < 256; ++y)
            for (int x = y < 24 ? 24 : 0; x < 256; ++x) {
                const uint32_t want = y == 128 ? 0xFF0000 : uint32_t(255 - y) << 16 | uint32_t(y);
                if (frame.pixels[size_t(y) * 256 + x] != want)
                    return false;
            }
        return true;
    };
    EXPECT_TRUE(client.ReadUntil(mapped)) << client.log.Text() << client.Describe();
}
