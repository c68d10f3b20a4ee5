// Reader of Tight-encoded rectangles: keeps the four zlib streams of the
// encoding, removes the zlib layer and unpacks palettes, and hands each
// rectangle on as a solid colour, a JPEG stream or rows of pixels. It decodes
// nothing into a framebuffer. Used by the capture thread only.
#pragma once

#include "sharing/engine/Transcoder.h"

#include <cstdint>
#include <vector>
#include <zlib.h>

class RfbByteSource;

class TightDecoder {
public:
    TightDecoder();
    ~TightDecoder();
    TightDecoder(const TightDecoder&) = delete;
    TightDecoder& operator=(const TightDecoder&) = delete;

    // Ends every zlib stream: a new connection starts with fresh dictionaries.
    void Reset();

    // Reads one Tight rectangle from in and hands it to out (none: read and
    // dropped). trueColour24 says that pixels travel as 3 bytes red, green,
    // blue; otherwise bitsPerPixel / 8 bytes. consumed grows by every byte read.
    // False when the stream cannot be read any further: a receive failed or the
    // server sent what this reader cannot step over (the reason is logged).
    bool Read(RfbByteSource& in, const TranscoderRect& rect, bool trueColour24, int bitsPerPixel, Transcoder* out,
              uint64_t& consumed);

    // Reads a compact length (1 to 3 bytes); returns the bytes read, 0 when the
    // receive failed.
    static int ReadCompactLength(RfbByteSource& in, uint32_t& length);

private:
    // A compact length, then that many bytes into data_; a length of 0 logs
    // emptyMessage and fails.
    bool ReadLengthAndData(RfbByteSource& in, const char* emptyMessage, uint32_t& length, uint64_t& consumed);
    bool Inflate(int stream, const uint8_t* data, uint32_t length, uint32_t expected);

    z_stream streams_[4];
    bool initialised_[4] = {false, false, false, false};
    std::vector<uint8_t> data_;
    std::vector<uint8_t> inflated_;
    int paletteCount_ = 0;
    uint32_t palette_[256] = {};
};
