// Our movies read by real SWF readers: ffmpeg's swf demuxer and decoders for
// the bitmaps' pixels, yaswfp's swfparser for shapes, placements and frames.
#include "SwfTestReader.h"

#include "sharing/engine/SWFTranscoder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>

using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// The same seed gives the same bytes on each run, so a failure can be repeated. The multiplication
// wraps at 32 bits, and the top byte is taken because the low bits repeat soon.
std::string RandomBytes(size_t count, uint32_t seed)
{
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>((seed = seed * 1664525 + 1013904223) >> 24);
    return bytes;
}

// The pointer is good only while the string lives and stays unchanged.
const unsigned char* Bytes(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Runs ffmpeg on the movie and returns what it wrote to its output file.
std::string Ffmpeg(const TempDir& dir, const std::string& movie, const std::vector<std::string>& outputOptions)
{
    // Both file names are fixed, so a second call with the same folder overwrites the first call's
    // files; -y lets ffmpeg do so without asking. The checks are EXPECT because gtest's ASSERT
    // can't be used in a function that returns a value.
    const std::string in = dir.File("m.swf"), out = dir.File("out.raw");
    EXPECT_TRUE(WriteBytes(in, movie));
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", in};
    argv.insert(argv.end(), outputOptions.begin(), outputOptions.end());
    argv.push_back(out);
    std::string messages;
    EXPECT_EQ(RunCommand(argv, &messages), 0) << messages;
    return ReadBytes(out);
}

std::string DecodeRgb(const TempDir& dir, const std::string& movie)
{
    return Ffmpeg(dir, movie, {"-f", "rawvideo", "-pix_fmt", "rgb24"});
}

// The data of every packet, from ffprobe's hex dumps.
std::vector<std::string> PacketData(const TempDir& dir, const std::string& movie)
{
    const std::string in = dir.File("p.swf");
    EXPECT_TRUE(WriteBytes(in, movie));
    std::string text;
    EXPECT_EQ(RunCommand({"ffprobe", "-v", "error", "-show_packets", "-show_data", in}, &text), 0) << text;
    std::vector<std::string> packets;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // A dump line is an 8-digit offset, a colon and a space, then 16 bytes as eight groups of
        // four digits. Eight groups with seven spaces between them are 39 characters from column
        // 10; the readable text after them must not be taken for data.
        if (line == "[PACKET]")
            packets.emplace_back();
        else if (!packets.empty() && line.size() > 10 && line[8] == ':' && line[9] == ' ')
            packets.back() += FromHexText(line.substr(10, 39));
    }
    return packets;
}

// One first-level object of swfparser's extended listing with its fields, in
// order (nested fields flattened).
struct ParsedTag {
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields;

    std::vector<std::string> All(const std::string& key) const
    {
        std::vector<std::string> values;
        for (const auto& f : fields)
            if (f.first == key)
                values.push_back(f.second);
        return values;
    }
    // For a key that is absent or repeated it returns a text such as "(0 values)" instead of
    // failing. The caller's comparison then fails and its message shows what was found.
    std::string One(const std::string& key) const
    {
        const auto values = All(key);
        return values.size() == 1 ? values[0] : "(" + std::to_string(values.size()) + " values)";
    }
};

struct Parsed {
    std::string header;
    std::vector<ParsedTag> tags;

    // The pointers lead into this object's own tags, so they last as long as it does; don't call
    // it on a temporary and keep the result.
    std::vector<const ParsedTag*> Named(const std::string& name) const
    {
        std::vector<const ParsedTag*> found;
        for (const ParsedTag& t : tags)
            if (t.name == name)
                found.push_back(&t);
        return found;
    }
};

