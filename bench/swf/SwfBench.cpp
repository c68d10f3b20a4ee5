// The rectangles of one full 1920 x 1080 screen update through SWFTranscoder to
// the finished movie, beside zlib's compress2 at level 9 on the bitmaps' own
// pixel rows (what the movie format cannot do without), in the same run.
//
// The update is recorded at start: Xvfb shows a busy desktop picture, x11vnc
// serves it, and libvncclient reads one full update with the Tight encoding
// and no JPEG. libvncclient paints them into its framebuffer; they are handed
// over in the forms a Tight reader gives, chosen by their colours as the Tight
// encoder chooses: one colour, 2-colour or indexed palette rows, or 24-bit rows.
//
// The sides take turns in interleaved rounds after a warm-up round
// (CurlAnchors.h); after every run its output is decoded: each bitmap of our
// movie and each of the anchor's zlib streams must inflate to exactly the
// rows it was made from.
#include "CurlAnchors.h"
#include "sharing/engine/SWFTranscoder.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <rfb/rfbclient.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
// Counted rounds of the two sides, taking turns in a rotating order after a
// warm-up round; each run's output is decoded and compared after it.
constexpr int kRuns = 8;

struct Rect {
    TranscoderRect area;
    int colours = 0;  // 0: 24-bit rows
    std::vector<uint32_t> palette;
    std::string data;
};

std::vector<TranscoderRect> updateRects;
bool updateDone = false;

void NoLog(const char*, ...) {}

void GotRect(rfbClient*, int x, int y, int w, int h)
{
    updateRects.push_back({static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(w),
                           static_cast<uint16_t>(h)});
}

void UpdateDone(rfbClient*)
{
    updateDone = true;
}

// The rectangle in the form a Tight reader would pass it on.
Rect TightForm(const rfbClient* client, const TranscoderRect& area)
{
    Rect rect;
    rect.area = area;
    std::vector<uint32_t> pixels;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const unsigned char* p = client->frameBuffer + (static_cast<size_t>(y) * client->width + x) * 4;
            pixels.push_back(p[0] | p[1] << 8 | p[2] << 16);  // red, green, blue from the low byte
        }
    std::map<uint32_t, int> index;
    for (uint32_t p : pixels) {
        if (index.size() > 256)
            break;
        index.emplace(p, 0);
    }
    const size_t count = pixels.size();
    if (index.size() == 1) {
        rect.colours = -1;
        rect.data = std::string{static_cast<char>(pixels[0]), static_cast<char>(pixels[0] >> 8),
                                static_cast<char>(pixels[0] >> 16)};
        return rect;
    }
    // The palette limits of lossless Tight: at most one colour per 96 pixels,
    // 2 colours from 32 pixels on, never more than 256.
    size_t maxColours = count / 96;
    if (maxColours < 2 && count >= 32)
        maxColours = 2;
    if (index.size() <= std::min<size_t>(256, maxColours)) {
        rect.colours = static_cast<int>(index.size());
        int next = 0;
        for (auto& entry : index) {
            entry.second = next++;
            rect.palette.push_back(entry.first);
        }
        const bool oneBit = rect.colours == 2;
        const size_t row = oneBit ? (area.width + 7) / 8 : area.width;
        rect.data.assign(row * area.height, '\0');
        for (size_t y = 0; y < area.height; ++y)
            for (size_t x = 0; x < area.width; ++x) {
                const int i = index[pixels[y * area.width + x]];
                if (oneBit)
                    rect.data[y * row + x / 8] |= static_cast<char>(i << (7 - x % 8));
                else
                    rect.data[y * row + x] = static_cast<char>(i);
            }
        return rect;
    }
    for (uint32_t p : pixels)
        rect.data += std::string{static_cast<char>(p), static_cast<char>(p >> 8), static_cast<char>(p >> 16)};
    return rect;
}

