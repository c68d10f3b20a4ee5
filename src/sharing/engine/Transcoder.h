// The interface between the RFB client and an output format: one operation per
// kind of screen event, and the memory buffer the finished output is kept in.
// The base does nothing with the events, so it also serves as a sink that only
// counts the reader's work (benchmarks, fuzzing).
#pragma once

#include <cstdint>

// A rectangle of the framebuffer, in pixels.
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

    virtual const char* GetExtension() const = 0;
    virtual int Init() { return 0; }
    virtual int BeginMovie() { return 0; }
    virtual int SetPixelFormat(int /*depth*/, int /*bitsPerPixel*/) { return 0; }
    virtual int SetFrameSize(int /*width*/, int /*height*/) { return 0; }
    virtual int MarkKeyFrame(bool /*full*/) { return 0; }
    virtual int CopyRect(const TranscoderRect& /*rect*/, int /*srcX*/, int /*srcY*/) { return 0; }
    // data: a complete JPEG stream of length bytes.
    virtual int JpegRect(const TranscoderRect& /*rect*/, uint32_t /*length*/, const uint8_t* /*data*/) { return 0; }
    // colour: red, green, blue.
    virtual int FillRect(const TranscoderRect& /*rect*/, uint32_t /*length*/, const uint8_t* /*colour*/) { return 0; }
    // Without a palette: rows of 4-byte pixels (blue, green, red, padding) or of
    // 3-byte pixels (red, green, blue). With one: rows of index bytes, or of
    // 1-bit indices, most significant bit first, for 2 colours; a palette entry
    // holds red in bits 0-7, green in bits 8-15 and blue in bits 16-23.
    virtual int BitmapRect(const TranscoderRect& /*rect*/, uint32_t /*length*/, const uint8_t* /*pixels*/,
                           int /*paletteCount*/, const uint32_t* /*palette*/)
    {
        return 0;
    }
    // data: foreground and background colour (3 bytes each), then the bitmap
    // and the mask, rows of (width + 7) / 8 bytes each.
    virtual int CursorShape(int /*hotX*/, int /*hotY*/, int /*width*/, int /*height*/, uint32_t /*length*/,
                            const uint8_t* /*data*/)
    {
        return 0;
    }
    virtual int CursorPos(int /*x*/, int /*y*/) { return 0; }
    virtual int EndUpdate() { return 0; }
    virtual int FinishMovie() { return 0; }
    virtual int Clear() { return 0; }

    uint8_t* GetBuffer() const { return buffer_; }
    uint32_t GetSize() const { return size_; }
    virtual bool IsKeyFrame() const { return true; }
    // Adds n bytes written at the write position; -1 when they do not fit.
    int Commit(uint32_t n)
    {
        if (n > capacity_ - size_)
            return -1;
        size_ += n;
        writePos_ = buffer_ + size_;
        return static_cast<int>(n);
    }
    uint8_t* GetWritePos() const { return writePos_; }
    void Rewind()
    {
        writePos_ = buffer_;
        size_ = 0;
    }
    uint32_t GetCapacity() const { return capacity_; }
    // Records a buffer that the caller owns; it is neither allocated nor freed here.
    void SetBuffer(uint32_t capacity, uint8_t* buffer)
    {
        capacity_ = capacity;
        buffer_ = buffer;
    }

private:
    uint8_t* buffer_ = nullptr;
    uint8_t* writePos_ = nullptr;
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
};
