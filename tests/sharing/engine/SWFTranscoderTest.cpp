// The transcoder on its own: key frames, pixel layouts of the bitmaps, depths,
// the output buffer, the cursor store and input that must add nothing.
#include "SwfTestReader.h"

#include "sharing/engine/EngineLog.h"
#include "sharing/engine/SWFTranscoder.h"

#include <gtest/gtest.h>
#include <mutex>

namespace {

// Holds a lossless bitmap tag (code 20) split into its fields. The colours field stays 0 for true
// colour, so it can be compared directly with a case's palette count. The compressed field holds
// the rest of the body, including padding after the zlib stream.
struct Lossless {
    uint16_t id;
    int format;
    uint32_t width, height, colours;
    std::string compressed;
};

Lossless ReadLossless(const SwfTestTag& tag)
{
    const std::string& b = tag.body;
    Lossless l{static_cast<uint16_t>(U16At(b, 0)), static_cast<unsigned char>(b.at(2)), U16At(b, 3), U16At(b, 5), 0, {}};
    size_t data = 7;
    // A palette bitmap (format 3) has one more header byte, holding the number of colours less
    // one. Two colours are stored as 1, read back as 1 + 1 = 2, and the compressed data then
    // starts at offset 8 instead of 7.
    if (l.format == 3)
        l.colours = static_cast<unsigned char>(b.at(data++)) + 1u;
    l.compressed = b.substr(data);
    return l;
}

// Reads the depth of each placement (tag 26) in the order Tags() returns them. The body starts
// with one byte of flags, so the 16-bit depth is at offset 1 and the id of the placed character at
// offset 3.
std::vector<uint32_t> Depths(const SwfTestMovie& movie)
{
    std::vector<uint32_t> depths;
    for (const SwfTestTag* tag : movie.Tags(26))
        depths.push_back(U16At(tag->body, 1));
    return depths;
}

const unsigned char kRed[3] = {0xFF, 0, 0};

void FillAt(SWFTranscoder& t, uint16_t x, uint16_t y, uint16_t w, uint16_t h)
{
    t.FillRect(TranscoderRect{x, y, w, h}, 3, kRed);
}

// Collects engine log lines while it lives.
class LogLines {
public:
    // The sink is a plain function with no object to write to, so the lines live in a static list
    // that outlasts this object. Clearing it here keeps lines from an earlier test out of this
    // one's counts.
    LogLines() { previous_ = SetEngineLogSink(&LogLines::Sink); Lines().clear(); }
    ~LogLines() { SetEngineLogSink(previous_); }
    static std::vector<wxString>& Lines()
    {
        static std::vector<wxString> lines;
        return lines;
    }

private:
    static void Sink(const wxString& line) { Lines().push_back(line); }
    EngineLogSink previous_;
};

}  // namespace

