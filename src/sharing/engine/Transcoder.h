// The interface between the RFB client and an output format: one operation per
// kind of screen event, and the memory buffer the finished output goes into.
#pragma once

#include <cstdint>

// A screen rectangle in pixels.
struct TranscoderRect {
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

class Transcoder {
public:
    Transcoder() = default;
    virtual ~Transcoder() = default;
    Transcoder(const Transcoder&) = delete;
    Transcoder& operator=(const Transcoder&) = delete;

    // The file name extension of the output.
    virtual const char* GetExtension() const = 0;

    // The screen events; the base does nothing and returns 0.
    virtual int Init() { return 0; }
    virtual int BeginMovie() { return 0; }
    virtual int SetPixelFormat(int /*depth*/, int /*bitsPerPixel*/) { return 0; }
    virtual int SetFrameSize(int /*width*/, int /*height*/) { return 0; }
    virtual int MarkKeyFrame(bool /*flag*/) { return 0; }
    virtual int CopyRect(const TranscoderRect& /*rect*/, int /*sourceX*/, int /*sourceY*/) { return 0; }
    // A complete JPEG stream for the rectangle.
    virtual int JpegRect(const TranscoderRect& /*rect*/, uint32_t /*length*/, const unsigned char* /*data*/)
    {
        return 0;
    }
    // One colour (red, green, blue) for the rectangle.
    virtual int FillRect(const TranscoderRect& /*rect*/, uint32_t /*length*/, const unsigned char* /*colour*/)
    {
        return 0;
    }
    // Pixel rows: true colour (4 bytes blue, green, red, padding or 3 bytes
    // red, green, blue a pixel) when paletteCount is 0, else palette indices (1
    // bit a pixel for 2 colours, else 1 byte; rows whole bytes, unpadded). A
    // palette entry holds red in its lowest byte, then green, then blue.
    virtual int BitmapRect(const TranscoderRect& /*rect*/, uint32_t /*length*/, const unsigned char* /*pixels*/,
                           int /*paletteCount*/, const uint32_t* /*palette*/)
    {
        return 0;
    }
    // Colours (foreground and background red, green, blue), the bitmap rows and
    // the mask rows of a cursor, each row (width + 7) / 8 bytes.
    virtual int CursorShape(int /*hotX*/, int /*hotY*/, int /*width*/, int /*height*/, uint32_t /*length*/,
                            const unsigned char* /*data*/)
    {
        return 0;
    }
    virtual int CursorPos(int /*x*/, int /*y*/) { return 0; }
    virtual int EndUpdate() { return 0; }
    // Writes the output into the buffer; returns its length.
    virtual uint32_t FinishMovie() { return 0; }
    virtual int Clear() { return 0; }

    unsigned char* GetBuffer() const { return buffer_; }
    uint32_t GetSize() const { return size_; }
    virtual bool IsKeyFrame() const { return true; }
    // True when the finished output shows some part of the screen; an output
    // without any is not worth sending. The base counts any output.
    virtual bool HasRectangles() const { return size_ > 0; }
    // Counts n more bytes as written; -1 (nothing counted) when they would
    // pass the capacity, else n.
    int64_t Commit(uint32_t n);
    unsigned char* GetWritePos() const { return writePos_; }
    // Empties the buffer: write position at its start, size 0.
    void Rewind();
    uint32_t GetCapacity() const { return capacity_; }
    // Records the buffer; it is neither allocated nor freed here.
    void SetBuffer(uint32_t capacity, unsigned char* buffer);

private:
    unsigned char* buffer_ = nullptr;
    unsigned char* writePos_ = nullptr;
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
};