Parsed Swfparser(const TempDir& dir, const std::string& movie)
{
    const std::string in = dir.File("s.swf");
    EXPECT_TRUE(WriteBytes(in, movie));
    std::string text;
    EXPECT_EQ(RunCommand({"swfparser", "-e", in}, &text), 0) << text;
    Parsed parsed;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("Header(", 0) == 0) {
            parsed.header = line;
        } else if (line.rfind("Tags count", 0) == 0 || line.empty()) {
        } else if (line[0] != ' ') {
            // A line that isn't indented begins a new tag, named by the text before its colon.
            // Indented lines after it belong to that tag until the next such line.
            parsed.tags.push_back({line.substr(0, line.find(':')), {}});
        } else if (!parsed.tags.empty()) {
            // Skips indentation and list dashes, so "  - Depth: 5" gives the key Depth and the
            // value 5. The colon must have a space after it: a heading that ends in a bare colon
            // opens a nested group and holds no value itself.
            const size_t start = line.find_first_not_of(" -");
            const size_t colon = line.find(": ", start);
            if (colon != std::string::npos)
                parsed.tags.back().fields.emplace_back(line.substr(start, colon - start), line.substr(colon + 2));
        }
    }
    return parsed;
}

std::string FrameCountOf(const std::string& header)
{
    const size_t at = header.find("FrameCount=");
    // "FrameCount=" has 11 characters. In "Header(FrameCount=11)" it is found at 7 and the bracket
    // at 20, so 20 - 7 - 11 = 2 characters are taken from position 18.
    return at == std::string::npos ? "" : header.substr(at + 11, header.find(')', at) - at - 11);
}

}  // namespace

TEST(SwfReadBack, TrueColourBitmapDecodesToTheInputPixels)
{
    TempDir dir;
    const uint16_t w = 37, h = 23;
    const std::string rgb = RandomBytes(w * h * 3, 7);
    // Each pixel's three bytes are turned round and a random fourth one is added. Both inputs must
    // decode to the same picture, which shows that the fourth byte has no effect on the colour.
    std::string bgrx;  // the same pixels as a 32-bit server sends them, padding random
    const std::string padding = RandomBytes(w * h, 8);
    for (size_t i = 0; i < size_t{w} * h; ++i)
        bgrx += std::string{rgb[i * 3 + 2], rgb[i * 3 + 1], rgb[i * 3], padding[i]};

    const std::string* const inputs[] = {&rgb, &bgrx};
    for (const std::string* pixels : inputs) {
        SWFTranscoder t;
        const std::string movie = RunCycle(t, [&](SWFTranscoder& tr) {
            tr.BitmapRect({0, 0, w, h}, pixels->size(), Bytes(*pixels), 0, nullptr);
            tr.EndUpdate();
        });
        const std::string decoded = DecodeRgb(dir, movie);
        EXPECT_EQ(decoded.size(), rgb.size()) << pixels->size() / (w * h) << " bytes a pixel";
        // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of raw bytes; the
        // size is checked on its own line so that a wrong length is still visible.
        EXPECT_TRUE(decoded == rgb) << pixels->size() / (w * h) << " bytes a pixel";
    }
}

