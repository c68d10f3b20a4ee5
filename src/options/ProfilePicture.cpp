/*
 * Turns a picture file into a small square JPEG. LoadPicture reads the whole file, lets
 * ReadPictureHeader find the declared size and pixel count in the bytes, and only then hands the
 * same bytes to the toolkit's decoder. MakeProfilePicture asks ComputePictureCrop for the scaled
 * size and the cut-out, then fills the target straight from the source, by averaging or by nearest
 * sample. WritePictureFile encodes an image and puts it in place by a rename. The steps share no
 * state; the caller carries the image from one to the next.
 */
#include "options/ProfilePicture.h"

#include <algorithm>
#include <vector>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace {

// The numbers are put together byte by byte, so neither the machine's byte order nor the alignment
// of p matters. Bytes 01 2C give 300 here and 11265 in Le16.
unsigned Be16(const unsigned char* p) { return (unsigned(p[0]) << 8) | p[1]; }
unsigned Le16(const unsigned char* p) { return unsigned(p[0]) | (unsigned(p[1]) << 8); }
unsigned long Be32(const unsigned char* p) { return (unsigned long)Be16(p) << 16 | Be16(p + 2); }
// Going through int32_t restores the sign: bytes FE FF FF FF give -2. The wider result lets the
// BMP reader negate even the lowest 32-bit value.
long long Le32Signed(const unsigned char* p)
{
    return (int32_t)(uint32_t(Le16(p)) | (uint32_t(Le16(p + 2)) << 16));
}

