// Helpers of the RFB client tests: a transcoder that records what it is handed
// and paints it into a framebuffer, a builder of server byte streams, and the
// X and VNC servers the tests talk to.
#pragma once

#include "sharing/engine/RfbSocket.h"
#include "sharing/engine/Transcoder.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <zlib.h>

namespace rfbtest {

// Where a framebuffer pixel came from.
enum PixelSource : uint8_t { kUnset = 0, kLossless = 1, kJpeg = 2 };

// Records every call as one line of text and paints the rectangles into a
// 0xRRGGBB framebuffer (JPEG streams are decoded with the toolkit).
class RecordingTranscoder : public Transcoder {
public:
    const char* GetExtension() const override { return "txt"; }
    int SetPixelFormat(int depth, int bitsPerPixel) override;
    int SetFrameSize(int width, int height) override;
    int CopyRect(const TranscoderRect& rect, int srcX, int srcY) override;
    int JpegRect(const TranscoderRect& rect, uint32_t length, const uint8_t* data) override;
    int FillRect(const TranscoderRect& rect, uint32_t length, const uint8_t* colour) override;
    int BitmapRect(const TranscoderRect& rect, uint32_t length, const uint8_t* pixels, int paletteCount,
                   const uint32_t* palette) override;
    int CursorShape(int hotX, int hotY, int width, int height, uint32_t length, const uint8_t* data) override;
    int CursorPos(int x, int y) override;
    int EndUpdate() override;

    std::vector<std::string> calls;
    int fills = 0, jpegs = 0, palettes = 0, trueColour = 0, badJpegs = 0;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> sources;

    // True when every pixel of the framebuffer was painted.
    bool Covered() const;

private:
    void Paint(int x, int y, uint32_t rgb, PixelSource source);
};

// The socket to a server, keeping every byte the server sent: the streams
// that seed the fuzzer.
class TeeSocket : public RfbSocket {
public:
    explicit TeeSocket(int port, std::string& received) : RfbSocket(port), received_(received) {}
    int RecvAll(void* buffer, size_t length, bool peek) override
    {
        const int result = RfbSocket::RecvAll(buffer, length, peek);
        if (result == 0 && !peek)
            received_.append(static_cast<const char*>(buffer), length);
        return result;
    }

private:
    std::string& received_;
};

// Writes the stream as fuzzing seed name when QUORVEX_RFB_SEEDS names a folder.
void KeepSeed(const std::string& name, const std::string& stream);

// Server bytes, big-endian as RFB sends them.
class Stream {
public:
    Stream& U8(int v);
    Stream& U16(int v);
    Stream& U32(uint32_t v);
    Stream& Bytes(const std::string& b);
    // "RFB 003.008\n", security type 1 and a ServerInit.
    Stream& Greeting(int width, int height, int bitsPerPixel = 32, int depth = 24, const std::string& name = "x");
    // A 16-byte pixel format.
    Stream& Format(int bitsPerPixel, int depth, int redShift, int greenShift, int blueShift);
    Stream& Update(int rects);
    Stream& Rect(int x, int y, int w, int h, int32_t encoding);
    // A Tight compact length.
    Stream& Compact(uint32_t length);

    std::string bytes;
};

// The four compressing streams of a Tight server.
class TightCompressor {
public:
    TightCompressor();
    ~TightCompressor();
    // data deflated on stream, ended with a sync flush.
    std::string Deflate(int stream, const std::string& data);
    // Forgets the stream, as a server does before setting a reset bit.
    void Reset(int stream);

private:
    z_stream streams_[4];
    bool open_[4] = {false, false, false, false};
};

// Waits until a server started with "-displayfd 1" has written its display
// number into its output; the display name (":N"), empty when it did not.
std::string WaitForDisplay(const std::function<std::string()>& output, const std::function<bool()>& running);

// A private X display (Xvfb or Xvnc) whose number the server chose itself.
// Returns the display name (":N"), empty when it did not come up.
std::string StartXServer(testsupport::ChildProcess& server, std::vector<std::string> argv);

// Registers the toolkit's image handlers, once.
void EnsureImageHandlers();

}  // namespace rfbtest