TEST(SwfReadBack, ColourMappedBitmapsDecodeToTheirPaletteColours)
{
    TempDir dir;
    struct Case {
        uint16_t width, height;
        int colours;
        bool pixelExact;  // ffmpeg mis-reads padded palette rows: compare the rows there
    } cases[] = {{16, 9, 2, true}, {20, 7, 5, true}, {13, 5, 2, false}, {7, 6, 200, false}};
    for (const Case& c : cases) {
        std::vector<uint32_t> palette(c.colours);
        const std::string table = RandomBytes(c.colours * 3, c.colours);
        for (int i = 0; i < c.colours; ++i)
            palette[i] = static_cast<unsigned char>(table[i * 3]) | static_cast<unsigned char>(table[i * 3 + 1]) << 8 |
                         static_cast<unsigned char>(table[i * 3 + 2]) << 16;
        const bool oneBit = c.colours == 2;
        const std::string noise = RandomBytes(size_t{c.width} * c.height, c.width);
        std::string indices(size_t{c.width} * c.height, '\0');  // one byte a pixel, unpadded
        // The data as a server sends it. With two colours, 13 pixels take (13 + 7) / 8 = 2 bytes a
        // row; with more colours each pixel is a byte. The indices beside it keep the same picture
        // unpacked, for building what is expected.
        std::string data((oneBit ? (c.width + 7) / 8 : c.width) * size_t{c.height}, '\0');
        for (size_t y = 0; y < c.height; ++y)
            for (size_t x = 0; x < c.width; ++x) {
                const int index = static_cast<unsigned char>(noise[y * c.width + x]) % c.colours;
                indices[y * c.width + x] = static_cast<char>(index);
                if (oneBit)
                    data[y * ((c.width + 7) / 8) + x / 8] |= static_cast<char>(index << (7 - x % 8));
                else
                    data[y * c.width + x] = static_cast<char>(index);
            }
        SWFTranscoder t;
        const std::string movie = RunCycle(t, [&](SWFTranscoder& tr) {
            tr.BitmapRect({0, 0, c.width, c.height}, data.size(), Bytes(data), c.colours, palette.data());
            tr.EndUpdate();
        });
        const std::string name = std::to_string(c.width) + " pixels wide, " + std::to_string(c.colours) + " colours";
        if (c.pixelExact) {
            std::string expected;
            for (char index : indices)
                expected += table.substr(static_cast<unsigned char>(index) * 3, 3);
            EXPECT_TRUE(DecodeRgb(dir, movie) == expected) << name;
        } else {
            // Rounds the row up to a multiple of four: (13 + 3) & ~3 = 16, so three zero bytes
            // follow each row of 13.
            const size_t row = (c.width + 3) & ~3u;
            std::string expected;
            for (size_t y = 0; y < c.height; ++y)
                expected += indices.substr(y * c.width, c.width) + std::string(row - c.width, '\0');
            // With the codec set to copy, ffmpeg writes the inflated rows as its demuxer hands
            // them over, and its decoder can't disturb them.
            const std::string copied = Ffmpeg(dir, movie, {"-c:v", "copy", "-f", "rawvideo"});
            EXPECT_TRUE(copied == expected) << name << ": " << copied.size() << " bytes";
            // The palette travels beside the rows: ffmpeg's 8-bit output ends
            // with its 256 entries as blue, green, red, alpha.
            const std::string pal8 = Ffmpeg(dir, movie, {"-f", "rawvideo", "-pix_fmt", "pal8"});
            // The table is found by counting 1024 bytes back from the end. With shorter output
            // that subtraction would wrap, so the test stops here first.
            ASSERT_GE(pal8.size(), 1024u) << name;
            std::string decodedTable;
            for (int i = 0; i < c.colours; ++i) {
                const std::string entry = pal8.substr(pal8.size() - 1024 + i * 4, 4);
                decodedTable += std::string{entry[2], entry[1], entry[0]};
            }
            EXPECT_EQ(ToHexText(decodedTable), ToHexText(table)) << name;
        }
    }
}

TEST(SwfReadBack, JpegRectangleDecodesAsTheJpegAlone)
{
    TempDir dir;
    // Both sides are multiples of 16, so the JPEG consists of whole blocks even with its colour
    // stored at half size. The steepest values, 47 x 5 = 235, 31 x 7 = 217 and 78 x 3 = 234, fit
    // in a byte, so the gradients have no jumps.
    const int w = 48, h = 32;
    std::string rgb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgb += std::string{static_cast<char>(x * 5), static_cast<char>(y * 7), static_cast<char>((x + y) * 3)};
    ASSERT_TRUE(WriteBytes(dir.File("in.rgb"), rgb));
    std::string messages;
    ASSERT_EQ(RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                          "48x32", "-i", dir.File("in.rgb"), "-frames:v", "1", "-pix_fmt", "yuvj420p",
                          dir.File("a.jpg")},
                         &messages),
              0)
        << messages;
    const std::string jpeg = ReadBytes(dir.File("a.jpg"));
    ASSERT_GT(jpeg.size(), 100u);

    SWFTranscoder t;
    const std::string movie = RunCycle(t, [&](SWFTranscoder& tr) {
        tr.JpegRect({16, 8, w, h}, jpeg.size(), Bytes(jpeg));
        tr.EndUpdate();
    });
    const std::string fromMovie = DecodeRgb(dir, movie);
    // The same decoder reads the JPEG file by itself. What the encoding lost is missing on both
    // sides, so the two results can be compared byte for byte, not merely closely.
    ASSERT_EQ(RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", dir.File("a.jpg"), "-f", "rawvideo",
                          "-pix_fmt", "rgb24", dir.File("alone.raw")},
                         &messages),
              0)
        << messages;
    const std::string alone = ReadBytes(dir.File("alone.raw"));
    // The size is that of the bitmap and not of the frame: ffmpeg shows the picture without its
    // placement, so the offset 16,8 plays no part here.
    EXPECT_EQ(fromMovie.size(), size_t{w} * h * 3);
    EXPECT_TRUE(fromMovie == alone);
}

