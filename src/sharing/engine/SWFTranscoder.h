// Turns the rectangles of one capture cycle's screen updates into one SWF
// movie: each rectangle becomes a bitmap (or a colour), a rectangular shape
// filled with it and a placement above everything placed before. Used only by
// the capture thread that owns it.
#pragma once

#include "sharing/engine/SwfLosslessBitmap.h"
#include "sharing/engine/SwfMovie.h"
#include "sharing/engine/SwfShape.h"
#include "sharing/engine/Transcoder.h"

#include <cstdint>
#include <memory>
#include <vector>

class SWFTranscoder : public Transcoder {
public:
    static constexpr uint32_t kInitialBufferSize = 102400;
    static constexpr unsigned kFrameRate = 12;
    static constexpr uint32_t kMinCompressedSize = 64;
    static constexpr uint32_t kLastDepth = 65534;

    SWFTranscoder() = default;

    const char* GetExtension() const override { return "swf"; }
    int Init() override;
    // Starts a new movie in a new output buffer.
    int BeginMovie() override;
    int SetPixelFormat(int depth, int bitsPerPixel) override;
    // Also makes the movie a key frame.
    int SetFrameSize(int width, int height) override;
    int MarkKeyFrame(bool flag) override;
    int CopyRect(const TranscoderRect& rect, int sourceX, int sourceY) override;
    int JpegRect(const TranscoderRect& rect, uint32_t length, const unsigned char* data) override;
    int FillRect(const TranscoderRect& rect, uint32_t length, const unsigned char* colour) override;
    int BitmapRect(const TranscoderRect& rect, uint32_t length, const unsigned char* pixels, int paletteCount,
                   const uint32_t* palette) override;
    int CursorShape(int hotX, int hotY, int width, int height, uint32_t length, const unsigned char* data) override;
    int CursorPos(int x, int y) override;
    // Ends a frame of the movie.
    int EndUpdate() override;
    // Writes the movie into the output buffer, which then holds exactly it, and
    // returns its length; 0 without a movie. Decides the key-frame flag.
    uint32_t FinishMovie() override;
    int Clear() override;
    bool IsKeyFrame() const override { return keyFrame_; }
    // True when the movie places at least one rectangle.
    bool HasRectangles() const override { return placed_ > 0; }

    // The stored cursor: one byte a pixel, 0 or 1 from the bitmap, 2 where the
    // mask leaves the screen showing; colours as 0xAARRGGBB.
    int CursorX() const { return cursorX_; }
    int CursorY() const { return cursorY_; }
    int CursorWidth() const { return cursorWidth_; }
    int CursorHeight() const { return cursorHeight_; }
    const std::vector<uint8_t>& CursorImage() const { return cursorImage_; }
    uint32_t CursorForeground() const { return cursorForeground_; }
    uint32_t CursorBackground() const { return cursorBackground_; }

private:
    // Shape of rect filled with fill, its placement at the next depth, and the
    // bounding box widened; fromCorner starts the outline at the bottom right.
    void PlaceRect(const TranscoderRect& rect, std::unique_ptr<SwfFillStyle> fill, bool fromCorner);
    std::unique_ptr<SwfFillStyle> BitmapFill(uint16_t bitmapId, const TranscoderRect& rect) const;
    void AddBitmap(const TranscoderRect& rect, SwfLosslessBitmap::Format format, uint32_t colourCount,
                   const std::vector<unsigned char>& data);

    std::unique_ptr<SwfMovie> movie_;
    std::vector<unsigned char> output_;
    int frameWidth_ = 1024;
    int frameHeight_ = 768;
    int pixelDepth_ = 0;
    int bitsPerPixel_ = 0;
    uint32_t nextDepth_ = 1;
    uint32_t placed_ = 0;  // rectangles placed in the current movie
    bool keyFrame_ = false;
    bool keyFrameCarry_ = false;
    int32_t minX_ = 0, minY_ = 0, maxRight_ = 0, maxBottom_ = 0;

    int16_t cursorX_ = -1, cursorY_ = -1;
    int cursorHotX_ = 0, cursorHotY_ = 0;
    int cursorWidth_ = 0, cursorHeight_ = 0;
    std::vector<uint8_t> cursorImage_;
    uint32_t cursorForeground_ = 0, cursorBackground_ = 0;
};
