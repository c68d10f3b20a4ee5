/*
 * Collects screen rectangles as SWF tags and writes them out as one finished movie. BeginMovie
 * opens the movie; the rectangle calls then convert their pixels, add a bitmap tag where one is
 * needed, and hand over to PlaceRect, which adds the shape and its placement. FinishMovie settles
 * the key-frame flag, serialises the tags into the output buffer and drops the movie, so
 * rectangles that arrive before the next BeginMovie are ignored. The bounding box of the placed
 * rectangles links the two halves: it decides whether a key frame really reaches the edges of the
 * frame. Cursor data is only stored, and never enters the movie.
 */
#include "sharing/engine/SWFTranscoder.h"

#include "sharing/engine/EngineLog.h"
#include "sharing/engine/SwfJpegBitmap.h"

#include <algorithm>

namespace {

// SWF measures shapes and positions in twips, twenty to the pixel.
constexpr int32_t kTwipsPerPixel = 20;
// Larger than any 16-bit coordinate, so the first rectangle placed always replaces it as the
// minimum.
constexpr int32_t kBoxStart = 999999;
// Bitmaps are drawn at 20 twips to the pixel: 20.0 in 16.16 fixed point.
constexpr int32_t kBitmapScale = 20 * 65536;
// A buffer too small for a movie grows by this much more than it needs.
constexpr uint32_t kGrowthMargin = 8192;
// The byte the movies carry between their last tag and the End tag.
constexpr uint32_t kEndMark = 0x07;

// A JPEG bitmap that owns its copy of the data.
class OwnedJpegBitmap : public SwfJpegBitmap {
public:
    // The base is built before copy_ exists, so it starts with a null pointer and gets the real
    // one in the body. The copy is needed because the tag is written in FinishMovie, long after
    // the caller's buffer may have been reused.
    OwnedJpegBitmap(const unsigned char* data, uint32_t length)
        : SwfJpegBitmap(nullptr, length), copy_(data, data + length)
    {
        SetData(copy_.data());
    }

private:
    std::vector<unsigned char> copy_;
};

}  // namespace

int SWFTranscoder::Init()
{
    Rewind();
    return 0;
}

// An unfinished movie is dropped here. The frame size, the next depth and keyFrameCarry_ are left
// alone on purpose of continuity: they hold from one movie to the next.
int SWFTranscoder::BeginMovie()
{
    output_ = std::vector<unsigned char>(kInitialBufferSize);
    SetBuffer(kInitialBufferSize, output_.data());
    Rewind();
    movie_ = std::make_unique<SwfMovie>();
    keyFrame_ = false;
    placed_ = 0;
    minX_ = minY_ = kBoxStart;
    maxRight_ = maxBottom_ = 0;
    return 0;
}

int SWFTranscoder::SetPixelFormat(int depth, int bitsPerPixel)
{
    pixelDepth_ = depth;
    bitsPerPixel_ = bitsPerPixel;
    return 0;
}

// BeginMovie clears the key-frame flag, so a size set before it still counts for the size but no
// longer marks the movie.
int SWFTranscoder::SetFrameSize(int width, int height)
{
    frameWidth_ = width;
    frameHeight_ = height;
    keyFrame_ = true;
    return 0;
}

// Can only raise the flag: passing false leaves a key frame as it is.
int SWFTranscoder::MarkKeyFrame(bool flag)
{
    if (!keyFrame_)
        keyFrame_ = flag;
    return 0;
}

int SWFTranscoder::CopyRect(const TranscoderRect&, int, int)
{
    return 0;  // the movies carry no copies of screen areas
}