TEST(SwfReadBack, BitmapsOfSeveralSizesInOneMovie)
{
    TempDir dir;
    const TranscoderRect rects[] = {{0, 0, 8, 8}, {100, 50, 20, 10}, {3, 300, 5, 3}, {640, 0, 1, 1}};
    std::vector<std::string> expected;
    SWFTranscoder t;
    const std::string movie = RunCycle(t, [&](SWFTranscoder& tr) {
        uint32_t seed = 1;
        for (const TranscoderRect& r : rects) {
            const std::string rgb = RandomBytes(size_t{r.width} * r.height * 3, ++seed);
            std::string argb;
            // The movie holds true colour as four bytes with 0xFF in front, so each expected pixel
            // gets that byte. The packets carry these bytes undecoded, and each keeps its own
            // bitmap's size.
            for (size_t i = 0; i < rgb.size(); i += 3)
                argb += '\xFF' + rgb.substr(i, 3);
            expected.push_back(argb);
            tr.BitmapRect(r, rgb.size(), Bytes(rgb), 0, nullptr);
            tr.EndUpdate();
        }
    });
    const std::vector<std::string> packets = PacketData(dir, movie);
    // The loop below reads both lists by one index, so unequal counts have to end the test here.
    ASSERT_EQ(packets.size(), expected.size());
    for (size_t i = 0; i < packets.size(); ++i)
        EXPECT_EQ(ToHexText(packets[i]), ToHexText(expected[i])) << "bitmap " << i;
}