// A movie passes as a key frame when it is asked for and its rectangles come within one pixel of
// all four edges. A claim that isn't met passes to the next movie and no further, which is why the
// movies of a case share one transcoder.
TEST(SWFTranscoder, KeyFramesNeedRectanglesReachingTheEdges)
{
    struct Rect {
        uint16_t x, y, w, h;
    };
    struct Movie {
        bool markKey;
        std::vector<Rect> rects;
        bool expectKey;
        bool sizeChange = false;  // the server's size arrives in the first message
    };
    struct Case {
        const char* name;
        // In the second case the rectangles end at 400 + 623 = 1023 and 300 + 467 = 767, one pixel
        // short of 1024 and 768, and begin at 1,1. They leave large areas uncovered and still
        // pass, because the edges are what counts, not the area between them.
        std::vector<Movie> movies;  // on one transcoder of the first size, 1024 x 768, in order
    } cases[] = {
        {"full cover", {{true, {{0, 0, 1024, 768}}, true}}},
        {"within one pixel of each edge", {{true, {{1, 1, 512, 384}, {400, 300, 623, 467}}, true}}},
        {"two pixels short on the right", {{true, {{0, 0, 1022, 768}}, false}}},
        {"not asked for", {{false, {{0, 0, 1024, 768}}, false}}},
        {"middle only, claim carried once",
         {{true, {{100, 100, 50, 50}}, false}, {false, {{0, 0, 1024, 768}}, true}}},
        {"carry used up by a second short movie",
         {{true, {{100, 100, 50, 50}}, false}, {false, {{100, 100, 50, 50}}, false},
          {false, {{0, 0, 1024, 768}}, false}}},
        {"carry cleared by a key frame",
         {{true, {{100, 100, 50, 50}}, false}, {true, {{0, 0, 1024, 768}}, true},
          {false, {{0, 0, 1024, 768}}, false}}},
        {"new size asks for a key frame", {{false, {{0, 0, 800, 600}}, true, true}}},
        {"new size, rectangles short of its bottom", {{false, {{0, 0, 800, 500}}, false, true}}},
    };
    for (const Case& c : cases) {
        SWFTranscoder t;
        size_t index = 0;
        for (const Movie& m : c.movies) {
            const SwfTestMovie movie = ParseSwf(RunCycle(t, [&](SWFTranscoder& tr) {
                for (int message = 0; message < 10; ++message) {
                    if (message == 0 && m.sizeChange)
                        tr.SetFrameSize(800, 600);
                    // The claim is made with the first message and followed by nine calls with
                    // false. Those calls must not withdraw it, or the full cover case would end
                    // without a key frame.
                    tr.MarkKeyFrame(m.markKey && message == 0);
                    if (message == 0)
                        for (const Rect& r : m.rects)
                            FillAt(tr, r.x, r.y, r.w, r.h);
                    tr.EndUpdate();
                }
            }));
            EXPECT_EQ(t.IsKeyFrame(), m.expectKey) << c.name << ", movie " << index;
            // Ten EndUpdate() calls give ten ShowFrame tags, and a key frame movie carries one
            // more. The frame count in the header has to include that extra one.
            EXPECT_EQ(movie.ShowFrames(), m.expectKey ? 11 : 10) << c.name << ", movie " << index;
            EXPECT_EQ(movie.frameCount, movie.ShowFrames()) << c.name;
            ++index;
        }
    }
}

TEST(SWFTranscoder, CycleWithoutRectanglesIsStillAMovie)
{
    SWFTranscoder t;
    const SwfTestMovie movie = ParseSwf(RunCycle(t, [](SWFTranscoder& tr) {
        for (int i = 0; i < 10; ++i)
            tr.EndUpdate();
    }));
    EXPECT_EQ(movie.tags.size(), 10u);
    EXPECT_EQ(movie.frameCount, 10);
    // The sum is 21 header bytes for a frame of 1024 x 768, ten ShowFrame tags of two bytes each
    // and three closing bytes, 44 in all. A different frame size can change the header's length.
    EXPECT_EQ(movie.bytes.size(), 21u + 10 * 2 + 3);
    // The cycle has already finished its movie, so a second FinishMovie() has nothing to close and
    // returns a length of 0.
    EXPECT_EQ(t.FinishMovie(), 0u) << "no movie begun";
}

