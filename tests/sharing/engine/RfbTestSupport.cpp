/*
 * Turns decoded RFB drawing calls into text lines and a painted framebuffer, builds the server
 * byte streams that lead to such calls, and starts X servers on a display they pick themselves.
 * Drawing calls log first and then go through one clipped pixel writer, which records both the
 * colour and whether it came from a JPEG. The framebuffer has no size until the frame size is set,
 * so rectangles painted before that leave only their log line and counters. Stream builders append
 * to one string and return themselves, so the chain order is the byte order on the wire.
 */
#include "RfbTestSupport.h"

#include "sharing/engine/EngineLog.h"
#include "util/Log.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <wx/image.h>
#include <wx/mstream.h>

namespace rfbtest {

namespace {

// The engine's log lines go to the program log, as the program sets it up.
[[maybe_unused]] const EngineLogSink previousSink = SetEngineLogSink([](const wxString& line) { AppendLog(line); });

std::string RectText(const TranscoderRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// The buffer holds six digits and the terminator, which is enough because the caller passes a
// 24-bit colour: 0x00ff00 gives "00ff00".
std::string Hex(uint32_t rgb)
{
    char text[8];
    std::snprintf(text, sizeof text, "%06x", rgb);
    return text;
}

}  // namespace

void EnsureImageHandlers()
{
    static bool done = false;
    if (!done) {
        wxInitAllImageHandlers();
        done = true;
    }
}

int RecordingTranscoder::SetPixelFormat(int depth, int bitsPerPixel)
{
    calls.push_back("format " + std::to_string(depth) + "/" + std::to_string(bitsPerPixel));
    return 0;
}

int RecordingTranscoder::SetFrameSize(int w, int h)
{
    calls.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
    width = w;
    height = h;
    // A new size discards everything painted so far, so coverage starts again from nothing even
    // when the size is unchanged.
    pixels.assign(size_t(w) * h, 0);
    sources.assign(size_t(w) * h, kUnset);
    return 0;
}

// Only the text is recorded. No pixels move, so the framebuffer and its sources keep what they
// held at the destination.
int RecordingTranscoder::CopyRect(const TranscoderRect& rect, int srcX, int srcY)
{
    calls.push_back("copy " + RectText(rect) + " from " + std::to_string(srcX) + "," + std::to_string(srcY));
    return 0;
}

// Pixels outside the framebuffer are dropped, so a rectangle that overhangs the edge is painted in
// part. Both arrays share the row-by-row index and must stay the same size.
void RecordingTranscoder::Paint(int x, int y, uint32_t rgb, PixelSource source)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    pixels[size_t(y) * width + x] = rgb;
    sources[size_t(y) * width + x] = source;
}

int RecordingTranscoder::JpegRect(const TranscoderRect& rect, uint32_t length, const uint8_t* data)
{
    calls.push_back("jpeg " + RectText(rect));
    ++jpegs;
    // The JPEG handler must be registered before LoadFile can decode the stream.
    EnsureImageHandlers();
    wxMemoryInputStream in(data, length);
    wxImage image;
    if (!image.LoadFile(in, wxBITMAP_TYPE_JPEG) || image.GetWidth() != rect.width ||
        image.GetHeight() != rect.height) {
        // A stream that fails to decode or has the wrong dimensions is counted and paints nothing.
        // The call still returns 0, so the failure shows only in the counter and in the pixels
        // left unpainted.
        ++badJpegs;
        return 0;
    }
    const unsigned char* rgb = image.GetData();
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            const unsigned char* p = rgb + 3 * (size_t(y) * rect.width + x);
            Paint(rect.x + x, rect.y + y, uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2], kJpeg);
        }
    return 0;
}

int RecordingTranscoder::FillRect(const TranscoderRect& rect, uint32_t length, const uint8_t* colour)
{
    // The colour is read as red, green, blue whatever the length says; the length goes into the
    // log line only.
    const uint32_t rgb = uint32_t(colour[0]) << 16 | uint32_t(colour[1]) << 8 | colour[2];
    calls.push_back("fill " + RectText(rect) + " " + Hex(rgb) + " len " + std::to_string(length));
    ++fills;
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x)
            Paint(rect.x + x, rect.y + y, rgb, kLossless);
    return 0;
}

