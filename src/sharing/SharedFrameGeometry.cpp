// The sharing frame's geometry: zones, clamping, moving and resizing.
#include "sharing/SharedFrameGeometry.h"

#include <cstdlib>

namespace sharedframe {

void ClampRect(FrameRect& rect, int minX, int maxX, int minY, int maxY)
{
    // The width shrinks by what is cut off, so the right edge stays put: x -4 and width 300 with
    // minX 6 become x 6 and width 290, both ending at 296.
    if (rect.x < minX) {
        rect.width -= minX - rect.x;
        rect.x = minX;
    }
    if (rect.y < minY) {
        rect.height -= minY - rect.y;
        rect.y = minY;
    }
    if (rect.x + rect.width - 1 > maxX)
        rect.width = maxX - rect.x;
    if (rect.y + rect.height - 1 > maxY)
        rect.height = maxY - rect.y;
    // Tested after the cuts, since these can leave a side short or even negative. The minimum wins
    // over minX when the limits lie closer together than kMinSide.
    if (rect.width < kMinSide) {
        rect.width = kMinSide;
        if (rect.x + kMinSide - 1 > maxX)
            rect.x = maxX - kMinSide;
    }
    if (rect.height < kMinSide) {
        rect.height = kMinSide;
        if (rect.y + kMinSide - 1 > maxY)
            rect.y = maxY - kMinSide;
    }
}

// Corners win over middles because left is tested first. Edge stretches between the zones also
// move the frame: at 812 by 612, the top middle covers x 403 to 409, so (100, 3) gives kZoneMove.
HitZone FindHitZone(int x, int y, int width, int height)
{
    const bool left = x <= kZoneDepth;
    const bool right = x >= width - kZoneDepth;
    const bool middle = std::abs(x - width / 2) <= kZoneHalfWidth;
    if (y <= kZoneDepth) {
        if (left)
            return kZoneTopLeft;
        if (middle)
            return kZoneTop;
        if (right)
            return kZoneTopRight;
    } else if (std::abs(y - height / 2) <= kZoneHalfWidth) {
        if (left)
            return kZoneLeft;
        if (right)
            return kZoneRight;
    } else if (y >= height - kZoneDepth) {
        if (left)
            return kZoneBottomLeft;
        if (middle)
            return kZoneBottom;
        if (right)
            return kZoneBottomRight;
    }
    return kZoneMove;
}

// The far limit is applied last, so a size beyond the limit gives a negative position: size 1036
// on 1024 ends at -12.
static int KeepInside(int position, int size, int limit)
{
    if (position < 0)
        position = 0;
    if (position + size > limit)
        position = limit - size;
    return position;
}

FrameRect MoveFrame(const FrameRect& frame, int dx, int dy, int screenWidth, int screenHeight)
{
    FrameRect moved = frame;
    // Each axis is held separately, so a frame stopped at one screen edge still slides along it.
    moved.x = KeepInside(frame.x + dx, frame.width, screenWidth);
    moved.y = KeepInside(frame.y + dy, frame.height, screenHeight);
    return moved;
}

FrameRect ResizeFrame(const FrameRect& frame, HitZone zone, int dx, int dy, int screenWidth, int screenHeight)
{
    // A corner zone sets two of these flags and kZoneMove none.
    const bool leftEdge = zone == kZoneTopLeft || zone == kZoneLeft || zone == kZoneBottomLeft;
    const bool rightEdge = zone == kZoneTopRight || zone == kZoneRight || zone == kZoneBottomRight;
    const bool topEdge = zone == kZoneTopLeft || zone == kZoneTop || zone == kZoneTopRight;
    const bool bottomEdge = zone == kZoneBottomLeft || zone == kZoneBottom || zone == kZoneBottomRight;
    FrameRect sized = frame;
    if (leftEdge) {
        sized.x += dx;
        sized.width -= dx;
    }
    if (rightEdge)
        sized.width += dx;
    if (topEdge) {
        sized.y += dy;
        sized.height -= dy;
    }
    if (bottomEdge)
        sized.height += dy;
    // Edges that were not dragged are clamped too: a frame moved to x 0 is cut to x 6 by its next
    // resize.
    ClampRect(sized, kBorderWidth, screenWidth - kBorderWidth, kBorderWidth, screenHeight - kBorderWidth);
    return sized;
}

FrameRect ShareArea(const FrameRect& frame)
{
    return {frame.x + kBorderWidth, frame.y + kBorderWidth, frame.width - 2 * kBorderWidth,
            frame.height - 2 * kBorderWidth};
}

// Exact inverse of ShareArea; an area at the screen's origin gives a frame at -6, -6.
FrameRect FrameAround(const FrameRect& area)
{
    return {area.x - kBorderWidth, area.y - kBorderWidth, area.width + 2 * kBorderWidth,
            area.height + 2 * kBorderWidth};
}

}  // namespace sharedframe
