// The parts of a captured screen that must never be sent (the program's own
// windows over the shared area): rectangle arithmetic and the blanking of
// pixels under them. No toolkit types; any thread, one object per thread.
#pragma once

#include "sharing/engine/Transcoder.h"

#include <cstdint>
#include <vector>

class ScreenMask {
public:
    // What a left-out part shows: a mid grey, red, green, blue.
    static constexpr unsigned char kFill[3] = {0x80, 0x80, 0x80};

    ScreenMask() = default;
    explicit ScreenMask(std::vector<TranscoderRect> parts) : parts_(std::move(parts)) {}

    bool Empty() const { return parts_.empty(); }
    const std::vector<TranscoderRect>& Parts() const { return parts_; }
    bool Intersects(const TranscoderRect& rect) const;
    // True when the parts together leave nothing of rect.
    bool Covers(const TranscoderRect& rect) const;
    // The pieces of rect that no part touches, without overlap.
    std::vector<TranscoderRect> Outside(const TranscoderRect& rect) const;
    // The pieces of rect under some part: rect less Outside(rect), without overlap.
    std::vector<TranscoderRect> Inside(const TranscoderRect& rect) const;
    // Paints kFill over the pixels of rect (4 bytes a pixel, blue, green,
    // red, padding, rows unpadded) that some part covers.
    void Blank(const TranscoderRect& rect, unsigned char* pixels) const;

private:
    std::vector<TranscoderRect> parts_;
};

// The pieces of rect outside cut (up to four, without overlap).
std::vector<TranscoderRect> SubtractRect(const TranscoderRect& rect, const TranscoderRect& cut);
