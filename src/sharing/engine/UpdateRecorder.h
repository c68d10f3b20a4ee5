// Keeps a capture cycle's screen events until the cycle has read everything,
// then hands them on with the parts that must not be sent left out: which
// windows of the program were on the screen is known only once the pixels
// are in. Outside a recording it passes every event on at once. Used by the
// capture thread alone.
#pragma once

#include "sharing/engine/ScreenMask.h"
#include "sharing/engine/Transcoder.h"

#include <cstdint>
#include <vector>

class UpdateRecorder : public Transcoder {
public:
    // Events go to target (not owned; it must outlive the recorder).
    explicit UpdateRecorder(Transcoder& target) : target_(target) {}

    const char* GetExtension() const override { return target_.GetExtension(); }
    // From here on the screen events are kept, until Replay or Clear.
    void StartRecording();
    bool Recording() const { return recording_; }
    // Hands the kept events on in order, each part of the mask shown as
    // ScreenMask::kFill, and ends the recording.
    void Replay(const ScreenMask& mask);

    int Init() override { return target_.Init(); }
    int BeginMovie() override { return target_.BeginMovie(); }
    int SetPixelFormat(int depth, int bitsPerPixel) override { return target_.SetPixelFormat(depth, bitsPerPixel); }
    int SetFrameSize(int width, int height) override;
    int MarkKeyFrame(bool flag) override;
    int CopyRect(const TranscoderRect& rect, int sourceX, int sourceY) override;
    int JpegRect(const TranscoderRect& rect, uint32_t length, const unsigned char* data) override;
    int FillRect(const TranscoderRect& rect, uint32_t length, const unsigned char* colour) override;
    int BitmapRect(const TranscoderRect& rect, uint32_t length, const unsigned char* pixels, int paletteCount,
                   const uint32_t* palette) override;
    int CursorShape(int hotX, int hotY, int width, int height, uint32_t length, const unsigned char* data) override;
    int CursorPos(int x, int y) override;
    int EndUpdate() override;
    uint32_t FinishMovie() override { return target_.FinishMovie(); }
    // Drops the kept events, ends the recording and clears the target.
    int Clear() override;

private:
    enum class Kind { kFrameSize, kKeyFrame, kCopy, kJpeg, kFill, kBitmap, kCursorShape, kCursorPos, kEndUpdate };
    struct Event {
        Event(Kind k, TranscoderRect r = {}, int a0 = 0, int b0 = 0, int c0 = 0, int d0 = 0,
              std::vector<unsigned char> bytes = {}, std::vector<uint32_t> colours = {})
            : kind(k), rect(r), a(a0), b(b0), c(c0), d(d0), data(std::move(bytes)), palette(std::move(colours))
        {
        }
        Kind kind;
        TranscoderRect rect;
        int a, b, c, d;  // the call's numbers in their order
        std::vector<unsigned char> data;
        std::vector<uint32_t> palette;
    };
    // Keeps the event; false when events pass at once.
    bool Keep(Event event);
    void Send(const Event& event, const ScreenMask& mask);
    // The rectangle's pixels as 4 bytes blue, green, red, padding; false
    // when they cannot be read.
    bool Expand(const Event& event, std::vector<unsigned char>& pixels) const;
    void FillMasked(const TranscoderRect& rect, const unsigned char* colour, const ScreenMask& mask);

    Transcoder& target_;
    bool recording_ = false;
    std::vector<Event> events_;
};

// Decodes a JPEG stream of width by height pixels into 4 bytes a pixel
// (blue, green, red, padding); false when it is no such picture.
bool DecodeJpegPixels(const unsigned char* data, uint32_t length, int width, int height,
                      std::vector<unsigned char>& pixels);
