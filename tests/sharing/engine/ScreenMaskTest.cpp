// The parts of the screen a movie must leave out: every kind of rectangle the
// server sends (fills, true-colour and palette pixels, JPEG pictures), partly
// or wholly under a left-out part, as ffmpeg decodes the movie: the part
// shows the plain fill and nothing of the picture, the rest the picture.
#include "SwfScreen.h"

#include "sharing/engine/SWFTranscoder.h"
#include "sharing/engine/UpdateRecorder.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/imagjpeg.h>
#include <wx/mstream.h>

namespace {

constexpr int kWidth = 64, kHeight = 48;
// Both pictures keep blue constant, at 0x30 and 0xC0, so neither can produce this grey. Even with
// the tolerance of 24 used for JPEG, 0xC0 stays 64 away from 0x80.
constexpr uint32_t kGrey = 0x808080;

// The picture the server shows: no pixel of it is the fill's grey.
uint32_t Picture(int x, int y) { return uint32_t(0x20 + x * 3) << 16 | uint32_t(0xE0 - y * 2) << 8 | 0x30; }

// A smooth picture for JPEG, so that its pixels come back close.
uint32_t Smooth(int x, int y) { return uint32_t(0x40 + x) << 16 | uint32_t(0x30 + y) << 8 | 0xC0; }

// The ways a rectangle can be sent. All but kFill send the bytes made by Pixels(), and Expected()
// has to be kept in step with it for each kind.
enum class Kind { kFill, kBgrx, kRgb, kTwoColours, kPalette, kJpeg };

// The palette stays empty for kinds without one; the test then passes a count of 0 and a null
// pointer. Expected() reads the palette back to find the colours of indexed pixels.
struct Sent {
    std::vector<unsigned char> bytes;
    std::vector<uint32_t> palette;
};

// The rectangle's pixels as the server sends them in the kind's layout.
Sent Pixels(Kind kind, const TranscoderRect& r)
{
    Sent s;
    if (kind == Kind::kJpeg) {
        // wxImage can't save a JPEG before its handler is registered. The handler list is global
        // and owns what is added, so the check keeps later cases from adding another.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
            wxImage::AddHandler(new wxJPEGHandler);
        wxImage image(r.width, r.height);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                // The colour comes from the position on the screen, not inside the rectangle, so a
                // piece drawn in the wrong place shows wrong colours.
                const uint32_t c = Smooth(r.x + x, r.y + y);
                image.SetRGB(x, y, c >> 16, c >> 8 & 0xFF, c & 0xFF);
            }
        image.SetOption(wxIMAGE_OPTION_QUALITY, 95);
        wxMemoryOutputStream out;
        EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_JPEG));
        s.bytes.resize(out.GetSize());
        out.CopyTo(s.bytes.data(), s.bytes.size());
        return s;
    }
    if (kind == Kind::kTwoColours || kind == Kind::kPalette) {
        // Palette entries hold red in their lowest byte.
        for (int i = 0; i < (kind == Kind::kTwoColours ? 2 : 7); ++i) {
            const uint32_t c = Picture(i * 9, i * 5);
            // Red and blue change places. Picture(0, 0) is 0x20E030 and becomes the entry
            // 0x30E020.
            s.palette.push_back((c >> 16) | (c & 0xFF00) | (c & 0xFF) << 16);
        }
        const int rowBytes = kind == Kind::kTwoColours ? (r.width + 7) / 8 : r.width;
        s.bytes.assign(size_t(rowBytes) * r.height, 0);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                // The indices run in diagonal stripes, so neighbours differ both across and down.
                // A piece cut one pixel off in either direction then shows other colours than
                // expected.
                const int index = (x + y) % int(s.palette.size());
                // With two colours the leftmost pixel takes the highest bit: x = 0 is shifted by 7
                // into byte 0, x = 9 by 6 into byte 1. The bits are OR-ed in, which relies on the
                // bytes having been set to 0.
                if (kind == Kind::kTwoColours)
                    s.bytes[y * rowBytes + x / 8] |= uint8_t(index << (7 - x % 8));
                else
                    s.bytes[y * rowBytes + x] = uint8_t(index);
            }
        return s;
    }
    // Two layouts are made here: blue, green, red and a zero byte, or red, green, blue. A fill
    // also ends up here, but the test sends its colour and leaves these bytes unused.
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const uint32_t c = Picture(r.x + x, r.y + y);
            if (kind == Kind::kBgrx)
                s.bytes.insert(s.bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
            else
                s.bytes.insert(s.bytes.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
    return s;
}

// What the pixel at (x, y) of the rectangle shows when it is not left out.
uint32_t Expected(Kind kind, const TranscoderRect& r, const Sent& s, int x, int y)
{
    // x and y are screen coordinates, as the picture functions take them. Just the palette kinds
    // subtract the rectangle's corner, because Pixels() counts their index from there.
    switch (kind) {
    case Kind::kFill:
        return Picture(0, 0);
    case Kind::kJpeg:
        return Smooth(x, y);
    case Kind::kTwoColours:
    case Kind::kPalette: {
        const uint32_t e = s.palette[((x - r.x) + (y - r.y)) % s.palette.size()];
        return (e & 0xFF) << 16 | (e & 0xFF00) | (e >> 16 & 0xFF);
    }
    default:
        return Picture(x, y);
    }
}

// Compares channel by channel. The bytes are turned into int first, since an unsigned difference
// below zero would wrap to a huge value.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}

}  // namespace