bool IsStartOfFrame(unsigned char marker)
{
    // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks from marker to marker until a frame header gives the size. The caller has already checked
// the two-byte start marker, so the walk begins at offset 2.
bool ReadJpegHeader(const unsigned char* data, size_t size, PictureHeader* header)
{
    size_t pos = 2;
    while (pos + 1 < size) {
        if (data[pos] != 0xFF)
            return false;
        const unsigned char marker = data[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        pos += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;  // markers without a segment
        if (marker == 0xD9 || marker == 0xDA || pos + 2 > size)
            return false;  // image data or the end before any frame header
        // The length counts its own two bytes, so adding it to pos lands on the next marker. A
        // value below 2 would leave pos inside the length field.
        const unsigned length = Be16(data + pos);
        if (length < 2)
            return false;
        if (IsStartOfFrame(marker)) {
            // From the length field on, a frame header holds two length bytes, one precision byte,
            // then height and width. In 00 11 08 00 60 00 60 the height at pos + 3 is 0x60 = 96;
            // the last width byte is at pos + 6.
            if (length < 7 || pos + 7 > size)
                return false;
            header->height = Be16(data + pos + 3);
            header->width = Be16(data + pos + 5);
            return true;
        }
        pos += length;
    }
    return false;
}

// Skips the data sub-blocks that start at pos; false when the file ends first.
bool SkipGifSubBlocks(const unsigned char* data, size_t size, size_t& pos)
{
    while (pos < size) {
        const unsigned length = data[pos++];
        if (length == 0)
            return true;
        // This may move pos beyond the end; the loop condition then stops the walk before another
        // byte is read.
        pos += length;
    }
    return false;
}

// The decoder keeps every frame of a GIF, so all of them count.
bool ReadGifHeader(const unsigned char* data, size_t size, PictureHeader* header)
{
    if (size < 13)
        return false;
    // Screen width and height sit at offsets 6 and 8 of the 13-byte start; the product is the
    // least that a frame adds to decodedPixels.
    const long long screen = (long long)Le16(data + 6) * Le16(data + 8);
    size_t pos = 13;
    // The top bit announces a colour table of 3-byte entries, their number being a power of two.
    // Low bits of 7 give 3 << 8 = 768 bytes to skip.
    if (data[10] & 0x80)
        pos += 3u << ((data[10] & 7) + 1);
    bool first = true;
    while (pos < size) {
        const unsigned char block = data[pos++];
        if (block == 0x3B)
            break;
        // An extension is a label byte followed by sub-blocks. One that is cut off refuses the
        // picture, even after a complete frame.
        if (block == 0x21) {
            if (++pos > size || !SkipGifSubBlocks(data, size, pos))
                return false;
        } else if (block == 0x2C) {
            if (pos + 9 > size)
                return false;
            const long long width = Le16(data + pos + 4);
            const long long height = Le16(data + pos + 6);
            const unsigned char flags = data[pos + 8];
            pos += 9;
            if (flags & 0x80)
                pos += 3u << ((flags & 7) + 1);
            ++pos;  // code size
            // The first frame alone sets the reported size; later frames only add to the pixel
            // count.
            if (first) {
                header->width = width;
                header->height = height;
                first = false;
            }
            // A frame counts at least as much as the whole screen: ten frames of 10 x 10 on a 100
            // x 100 screen add 100000 pixels, not 1000.
            header->decodedPixels += std::max(width * height, screen);
            if (!SkipGifSubBlocks(data, size, pos))
                break;  // a cut last frame still decodes
        } else {
            break;
        }
    }
    // At least one frame descriptor must have been seen; a file with only extensions has no size
    // to report.
    return !first;
}

bool ReadBmpHeader(const unsigned char* data, size_t size, PictureHeader* header)
{
    // The longer header form ends its height at byte 25, so 26 bytes cover both forms read below.
    if (size < 26)
        return false;
    const unsigned long infoSize = Le16(data + 14) | ((unsigned long)Le16(data + 16) << 16);
    // A 12-byte info header stores 16-bit unsigned sizes; the others read here store 32-bit signed
    // ones.
    if (infoSize == 12) {
        header->width = Le16(data + 18);
        header->height = Le16(data + 20);
    } else {
        header->width = Le32Signed(data + 18);
        header->height = Le32Signed(data + 22);
        if (header->height < 0)  // stored top-down
            header->height = -header->height;
    }
    return header->width >= 0;
}

}  // namespace

// Chooses the reader by the first bytes, not by a file name. The result is collected in a local,
// so header stays unchanged on failure. A size of 0 can pass here; LoadPicture is what refuses it.
bool ReadPictureHeader(const unsigned char* data, size_t size, PictureHeader* header)
{
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PictureHeader found;
    bool ok = false;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        ok = ReadJpegHeader(data, size, &found);
    else if (size >= 6 && (std::equal(data, data + 6, "GIF87a") || std::equal(data, data + 6, "GIF89a")))
        ok = ReadGifHeader(data, size, &found);
    else if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        ok = ReadBmpHeader(data, size, &found);
    else if (size >= 24 && std::equal(kPng, kPng + 8, data) && std::equal(data + 12, data + 16, "IHDR")) {
        // The test for IHDR at offset 12 ensures that these two big-endian fields belong to the
        // first chunk.
        found.width = Be32(data + 16);
        found.height = Be32(data + 20);
        ok = true;
    }
    if (!ok)
        return false;
    // Only the GIF reader fills in decodedPixels; for the other kinds the picture is a single
    // frame of width times height.
    if (found.decodedPixels == 0)
        found.decodedPixels = found.width * found.height;
    *header = found;
    return true;
}

bool LoadPicture(const wxString& path, wxImage* image)
{
    wxLogNull quiet;  // the caller reports one message of its own
    wxFile file;
    if (!wxFileName::FileExists(path) || !file.Open(path))
        return false;
    const wxFileOffset length = file.Length();
    // Checked before the buffer is allocated, so the file's length cannot ask for more than the
    // limit.
    if (length <= 0 || (unsigned long long)length > kMaxPictureFileBytes)
        return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    if (file.Read(bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return false;
    PictureHeader header;
    // Must come before LoadFile, which allocates according to the declared size. Both counts are
    // tested because a GIF with a small first frame can still decode to many pixels.
    if (!ReadPictureHeader(bytes.data(), bytes.size(), &header) || header.width <= 0 || header.height <= 0 ||
        header.width * header.height > kMaxPicturePixels || header.decodedPixels > kMaxPicturePixels)
        return false;
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxImage loaded;
    if (!loaded.LoadFile(stream, wxBITMAP_TYPE_ANY) || loaded.GetWidth() <= 0 || loaded.GetHeight() <= 0)
        return false;
    *image = loaded;
    return true;
}

// For 1920 x 1080 the factor is 96 / 1080, the scaled size 170 x 96 and left (170 - 96) / 2 = 37.
// Both sides must be at least 1, since the shorter one is the divisor.
PictureCrop ComputePictureCrop(long long width, long long height)
{
    const long long side = kProfilePictureSide;
    const double factor = double(side) / double(width < height ? width : height);
    PictureCrop crop;
    crop.scaledWidth = static_cast<long long>(double(width) * factor);
    crop.scaledHeight = static_cast<long long>(double(height) * factor);
    // Truncation can leave the shorter side at 95, so it is set to 96 outright. Sides that
    // truncate to the same number both become 96.
    if (crop.scaledWidth < crop.scaledHeight)
        crop.scaledWidth = side;
    else if (crop.scaledHeight < crop.scaledWidth)
        crop.scaledHeight = side;
    else
        crop.scaledWidth = crop.scaledHeight = side;
    if (crop.scaledWidth > side)
        crop.left = (crop.scaledWidth - side) / 2;
    else if (crop.scaledHeight > side)
        crop.top = (crop.scaledHeight - side) / 2;
    return crop;
}

namespace {

// The toolkit shrinks by whole factors with a box average, leaving out pixels
// of the mask colour and taking colour only from pixels that are not fully
// transparent; every other size is sampled at the nearest source pixel in
// 16.16 fixed point.
void ShrinkInto(const wxImage& source, const PictureCrop& crop, wxImage& target)
{
    // The caller guarantees that both sizes divide evenly. A 384 x 192 source scales to 192 x 96,
    // so each target pixel averages a 2 x 2 block, and the first one starts at source column 48 *
    // 2 = 96.
    const long long width = source.GetWidth();
    const long long xFactor = width / crop.scaledWidth;
    const long long yFactor = source.GetHeight() / crop.scaledHeight;
    const unsigned char* rgb = source.GetData();
    const unsigned char* alpha = source.HasMask() ? nullptr : source.GetAlpha();
    const bool hasMask = source.HasMask();
    const unsigned char maskRgb[3] = {source.GetMaskRed(), source.GetMaskGreen(), source.GetMaskBlue()};
    unsigned char* out = target.GetData();
    for (long long y = crop.top; y < crop.top + kProfilePictureSide; ++y) {
        for (long long x = crop.left; x < crop.left + kProfilePictureSide; ++x) {
            unsigned long sum[3] = {0, 0, 0};
            unsigned long count = 0;
            for (long long y1 = 0; y1 < yFactor; ++y1) {
                const long long row = (y * yFactor + y1) * width;
                for (long long x1 = 0; x1 < xFactor; ++x1) {
                    const long long index = row + x * xFactor + x1;
                    const unsigned char* pixel = rgb + 3 * index;
                    if (hasMask && std::equal(pixel, pixel + 3, maskRgb))
                        continue;
                    if (!alpha || alpha[index] > 0)
                        for (int c = 0; c < 3; ++c)
                            sum[c] += pixel[c];
                    // A fully transparent pixel still counts in the divisor: three pixels of 200
                    // and one transparent give 600 / 4 = 150. A masked pixel was skipped above and
                    // does not count.
                    ++count;
                }
            }
            for (int c = 0; c < 3; ++c)
                *out++ = count ? static_cast<unsigned char>(sum[c] / count) : maskRgb[c];
        }
    }
}

void SampleInto(const wxImage& source, const PictureCrop& crop, wxImage& target)
{
    const long long width = source.GetWidth();
    // For width 1920 scaled to 170 the step is 740171, and target column 37 reads source column
    // (37 * 740171) >> 16 = 417. Rounding the step down keeps the index inside the source row.
    const long long xDelta = (width << 16) / crop.scaledWidth;
    const long long yDelta = ((long long)source.GetHeight() << 16) / crop.scaledHeight;
    const unsigned char* rgb = source.GetData();
    unsigned char* out = target.GetData();
    for (long long y = crop.top; y < crop.top + kProfilePictureSide; ++y) {
        const unsigned char* line = rgb + ((y * yDelta) >> 16) * width * 3;
        for (long long x = crop.left; x < crop.left + kProfilePictureSide; ++x) {
            const unsigned char* pixel = line + ((x * xDelta) >> 16) * 3;
            *out++ = pixel[0];
            *out++ = pixel[1];
            *out++ = pixel[2];
        }
    }
}

}  // namespace

wxImage MakeProfilePicture(const wxImage& source)
{
    const long long width = source.GetWidth();
    const long long height = source.GetHeight();
    const PictureCrop crop = ComputePictureCrop(width, height);
    // The target is not cleared first, because both fill functions write each of its pixels.
    wxImage target(kProfilePictureSide, kProfilePictureSide, false);
    // A picture already of the scaled size is taken as it is.
    const bool sameSize = width == crop.scaledWidth && height == crop.scaledHeight;
    // Averaging needs whole factors on both sides: 1920 % 170 is 50, so that picture is sampled.
    // At equal sizes the sampling step is exactly 65536, a plain copy of the area.
    if (!sameSize && width % crop.scaledWidth == 0 && width >= crop.scaledWidth &&
        height % crop.scaledHeight == 0 && height >= crop.scaledHeight)
        ShrinkInto(source, crop, target);
    else
        SampleInto(source, crop, target);
    // The mask colour is carried over, an alpha channel is not: the target has colour data only.
    if (source.HasMask())
        target.SetMaskColour(source.GetMaskRed(), source.GetMaskGreen(), source.GetMaskBlue());
    return target;
}

bool WritePictureFile(const wxImage& image, const wxString& path)
{
    wxLogNull quiet;  // the caller reports one message of its own
    // The JPEG handler must have been registered with wxImage beforehand; without it nothing is
    // written.
    wxImageHandler* jpeg = wxImage::FindHandler(wxBITMAP_TYPE_JPEG);
    if (!jpeg || !image.IsOk())
        return false;
    // Encoded in memory first: the handler does not notice a short write to a file.
    wxMemoryOutputStream encoded;
    wxImage copy = image;
    if (!jpeg->SaveFile(&copy, encoded, false))
        return false;
    const size_t size = encoded.GetSize();
    std::vector<char> bytes(size);
    encoded.CopyTo(bytes.data(), size);

    const wxFileName target(path);
    // The temporary file is created in the target's own folder, so the rename need not cross file
    // systems. For "dir/me.jpg" its name begins with "dir/.me.jpg".
    const wxString temp = wxFileName::CreateTempFileName(target.GetPathWithSep() + "." + target.GetFullName());
    if (temp.empty())
        return false;
    wxFile file;
    // The file must be flushed and closed without error before the rename, or a partly written
    // picture could replace the former one.
    bool ok = file.Open(temp, wxFile::write) && file.Write(bytes.data(), size) == size && file.Flush() &&
              file.Close();
    if (ok && !wxRenameFile(temp, path, true))
        ok = false;
    if (!ok)
        wxRemoveFile(temp);
    return ok;
}
