// Reading the X display's pixels through XGetImage.
#include "platform/ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace {

// Bits from a visual's channel mask as an 8-bit value.
uint8_t Channel(unsigned long pixel, unsigned long mask)
{
    // A zero mask has no low bit to find, so the loop below would never end.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    // The mask has been shifted down too, so it is now the channel's largest value. With mask
    // 0xF800 and pixel 0x8000, shift is 11 and value 16 of 31, which scales to 131.
    unsigned long value = (pixel >> shift) & mask;
    return static_cast<uint8_t>(value * 255 / mask);
}

}  // namespace

bool ReadScreenRgb(Display* display, long x, long y, long width, long height, std::vector<uint8_t>& rgb)
{
    // Filling with zeros first is what keeps the part off the screen black; negative sizes count
    // as 0.
    rgb.assign(static_cast<size_t>(std::max(width, 0L) * std::max(height, 0L) * 3), 0);
    const int screen = DefaultScreen(display);
    const long screenWidth = DisplayWidth(display, screen);
    const long screenHeight = DisplayHeight(display, screen);
    // Only the part that lies on the screen can be read.
    const long left = std::max(x, 0L), top = std::max(y, 0L);
    const long right = std::min(x + width, screenWidth);
    const long bottom = std::min(y + height, screenHeight);
    // A rectangle wholly off the screen is a success with a black picture.
    if (left >= right || top >= bottom)
        return true;
    // The rectangle must be clipped by now: one reaching outside the root window raises an X
    // error, which by default ends the program.
    XImage* image = XGetImage(display, RootWindow(display, screen), static_cast<int>(left), static_cast<int>(top),
                              static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top), AllPlanes,
                              ZPixmap);
    if (!image)
        return false;
    Visual* visual = DefaultVisual(display, screen);
    for (long row = top; row < bottom; ++row) {
        for (long column = left; column < right; ++column) {
            unsigned long pixel = XGetPixel(image, static_cast<int>(column - left), static_cast<int>(row - top));
            // The image starts at (left, top) but rgb at (x, y). With x = -10, screen column 0 of
            // the first row lands at byte 30.
            uint8_t* p = &rgb[static_cast<size_t>(((row - y) * width + (column - x)) * 3)];
            p[0] = Channel(pixel, visual->red_mask);
            p[1] = Channel(pixel, visual->green_mask);
            p[2] = Channel(pixel, visual->blue_mask);
        }
    }
    XDestroyImage(image);
    return true;
}

bool ReadScreenSize(Display* display, int& width, int& height)
{
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    // XGetGeometry asks the server, whereas DisplayWidth and DisplayHeight above read Xlib's
    // stored copy. On failure width and height keep their old values.
    if (!XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &w, &h, &border, &depth))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
