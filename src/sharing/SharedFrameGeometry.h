// The sharing frame's geometry without a window: the border ring, the zones
// under the mouse, and how a drag moves or resizes the share area inside the
// screen. Any thread; no toolkit types.
#pragma once

namespace sharedframe {

// Width of the striped ring around the share area.
constexpr int kBorderWidth = 6;
// A resized frame is never smaller than this, outside measure.
constexpr int kMinSide = 240;
// Depth of a zone at the frame's edges, and half width of an edge's middle zone.
constexpr int kZoneDepth = 7;
constexpr int kZoneHalfWidth = 3;

// The zones of the border, as the frame stores them.
enum HitZone {
    kZoneMove = -1,  // the interior: the drag moves the frame
    kZoneTopLeft = 0,
    kZoneTop = 1,
    kZoneTopRight = 2,
    kZoneLeft = 3,
    kZoneRight = 4,
    kZoneBottomLeft = 5,
    kZoneBottom = 6,
    kZoneBottomRight = 7,
};

struct FrameRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const FrameRect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// Keeps a rectangle inside the limits: the parts left of minX or above minY
// are cut off, the right and bottom are cut at maxX and maxY, and a side
// shorter than kMinSide grows to it, moving back from the maximum.
void ClampRect(FrameRect& rect, int minX, int maxX, int minY, int maxY);

// The zone at (x, y) in frame coordinates of a frame width by height.
HitZone FindHitZone(int x, int y, int width, int height);

// The frame moved by (dx, dy), kept whole on a screen of the given size.
FrameRect MoveFrame(const FrameRect& frame, int dx, int dy, int screenWidth, int screenHeight);

// The frame after its zone was dragged by (dx, dy): a dragged top or left
// edge moves and the size changes by the same amount; the result is clamped
// kBorderWidth inside the screen edges.
FrameRect ResizeFrame(const FrameRect& frame, HitZone zone, int dx, int dy, int screenWidth, int screenHeight);

// The share area inside a frame: the frame less its ring.
FrameRect ShareArea(const FrameRect& frame);
// The frame around a share area.
FrameRect FrameAround(const FrameRect& area);

}  // namespace sharedframe
