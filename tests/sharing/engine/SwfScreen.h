// The screen an attendee sees from our movies: every bitmap of a movie decoded
// by ffmpeg and painted at the place of the shape it fills, solid fills
// painted from their shapes, one movie over the last.
#pragma once

#include "RfbTestSupport.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct SwfBitmap;
struct SwfTestMovie;

class SwfScreen {
public:
    // Paints one movie over the screen in the order of its placements; a key
    // frame or a new frame size starts a blank screen. False, with the test
    // failed, when a bitmap does not decode or does not fit its shape.
    bool Show(const std::string& movie, bool keyFrame);
    // Shows the movies (each with whether it is a key frame) in turn, the
    // bitmaps of all decoded by one run of ffmpeg; shown is called after
    // each movie is painted.
    bool ShowAll(const std::vector<std::pair<std::string, bool>>& movies,
                 const std::function<void()>& shown = {});

    // True when every pixel of the screen was painted.
    bool Covered() const;

    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB
    std::vector<uint8_t> sources;  // rfbtest::PixelSource
    // What the movies shown so far held.
    int fills = 0, jpegs = 0, palettes = 0, trueColour = 0;

private:
    bool Paint(const std::string& movie, const SwfTestMovie& parsed, bool keyFrame,
               const std::map<uint16_t, SwfBitmap>& bitmaps);
};

// The frame size in a movie's header, in pixels.
void SwfFrameSize(const std::string& movie, int& width, int& height);
