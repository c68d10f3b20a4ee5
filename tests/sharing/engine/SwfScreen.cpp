/*
 * Rebuilds the picture an SWF movie leaves on screen, as pixels a test can compare. ShowAll parses
 * a whole batch with ParseSwf, gathers its bitmap tags, has DecodeBitmaps turn them into RGB in
 * one ffmpeg run, then hands each movie and its own bitmaps to Paint in order. Paint reads shapes
 * and placements and writes pixels and sources, which carry over from movie to movie, so the order
 * of calls matters. Malformed records throw while Paint reads them, and it turns that into a test
 * failure and a false result.
 */
#include "SwfScreen.h"

#include "SwfTestReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteBytes;

// One bitmap of the movie and what ffmpeg made of it.
struct SwfBitmap {
    int tag = 0;
    int format = 0;  // lossless: 3 colour-mapped, 5 true colour
    // Filled from the tag for lossless bitmaps. For JPEG they stay 0, as does format, so the
    // length of rgb is all that tells the size.
    int width = 0, height = 0;
    std::string rgb;  // three bytes a pixel
};

namespace {

constexpr int kTagShowFrame = 1;
constexpr int kTagDefineShape = 2;
constexpr int kTagDefineBitsLossless = 20;
constexpr int kTagDefineBitsJpeg2 = 21;
constexpr int kTagPlaceObject2 = 26;
constexpr int kColourMapped = 3;
constexpr int kTwips = 20;
// A matrix scale is 16.16 fixed point and maps bitmap pixels to twips, so one to one is a factor
// of 20.0, stored as 1310720.
constexpr int32_t kPixelScale = 20 * 65536;  // one bitmap pixel on one screen pixel

// The bit fields of SWF records, most significant bit first.
class BitReader {
public:
    // Holds a reference, so the string must outlive the reader. The offset is in bytes, while bit_
    // counts bits from the start of the string.
    BitReader(const std::string& bytes, size_t offset) : bytes_(bytes), bit_(offset * 8) {}
    // Shifts in one bit at a time, bit 0 being the top bit of the first byte. Zero bits give 0,
    // and at() throws when the record runs past the end.
    uint32_t Unsigned(int bits)
    {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++bit_)
            value = value << 1 | ((static_cast<unsigned char>(bytes_.at(bit_ / 8)) >> (7 - bit_ % 8)) & 1);
        return value;
    }
    // Extends the sign by hand: the five bits 11110 read as 30, their top bit is set, so the
    // result is 30 - 32 = -2. The check for 0 bits keeps the shift by bits - 1 from going
    // negative.
    int32_t Signed(int bits)
    {
        const uint32_t value = Unsigned(bits);
        return bits > 0 && bits < 32 && (value >> (bits - 1) & 1) ? static_cast<int32_t>(value) - (1 << bits)
                                                                   : static_cast<int32_t>(value);
    }
    bool Flag() { return Unsigned(1) != 0; }
    // Rounds up, because byte-sized fields after a bit-packed record start on a whole byte: after
    // 17 bits that is byte 3, after 16 bits byte 2.
    size_t NextByte() const { return (bit_ + 7) / 8; }

private:
    const std::string& bytes_;
    size_t bit_;
};

struct Rect {
    int32_t xMin, xMax, yMin, yMax;
};

// A five-bit count gives the width of the four signed fields that follow. Each read moves the
// reader on, so the order of these statements is the order in the file.
Rect ReadRect(BitReader& bits)
{
    const int n = static_cast<int>(bits.Unsigned(5));
    Rect r;
    r.xMin = bits.Signed(n);
    r.xMax = bits.Signed(n);
    r.yMin = bits.Signed(n);
    r.yMax = bits.Signed(n);
    return r;
}

struct Shape {
    int x = 0, y = 0, width = 0, height = 0;
    bool solid = false;
    uint32_t rgb = 0;
    uint16_t bitmapId = 0;
    // Raw matrix values: scales in 16.16 fixed point, translations in twips, unlike the bounds
    // above, which are in pixels.
    int32_t scaleX = 0, scaleY = 0, translateX = 0, translateY = 0;
};