int RecordingTranscoder::BitmapRect(const TranscoderRect& rect, uint32_t length, const uint8_t* data,
                                    int paletteCount, const uint32_t* palette)
{
    calls.push_back("bitmap " + RectText(rect) + " len " + std::to_string(length) + " palette " +
                    std::to_string(paletteCount));
    const size_t area = size_t(rect.width) * rect.height;
    if (paletteCount == 0) {
        ++trueColour;
        // The pixel size is derived from the length, as the pixel format is not stored. For a 2x1
        // rectangle, 8 bytes mean four per pixel, in the order blue, green, red, unused; 6 bytes
        // mean three, in the order red, green, blue. With another length nothing is painted.
        const size_t pixelBytes = length == area * 4 ? 4 : length == area * 3 ? 3 : 0;
        for (size_t i = 0; pixelBytes && i < area; ++i) {
            const uint8_t* p = data + i * pixelBytes;
            const uint32_t rgb = pixelBytes == 4 ? uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]
                                                 : uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            Paint(rect.x + int(i % rect.width), rect.y + int(i / rect.width), rgb, kLossless);
        }
        return 0;
    }
    ++palettes;
    // Two colours are packed one bit per pixel, with each row padded to a whole byte; larger
    // palettes take one byte per pixel. A row 10 pixels wide takes 2 bytes or 10.
    const size_t rowBytes = paletteCount == 2 ? (rect.width + 7) / 8 : rect.width;
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            const uint8_t* row = data + size_t(y) * rowBytes;
            // The leftmost pixel is the highest bit: x = 9 reads bit 6 of the row's second byte.
            const int index = paletteCount == 2 ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
            // An index past the palette paints black, and the pixel still counts as lossless.
            const uint32_t entry = index < paletteCount ? palette[index] : 0;
            // Entries hold red in the lowest byte, then green and blue.
            const uint32_t rgb = (entry & 0xFF) << 16 | (entry & 0xFF00) | (entry >> 16 & 0xFF);
            Paint(rect.x + x, rect.y + y, rgb, kLossless);
        }
    return 0;
}

int RecordingTranscoder::CursorShape(int hotX, int hotY, int w, int h, uint32_t length, const uint8_t*)
{
    calls.push_back("cursor " + std::to_string(hotX) + "," + std::to_string(hotY) + " " + std::to_string(w) + "x" +
                    std::to_string(h) + " len " + std::to_string(length));
    return 0;
}

int RecordingTranscoder::CursorPos(int x, int y)
{
    calls.push_back("pointer " + std::to_string(x) + "," + std::to_string(y));
    return 0;
}

int RecordingTranscoder::EndUpdate()
{
    calls.push_back("end");
    return 0;
}

// An empty framebuffer is not covered, so a run that never set a frame size cannot pass as
// complete.
bool RecordingTranscoder::Covered() const
{
    for (uint8_t s : sources)
        if (s == kUnset)
            return false;
    return !sources.empty();
}

// Keeps the low eight bits only, which lets the wider writers pass shifted values without masking
// them.
Stream& Stream::U8(int v)
{
    bytes += char(v & 0xFF);
    return *this;
}

Stream& Stream::U16(int v) { return U8(v >> 8).U8(v); }

Stream& Stream::U32(uint32_t v) { return U16(int(v >> 16)).U16(int(v & 0xFFFF)); }

Stream& Stream::Bytes(const std::string& b)
{
    bytes += b;
    return *this;
}

Stream& Stream::Format(int bitsPerPixel, int depth, int redShift, int greenShift, int blueShift)
{
    // The maxima describe 5-6-5 colour at depth 16 and eight bits per channel at any other depth.
    const int max = depth == 16 ? 31 : 255;
    return U8(bitsPerPixel).U8(depth).U8(0).U8(1).U16(max).U16(depth == 16 ? 63 : 255).U16(max)
        .U8(redShift).U8(greenShift).U8(blueShift).U8(0).U8(0).U8(0);
}