TEST(SwfReadBack, ShapesPlacementsAndFramesAsSwfparserShowsThem)
{
    TempDir dir;
    SWFTranscoder t;
    const unsigned char colour[3] = {0x11, 0x22, 0x33};
    const std::string pixels(4 * 4 * 4, '\x55');
    struct Cycle {
        bool full;
        int showFrames;
    } cycles[] = {{true, 11}, {false, 10}};
    // Both cycles run on one transcoder. The first is a key frame with a full fill, giving three
    // shapes and 11 frames; the second has just the two rectangles of message 1 and gives two
    // shapes and 10 frames.
    for (const Cycle& cycle : cycles) {
        const std::string movie = RunCycle(t, [&](SWFTranscoder& tr) {
            if (cycle.full)
                tr.SetFrameSize(800, 600);  // the first cycle of a connection
            for (int message = 0; message < 10; ++message) {
                tr.MarkKeyFrame(message == 0 && cycle.full);
                if (message == 0 && cycle.full) {
                    tr.FillRect({0, 0, 800, 600}, 3, colour);
                }
                if (message == 1) {
                    tr.FillRect({2, 3, 4, 5}, 3, colour);
                    tr.BitmapRect({10, 20, 4, 4}, pixels.size(), Bytes(pixels), 0, nullptr);
                }
                tr.EndUpdate();
            }
        });
        const Parsed parsed = Swfparser(dir, movie);
        EXPECT_EQ(FrameCountOf(parsed.header), std::to_string(cycle.showFrames));
        EXPECT_EQ(parsed.Named("ShowFrame").size(), size_t(cycle.showFrames));
        const auto shapes = parsed.Named("DefineShape");
        const auto places = parsed.Named("PlaceObject2");
        ASSERT_EQ(shapes.size(), cycle.full ? 3u : 2u);
        ASSERT_EQ(places.size(), shapes.size());
        for (size_t i = 0; i < shapes.size(); ++i) {
            EXPECT_EQ(places[i]->One("CharacterId"), shapes[i]->One("ShapeId"));
            EXPECT_EQ(places[i]->One("PlaceFlagHasCharacter"), "1");
            // Each placement lies one depth above the one before it, so later rectangles cover
            // earlier ones. The first has no predecessor in this movie to compare with.
            if (i > 0) {
                EXPECT_EQ(std::stoi(places[i]->One("Depth")), std::stoi(places[i - 1]->One("Depth")) + 1);
            }
        }
        // Counting from the end finds the small fill in both cycles, whether or not the full fill
        // comes before it.
        const ParsedTag& fill = *shapes[shapes.size() - 2];
        // Bounds are in twips, 20 to a pixel, as left, right, top, bottom. The rectangle 2,3 of 4
        // x 5 runs from 2 x 20 = 40 to 6 x 20 = 120 across and from 60 to 160 down.
        EXPECT_EQ(fill.One("ShapeBounds"), "(40, 120, 60, 160)");
        EXPECT_EQ(fill.One("FillStyleType"), "0");
        EXPECT_EQ(fill.One("Color"), "[17, 34, 51]");
        EXPECT_EQ(fill.One("FillStyle1"), "1");
        // The outline starts at the upper left corner and goes right 80, down 100, left 80 and up
        // 100, which brings it back to its start and closes the shape.
        EXPECT_EQ(fill.One("MoveDeltaX") + "," + fill.One("MoveDeltaY"), "40,60");
        EXPECT_EQ(fill.All("DeltaX"), (std::vector<std::string>{"80", "-80"}));
        EXPECT_EQ(fill.All("DeltaY"), (std::vector<std::string>{"100", "-100"}));

        const ParsedTag& bitmap = *shapes.back();
        EXPECT_EQ(bitmap.One("ShapeBounds"), "(200, 280, 400, 480)");
        // 65 is 0x41, the clipped bitmap fill, which doesn't repeat the picture.
        EXPECT_EQ(bitmap.One("FillStyleType"), "65");
        // The scale is 16.16 fixed point: 1310720 / 65536 = 20, so one bitmap pixel covers 20
        // twips, one screen pixel. The translation puts its corner at 10 x 20 and 20 x 20; without
        // it the fill would start at the screen's origin.
        EXPECT_EQ(bitmap.One("ScaleX") + "," + bitmap.One("ScaleY"), "1310720,1310720");
        EXPECT_EQ(bitmap.One("TranslateX") + "," + bitmap.One("TranslateY"), "200,400");
        // This outline starts at the lower right corner instead and goes left, up, right and down
        // by 80 twips, the four pixels of each side.
        EXPECT_EQ(bitmap.One("MoveDeltaX") + "," + bitmap.One("MoveDeltaY"), "280,480");
        EXPECT_EQ(bitmap.All("DeltaX"), (std::vector<std::string>{"-80", "80"}));
        EXPECT_EQ(bitmap.All("DeltaY"), (std::vector<std::string>{"-80", "80"}));
        EXPECT_EQ(std::stoi(bitmap.One("BitmapId")) + 1, std::stoi(bitmap.One("ShapeId")));
    }
}

TEST(SwfReadBack, CycleWithoutRectanglesIsReadByBothTools)
{
    TempDir dir;
    SWFTranscoder t;
    const std::string movie = RunCycle(t, [](SWFTranscoder& tr) {
        for (int message = 0; message < 10; ++message)
            tr.EndUpdate();
    });
    const Parsed parsed = Swfparser(dir, movie);
    EXPECT_EQ(FrameCountOf(parsed.header), "10");
    EXPECT_EQ(parsed.Named("ShowFrame").size(), 10u);
    EXPECT_EQ(parsed.tags.size(), 10u);
    // ffmpeg walks every tag to the end; with no bitmap it finds no stream to
    // show, which it reports as the end of the file.
    ASSERT_TRUE(WriteBytes(dir.File("empty.swf"), movie));
    std::string text;
    // The exit status is left unchecked because a movie with no stream makes the tool report an
    // error. The messages looked for below appear at the debug level.
    RunCommand({"ffprobe", "-v", "debug", "-show_format", dir.File("empty.swf")}, &text);
    EXPECT_NE(text.find("Format swf probed"), std::string::npos) << text;
    // ffmpeg folds equal messages together: one line and nine repeats are the ten ShowFrame tags,
    // code 1.
    EXPECT_NE(text.find("Unknown tag: 1\n    Last message repeated 9 times"), std::string::npos) << text;
    // 21 header bytes, 20 for the ten ShowFrames and 2 for the End tag make 43, so the reader kept
    // in step with the tags up to the end.
    EXPECT_NE(text.find("After avformat_find_stream_info() pos: 43 "), std::string::npos) << text;
}