// A shape as our movies define it: bounds and one fill style.
Shape ReadShape(const std::string& body)
{
    // Skips the two bytes of the shape's id, which Paint reads itself.
    BitReader bits(body, 2);
    const Rect bounds = ReadRect(bits);
    Shape s;
    s.x = bounds.xMin / kTwips;
    s.y = bounds.yMin / kTwips;
    s.width = (bounds.xMax - bounds.xMin) / kTwips;
    s.height = (bounds.yMax - bounds.yMin) / kTwips;
    size_t at = bits.NextByte();
    unsigned count = static_cast<unsigned char>(body.at(at++));
    // A count byte of 0xFF says that the real count follows in two bytes.
    if (count == 0xFF) {
        count = U16At(body, at);
        at += 2;
    }
    if (count != 1)
        throw std::runtime_error("a shape with " + std::to_string(count) + " fill styles");
    const int type = static_cast<unsigned char>(body.at(at++));
    if (type == 0x00) {
        s.solid = true;
        const auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(body.at(i))); };
        s.rgb = byte(at) << 16 | byte(at + 1) << 8 | byte(at + 2);
        return s;
    }
    // The four types from 0x40 to 0x43 are bitmap fills with the same layout, an id and then a
    // matrix, so one path reads them all.
    if (type < 0x40 || type > 0x43)
        throw std::runtime_error("fill style type " + std::to_string(type));
    s.bitmapId = static_cast<uint16_t>(U16At(body, at));
    BitReader matrix(body, at + 2);
    // Scales are optional in a matrix. Without them scaleX and scaleY stay 0, which Paint refuses
    // as not one to one.
    if (matrix.Flag()) {
        const int n = static_cast<int>(matrix.Unsigned(5));
        s.scaleX = matrix.Signed(n);
        s.scaleY = matrix.Signed(n);
    }
    if (matrix.Flag())
        throw std::runtime_error("a rotated bitmap");
    const int n = static_cast<int>(matrix.Unsigned(5));
    s.translateX = matrix.Signed(n);
    s.translateY = matrix.Signed(n);
    return s;
}

// The movie's header and the one bitmap tag, shown in one frame: what ffmpeg
// reads as a single picture.
std::string OneBitmapMovie(const std::string& header, const SwfTestTag& tag)
{
    std::string movie = header;
    const uint32_t length = static_cast<uint32_t>(tag.body.size());
    // A low six bits of 63 announces a four-byte length, used here whatever the body's size. Code
    // 20 gives 20 * 64 + 63 = 0x053F, written as 3F 05.
    const uint32_t head = uint32_t(tag.code) << 6 | 63;
    movie += {static_cast<char>(head), static_cast<char>(head >> 8)};
    for (int shift = 0; shift < 32; shift += 8)
        movie += static_cast<char>(length >> shift);
    movie += tag.body;
    movie += {static_cast<char>(kTagShowFrame << 6), 0, 0, 0};  // ShowFrame, End
    // The file length at offset 4 counts the whole file, so it can be patched only after the last
    // tag is appended.
    for (int shift = 0; shift < 32; shift += 8)
        movie[4 + shift / 8] = static_cast<char>(movie.size() >> shift);
    // The frame count is the last two bytes of the header; it is set to 1 to match the single
    // ShowFrame above.
    const size_t frameCount = header.size() - 2;
    movie[frameCount] = 1;
    movie[frameCount + 1] = 0;
    return movie;
}

// A bitmap tag of a movie, the header of the movie it came in and that
// movie's place in the batch.
struct BitmapTag {
    std::string header;
    // Points into a parsed movie, which has to stay alive and unchanged while the tag is in use.
    const SwfTestTag* tag = nullptr;
    size_t movie = 0;
};

