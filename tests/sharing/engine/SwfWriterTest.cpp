// The movie writer's byte layouts: bit writer, tag headers, movie header,
// placement and shape records, chunk splicing and character ids.
#include "SwfTestReader.h"

#include "sharing/engine/SWFTranscoder.h"
#include "sharing/engine/SwfJpegBitmap.h"
#include "sharing/engine/SwfMovie.h"
#include "sharing/engine/SwfShape.h"
#include "sharing/engine/SwfStream.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace {

// Compares what the movie writer's classes put out with expected byte layouts, mostly as hex text.
// Small builders write into a SwfStream that Finished copies into a string, while the movie header
// goes straight into a buffer of the size the movie asks for and the depths are read back from
// parsed movies. Builders whose expected bytes hold a character id set the shared id counter
// first, so earlier cases don't affect them. The JPEG, thread and long-edge tests stand apart from
// the table, the last decoding edge records bit by bit.
std::string Finished(SwfStream& stream)
{
    std::string out(stream.TotalLength(), '\0');
    // CopyOut must report the same size as TotalLength, since the buffer was sized from the
    // latter.
    EXPECT_EQ(stream.CopyOut(reinterpret_cast<unsigned char*>(&out[0])), out.size());
    return out;
}

// Keeps at most six bytes, the size of a long tag header. The first word is code * 64 + length, so
// code 2 with 62 bytes is 190, or BE 00. A length field of 63 marks the long form, so a body of
// exactly 63 bytes already needs the extra 32-bit length.
std::string TagWithBody(int code, size_t length)
{
    SwfStream body;
    for (size_t i = 0; i < length; ++i)
        body.WriteU8(0xAA);
    SwfStream stream;
    stream.AppendTag(code, body.TotalLength(), &body);
    return Finished(stream).substr(0, 6);
}

std::string Header(uint32_t fileLength, uint32_t width, uint32_t height, uint16_t frames)
{
    SwfMovie movie;
    // The frame count isn't handed to WriteHeader, so it has to come from these tags: ten of them
    // give 0A 00.
    for (uint16_t i = 0; i < frames; ++i)
        movie.AddTag(std::make_unique<SwfShowFrame>());
    // Sizes are in twips, 20 to a pixel. 800 pixels are 16,000 twips, 14 bits plus a sign bit; a
    // 5-bit count and four 15-bit values make 65 bits, so the RECT takes 9 bytes and the header 8
    // + 9 + 4 = 21. At 1920 pixels the values need 17 bits and the RECT grows to 10 bytes.
    std::string header(SwfMovie::HeaderSize(width * 20, height * 20), '\0');
    movie.WriteHeader(reinterpret_cast<unsigned char*>(&header[0]), fileLength, width * 20, height * 20, 12);
    return header;
}

std::string Placement()
{
    SwfStream stream;
    SwfPlaceObject(1, 2).Write(stream);
    return Finished(stream);
}

// The 4 x 5 pixel rectangle at (2, 3) filled with 11 22 33, as shape 7.
std::string SmallShape()
{
    AdvanceCharacterIdTo(7);
    // The order is left, right, top, bottom: 2 * 20, (2 + 4) * 20, 3 * 20 and (3 + 5) * 20.
    SwfShape shape(SwfRect(40, 120, 60, 160));
    shape.AddSolidFill(SwfRgb{0x11, 0x22, 0x33});
    shape.CloseStyles();
    SwfStyleChange::Fields start;
    start.stateLineStyle = true;
    start.stateFillStyle1 = true;
    // Fill indexes count from 1, as 0 stands for no fill.
    start.fillStyle1 = 1;
    start.stateMoveTo = true;
    start.moveDeltaX = 40;
    start.moveDeltaY = 60;
    shape.AddRecord(std::make_unique<SwfStyleChange>(start));
    shape.AddEdge(80, 0);
    shape.AddEdge(0, 100);
    shape.AddEdge(-80, 0);
    // The four edges add up to zero, so the outline ends where it began, at (40, 60).
    shape.AddEdge(0, -100);
    shape.AddRecord(std::make_unique<SwfEndShape>());
    SwfStream stream;
    shape.Write(stream);
    return Finished(stream);
}

std::string TwoChunksAtOnePlace()
{
    static const unsigned char first[] = {0x01, 0x02};
    static const unsigned char second[] = {0x03};
    SwfStream body;
    body.WriteU8(0xA0);
    // Both chunks sit at offset 1 of the body, and at offset 2 once it is appended behind C0. They
    // must keep the order they were added in and stay ahead of B0.
    body.AddChunk(first, sizeof first);
    body.AddChunk(second, sizeof second);
    body.WriteU8(0xB0);
    SwfStream stream;
    stream.WriteU8(0xC0);
    stream.AppendStream(body);
    stream.WriteU8(0xD0);
    EXPECT_EQ(stream.TotalLength(), 7u);
    return Finished(stream);
}