TEST(SwfReadBack, FillAcrossA4kScreenKeepsItsEdgesWhole)
{
    TempDir dir;
    SWFTranscoder t;
    const unsigned char colour[3] = {1, 2, 3};
    const std::string movie = RunCycle(t, [&](SWFTranscoder& tr) {
        tr.SetFrameSize(3840, 2160);
        tr.FillRect({0, 0, 3840, 2160}, 3, colour);
        tr.EndUpdate();
    });
    EXPECT_TRUE(t.IsKeyFrame());
    const Parsed parsed = Swfparser(dir, movie);
    const auto shapes = parsed.Named("DefineShape");
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->One("ShapeBounds"), "(0, 76800, 0, 43200)");
    // A straight edge can hold at most 17 signed bits, up to 65535 twips. The width of 3840 x 20 =
    // 76800 is beyond that and is drawn as two edges of 38400 each way, while the height of 43200
    // fits in one.
    EXPECT_EQ(shapes[0]->All("DeltaX"), (std::vector<std::string>{"38400", "38400", "-38400", "-38400"}));
    // The field has four bits and stores the edge's bit count less two, so 15 is its largest value
    // and means 17 bits. 38400 needs all of them: 16 for the number and one for the sign.
    EXPECT_EQ(shapes[0]->All("DeltaY"), (std::vector<std::string>{"43200", "-43200"}));
    for (const std::string& bits : shapes[0]->All("NumBits"))
        EXPECT_LE(std::stoi(bits), 15);
    EXPECT_EQ(FrameCountOf(parsed.header), "2");
}

// The frame size in the header, as two readers of their own see it: yaswfp
// reads the RECT's values, ffmpeg skips it by its bit count and must land on
// the first tag.
TEST(SwfReadBack, HeaderHoldsTheFrameSizeForEveryScreen)
{
    const struct {
        uint16_t width, height;
        // The frame's RECT grows with its largest value. 640 x 20 = 12800 needs 15 signed bits, so
        // 5 + 4 x 15 = 65 bits fill 9 bytes; 1920 x 20 = 38400 needs 17, so 73 bits fill 10. With
        // 8 bytes before it and 4 for rate and count after it, the header is 21 or 22 bytes.
        size_t headerSize;
    } cases[] = {{640, 480, 21}, {1920, 1080, 22}, {3840, 2160, 22}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        TempDir dir;
        SWFTranscoder t;
        const unsigned char colour[3] = {9, 8, 7};
        const std::string movie = RunCycle(t, [&](SWFTranscoder& tr) {
            tr.SetFrameSize(c.width, c.height);
            tr.FillRect({0, 0, c.width, c.height}, 3, colour);
            tr.EndUpdate();
        });
        EXPECT_EQ(SwfHeaderSize(movie), c.headerSize);
        const std::string file = dir.File("size.swf");
        ASSERT_TRUE(WriteBytes(file, movie));

        std::string header;
        ASSERT_EQ(RunCommand({"/usr/bin/python3", "-c",
                              "import sys\nfrom yaswfp import swfparser\n"
                              "h = swfparser.parsefile(sys.argv[1]).header\n"
                              "print(h.FrameSize, h.FrameRate, h.FrameCount)",
                              file},
                             &header),
                  0)
            << header;
        // The rate is 8.8 fixed point, so 3072 / 256 is 12 frames a second. The count of 2 is the
        // one update plus the extra frame of a key frame movie.
        EXPECT_EQ(header, "(0, " + std::to_string(c.width * 20) + ", 0, " + std::to_string(c.height * 20) +
                              ") 3072 2\n");

        std::string probe;
        RunCommand({"ffprobe", "-v", "debug", "-show_format", file}, &probe);
        // The position before the stream search is where ffmpeg believes the tags begin. A wrong
        // bit count in the RECT would move it away from the size measured above.
        EXPECT_NE(probe.find("Before avformat_find_stream_info() pos: " + std::to_string(c.headerSize) + " "),
                  std::string::npos)
            << probe;
        EXPECT_NE(probe.find("Unknown tag: 2\n"), std::string::npos) << "the shape after the header\n" << probe;
        EXPECT_NE(probe.find("Unknown tag: 0\n"), std::string::npos) << "the End tag reached in step\n" << probe;
    }
}