// Callers add the bitmap first, because a character has to be defined before a shape uses it, just
// as the shape here comes before its placement. The outline is closed: for a rectangle at 10,20 of
// 30x40 pixels with fromCorner it starts at 800,1200 twips and runs 600 left, 800 up, 600 right
// and 800 down.
void SWFTranscoder::PlaceRect(const TranscoderRect& rect, std::unique_ptr<SwfFillStyle> fill, bool fromCorner)
{
    minX_ = std::min<int32_t>(minX_, rect.x);
    minY_ = std::min<int32_t>(minY_, rect.y);
    maxRight_ = std::max<int32_t>(maxRight_, rect.x + rect.width);
    maxBottom_ = std::max<int32_t>(maxBottom_, rect.y + rect.height);

    const int32_t x = rect.x * kTwipsPerPixel, y = rect.y * kTwipsPerPixel;
    const int32_t w = rect.width * kTwipsPerPixel, h = rect.height * kTwipsPerPixel;
    auto shape = std::make_unique<SwfShape>(SwfRect(x, x + w, y, y + h));
    const int fillIndex = shape->AddFillStyle(std::move(fill));
    shape->CloseStyles();
    SwfStyleChange::Fields start;
    start.stateLineStyle = true;
    start.lineStyle = 0;
    start.stateFillStyle1 = true;
    start.fillStyle1 = fillIndex;
    start.stateMoveTo = true;
    start.moveDeltaX = fromCorner ? x + w : x;
    start.moveDeltaY = fromCorner ? y + h : y;
    shape->AddRecord(std::make_unique<SwfStyleChange>(start));
    const int32_t sign = fromCorner ? -1 : 1;
    shape->AddEdge(sign * w, 0);
    shape->AddEdge(0, sign * h);
    shape->AddEdge(-sign * w, 0);
    shape->AddEdge(0, -sign * h);
    shape->AddRecord(std::make_unique<SwfEndShape>());

    // Read before the shape is moved into the movie, which leaves the pointer null.
    const uint16_t shapeId = shape->GetId();
    movie_->AddTag(std::move(shape));
    movie_->AddTag(std::make_unique<SwfPlaceObject>(static_cast<uint16_t>(nextDepth_), shapeId));
    ++placed_;
    // Depths run from 1 to 65534 across movies and then start again at 1.
    if (++nextDepth_ > kLastDepth)
        nextDepth_ = 1;
}

// A bitmap pixel would otherwise cover one twip, so the matrix enlarges it twentyfold and moves
// the bitmap's top left corner to that of the rectangle.
std::unique_ptr<SwfFillStyle> SWFTranscoder::BitmapFill(uint16_t bitmapId, const TranscoderRect& rect) const
{
    return std::make_unique<SwfBitmapFill>(bitmapId, SwfMatrix(true, kBitmapScale, kBitmapScale, false, 0, 0,
                                                               rect.x * kTwipsPerPixel, rect.y * kTwipsPerPixel));
}

int SWFTranscoder::FillRect(const TranscoderRect& rect, uint32_t length, const unsigned char* colour)
{
    // An empty rectangle shows nothing, and its edges would have no length.
    if (!movie_ || rect.width == 0 || rect.height == 0 || length < 3 || !colour)
        return 0;
    PlaceRect(rect, std::make_unique<SwfSolidFill>(SwfRgb{colour[0], colour[1], colour[2]}), false);
    return 0;
}

int SWFTranscoder::JpegRect(const TranscoderRect& rect, uint32_t length, const unsigned char* data)
{
    if (!movie_ || rect.width == 0 || rect.height == 0 || length == 0 || !data)
        return 0;
    auto bitmap = std::make_unique<OwnedJpegBitmap>(data, length);
    const uint16_t bitmapId = bitmap->GetId();
    movie_->AddTag(std::move(bitmap));
    PlaceRect(rect, BitmapFill(bitmapId, rect), false);
    return 0;
}

void SWFTranscoder::AddBitmap(const TranscoderRect& rect, SwfLosslessBitmap::Format format, uint32_t colourCount,
                              const std::vector<unsigned char>& data)
{
    auto bitmap = std::make_unique<SwfLosslessBitmap>(format, rect.width, rect.height, colourCount, data);
    // A bitmap that failed to compress is left out entirely. It does not widen the bounding box
    // either, so a key frame that needed it to reach an edge loses its claim.
    if (!bitmap->IsValid()) {
        EngineLog("Couldn't compress the pixels of the %dx%d rectangle at %d,%d.", rect.width, rect.height, rect.x,
                  rect.y);
        return;
    }
    bitmap->PadTo(kMinCompressedSize);
    const uint16_t bitmapId = bitmap->GetId();
    movie_->AddTag(std::move(bitmap));
    PlaceRect(rect, BitmapFill(bitmapId, rect), true);
}