TEST(SWFTranscoder, PixelLayoutsOfTheBitmaps)
{
    // A palette entry keeps red in its lowest byte: 0x00332211 must come out as the bytes 11 22
    // 33.
    const uint32_t twoColours[2] = {0x00332211, 0x00665544};
    const uint32_t threeColours[3] = {0x00030201, 0x00060504, 0x00090807};
    struct Case {
        const char* name;
        TranscoderRect rect;
        std::string pixels;
        int paletteCount;
        const uint32_t* palette;
        int format;
        // What the compressed data must inflate to. In the two-colour case A0 is 101 in its top
        // three bits, giving the index bytes 01 00 01 plus one zero to fill the row to four; 40 is
        // 010, giving 00 01 00 and a zero. The palette's six bytes come before the rows.
        std::string inflated;
    } cases[] = {
        {"32-bit pixel reversed", {0, 0, 1, 1}, FromHexText("10 20 30 40"), 0, nullptr, 5, FromHexText("40 30 20 10")},
        {"24-bit pixel widened", {0, 0, 2, 1}, FromHexText("10 20 30 A1 B2 C3"), 0, nullptr, 5,
         FromHexText("FF 10 20 30 FF A1 B2 C3")},
        {"two colours, width 3: rows of 4 index bytes", {0, 0, 3, 2}, FromHexText("A0 40"), 2, twoColours, 3,
         FromHexText("11 22 33 44 55 66 01 00 01 00 00 01 00 00")},
        {"three colours, width 5: rows padded to 8", {0, 0, 5, 1}, FromHexText("00 01 02 01 00"), 3, threeColours, 3,
         FromHexText("01 02 03 04 05 06 07 08 09 00 01 02 01 00 00 00 00")},
    };
    for (const Case& c : cases) {
        SWFTranscoder t;
        const SwfTestMovie movie = ParseSwf(RunCycle(t, [&](SWFTranscoder& tr) {
            tr.BitmapRect(c.rect, c.pixels.size(), reinterpret_cast<const unsigned char*>(c.pixels.data()),
                          c.paletteCount, c.palette);
        }));
        const auto bitmaps = movie.Tags(20);
        ASSERT_EQ(bitmaps.size(), 1u) << c.name;
        const Lossless l = ReadLossless(*bitmaps[0]);
        EXPECT_EQ(l.format, c.format) << c.name;
        EXPECT_EQ(l.width, c.rect.width) << c.name;
        EXPECT_EQ(l.height, c.rect.height) << c.name;
        EXPECT_EQ(l.colours, static_cast<uint32_t>(c.paletteCount)) << c.name;
        EXPECT_EQ(ToHexText(Inflate(l.compressed)), ToHexText(c.inflated)) << c.name;
        // Short compressed data is padded with zero bytes after the stream.
        EXPECT_EQ(l.compressed.size(), 64u) << c.name;
        EXPECT_EQ(l.compressed.back(), '\0') << c.name;
    }
}

TEST(SWFTranscoder, RectanglesBecomeBitmapShapeAndPlacement)
{
    SWFTranscoder t;
    // Only the start and end markers are JPEG here. The text between them shows that this path
    // passes the data on without decoding it.
    const std::string jpeg = "\xFF\xD8 not decoded here \xFF\xD9";
    const std::string pixels(16 * 4, '\x7F');
    const SwfTestMovie movie = ParseSwf(RunCycle(t, [&](SWFTranscoder& tr) {
        tr.JpegRect({10, 20, 30, 40}, jpeg.size(), reinterpret_cast<const unsigned char*>(jpeg.data()));
        tr.BitmapRect({0, 0, 4, 4}, pixels.size(), reinterpret_cast<const unsigned char*>(pixels.data()), 0, nullptr);
        FillAt(tr, 5, 5, 1, 1);
        tr.EndUpdate();
    }));
    std::vector<int> codes;
    for (const SwfTestTag& tag : movie.tags)
        codes.push_back(tag.code);
    // The JPEG gives its bitmap (21), a shape (2) and a placement (26); the pixels give 20, 2 and
    // 26. The plain fill needs no bitmap, so it adds just 2 and 26 before the ShowFrame (1).
    EXPECT_EQ(codes, (std::vector<int>{21, 2, 26, 20, 2, 26, 2, 26, 1}));
    // The bitmap's id comes before its shape's, and each placement names the
    // shape just defined, one depth above the one before.
    const uint32_t jpegId = U16At(movie.tags[0].body, 0), shapeId = U16At(movie.tags[1].body, 0);
    // Ids are 16 bits wide. The cast makes the sum wrap as they do, so 65535 would be followed by
    // 0 rather than 65536.
    EXPECT_EQ(static_cast<uint16_t>(jpegId + 1), shapeId);
    EXPECT_EQ(U16At(movie.tags[2].body, 3), shapeId);
    // Offset 11 belongs to this rectangle. Its lower edge, 60 pixels or 1200 twips, needs 12
    // signed bits, so the bounds take 5 + 4 x 12 = 53 bits, or 7 bytes. With two bytes of id
    // before them and the fill count and fill type after them, the bitmap id starts at 11. Other
    // coordinates can move it.
    EXPECT_EQ(U16At(movie.tags[1].body, 11), jpegId) << "the shape fills with the JPEG bitmap";
    const auto depths = Depths(movie);
    ASSERT_EQ(depths.size(), 3u);
    EXPECT_EQ(depths[1], depths[0] + 1);
    EXPECT_EQ(depths[2], depths[1] + 1);
}

