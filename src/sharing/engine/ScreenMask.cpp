/*
 * Cuts rectangles against a list of masked parts and paints over the pixels under them. Everything
 * rests on SubtractRect: Outside applies it once for each part, Covers asks whether anything is
 * left, and Inside subtracts what Outside returned. Blank works on pixels directly, by clipping
 * each part to the rectangle. Edges are half-open throughout, so rectangles that merely touch do
 * not overlap.
 */
#include "sharing/engine/ScreenMask.h"

#include <algorithm>

namespace {

// The sums are computed as int, so a right or bottom edge beyond 65535 does not wrap.
bool Overlap(const TranscoderRect& a, const TranscoderRect& b)
{
    return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width &&
           b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TranscoderRect Make(int x, int y, int right, int bottom)
{
    return TranscoderRect{uint16_t(x), uint16_t(y), uint16_t(right - x), uint16_t(bottom - y)};
}

}  // namespace

// The strips above and below take the full width, those at the sides only the rows of the cut,
// which keeps the pieces apart. Cutting 40x50 at 20,30 from 100x100 at 0,0 leaves 100x30 on top,
// 100x20 at the bottom, 20x50 on the left and 40x50 on the right.
std::vector<TranscoderRect> SubtractRect(const TranscoderRect& rect, const TranscoderRect& cut)
{
    if (!Overlap(rect, cut))
        return rect.width > 0 && rect.height > 0 ? std::vector<TranscoderRect>{rect} : std::vector<TranscoderRect>{};
    const int left = rect.x, top = rect.y, right = rect.x + rect.width, bottom = rect.y + rect.height;
    const int cutLeft = std::max<int>(left, cut.x), cutTop = std::max<int>(top, cut.y);
    const int cutRight = std::min<int>(right, cut.x + cut.width), cutBottom = std::min<int>(bottom, cut.y + cut.height);
    std::vector<TranscoderRect> pieces;
    if (cutTop > top)
        pieces.push_back(Make(left, top, right, cutTop));
    if (cutBottom < bottom)
        pieces.push_back(Make(left, cutBottom, right, bottom));
    if (cutLeft > left)
        pieces.push_back(Make(left, cutTop, cutLeft, cutBottom));
    if (cutRight < right)
        pieces.push_back(Make(cutRight, cutTop, right, cutBottom));
    return pieces;
}

bool ScreenMask::Intersects(const TranscoderRect& rect) const
{
    return std::any_of(parts_.begin(), parts_.end(), [&](const TranscoderRect& p) { return Overlap(p, rect); });
}

bool ScreenMask::Covers(const TranscoderRect& rect) const { return Outside(rect).empty(); }

std::vector<TranscoderRect> ScreenMask::Outside(const TranscoderRect& rect) const
{
    std::vector<TranscoderRect> left{rect};
    for (const TranscoderRect& part : parts_) {
        std::vector<TranscoderRect> next;
        for (const TranscoderRect& piece : left)
            for (const TranscoderRect& rest : SubtractRect(piece, part))
                next.push_back(rest);
        left.swap(next);
    }
    // Without parts no subtraction has filtered the input, so an empty rect is removed here;
    // Covers is therefore true for it.
    left.erase(std::remove_if(left.begin(), left.end(),
                              [](const TranscoderRect& r) { return r.width == 0 || r.height == 0; }),
               left.end());
    return left;
}

// Clipping rect to each part would return shared areas twice where parts overlap; subtracting the
// outside pieces does not.
std::vector<TranscoderRect> ScreenMask::Inside(const TranscoderRect& rect) const
{
    std::vector<TranscoderRect> inside{rect};
    for (const TranscoderRect& outside : Outside(rect)) {
        std::vector<TranscoderRect> next;
        for (const TranscoderRect& piece : inside)
            for (const TranscoderRect& rest : SubtractRect(piece, outside))
                next.push_back(rest);
        inside.swap(next);
    }
    return inside;
}

void ScreenMask::Blank(const TranscoderRect& rect, unsigned char* pixels) const
{
    for (const TranscoderRect& part : parts_) {
        if (!Overlap(part, rect))
            continue;
        // Bounds are relative to rect, whose top left pixel is the first in the buffer. For rect
        // 200x100 at 100,50 and a part 100x30 at 250,40, x runs from 150 to 199 and y from 0 to
        // 19.
        const int x0 = std::max<int>(rect.x, part.x) - rect.x, x1 = std::min(rect.x + rect.width, part.x + part.width) - rect.x;
        const int y0 = std::max<int>(rect.y, part.y) - rect.y, y1 = std::min(rect.y + rect.height, part.y + part.height) - rect.y;
        for (int y = y0; y < y1; ++y) {
            unsigned char* p = pixels + (size_t(y) * rect.width + x0) * 4;
            for (int x = x0; x < x1; ++x, p += 4) {
                // kFill starts with red but the pixels start with blue, hence the reversed
                // indices.
                p[0] = kFill[2];
                p[1] = kFill[1];
                p[2] = kFill[0];
                p[3] = 0;
            }
        }
    }
}
