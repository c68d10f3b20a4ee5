/*
 * Sits in front of a target transcoder and holds back a cycle's screen events until a mask says
 * which parts may be shown. StartRecording empties the list and turns keeping on; from then on
 * well-formed events are copied into events_ and answered with 0 before the target has seen them.
 * Replay passes the list through Send in arrival order, which matters because a copy reads what
 * earlier events drew. Send lets pictures clear of the mask through unchanged and fills, or
 * decodes and blanks, those that touch it.
 */
#include "sharing/engine/UpdateRecorder.h"

#include "util/JpegFailure.h"

bool DecodeJpegPixels(const unsigned char* data, uint32_t length, int width, int height,
                      std::vector<unsigned char>& pixels)
{
    jpeg_decompress_struct info;
    JpegFailure failure;
    failure.Install(info);
    // Declared ahead of setjmp, so that a jump back there does not leave the vector's scope and
    // skip its destructor.
    std::vector<unsigned char> row;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, length);
    // The size must match before any row is read: pixels and row are sized from width and height,
    // so a larger picture would be written past their ends.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || int(info.image_width) != width ||
        int(info.image_height) != height) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Has to come after jpeg_read_header, which sets the default output format, and before
    // jpeg_start_decompress, which acts on it.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    pixels.assign(size_t(width) * height * 4, 0);
    row.resize(size_t(width) * 3);
    while (info.output_scanline < info.output_height) {
        unsigned char* rows[1] = {row.data()};
        const JDIMENSION y = info.output_scanline;
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            break;
        unsigned char* out = pixels.data() + size_t(y) * width * 4;
        for (int x = 0; x < width; ++x, out += 4) {
            // Swaps red and blue, as libjpeg delivers red first; the fourth byte keeps the 0 from
            // assign.
            out[0] = row[x * 3 + 2];
            out[1] = row[x * 3 + 1];
            out[2] = row[x * 3];
        }
    }
    const bool whole = info.output_scanline == info.output_height;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return whole;
}

void UpdateRecorder::StartRecording()
{
    events_.clear();
    recording_ = true;
}

// The result tells the caller who handles the event: true means it is stored and the caller
// returns 0, false means the caller must pass it to the target itself.
bool UpdateRecorder::Keep(Event event)
{
    if (!recording_)
        return false;
    events_.push_back(std::move(event));
    return true;
}

int UpdateRecorder::SetFrameSize(int width, int height)
{
    return Keep({Kind::kFrameSize, {}, width, height}) ? 0 : target_.SetFrameSize(width, height);
}

int UpdateRecorder::MarkKeyFrame(bool flag)
{
    return Keep({Kind::kKeyFrame, {}, flag ? 1 : 0}) ? 0 : target_.MarkKeyFrame(flag);
}

int UpdateRecorder::CopyRect(const TranscoderRect& rect, int sourceX, int sourceY)
{
    return Keep({Kind::kCopy, rect, sourceX, sourceY}) ? 0 : target_.CopyRect(rect, sourceX, sourceY);
}

int UpdateRecorder::JpegRect(const TranscoderRect& rect, uint32_t length, const unsigned char* data)
{
    if (!recording_)
        return target_.JpegRect(rect, length, data);
    // The bytes are copied because the event outlives this call, while data belongs to the caller.
    Keep({Kind::kJpeg, rect, 0, 0, 0, 0, std::vector<unsigned char>(data, data + length)});
    return 0;
}

int UpdateRecorder::FillRect(const TranscoderRect& rect, uint32_t length, const unsigned char* colour)
{
    if (!recording_ || length < 3 || !colour)
        return target_.FillRect(rect, length, colour);
    // Three bytes are enough, since FillMasked hands every colour on with a length of 3.
    Keep({Kind::kFill, rect, 0, 0, 0, 0, std::vector<unsigned char>(colour, colour + 3)});
    return 0;
}

int UpdateRecorder::BitmapRect(const TranscoderRect& rect, uint32_t length, const unsigned char* pixels,
                               int paletteCount, const uint32_t* palette)
{
    // The copy below reads paletteCount entries, so a negative count, or a positive one without a
    // palette, must not reach it. A count of 0 copies nothing and marks true colour.
    if (!recording_ || !pixels || (paletteCount > 0 && !palette) || paletteCount < 0 || paletteCount > 256)
        return target_.BitmapRect(rect, length, pixels, paletteCount, palette);
    Keep({Kind::kBitmap, rect, paletteCount, 0, 0, 0, std::vector<unsigned char>(pixels, pixels + length),
          std::vector<uint32_t>(palette, palette + paletteCount)});
    return 0;
}

int UpdateRecorder::CursorShape(int hotX, int hotY, int width, int height, uint32_t length, const unsigned char* data)
{
    if (!recording_ || !data)
        return target_.CursorShape(hotX, hotY, width, height, length, data);
    Keep({Kind::kCursorShape, {}, hotX, hotY, width, height, std::vector<unsigned char>(data, data + length)});
    return 0;
}

int UpdateRecorder::CursorPos(int x, int y)
{
    return Keep({Kind::kCursorPos, {}, x, y}) ? 0 : target_.CursorPos(x, y);
}

int UpdateRecorder::EndUpdate()
{
    return Keep({Kind::kEndUpdate, {}}) ? 0 : target_.EndUpdate();
}

int UpdateRecorder::Clear()
{
    events_.clear();
    recording_ = false;
    return target_.Clear();
}