// Decodes every bitmap with one run of ffmpeg, in the order given: true-colour
// and JPEG bitmaps to RGB; colour-mapped ones as their index rows (which
// ffmpeg reads with rows padded to four bytes) and the palette it hands its
// decoder.
bool DecodeBitmaps(const std::vector<BitmapTag>& tags, std::vector<SwfBitmap>& found)
{
    // Results are matched by position: found[i] belongs to tags[i], and ShowAll relies on that.
    found.assign(tags.size(), SwfBitmap());
    if (tags.empty())
        return true;
    TempDir dir;
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    // All inputs go on the command line before the first output, so file i becomes ffmpeg's input
    // i and "i:v" below selects it.
    for (size_t i = 0; i < tags.size(); ++i) {
        const std::string file = dir.File("b" + std::to_string(i) + ".swf");
        if (!WriteBytes(file, OneBitmapMovie(tags[i].header, *tags[i].tag)))
            return false;
        argv.insert(argv.end(), {"-i", file});
    }
    for (size_t i = 0; i < tags.size(); ++i) {
        SwfBitmap& b = found[i];
        b.tag = tags[i].tag->code;
        const std::string& body = tags[i].tag->body;
        const std::string input = std::to_string(i) + ":v", out = dir.File("b" + std::to_string(i));
        if (b.tag == kTagDefineBitsLossless) {
            // The body starts with the two-byte id, then one byte of format and two each of width
            // and height.
            b.format = static_cast<unsigned char>(body.at(2));
            b.width = static_cast<int>(U16At(body, 3));
            b.height = static_cast<int>(U16At(body, 5));
        }
        // A colour-mapped bitmap needs two outputs from one input: the copied packet for the
        // indices and a pal8 decode for the palette.
        if (b.format == kColourMapped)
            argv.insert(argv.end(), {"-map", input, "-c:v", "copy", "-f", "rawvideo", out + ".idx", "-map", input,
                                     "-f", "rawvideo", "-pix_fmt", "pal8", out + ".pal"});
        else
            argv.insert(argv.end(), {"-map", input, "-f", "rawvideo", "-pix_fmt", "rgb24", out + ".rgb"});
    }
    std::string messages;
    if (RunCommand(argv, &messages) != 0) {
        ADD_FAILURE() << "ffmpeg could not decode the movie's bitmaps:\n" << messages;
        return false;
    }
    for (size_t i = 0; i < tags.size(); ++i) {
        SwfBitmap& b = found[i];
        const std::string out = dir.File("b" + std::to_string(i));
        if (b.format != kColourMapped) {
            b.rgb = ReadBytes(out + ".rgb");
        } else {
            const std::string indices = ReadBytes(out + ".idx"), pal8 = ReadBytes(out + ".pal");
            // Rounds the row up to a multiple of four: a width of 5 gives 8, a width of 8 stays 8.
            const size_t row = (size_t(b.width) + 3) & ~size_t{3};
            // The loops below index without bounds checks, so both sizes must be settled first.
            if (indices.size() != row * b.height || pal8.size() < 1024) {
                ADD_FAILURE() << "colour-mapped bitmap " << b.width << "x" << b.height << ": " << indices.size()
                              << " index bytes, " << pal8.size() << " decoded bytes";
                return false;
            }
            // ffmpeg's 8-bit output ends with its 256 entries as blue, green,
            // red, alpha.
            const std::string palette = pal8.substr(pal8.size() - 1024);
            for (int y = 0; y < b.height; ++y)
                for (int x = 0; x < b.width; ++x) {
                    // Four bytes an entry: index 7 starts at byte 28, so red, green and blue come
                    // from bytes 30, 29 and 28.
                    const size_t entry = static_cast<unsigned char>(indices[y * row + x]) * size_t{4};
                    b.rgb += {palette[entry + 2], palette[entry + 1], palette[entry]};
                }
        }
    }
    return true;
}

}  // namespace

void SwfFrameSize(const std::string& movie, int& width, int& height)
{
    // The frame RECT follows eight bytes of signature, version and file length. A width of 16000
    // twips comes out as 800 pixels.
    BitReader bits(movie, 8);
    const Rect r = ReadRect(bits);
    width = (r.xMax - r.xMin) / kTwips;
    height = (r.yMax - r.yMin) / kTwips;
}

// A screen with no pixels, as before the first movie, does not count as covered.
bool SwfScreen::Covered() const
{
    for (uint8_t s : sources)
        if (s == rfbtest::kUnset)
            return false;
    return !sources.empty();
}

bool SwfScreen::Show(const std::string& movie, bool keyFrame)
{
    return ShowAll({{movie, keyFrame}});
}

bool SwfScreen::ShowAll(const std::vector<std::pair<std::string, bool>>& movies, const std::function<void()>& shown)
{
    std::vector<SwfTestMovie> parsed;
    std::vector<BitmapTag> tags;
    for (const auto& [movie, keyFrame] : movies) {
        parsed.push_back(ParseSwf(movie));
        // ParseSwf has already failed the test here. Returning before the painting loop leaves the
        // screen untouched by the whole batch.
        if (!parsed.back().endsWithMarkAndEnd)
            return false;
    }
    for (size_t i = 0; i < movies.size(); ++i)
        for (const SwfTestTag& tag : parsed[i].tags)
            if (tag.code == kTagDefineBitsLossless || tag.code == kTagDefineBitsJpeg2)
                tags.push_back({movies[i].first.substr(0, SwfHeaderSize(movies[i].first)), &tag, i});
    std::vector<SwfBitmap> decoded;
    if (!DecodeBitmaps(tags, decoded))
        return false;
    // Tags were gathered movie by movie, so one cursor that only moves forward hands each movie
    // its own run of them.
    size_t next = 0;
    for (size_t i = 0; i < movies.size(); ++i) {
        // A fresh map for each movie keeps a shape from finding a bitmap that an earlier movie
        // defined under the same id.
        std::map<uint16_t, SwfBitmap> bitmaps;
        for (; next < tags.size() && tags[next].movie == i; ++next)
            bitmaps[static_cast<uint16_t>(U16At(tags[next].tag->body, 0))] = std::move(decoded[next]);
        if (!Paint(movies[i].first, parsed[i], movies[i].second, bitmaps))
            return false;
        if (shown)
            shown();
    }
    return true;
}

