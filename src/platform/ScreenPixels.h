// Reading the X display's pixels: what the desktop snapshot program writes
// and what the sharing frame paints under annotation. Xlib only, no toolkit.
#pragma once

#include <cstdint>
#include <vector>

typedef struct _XDisplay Display;

// The rectangle (x, y, width by height) of the display's root window as RGB
// triples, rows top first. The part off the screen stays black. False when
// the server cannot give the image.
bool ReadScreenRgb(Display* display, long x, long y, long width, long height, std::vector<uint8_t>& rgb);

// The root window's size as the server has it now (a round trip, so a size
// just changed through RandR is seen before its notice arrives). False when
// the server does not answer.
bool ReadScreenSize(Display* display, int& width, int& height);