// The ids taken after 65,534: 65,535, then 0.
std::string IdsAroundTheWrap()
{
    AdvanceCharacterIdTo(65535);
    std::string ids;
    for (int i = 0; i < 2; ++i) {
        const uint16_t id = NextCharacterId();
        // The low byte goes first, as in the file format.
        ids += std::string{static_cast<char>(id), static_cast<char>(id >> 8)};
    }
    return ids;
}

// The depths of placements 1, 65,534 and 65,535 of one transcoder, spread
// over three movies.
std::string DepthsAroundTheWrap()
{
    // One transcoder makes all three movies, so its depths must run on from movie to movie: 3 *
    // 21,845 is 65,535 placements. Depth 65,534 is the last one used, and the placement after it
    // starts again at 1.
    SWFTranscoder t;
    const unsigned char red[3] = {0xFF, 0, 0};
    std::vector<uint32_t> depths;
    for (int movieIndex = 0; movieIndex < 3; ++movieIndex) {
        const SwfTestMovie movie = ParseSwf(RunCycle(t, [&](SWFTranscoder& tr) {
            for (int i = 0; i < 21845; ++i)
                tr.FillRect({0, 0, 1, 1}, 3, red);
            tr.EndUpdate();
        }));
        // Byte 0 of the body holds the flags; the depth follows in bytes 1 and 2.
        for (const SwfTestTag* tag : movie.Tags(kSwfTagPlaceObject2))
            depths.push_back(U16At(tag->body, 1));
    }
    std::string bytes;
    // Missing placements shorten the result, so the comparison fails instead of an index running
    // past the end.
    for (size_t i : {size_t{0}, size_t{65533}, size_t{65534}})
        bytes += i < depths.size() ? std::string{static_cast<char>(depths[i]), static_cast<char>(depths[i] >> 8)} : "";
    return bytes;
}

struct ByteCase {
    const char* name;
    std::function<std::string()> make;
    const char* expected;
};

}  // namespace

TEST(SwfWriter, WritesTheFormatsBytes)
{
    // Bit fields go in from the highest bit down: 5 in three bits is 101 and -2 in seven is
    // 1111110, together 10111111 10, which pads to BF 80. Whole words go in low byte first.
    const ByteCase cases[] = {
        {"new stream", [] { SwfStream s; s.Align(); return Finished(s); }, ""},
        {"one bit and align", [] { SwfStream s; s.WriteBits(1, 1); s.Align(); return Finished(s); }, "80"},
        {"bits across bytes", [] { SwfStream s; s.WriteBits(5, 3); s.WriteBits(-2, 7); s.Align(); return Finished(s); },
         "BF 80"},
        {"little-endian words", [] { SwfStream s; s.WriteU16(0x1234); s.WriteU32(0xA1B2C3D4); return Finished(s); },
         "34 12 D4 C3 B2 A1"},
        {"62-byte body, short header", [] { return TagWithBody(2, 62).substr(0, 2); }, "BE 00"},
        {"63-byte body, long header", [] { return TagWithBody(2, 63); }, "BF 00 3F 00 00 00"},
        {"800 x 600 header", [] { return Header(4660, 800, 600, 10); },
         "46 57 53 04 34 12 00 00 78 00 07 D0 00 00 17 70 00 00 0C 0A 00"},
        // The frame RECT takes the bits its largest value needs, sign bit included.
        {"1024 x 768 frame size", [] { return Header(100, 1024, 768, 1).substr(8); },
         "80 00 02 80 00 00 01 E0 00 00 0C 01 00"},
        {"1920 x 1080 frame size", [] { return Header(100, 1920, 1080, 1).substr(8); },
         "88 00 01 2C 00 00 00 2A 30 00 00 0C 01 00"},
        {"3840 x 2160 frame size", [] { return Header(100, 3840, 2160, 1).substr(8); },
         "90 00 00 96 00 00 00 05 46 00 00 0C 01 00"},
        {"PlaceObject2 depth 1 character 2", Placement, "85 06 02 01 00 02 00"},
        {"DefineShape 7", SmallShape,
         "9B 00 07 00 48 A0 F0 3C 50 00 01 00 11 22 33 00 10 34 EA 1E 76 14 36 59 36 2C 36 67 00"},
        {"two chunks at one position", TwoChunksAtOnePlace, "C0 A0 01 02 03 B0 D0"},
        {"character ids 65,535 and 0", IdsAroundTheWrap, "FF FF 00 00"},
        {"depths 1, 65,534, then 1 again", DepthsAroundTheWrap, "01 00 FE FF 01 00"},
        {"ShowFrame and End", [] { SwfStream s; SwfShowFrame().Write(s); SwfMovie::WriteEnd(s); return Finished(s); },
         "40 00 00 00"},
    };
    for (const ByteCase& c : cases)
        EXPECT_EQ(ToHexText(c.make()), c.expected) << c.name;
}