// A desktop picture over the given backdrop: a panel, a window and lines of text.
bool RecordUpdate(const std::string& backdrop, std::vector<Rect>& rects)
{
    testsupport::TempDir dir;
    const std::string picture = dir.File("desktop.png");
    std::vector<std::string> draw = {"convert", "-seed", "7", "-size", "1920x1080", backdrop,
                                     "-fill", "#dcdcdc", "-draw", "rectangle 0,0 1919,40",
                                     "-fill", "white", "-draw", "rectangle 200,120 1100,900",
                                     "-fill", "#202020", "-pointsize", "16"};
    for (int line = 0; line < 40; ++line) {
        draw.push_back("-annotate");
        draw.push_back("+220+" + std::to_string(150 + line * 18));
        draw.push_back("Line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog 0123456789");
    }
    draw.push_back(picture);
    std::string output;
    if (testsupport::RunCommand(draw, &output) != 0) {
        std::fprintf(stderr, "Couldn't draw the desktop picture: %s\n", output.c_str());
        return false;
    }
    testsupport::ChildProcess viewer;
    if (!viewer.Start({"display", "-immutable", "-borderwidth", "0", "-geometry", "+0+0", picture})) {
        std::fprintf(stderr, "Couldn't show the desktop picture\n");
        return false;
    }
    // The viewer maps its window and paints it; a benchmark may wait for that.
    sleep(3);
    const int port = testsupport::FreeLoopbackPort();
    testsupport::ChildProcess server;
    if (!server.Start({"x11vnc", "-display", std::getenv("DISPLAY"), "-rfbport", std::to_string(port), "-listen",
                       "localhost", "-nopw", "-forever", "-shared", "-quiet"}) ||
        !testsupport::WaitForPort(port)) {
        std::fprintf(stderr, "Couldn't start x11vnc: %s\n", server.Output().c_str());
        return false;
    }
    rfbClientLog = rfbClientErr = NoLog;
    rfbClient* client = rfbGetClient(8, 3, 4);
    client->appData.encodingsString = "tight";
    client->appData.enableJPEG = FALSE;
    client->appData.compressLevel = 6;
    client->GotFrameBufferUpdate = GotRect;
    client->FinishedFrameBufferUpdate = UpdateDone;
    client->serverHost = strdup("127.0.0.1");
    client->serverPort = port;
    if (!rfbInitClient(client, nullptr, nullptr)) {
        std::fprintf(stderr, "Couldn't connect to x11vnc\n");
        return false;
    }
    // The first updates may carry only pseudo-rectangles (cursor, size): the
    // one measured is the first that paints the whole screen.
    for (;;) {
        if (WaitForMessage(client, 5000000) <= 0 || !HandleRFBServerMessage(client)) {
            std::fprintf(stderr, "Couldn't read the screen update\n");
            rfbClientCleanup(client);
            return false;
        }
        if (!updateDone)
            continue;
        size_t painted = 0;
        for (const TranscoderRect& r : updateRects)
            painted += size_t{r.width} * r.height;
        if (painted >= size_t{static_cast<size_t>(client->width)} * client->height)
            break;
        updateRects.clear();
        updateDone = false;
        SendFramebufferUpdateRequest(client, 0, 0, client->width, client->height, FALSE);
    }
    if (client->width != kWidth || client->height != kHeight)
        std::fprintf(stderr, "screen is %dx%d\n", client->width, client->height);
    for (const TranscoderRect& area : updateRects)
        rects.push_back(TightForm(client, area));
    rfbClientCleanup(client);
    return true;
}

uint32_t RunTranscoder(SWFTranscoder& transcoder, const std::vector<Rect>& rects)
{
    transcoder.BeginMovie();
    transcoder.MarkKeyFrame(true);
    for (const Rect& r : rects) {
        const auto* data = reinterpret_cast<const unsigned char*>(r.data.data());
        if (r.colours < 0)
            transcoder.FillRect(r.area, 3, data);
        else
            transcoder.BitmapRect(r.area, r.data.size(), data, r.colours, r.palette.data());
    }
    transcoder.EndUpdate();
    return transcoder.FinishMovie();
}