// With paletteCount 0 the length alone tells the layout: a 2x2 rectangle is read as four bytes a
// pixel at 16 bytes and as red, green, blue at 12; other lengths are dropped. Otherwise pixels
// holds palette indices, packed eight to a byte when there are exactly two colours and one to a
// byte if not.
int SWFTranscoder::BitmapRect(const TranscoderRect& rect, uint32_t length, const unsigned char* pixels,
                              int paletteCount, const uint32_t* palette)
{
    if (!movie_ || rect.width == 0 || rect.height == 0 || !pixels)
        return 0;
    const uint32_t w = rect.width, h = rect.height;
    const uint64_t pixelCount = uint64_t{w} * h;
    std::vector<unsigned char> data;

    if (paletteCount == 0) {
        const unsigned char* in = pixels;
        if (length == pixelCount * 4) {
            // Blue, green, red, padding become padding, red, green, blue.
            data.resize(length);
            for (unsigned char* out = data.data(); out != data.data() + length; out += 4, in += 4) {
                out[0] = in[3];
                out[1] = in[2];
                out[2] = in[1];
                out[3] = in[0];
            }
        } else if (length == pixelCount * 3) {
            data.resize(pixelCount * 4);
            for (unsigned char* out = data.data(); out != data.data() + data.size(); out += 4, in += 3) {
                out[0] = 0xFF;
                out[1] = in[0];
                out[2] = in[1];
                out[3] = in[2];
            }
        } else {
            return 0;
        }
        AddBitmap(rect, SwfLosslessBitmap::kTrueColour, 0, data);
        return 0;
    }

    // The colour-mapped format counts colours in one byte.
    if (paletteCount < 0 || paletteCount > 256 || !palette)
        return 0;
    const bool oneBit = paletteCount == 2;
    // Input rows end on whole bytes, output rows on multiples of four. Two colours at width 10
    // give inRow 2 and outRow 12, and pixel 9 is bit 6 of the row's second byte.
    const uint32_t inRow = oneBit ? (w + 7) / 8 : w;
    if (length < uint64_t{inRow} * h)
        return 0;
    const uint32_t tableSize = static_cast<uint32_t>(paletteCount) * 3;
    const uint32_t outRow = SwfLosslessBitmap::RowBytes(SwfLosslessBitmap::kColourMapped, w);
    // The colour table comes first, then the rows; filling with zeros also sets the padding at the
    // end of each row.
    data.assign(tableSize + uint64_t{outRow} * h, 0);
    for (int i = 0; i < paletteCount; ++i) {
        data[i * 3] = palette[i] & 0xFF;
        data[i * 3 + 1] = (palette[i] >> 8) & 0xFF;
        data[i * 3 + 2] = (palette[i] >> 16) & 0xFF;
    }
    for (uint32_t row = 0; row < h; ++row) {
        const unsigned char* in = pixels + uint64_t{row} * inRow;
        unsigned char* out = data.data() + tableSize + uint64_t{row} * outRow;
        if (oneBit) {
            for (uint32_t x = 0; x < w; ++x)
                out[x] = (in[x / 8] >> (7 - x % 8)) & 1;
        } else {
            std::copy(in, in + w, out);
        }
    }
    AddBitmap(rect, SwfLosslessBitmap::kColourMapped, paletteCount, data);
    return 0;
}

