// The sharing frame's zones, clamping, moving and resizing, as tables.
#include "sharing/SharedFrameGeometry.h"

#include <gtest/gtest.h>

using namespace sharedframe;

namespace {

struct ClampCase {
    const char* name;
    FrameRect in;
    // The max bounds are exclusive: x + width may equal maxX, as in 700 + 318 = 1018.
    int minX, maxX, minY, maxY;
    FrameRect out;
};

// An edge beyond a bound is cut off while the opposite edge stays: x 0 with width 400 becomes x 6
// with width 394, still ending at 400. A measure under 240 then grows to 240 and moves back if it
// would pass the max: 800 + 400 is cut to 1018, leaving 218, so the width becomes 240 and x 1018 -
// 240 = 778.
TEST(SharedFrameGeometry, ClampRectTable)
{
    const ClampCase cases[] = {
        {"inside stays", {100, 100, 400, 300}, 6, 1018, 6, 762, {100, 100, 400, 300}},
        {"left of min cut off", {0, 100, 400, 300}, 6, 1018, 6, 762, {6, 100, 394, 300}},
        {"above min cut off", {100, -20, 400, 300}, 6, 1018, 6, 762, {100, 6, 400, 274}},
        {"right past max cut", {700, 100, 400, 300}, 6, 1018, 6, 762, {700, 100, 318, 300}},
        {"cut below minimum moves back", {800, 100, 400, 300}, 6, 1018, 6, 762, {778, 100, 240, 300}},
        {"bottom past max cut", {100, 500, 400, 300}, 6, 1018, 6, 762, {100, 500, 400, 262}},
        {"narrow grows to 240", {100, 100, 100, 300}, 6, 1018, 6, 762, {100, 100, 240, 300}},
        {"low grows to 240", {100, 100, 300, 10}, 6, 1018, 6, 762, {100, 100, 300, 240}},
        {"narrow at right edge moves back", {900, 100, 50, 300}, 6, 1018, 6, 762, {778, 100, 240, 300}},
        {"low at bottom edge moves back", {100, 700, 300, 30}, 6, 1018, 6, 762, {100, 522, 300, 240}},
        {"exactly 240 kept", {6, 6, 240, 240}, 6, 1018, 6, 762, {6, 6, 240, 240}},
        {"window bigger than screen", {-10, -10, 1100, 900}, 0, 1024, 0, 768, {0, 0, 1024, 768}},
        {"window off screen left", {-300, 50, 200, 200}, 0, 1024, 0, 768, {0, 50, 240, 240}},
    };
    for (const auto& c : cases) {
        FrameRect r = c.in;
        // ClampRect changes its argument in place, so each round works on a copy of the const row.
        ClampRect(r, c.minX, c.maxX, c.minY, c.maxY);
        EXPECT_EQ(r, c.out) << c.name << ": got " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
}

// Neighbouring points pin the zones' borders. Along the top, the left corner takes x 0 to 7, the
// middle handle 203 to 209 (206 plus or minus 3) and the right corner 405 to 411; at 8, 202, 210
// and 404 the frame is moved instead, as it is from the inside.
TEST(SharedFrameGeometry, HitZoneTable)
{
    // A 412 x 312 frame: middles at x 206 and y 156.
    const int w = 412, h = 312;
    const struct {
        int x, y;
        HitZone zone;
    } cases[] = {
        {0, 0, kZoneTopLeft},        {7, 7, kZoneTopLeft},       {8, 7, kZoneMove},
        {7, 8, kZoneMove},           {203, 0, kZoneTop},         {209, 7, kZoneTop},
        {210, 0, kZoneMove},         {202, 0, kZoneMove},        {405, 0, kZoneTopRight},
        {404, 0, kZoneMove},         {411, 7, kZoneTopRight},    {0, 153, kZoneLeft},
        {7, 159, kZoneLeft},         {0, 160, kZoneMove},        {405, 156, kZoneRight},
        {206, 156, kZoneMove},       {0, 305, kZoneBottomLeft},  {0, 304, kZoneMove},
        {206, 311, kZoneBottom},     {411, 311, kZoneBottomRight}, {100, 311, kZoneMove},
        {200, 100, kZoneMove},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindHitZone(c.x, c.y, w, h), c.zone) << c.x << "," << c.y;
}

// A move keeps the size and limits the offset instead. The far stops are the screen less the
// frame, 1024 - 412 = 612 and 768 - 312 = 456; unlike a resize, a move may reach the screen's very
// edge.
TEST(SharedFrameGeometry, MoveKeepsWholeFrameOnScreen)
{
    const FrameRect frame{100, 100, 412, 312};
    const struct {
        int dx, dy;
        FrameRect out;
    } cases[] = {
        {10, -20, {110, 80, 412, 312}},
        {-500, 0, {0, 100, 412, 312}},
        {0, -500, {100, 0, 412, 312}},
        {900, 0, {612, 100, 412, 312}},
        {0, 900, {100, 456, 412, 312}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoveFrame(frame, c.dx, c.dy, 1024, 768), c.out) << c.dx << "," << c.dy;
}

// A handle moves only the edges it names: from the top left, an offset of 10 puts x at 110 and
// takes 10 off the width, so the right edge remains at 512. The middle handles ignore the offset
// along their own edge.
TEST(SharedFrameGeometry, ResizeByZoneTable)
{
    const FrameRect frame{100, 100, 412, 312};
    const struct {
        HitZone zone;
        int dx, dy;
        FrameRect out;
    } cases[] = {
        {kZoneTopLeft, 10, 20, {110, 120, 402, 292}},
        {kZoneTop, 10, 20, {100, 120, 412, 292}},
        {kZoneTopRight, 10, 20, {100, 120, 422, 292}},
        {kZoneLeft, -10, 20, {90, 100, 422, 312}},
        {kZoneRight, 10, 20, {100, 100, 422, 312}},
        {kZoneBottomLeft, 10, 20, {110, 100, 402, 332}},
        {kZoneBottom, 10, 20, {100, 100, 412, 332}},
        {kZoneBottomRight, 10, 20, {100, 100, 422, 332}},
        // Below the minimum: 240 outside measure.
        {kZoneBottomRight, -300, -300, {100, 100, 240, 240}},
        // Past the screen edges: the frame stays 6 pixels inside.
        {kZoneTopLeft, -200, -200, {6, 6, 506, 406}},
        {kZoneBottomRight, 1000, 1000, {100, 100, 918, 662}},
    };
    for (const auto& c : cases) {
        const FrameRect r = ResizeFrame(frame, c.zone, c.dx, c.dy, 1024, 768);
        EXPECT_EQ(r, c.out) << "zone " << c.zone << ": got " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
}

// Six pixels come off each side, so 1036 - 12 = 1024 and 780 - 12 = 768. FrameAround must undo
// ShareArea exactly, also for a frame that starts off the screen.
TEST(SharedFrameGeometry, ShareAreaIsFrameLessRing)
{
    const FrameRect frame{-6, -6, 1036, 780};
    EXPECT_EQ(ShareArea(frame), (FrameRect{0, 0, 1024, 768}));
    EXPECT_EQ(FrameAround(ShareArea(frame)), frame);
}

}  // namespace