// The buffers the bitmaps compress, caught on their way to the compressor.
std::vector<std::string> bitmapRows;
SwfLosslessBitmap::Compressor ownCompressor;

bool Catch(const unsigned char* data, size_t size, std::vector<unsigned char>& out)
{
    bitmapRows.emplace_back(reinterpret_cast<const char*>(data), size);
    return ownCompressor(data, size, out);
}

bool Zlib9(const unsigned char* data, size_t size, std::vector<unsigned char>& out)
{
    uLongf length = compressBound(size);
    out.resize(length);
    const bool ok = compress2(out.data(), &length, data, size, 9) == Z_OK;
    out.resize(ok ? length : 0);
    return ok;
}

// True when inflating the zlib stream at data (possibly followed by padding)
// gives exactly rows.
bool InflatesTo(const unsigned char* data, size_t size, const std::string& rows)
{
    std::string out(rows.size() + 1, '\0');
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<unsigned char*>(data);
    stream.avail_in = uInt(size);
    stream.next_out = reinterpret_cast<unsigned char*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const size_t produced = out.size() - stream.avail_out;
    inflateEnd(&stream);
    return result == Z_STREAM_END && produced == rows.size() && std::memcmp(out.data(), rows.data(), produced) == 0;
}

// True when the movie's bitmaps (its DefineBitsLossless tags, in order)
// decode to exactly the rows that were compressed for them.
bool MovieHoldsRows(const unsigned char* movie, size_t size, const std::vector<std::string>& rows)
{
    constexpr int kDefineBitsLossless = 20;
    if (size < 9 || std::memcmp(movie, "FWS", 3) != 0) {
        std::fprintf(stderr, "our movie is not an uncompressed SWF\n");
        return false;
    }
    // The header: signature, version, length, the frame's rectangle (its
    // field width in the first five bits), frame rate and count.
    const size_t rectBits = 5 + 4 * size_t(movie[8] >> 3);
    size_t at = 8 + (rectBits + 7) / 8 + 4;
    size_t bitmap = 0;
    while (at + 2 <= size) {
        const unsigned header = movie[at] | unsigned(movie[at + 1]) << 8;
        at += 2;
        size_t length = header & 0x3f;
        if (length == 0x3f) {
            if (at + 4 > size) break;
            length = movie[at] | size_t(movie[at + 1]) << 8 | size_t(movie[at + 2]) << 16 | size_t(movie[at + 3]) << 24;
            at += 4;
        }
        if (at + length > size) break;
        if (int(header >> 6) == kDefineBitsLossless) {
            // Character id, format, width, height, and for colour-mapped
            // bitmaps the colour count less one; then the zlib stream.
            const size_t skip = movie[at + 2] == 3 ? 8 : 7;
            if (bitmap >= rows.size() || length < skip ||
                !InflatesTo(movie + at + skip, length - skip, rows[bitmap])) {
                std::fprintf(stderr, "bitmap %zu of our movie does not decode to its rows\n", bitmap);
                return false;
            }
            ++bitmap;
        }
        if (header >> 6 == 0) break;  // End
        at += length;
    }
    if (bitmap != rows.size()) {
        std::fprintf(stderr, "our movie holds %zu bitmaps, not %zu\n", bitmap, rows.size());
        return false;
    }
    return true;
}