// The data is six bytes of colours, foreground then background, followed by the bitmap and a mask
// of equal size. A 10x2 cursor has 2-byte rows and 4-byte planes, so it needs at least 14 bytes.
// The old cursor is cleared first, so a shape that is refused leaves none.
int SWFTranscoder::CursorShape(int hotX, int hotY, int width, int height, uint32_t length,
                               const unsigned char* data)
{
    cursorImage_.clear();
    cursorWidth_ = cursorHeight_ = 0;
    if (width <= 0 || height <= 0 || !data)
        return 0;
    const uint32_t rowBytes = (static_cast<uint32_t>(width) + 7) / 8;
    const uint64_t maskSize = uint64_t{rowBytes} * static_cast<uint32_t>(height);
    if (length < 6 + 2 * maskSize)
        return 0;
    const unsigned char* bits = data + 6;
    const unsigned char* mask = bits + maskSize;
    cursorImage_.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t byte = static_cast<size_t>(y) * rowBytes + x / 8;
            const int bit = 7 - x % 8;
            cursorImage_[static_cast<size_t>(y) * width + x] =
                (mask[byte] >> bit) & 1 ? (bits[byte] >> bit) & 1 : 2;
        }
    }
    cursorForeground_ = 0xFF000000u | uint32_t{data[0]} << 16 | uint32_t{data[1]} << 8 | data[2];
    cursorBackground_ = 0xFF000000u | uint32_t{data[3]} << 16 | uint32_t{data[4]} << 8 | data[5];
    cursorHotX_ = hotX;
    cursorHotY_ = hotY;
    cursorWidth_ = width;
    cursorHeight_ = height;
    return 0;
}

int SWFTranscoder::CursorPos(int x, int y)
{
    cursorX_ = static_cast<int16_t>(x);
    cursorY_ = static_cast<int16_t>(y);
    return 0;
}

int SWFTranscoder::EndUpdate()
{
    if (movie_)
        movie_->AddTag(std::make_unique<SwfShowFrame>());
    return 0;
}

uint32_t SWFTranscoder::FinishMovie()
{
    if (!movie_)
        return 0;

    // A key frame whose rectangles do not reach the frame's edges passes its
    // claim on to the next movie, once.
    const bool carryOnEntry = keyFrameCarry_;
    if (keyFrameCarry_)
        keyFrame_ = true;
    if (keyFrame_) {
        // One pixel of slack is allowed on each side: at 1024x768 the box must start at 1,1 or
        // before and reach 1023,767.
        const bool covers =
            minX_ <= 1 && minY_ <= 1 && maxRight_ >= frameWidth_ - 1 && maxBottom_ >= frameHeight_ - 1;
        if (covers) {
            keyFrameCarry_ = false;
        } else {
            keyFrame_ = false;
            // A first movie that falls short sets the carry, which makes the next one a key frame
            // candidate. If that one falls short as well, carryOnEntry is true and the claim ends.
            keyFrameCarry_ = !carryOnEntry;
        }
    } else {
        keyFrameCarry_ = false;
    }
    if (keyFrame_)
        movie_->AddTag(std::make_unique<SwfShowFrame>());

    const uint32_t widthTwips = static_cast<uint32_t>(frameWidth_) * kTwipsPerPixel;
    const uint32_t heightTwips = static_cast<uint32_t>(frameHeight_) * kTwipsPerPixel;
    SwfStream stream;
    // The header's size depends on the frame dimensions and its contents on the total length, so
    // the space is reserved now and filled in once the tags are written.
    const uint32_t headerSize = SwfMovie::HeaderSize(widthTwips, heightTwips);
    for (uint32_t i = 0; i < headerSize; ++i)
        stream.WriteU8(0);  // room for the header
    movie_->WriteTags(stream);
    stream.WriteU8(kEndMark);  // a lone byte without a tag header
    SwfMovie::WriteEnd(stream);
    const uint32_t length = stream.TotalLength();
    movie_->WriteHeader(stream.Bytes(), length, widthTwips, heightTwips, kFrameRate);

    const uint32_t needed = GetSize() + length;
    if (GetCapacity() < needed) {
        if (output_.empty())
            output_.resize(needed);
        else if (output_.size() < needed)
            output_.resize(needed + kGrowthMargin);
        // Resizing may have moved the storage, so the base class must be given the new address.
        SetBuffer(needed, output_.data());
        Commit(0);
    }
    // The stream refers to JPEG data still owned by the movie's tags, so the copy must be made
    // before the movie is released.
    stream.CopyOut(GetWritePos());
    movie_.reset();
    Commit(length);
    return length;
}

int SWFTranscoder::Clear()
{
    Rewind();
    return 0;
}