// With 16 bits per pixel the depth argument is ignored and 5-6-5 shifts are used. The name follows
// its own byte count.
Stream& Stream::Greeting(int width, int height, int bitsPerPixel, int depth, const std::string& name)
{
    Bytes("RFB 003.008\n").U32(1).U16(width).U16(height);
    if (bitsPerPixel == 16)
        Format(16, 16, 11, 5, 0);
    else
        Format(bitsPerPixel, depth, 16, 8, 0);
    return U32(uint32_t(name.size())).Bytes(name);
}

Stream& Stream::Update(int rects) { return U8(0).U8(0).U16(rects); }

// Negative encodings go out in two's complement: -1 becomes FF FF FF FF.
Stream& Stream::Rect(int x, int y, int w, int h, int32_t encoding)
{
    return U16(x).U16(y).U16(w).U16(h).U32(uint32_t(encoding));
}

// Seven bits per byte, lowest first, with the top bit announcing another byte; a third byte
// carries eight bits. 10000 becomes 90 4E. Lengths from 4194304 up lose their high bits.
Stream& Stream::Compact(uint32_t length)
{
    U8(int(length & 0x7F) | (length > 0x7F ? 0x80 : 0));
    if (length > 0x7F) {
        U8(int(length >> 7 & 0x7F) | (length > 0x3FFF ? 0x80 : 0));
        if (length > 0x3FFF)
            U8(int(length >> 14));
    }
    return *this;
}

TightCompressor::TightCompressor() { std::memset(streams_, 0, sizeof streams_); }

TightCompressor::~TightCompressor()
{
    for (int i = 0; i < 4; ++i)
        Reset(i);
}

// Frees the zlib state only if the stream is open, so repeated calls are harmless. The next
// Deflate on it starts with an empty history.
void TightCompressor::Reset(int stream)
{
    if (open_[stream])
        deflateEnd(&streams_[stream]);
    open_[stream] = false;
}

// The stream stays open between calls, so later output can refer back to earlier data and must be
// inflated in the same order.
std::string TightCompressor::Deflate(int stream, const std::string& data)
{
    z_stream& z = streams_[stream];
    if (!open_[stream]) {
        std::memset(&z, 0, sizeof z);
        deflateInit(&z, 6);
        open_[stream] = true;
    }
    // The spare 64 bytes leave room for the flush marker, so that one deflate call can take all
    // the input; the unused tail is cut off afterwards.
    std::string out(deflateBound(&z, uLong(data.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_SYNC_FLUSH);
    out.resize(out.size() - z.avail_out);
    return out;
}

std::string WaitForDisplay(const std::function<std::string()>& output, const std::function<bool()>& running)
{
    // Gives up after 400 rounds of 50 ms, about 20 seconds, or as soon as the server stops
    // running.
    for (int wait = 0; wait < 400 && running(); ++wait) {
        const std::string out = output();
        // The server writes its display number, alone on a line, when it is ready.
        size_t start = 0;
        while (start < out.size()) {
            const size_t end = out.find('\n', start);
            // An unfinished line is left for the next round, as "1" may be the start of "12".
            if (end == std::string::npos)
                break;
            const std::string line = out.substr(start, end - start);
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                return ":" + line;
            start = end + 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

std::string StartXServer(testsupport::ChildProcess& server, std::vector<std::string> argv)
{
    // The option goes right after the program name, so argv must hold at least that. Descriptor 1
    // is standard output, where the display number is then looked for.
    argv.insert(argv.begin() + 1, {"-displayfd", "1"});
    if (!server.Start(argv))
        return {};
    return WaitForDisplay([&] { return server.Output(); }, [&] { return server.Running(); });
}

void KeepSeed(const std::string& name, const std::string& stream)
{
    const char* folder = std::getenv("QUORVEX_RFB_SEEDS");
    // An empty value counts as unset; otherwise the path would begin at the root folder.
    if (folder && *folder)
        testsupport::WriteBytes(std::string(folder) + "/" + name, stream);
}

}  // namespace rfbtest