bool Measure(const std::string& backdrop)
{
    std::vector<Rect> rects;
    updateRects.clear();
    updateDone = false;
    bitmapRows.clear();
    if (!RecordUpdate(backdrop, rects))
        return false;
    size_t pixels = 0;
    std::map<int, int> forms;
    for (const Rect& r : rects) {
        pixels += size_t{r.area.width} * r.area.height;
        ++forms[r.colours < 0 ? -1 : r.colours == 0 ? 0 : r.colours == 2 ? 2 : 3];
    }
    std::printf("  update: %zu rectangles, %zu pixels (%d fills, %d 2-colour, %d palette, %d 24-bit)\n", rects.size(),
                pixels, forms[-1], forms[2], forms[3], forms[0]);

    // The rows the bitmaps compress, and the movie with each compressor.
    SWFTranscoder transcoder;
    ownCompressor = SwfLosslessBitmap::SetCompressor(Catch);
    const uint32_t ourSize = RunTranscoder(transcoder, rects);
    SwfLosslessBitmap::SetCompressor(Zlib9);
    const uint32_t zlibMovieSize = RunTranscoder(transcoder, rects);
    SwfLosslessBitmap::SetCompressor(ownCompressor);

    // Each side's output of each timed run is decoded and compared with the
    // rows it compressed: ours' movie, and the anchor's zlib streams.
    uint32_t ourLength = 0;
    std::vector<std::vector<unsigned char>> anchorOut(bitmapRows.size());
    size_t anchorBytes = 0;
    const std::vector<bench::Side> sides = {
        {"SWFTranscoder to the finished movie", [&] { return (ourLength = RunTranscoder(transcoder, rects)) > 0; },
         [&] { ourLength = 0; },
         [&] { return MovieHoldsRows(transcoder.GetBuffer(), ourLength, bitmapRows); }},
        {"compress2 level 9 on the same rows",
         [&] {
             for (size_t i = 0; i < bitmapRows.size(); ++i)
                 if (!Zlib9(reinterpret_cast<const unsigned char*>(bitmapRows[i].data()), bitmapRows[i].size(),
                            anchorOut[i]))
                     return false;
             return true;
         },
         [&] {
             for (auto& out : anchorOut) out.clear();
         },
         [&] {
             anchorBytes = 0;
             for (size_t i = 0; i < bitmapRows.size(); ++i) {
                 anchorBytes += anchorOut[i].size();
                 if (!InflatesTo(anchorOut[i].data(), anchorOut[i].size(), bitmapRows[i])) {
                     std::fprintf(stderr, "the anchor's stream %zu does not decode to its rows\n", i);
                     return false;
                 }
             }
             return true;
         }},
    };
    const bench::RowFigures figures = bench::RunRounds(sides, kRuns);
    const std::vector<double>& ours = figures.seconds[0];
    const std::vector<double>& anchor = figures.seconds[1];
    // The ratio of the medians, as every benchmark states its ratios.
    std::printf("  time, median of %zu interleaved rounds: SWFTranscoder to the finished movie %.4f s; compress2 "
                "level 9 on the same rows %.4f s; ratio %.2f (goal <= 0.60)\n",
                ours.size(), bench::Median(ours), bench::Median(anchor), bench::Median(ours) / bench::Median(anchor));
    std::printf("  size: our movie %u bytes; the movie with compress2 level 9 %u bytes (its bitmaps %zu bytes); ratio "
                "%.4f (goal <= 1.02)\n",
                ourSize, zlibMovieSize, anchorBytes, double(ourSize) / zlibMovieSize);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Its own virtual screen of the size measured.
    if (!std::getenv("QUORVEX_SWF_BENCH_SCREEN")) {
        setenv("QUORVEX_SWF_BENCH_SCREEN", "1", 1);
        std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                   const_cast<char*>("-screen 0 1920x1080x24")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::perror("xvfb-run");
        return 1;
    }

    // A busy screen (a fractal backdrop, nearly noise to the compressor) and a
    // quiet one (a gradient backdrop).
    const char* const backdrops[][2] = {{"busy", "plasma:fractal"}, {"quiet", "gradient:#305080-#a0b0d0"}};
    for (const auto& backdrop : backdrops) {
        std::printf("%s screen\n", backdrop[0]);
        if (!Measure(backdrop[1]))
            return 1;
    }
    return 0;
}