TEST(SWFTranscoder, OutputBufferHoldsExactlyTheMovieAndGrows)
{
    SWFTranscoder t;
    std::string noisy(200 * 200 * 4, '\0');
    uint32_t seed = 12345;
    for (char& c : noisy)
        c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 24);
    const std::string big = RunCycle(t, [&](SWFTranscoder& tr) {
        tr.BitmapRect({0, 0, 200, 200}, noisy.size(), reinterpret_cast<const unsigned char*>(noisy.data()), 0, nullptr);
        tr.EndUpdate();
    });
    EXPECT_GT(big.size(), SWFTranscoder::kInitialBufferSize);
    EXPECT_GE(t.GetCapacity(), big.size());
    const SwfTestMovie movie = ParseSwf(big);
    ASSERT_EQ(movie.Tags(20).size(), 1u);
    EXPECT_TRUE(movie.Tags(20)[0]->longForm);

    // The next movie starts in a fresh buffer of the first size.
    const std::string small = RunCycle(t, [](SWFTranscoder& tr) { tr.EndUpdate(); });
    // 21 header bytes, one two-byte ShowFrame and three closing bytes. The exact size also shows
    // that nothing of the big movie is left in front of or behind this one.
    EXPECT_EQ(small.size(), 26u);
    EXPECT_EQ(t.GetCapacity(), SWFTranscoder::kInitialBufferSize);
    t.Clear();
    EXPECT_EQ(t.GetSize(), 0u);
}