TEST(ScreenMask, LeftOutPartsShowTheFillAndNothingOfThePicture)
{
    // Covers x 8 to 47 and y 6 to 35. The parts below are placed against these edges: the part
    // starting at y = 40 misses the rectangle, and the one at 44,33 of 4 x 3 fills its lower right
    // corner exactly.
    const TranscoderRect rect{8, 6, 40, 30};
    struct Case {
        const char* name;
        Kind kind;
        std::vector<TranscoderRect> parts;
        // A JPEG that no part touches stays a JPEG. With a part inside it the count is 0, yet the
        // rest must still show the picture, so those pixels have to reach the movie in another
        // form.
        int jpegs;  // JPEG pictures the movie keeps
    } const cases[] = {
        {"fill, nothing left out", Kind::kFill, {}, 0},
        {"fill, a corner and a band left out", Kind::kFill, {{0, 0, 20, 16}, {30, 20, 34, 4}}, 0},
        {"true colour, a part inside", Kind::kBgrx, {{20, 10, 9, 7}}, 0},
        {"three-byte colour, overlapping parts", Kind::kRgb, {{4, 4, 20, 20}, {10, 10, 30, 10}}, 0},
        {"two colours, a part across the edge", Kind::kTwoColours, {{40, 0, 30, 48}}, 0},
        {"palette, two parts", Kind::kPalette, {{8, 6, 3, 3}, {44, 33, 4, 3}}, 0},
        {"JPEG, nothing left out", Kind::kJpeg, {{0, 40, 64, 8}}, 1},
        {"JPEG, a part inside", Kind::kJpeg, {{16, 12, 12, 10}}, 0},
        {"JPEG, all left out", Kind::kJpeg, {{0, 0, 64, 48}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SWFTranscoder swf;
        swf.Init();
        swf.SetFrameSize(kWidth, kHeight);
        UpdateRecorder recorder(swf);
        swf.BeginMovie();
        recorder.StartRecording();
        // The whole frame first, so that the movie is a key frame and every
        // pixel outside the rectangle is known.
        const unsigned char black[3] = {0, 0, 0};
        recorder.FillRect({0, 0, kWidth, kHeight}, 3, black);
        const Sent sent = Pixels(c.kind, rect);
        const uint32_t fill = Picture(0, 0);
        const unsigned char colour[3] = {uint8_t(fill >> 16), uint8_t(fill >> 8), uint8_t(fill)};
        switch (c.kind) {
        case Kind::kFill:
            recorder.FillRect(rect, 3, colour);
            break;
        case Kind::kJpeg:
            recorder.JpegRect(rect, uint32_t(sent.bytes.size()), sent.bytes.data());
            break;
        // The remaining kinds differ in their arguments alone. A palette count of 0 means true
        // colour, and the length tells the two layouts apart: 40 x 30 pixels are 4800 bytes at
        // four a pixel and 3600 at three.
        default:
            recorder.BitmapRect(rect, uint32_t(sent.bytes.size()), sent.bytes.data(), int(sent.palette.size()),
                                sent.palette.empty() ? nullptr : sent.palette.data());
        }
        // Nothing reaches the movie before the parts are known.
        EXPECT_EQ(swf.HasRectangles(), false);
        recorder.EndUpdate();
        // The order matters: the update is recorded and ended first, then Replay() sends it
        // through the mask into the open movie, and FinishMovie() closes it. The mask is built
        // last, as the parts are known only after the rectangles have come in.
        const ScreenMask mask(c.parts);
        recorder.Replay(mask);
        const uint32_t length = swf.FinishMovie();
        ASSERT_GT(length, 0u);
        SwfScreen screen;
        ASSERT_TRUE(screen.Show(std::string(reinterpret_cast<const char*>(swf.GetBuffer()), length), true));
        ASSERT_EQ(screen.width, kWidth);
        ASSERT_TRUE(screen.Covered());
        EXPECT_EQ(screen.jpegs, c.jpegs);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t shown = screen.pixels[size_t(y) * kWidth + x];
                const bool inRect = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
                const bool leftOut = mask.Intersects(TranscoderRect{uint16_t(x), uint16_t(y), 1, 1});
                // The mask is asked first because it applies to the whole screen, including the
                // black around the rectangle. Pixels outside both keep the 0 of the first fill.
                const uint32_t expected = leftOut ? kGrey : inRect ? Expected(c.kind, rect, sent, x, y) : 0;
                // Just the visible pixels of a JPEG may differ, by up to 24 a channel, because its
                // coding loses detail. A left-out pixel must be the exact grey even there; a near
                // match could hide traces of the picture.
                const bool ok = leftOut || !inRect || c.kind != Kind::kJpeg ? shown == expected
                                                                             : Near(shown, expected, 24);
                // All wrong pixels are counted but the first five alone are reported, so a
                // misplaced piece doesn't fill the log with hundreds of lines.
                if (!ok && ++wrong <= 5)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << shown << " for " << expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ScreenMask, RectanglePiecesCoverTheRectangleOnce)
{
    const TranscoderRect rect{10, 10, 30, 20};
    // In order: no mask, one covering all, a hole inside, two crossing bands, and two overlapping
    // parts over the corner. In the last two, some pixels lie under two parts and must still be in
    // a single piece.
    const std::vector<std::vector<TranscoderRect>> masks = {
        {}, {{0, 0, 100, 100}}, {{15, 12, 5, 5}}, {{0, 15, 100, 2}, {20, 0, 3, 100}}, {{5, 5, 10, 10}, {8, 8, 10, 10}},
    };
    for (const auto& parts : masks) {
        const ScreenMask mask(parts);
        std::vector<int> count(100 * 100, 0);
        const std::vector<TranscoderRect> outside = mask.Outside(rect), inside = mask.Inside(rect);
        for (const auto& list : {outside, inside})
            for (const TranscoderRect& p : list)
                for (int y = p.y; y < p.y + p.height; ++y)
                    for (int x = p.x; x < p.x + p.width; ++x)
                        ++count[y * 100 + x];
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const bool inRect = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
                // A count of 0 inside the rectangle is a gap, 2 is an overlap, and anything but 0
                // outside it is a piece that reaches too far.
                ASSERT_EQ(count[y * 100 + x], inRect ? 1 : 0) << x << "," << y;
            }
        // The counts don't tell which list a pixel came from. These checks do: a piece outside may
        // not touch any part, and a piece inside must lie wholly under the mask.
        for (const TranscoderRect& p : outside)
            EXPECT_FALSE(mask.Intersects(p));
        for (const TranscoderRect& p : inside)
            EXPECT_TRUE(mask.Covers(p));
    }
}