bool SwfScreen::Paint(const std::string& movie, const SwfTestMovie& parsed, bool keyFrame,
                      const std::map<uint16_t, SwfBitmap>& bitmaps)
{
    try {
        int w = 0, h = 0;
        SwfFrameSize(movie, w, h);
        // The counters are left alone here, since they add up over all movies shown.
        if (keyFrame || w != width || h != height) {
            width = w;
            height = h;
            pixels.assign(size_t(w) * h, 0);
            sources.assign(size_t(w) * h, rfbtest::kUnset);
        }
        std::map<uint16_t, Shape> shapes;
        for (const SwfTestTag& tag : parsed.tags) {
            if (tag.code == kTagDefineShape) {
                shapes[static_cast<uint16_t>(U16At(tag.body, 0))] = ReadShape(tag.body);
                continue;
            }
            // Flag 0x02 says the placement names a character; its id follows the flags byte and
            // two bytes of depth. Position comes from the shape's bounds, not from the placement.
            if (tag.code != kTagPlaceObject2 || !(tag.body.at(0) & 0x02))
                continue;
            const uint16_t id = static_cast<uint16_t>(U16At(tag.body, 3));
            const auto shape = shapes.find(id);
            if (shape == shapes.end()) {
                ADD_FAILURE() << "placement of character " << id << ", which is no shape";
                return false;
            }
            const Shape& s = shape->second;
            if (s.solid) {
                ++fills;
                for (int y = s.y; y < s.y + s.height && y < height; ++y)
                    for (int x = s.x; x < s.x + s.width && x < width; ++x) {
                        pixels[size_t(y) * width + x] = s.rgb;
                        sources[size_t(y) * width + x] = rfbtest::kLossless;
                    }
                continue;
            }
            const auto found = bitmaps.find(s.bitmapId);
            if (found == bitmaps.end()) {
                ADD_FAILURE() << "shape " << id << " fills with bitmap " << s.bitmapId << ", which is not defined";
                return false;
            }
            const SwfBitmap& b = found->second;
            const bool jpeg = b.tag == kTagDefineBitsJpeg2;
            // The bitmap is drawn one pixel on one, from the shape's corner.
            if (b.rgb.size() != size_t(s.width) * s.height * 3 ||
                (!jpeg && (b.width != s.width || b.height != s.height)) ||
                s.scaleX != kPixelScale || s.scaleY != kPixelScale || s.translateX != s.x * kTwips ||
                s.translateY != s.y * kTwips) {
                ADD_FAILURE() << "bitmap " << s.bitmapId << " (" << b.rgb.size() << " decoded bytes) does not fit its "
                              << s.width << "x" << s.height << " shape at " << s.x << "," << s.y << ": scale "
                              << s.scaleX << "," << s.scaleY << ", translation " << s.translateX << ","
                              << s.translateY;
                return false;
            }
            if (jpeg)
                ++jpegs;
            else if (b.format == kColourMapped)
                ++palettes;
            else
                ++trueColour;
            // Stops at the frame's right and bottom edges, while the source row below still steps
            // by the shape's full width.
            for (int y = 0; y < s.height && s.y + y < height; ++y)
                for (int x = 0; x < s.width && s.x + x < width; ++x) {
                    const char* p = b.rgb.data() + (size_t(y) * s.width + x) * 3;
                    const size_t at = size_t(s.y + y) * width + s.x + x;
                    // Without the casts through unsigned char, a byte such as 0xFF could turn
                    // negative and spill into the other channels.
                    pixels[at] = uint32_t(static_cast<unsigned char>(p[0])) << 16 |
                                 uint32_t(static_cast<unsigned char>(p[1])) << 8 | static_cast<unsigned char>(p[2]);
                    sources[at] = jpeg ? rfbtest::kJpeg : rfbtest::kLossless;
                }
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << "a movie the screen cannot be read from: " << e.what();
        return false;
    }
    return true;
}