void UpdateRecorder::Replay(const ScreenMask& mask)
{
    recording_ = false;
    for (const Event& event : events_)
        Send(event, mask);
    events_.clear();
}

// Splits the rectangle along the mask: the pieces outside get the given colour, the pieces inside
// get ScreenMask::kFill.
void UpdateRecorder::FillMasked(const TranscoderRect& rect, const unsigned char* colour, const ScreenMask& mask)
{
    for (const TranscoderRect& piece : mask.Outside(rect))
        target_.FillRect(piece, 3, colour);
    for (const TranscoderRect& piece : mask.Inside(rect))
        target_.FillRect(piece, 3, ScreenMask::kFill);
}

bool UpdateRecorder::Expand(const Event& event, std::vector<unsigned char>& pixels) const
{
    const size_t count = size_t(event.rect.width) * event.rect.height;
    const std::vector<unsigned char>& in = event.data;
    if (event.kind == Kind::kJpeg)
        return DecodeJpegPixels(in.data(), uint32_t(in.size()), event.rect.width, event.rect.height, pixels);
    pixels.assign(count * 4, 0);
    // Here a is the palette count, and 0 means true colour; the data size tells the two layouts
    // apart. For 10 by 2 pixels, 80 bytes are taken as they are, 60 bytes are reordered from red,
    // green, blue, and any other size fails.
    if (event.a == 0) {
        if (in.size() == count * 4) {
            pixels = in;
            return true;
        }
        if (in.size() != count * 3)
            return false;
        for (size_t i = 0; i < count; ++i) {
            pixels[i * 4] = in[i * 3 + 2];
            pixels[i * 4 + 1] = in[i * 3 + 1];
            pixels[i * 4 + 2] = in[i * 3];
        }
        return true;
    }
    const bool oneBit = event.a == 2;
    // One-bit rows are rounded up to whole bytes, so a row 10 pixels wide takes (10 + 7) / 8 = 2
    // bytes.
    const size_t rowBytes = oneBit ? (event.rect.width + 7) / 8 : event.rect.width;
    if (in.size() < rowBytes * event.rect.height)
        return false;
    for (size_t y = 0; y < event.rect.height; ++y)
        for (size_t x = 0; x < event.rect.width; ++x) {
            const unsigned char* row = in.data() + y * rowBytes;
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 7 - 2 =
            // 5.
            const unsigned index = oneBit ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
            // An index beyond the palette fails the whole rectangle, and Send then fills it
            // completely.
            if (index >= event.palette.size())
                return false;
            const uint32_t entry = event.palette[index];
            unsigned char* out = pixels.data() + (y * event.rect.width + x) * 4;
            // Red is the lowest byte of an entry: 0x00332211 becomes 0x33, 0x22, 0x11 in blue,
            // green, red order.
            out[0] = (entry >> 16) & 0xFF;
            out[1] = (entry >> 8) & 0xFF;
            out[2] = entry & 0xFF;
        }
    return true;
}

void UpdateRecorder::Send(const Event& event, const ScreenMask& mask)
{
    const TranscoderRect& rect = event.rect;
    switch (event.kind) {
    case Kind::kFrameSize:
        target_.SetFrameSize(event.a, event.b);
        return;
    case Kind::kKeyFrame:
        target_.MarkKeyFrame(event.a != 0);
        return;
    case Kind::kCursorShape:
        target_.CursorShape(event.a, event.b, event.c, event.d, uint32_t(event.data.size()), event.data.data());
        return;
    case Kind::kCursorPos:
        target_.CursorPos(event.a, event.b);
        return;
    case Kind::kEndUpdate:
        target_.EndUpdate();
        return;
    case Kind::kCopy: {
        // A copy from or onto a left-out part would carry its pixels.
        const TranscoderRect from{uint16_t(event.a), uint16_t(event.b), rect.width, rect.height};
        if (!mask.Intersects(rect) && !mask.Intersects(from))
            target_.CopyRect(rect, event.a, event.b);
        else
            FillMasked(rect, ScreenMask::kFill, mask);
        return;
    }
    case Kind::kFill:
        FillMasked(rect, event.data.data(), mask);
        return;
    case Kind::kJpeg:
    case Kind::kBitmap:
        break;
    }
    // A rectangle clear of the mask goes on in its received encoding, without the cost and loss of
    // decoding it.
    if (!mask.Intersects(rect)) {
        if (event.kind == Kind::kJpeg)
            target_.JpegRect(rect, uint32_t(event.data.size()), event.data.data());
        else
            target_.BitmapRect(rect, uint32_t(event.data.size()), event.data.data(), event.a,
                               event.palette.empty() ? nullptr : event.palette.data());
        return;
    }
    std::vector<unsigned char> pixels;
    // Covers is asked first, which spares decoding a picture that is hidden completely.
    if (mask.Covers(rect) || !Expand(event, pixels)) {
        // Nothing of it may pass, or what passes cannot be told apart.
        target_.FillRect(rect, 3, ScreenMask::kFill);
        return;
    }
    // Blanking works on single pixels, so a JPEG or palette picture leaves here as true colour
    // with 4 bytes a pixel: 100 by 50 pixels make 20000 bytes.
    mask.Blank(rect, pixels.data());
    target_.BitmapRect(rect, uint32_t(pixels.size()), pixels.data(), 0, nullptr);
}