TEST(SWFTranscoder, InputThatDoesNotFitAddsNothing)
{
    // The 64 bytes are longer than any length in the table, and the 300 palette entries exceed the
    // largest count, 257. Should a case be accepted by mistake, the test fails on its tag count
    // and not by reading past the arrays.
    const std::string data(64, '\x11');
    const uint32_t palette[300] = {};
    struct Case {
        const char* name;
        TranscoderRect rect;
        uint32_t length;
        int paletteCount;
        const uint32_t* palette;
    } cases[] = {
        {"true colour, 2 bytes a pixel", {0, 0, 4, 4}, 32, 0, nullptr},
        {"true colour, one byte short of 3 a pixel", {0, 0, 3, 1}, 8, 0, nullptr},
        {"true colour, one byte over 4 a pixel", {0, 0, 3, 1}, 13, 0, nullptr},
        {"palette rows shorter than the rectangle", {0, 0, 8, 8}, 63, 3, palette},
        {"1-bit rows shorter than the rectangle", {0, 0, 17, 21}, 62, 2, palette},
        {"more colours than one byte counts", {0, 0, 4, 4}, 16, 257, palette},
        {"palette count without a palette", {0, 0, 4, 4}, 16, 4, nullptr},
        {"empty rectangle", {5, 5, 0, 4}, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SWFTranscoder t;
        const SwfTestMovie movie = ParseSwf(RunCycle(t, [&](SWFTranscoder& tr) {
            tr.BitmapRect(c.rect, c.length, reinterpret_cast<const unsigned char*>(data.data()), c.paletteCount,
                          c.palette);
            tr.EndUpdate();
        }));
        // The one tag is the ShowFrame from EndUpdate(): a rejected rectangle leaves no bitmap,
        // shape or placement behind, and the update still counts as a frame.
        EXPECT_EQ(movie.tags.size(), 1u) << c.name;
    }
    SWFTranscoder t;
    const SwfTestMovie movie = ParseSwf(RunCycle(t, [&](SWFTranscoder& tr) {
        tr.FillRect({0, 0, 4, 4}, 2, kRed);
        tr.FillRect({0, 0, 0, 0}, 3, kRed);
        tr.JpegRect({0, 0, 4, 4}, 0, kRed);
        tr.EndUpdate();
    }));
    EXPECT_EQ(movie.tags.size(), 1u) << "short colour, empty fill, empty JPEG";
}

TEST(SWFTranscoder, FailedCompressionIsLoggedAndAddsNoBitmap)
{
    LogLines log;
    auto previous = SwfLosslessBitmap::SetCompressor(
        [](const unsigned char*, size_t, std::vector<unsigned char>&) { return false; });
    SWFTranscoder t;
    const std::string pixels(4 * 4 * 4, '\x22');
    const SwfTestMovie movie = ParseSwf(RunCycle(t, [&](SWFTranscoder& tr) {
        tr.BitmapRect({7, 8, 4, 4}, pixels.size(), reinterpret_cast<const unsigned char*>(pixels.data()), 0, nullptr);
        tr.EndUpdate();
    }));
    // The compressor is shared by all transcoders, so it is put back before the checks. A failing
    // ASSERT leaves the test at once and would otherwise pass the failing compressor on to the
    // tests that follow.
    SwfLosslessBitmap::SetCompressor(previous);
    EXPECT_EQ(movie.tags.size(), 1u);
    ASSERT_EQ(LogLines::Lines().size(), 1u);
    EXPECT_EQ(LogLines::Lines()[0], "Couldn't compress the pixels of the 4x4 rectangle at 7,8.");
}

TEST(SWFTranscoder, StoresTheCursorShapeAndPosition)
{
    SWFTranscoder t;
    // -1 stands for a position that has not been sent yet, which keeps it apart from a cursor at
    // 0.
    EXPECT_EQ(t.CursorX(), -1);
    // 3 x 2: bitmap rows 101, 010; mask rows 110, 011.
    const std::string data = FromHexText("FF 00 00 00 00 FF A0 40 C0 60");
    // The ten bytes are three for the foreground, three for the background, then two bitmap rows
    // and two mask rows of one byte each, since 3 pixels fit in a byte.
    t.CursorShape(1, 1, 3, 2, data.size(), reinterpret_cast<const unsigned char*>(data.data()));
    t.CursorPos(100, 200);
    EXPECT_EQ(t.CursorWidth(), 3);
    // A pixel outside the mask is 2 whatever its bitmap bit; inside the mask, 1 is the foreground
    // and 0 the background. The first row has bitmap 101 and mask 110: the pixels give 1, 0 and,
    // with the mask bit clear, 2.
    EXPECT_EQ(t.CursorImage(), (std::vector<uint8_t>{1, 0, 2, 2, 1, 0}));
    EXPECT_EQ(t.CursorForeground(), 0xFFFF0000u);
    EXPECT_EQ(t.CursorBackground(), 0xFF0000FFu);
    EXPECT_EQ(t.CursorX(), 100);
    EXPECT_EQ(t.CursorY(), 200);
    // Data shorter than its rows keeps no cursor.
    t.CursorShape(0, 0, 16, 16, data.size(), reinterpret_cast<const unsigned char*>(data.data()));
    // A 16 x 16 cursor needs 6 colour bytes and twice 16 rows of 2 bytes, 70 in all, and ten are
    // given. The shape stored before has to go as well, not stay in use.
    EXPECT_TRUE(t.CursorImage().empty());
    EXPECT_EQ(t.CursorWidth(), 0);
}
