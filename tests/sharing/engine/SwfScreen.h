// The screen an attendee sees from our movies: every bitmap of a movie decoded
// by ffmpeg and painted at the place of the shape it fills, solid fills
// painted from their shapes, one movie over the last.
#pragma once

#include "RfbTestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

class SwfScreen {
public:
    // Paints one movie over the screen in the order of its placements; a key
    // frame or a new frame size starts a blank screen. False, with the test
    // failed, when a bitmap does not decode or does not fit its shape.
    bool Show(const std::string& movie, bool keyFrame);

    // True when every pixel of the screen was painted.
    bool Covered() const;

    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB
    std::vector<uint8_t> sources;  // rfbtest::PixelSource
    // What the movies shown so far held.
    int fills = 0, jpegs = 0, palettes = 0, trueColour = 0;
};

// The frame size in a movie's header, in pixels.
void SwfFrameSize(const std::string& movie, int& width, int& height);