TEST(SwfWriter, JpegPayloadIsSplicedBetweenItsMarkers)
{
    // The payload is 14 bytes, so the body is 22 and the first word 21 * 64 + 22 = 0x0556. The
    // payload keeps its own start and end markers; the writer puts an end and start pair before it
    // and an end marker behind it.
    const std::string jpeg = "\xFF\xD8jpeg-bytes\xFF\xD9";
    AdvanceCharacterIdTo(0x0102);
    SwfJpegBitmap bitmap(reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    SwfStream stream;
    bitmap.Write(stream);
    const std::string out = Finished(stream);
    // Code 21, body = JPEG + 8 bytes, short form.
    EXPECT_EQ(ToHexText(out.substr(0, 8)), "56 05 02 01 FF D9 FF D8");
    EXPECT_EQ(out.substr(8, jpeg.size()), jpeg);
    EXPECT_EQ(ToHexText(out.substr(8 + jpeg.size())), "FF D9");
}

// Together the threads take 60,000 ids, fewer than the 65,536 a 16-bit counter can give, so a wrap
// alone can't cause a repeat. A set drops duplicates, so its size falls short if one id was handed
// out twice.
TEST(SwfWriter, CharacterIdsNeverRepeatAcrossThreads)
{
    // Two capture threads taking ids at once never get the same one.
    std::vector<uint16_t> a(30000), b(30000);
    std::thread first([&] { for (auto& id : a) id = NextCharacterId(); });
    std::thread second([&] { for (auto& id : b) id = NextCharacterId(); });
    first.join();
    second.join();
    std::set<uint16_t> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    EXPECT_EQ(all.size(), a.size() + b.size());
}

// The record's 4-bit size field plus 2 allows at most 17 bits, whose largest signed value is
// 65,535. An edge of 131,071 is therefore two full pieces and one of 1, three in all.
TEST(SwfWriter, LongEdgesAreSplitIntoEdgesTheFieldCanHold)
{
    // Edges up to 3,276 pixels stay single; from 65,536 twips on they split
    // into pieces that add up to the edge.
    struct Case {
        int32_t dx, dy;
        size_t edges;
    } cases[] = {{3276 * 20, 0, 1}, {65535, 0, 1}, {0, -65535, 1}, {65536, 0, 2}, {0, -3840 * 20, 2},
                 {131071, 0, 3}, {-65535 * 21, 0, 21}};
    for (const Case& c : cases) {
        SwfShape shape(SwfRect(0, 0, 0, 0));
        shape.AddSolidFill(SwfRgb{});
        shape.CloseStyles();
        shape.AddEdge(c.dx, c.dy);
        shape.AddRecord(std::make_unique<SwfEndShape>());
        SwfStream stream;
        shape.Write(stream);
        const std::string out = Finished(stream);
        // Walk the edge records: after the tag header, id (2), the empty
        // RECT (2), one fill (5), no line style (1) and the bit counts (1).
        const size_t headerSize = (U16At(out, 0) & 63) == 63 ? 6 : 2;
        const std::string records = out.substr(headerSize + 11);
        size_t bit = 0;
        // Takes n bits, highest first, and moves on. at() throws when a damaged record runs past
        // the end, which fails the test.
        auto read = [&](int n) {
            uint32_t v = 0;
            for (int i = 0; i < n; ++i, ++bit)
                v = v << 1 | ((static_cast<unsigned char>(records.at(bit / 8)) >> (7 - bit % 8)) & 1);
            return v;
        };
        int64_t sum = 0;
        size_t edges = 0;
        // A leading 1 means an edge; the end record starts with 0 and stops the walk.
        while (read(1) == 1) {
            ASSERT_EQ(read(1), 1u);
            const int n = static_cast<int>(read(4)) + 2;
            ASSERT_EQ(read(1), 0u) << "general line";
            const bool vertical = read(1) == 1;
            EXPECT_EQ(vertical, c.dx == 0);
            // Moves the field's sign bit to the top of the word and shifts back, which copies it
            // downwards: the two bits 11 become -1.
            int32_t delta = static_cast<int32_t>(read(n) << (32 - n)) >> (32 - n);
            sum += delta;
            ++edges;
        }
        EXPECT_EQ(edges, c.edges) << c.dx << "," << c.dy;
        // One of dx and dy is zero in these cases, so a single sum covers either direction.
        EXPECT_EQ(sum, c.dx != 0 ? c.dx : c.dy);
    }
}
