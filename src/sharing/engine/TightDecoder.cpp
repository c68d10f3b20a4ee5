/*
 * Decodes one rectangle of the Tight encoding from the byte source and hands its pixels to a
 * transcoder. Read takes the control byte, resets the zlib streams it names, and then handles a
 * solid fill, a JPEG image or pixel data with an optional filter. Pixel data is either raw or goes
 * through Inflate, whose four streams keep their dictionaries from one rectangle to the next. For
 * that reason rectangles must be decoded in the order received, even when there is no transcoder
 * to take the result.
 */
#include "sharing/engine/TightDecoder.h"

#include "sharing/engine/RfbByteSource.h"
#include "sharing/engine/RfbProtocol.h"
#include "sharing/engine/EngineLog.h"

#include <cstring>

namespace {

constexpr size_t kInitialInflateBuffer = 204800;
constexpr uint64_t kMaxDeflateRatio = 1032;

// The buffer only grows, so its size says nothing about how much data it holds; callers keep the
// length. consumed rises only after a complete read.
bool ReadInto(RfbByteSource& in, std::vector<uint8_t>& buffer, uint32_t length, uint64_t& consumed)
{
    if (buffer.size() < length)
        buffer.resize(length);
    if (length > 0 && in.RecvAll(buffer.data(), length, false) != 0)
        return false;
    consumed += length;
    return true;
}

wxString ZlibMessage(const z_stream& stream, int code)
{
    return stream.msg ? wxString::FromUTF8(stream.msg) : wxString::Format("code %d", code);
}

}  // namespace

TightDecoder::TightDecoder() : data_(rfb::kReadBufferSize), inflated_(kInitialInflateBuffer)
{
    std::memset(streams_, 0, sizeof streams_);
}

TightDecoder::~TightDecoder() { Reset(); }

// Drops the dictionaries too; Inflate sets a stream up again on its next use.
void TightDecoder::Reset()
{
    for (int i = 0; i < 4; ++i) {
        if (initialised_[i])
            inflateEnd(&streams_[i]);
        initialised_[i] = false;
    }
}

// Returns the number of bytes read, or 0 on failure. Seven bits a byte come lowest first, the top
// bit meaning that more follow: 90 4E is 16 + 78 * 128 = 10,000.
int TightDecoder::ReadCompactLength(RfbByteSource& in, uint32_t& length)
{
    length = 0;
    for (int i = 0; i < 3; ++i) {
        uint8_t byte = 0;
        if (in.RecvAll(&byte, 1, false) != 0) {
            EngineLog("Error in reading compressed length.");
            return 0;
        }
        if (i < 2) {
            length |= uint32_t(byte & 0x7F) << (7 * i);
            if (!(byte & 0x80))
                return i + 1;
        } else {
            // The third byte has no continuation flag and gives all 8 bits, so a length has at
            // most 22 bits (4,194,303).
            length |= uint32_t(byte) << 14;
        }
    }
    return 3;
}

// Leaves the payload at the start of data_, overwriting what was there. An empty payload is an
// error, logged with the caller's text.
bool TightDecoder::ReadLengthAndData(RfbByteSource& in, const char* emptyMessage, uint32_t& length,
                                     uint64_t& consumed)
{
    const int lengthBytes = ReadCompactLength(in, length);
    if (lengthBytes == 0)
        return false;
    consumed += lengthBytes;
    if (length == 0) {
        EngineLog("%s", emptyMessage);
        return false;
    }
    return ReadInto(in, data_, length, consumed);
}

// out may be null: the bytes are then still read, counted and inflated. A false return can come in
// the middle of a rectangle, with part of its bytes already taken from in.
bool TightDecoder::Read(RfbByteSource& in, const TranscoderRect& rect, bool trueColour24, int bitsPerPixel,
                        Transcoder* out, uint64_t& consumed)
{
    uint8_t control = 0;
    if (in.RecvAll(&control, 1, false) != 0)
        return false;
    consumed += 1;
    // The low four bits each end one stream. This comes before the type is looked at, so a fill or
    // JPEG rectangle can reset streams as well.
    for (int i = 0; i < 4; ++i) {
        if ((control & (1 << i)) && initialised_[i]) {
            const int result = inflateEnd(&streams_[i]);
            initialised_[i] = false;
            if (result != Z_OK) {
                EngineLog("zlib inflateEnd() error: %s", ZlibMessage(streams_[i], result));
                return false;
            }
        }
    }
    const int type = control >> 4;
    // A true-colour pixel travels as 3 bytes even where bitsPerPixel is 32.
    const uint32_t pixelBytes = trueColour24 ? 3 : uint32_t(bitsPerPixel / 8);

    if (type == rfb::kTightFill) {
        if (!ReadInto(in, data_, pixelBytes, consumed))
            return false;
        // In other pixel formats the colour is read to stay in step with the sender, but not
        // passed on.
        if (trueColour24 && out)
            out->FillRect(rect, 3, data_.data());
        return true;
    }
    if (type > rfb::kTightMaxType) {
        EngineLog("Tight encoding: bad subencoding value received");
        return false;
    }
    // Multiplied in 64 bits so that the product cannot wrap. A fill needs no such limit, as it
    // reads a single pixel whatever its area.
    if (uint64_t(rect.width) * rect.height > rfb::kMaxTightPixels) {
        EngineLog("Tight encoding: rectangle too large: %dx%d", int(rect.width), int(rect.height));
        return false;
    }
    if (type == rfb::kTightJpeg) {
        uint32_t length = 0;
        if (!ReadLengthAndData(in, "ReadTightRect Incorrect JPEG data size received", length, consumed))
            return false;
        if (out)
            out->JpegRect(rect, length, data_.data());
        return true;
    }

    // The low two bits of the type pick the stream: type 5, binary 101, uses stream 1.
    const int stream = type & 3;
    bool passing = true;
    int paletteCount = 0;
    uint32_t dataBits = trueColour24 ? 24 : uint32_t(bitsPerPixel);
    if (type & rfb::kTightExplicitFilter) {
        uint8_t filter = 0;
        if (in.RecvAll(&filter, 1, false) != 0)
            return false;
        consumed += 1;
        switch (filter) {
        case rfb::kTightFilterCopy:
            break;
        case rfb::kTightFilterPalette: {
            uint8_t countByte = 0;
            if (in.RecvAll(&countByte, 1, false) != 0)
                return false;
            consumed += 1;
            // The byte holds the count less one: 1 means 2 colours and 255 means 256, while 0 is
            // refused below.
            paletteCount = countByte + 1;
            if (paletteCount < 2) {
                EngineLog("Tight encoding: error receiving palette");
                return false;
            }
            if (!ReadInto(in, data_, uint32_t(paletteCount) * pixelBytes, consumed))
                return false;
            if (trueColour24) {
                // Copied out of data_, which the pixel data will overwrite. The first byte goes
                // lowest: 10 20 30 becomes 0x02302010.
                for (int i = 0; i < paletteCount; ++i) {
                    const uint8_t* c = &data_[size_t(i) * 3];
                    palette_[i] = 0x02000000u | uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
                }
            } else {
                // Not a failure: the pixel data still follows and has to be read, so only the
                // hand-over to out is switched off.
                EngineLog("not supported by SWFTranscoder");
                passing = false;
            }
            // With two colours a pixel is one bit and each row is padded to a whole byte: 10
            // pixels take 2 bytes. Larger palettes use one byte a pixel.
            dataBits = paletteCount == 2 ? 1 : 8;
            break;
        }
        case rfb::kTightFilterGradient:
            // Filtered data has the same size as unfiltered, so dataBits stays as it is.
            EngineLog("not supported by SWFTranscoder");
            passing = false;
            break;
        default:
            EngineLog("Tight encoding: unknown filter code received");
            EngineLog("Tight encoding: error receiving palette");
            return false;
        }
    }
    paletteCount_ = passing ? paletteCount : 0;

    // At most 4 bytes a pixel: within kMaxTightDataSize by the pixel cap above.
    const uint64_t size = uint64_t(rect.height) * ((uint64_t(rect.width) * dataBits + 7) / 8);
    // Data this short comes uncompressed and without a length field, and leaves the zlib stream
    // untouched.
    if (size < rfb::kTightMinToCompress) {
        if (!ReadInto(in, data_, uint32_t(size), consumed))
            return false;
        if (passing && out)
            out->BitmapRect(rect, uint32_t(size), data_.data(), paletteCount_, palette_);
        return true;
    }

    // The length bounds the claim checked next: 10 compressed bytes allow at most 10 * 1,032 +
    // 1,032 = 11,352 bytes.
    uint32_t length = 0;
    if (!ReadLengthAndData(in, "Tight encoding: bad data received from server", length, consumed))
        return false;
    // No deflate data yields more than 1,032 bytes a byte: a larger claim is
    // refused before the buffer for it is allocated.
    if (size > uint64_t(length) * kMaxDeflateRatio + kMaxDeflateRatio) {
        EngineLog("zlib inflate() error: %s", "more data than the compressed bytes can hold");
        return false;
    }
    // Data that is not passed on is inflated all the same: the stream's
    // dictionary must see every byte, or the next rectangle on it is garbage.
    if (!Inflate(stream, data_.data(), length, uint32_t(size)))
        return false;
    if (passing && out)
        out->BitmapRect(rect, uint32_t(size), inflated_.data(), paletteCount_, palette_);
    return true;
}

// Succeeds only if the input yields exactly expected bytes, left at the start of inflated_, and is
// used up.
bool TightDecoder::Inflate(int stream, const uint8_t* data, uint32_t length, uint32_t expected)
{
    z_stream& z = streams_[stream];
    if (!initialised_[stream]) {
        // zlib reads the allocator fields in inflateInit; null ones select its defaults.
        std::memset(&z, 0, sizeof z);
        const int result = inflateInit(&z);
        if (result != Z_OK) {
            if (z.msg)
                EngineLog("zlib inflateInit() error: %s", wxString::FromUTF8(z.msg));
            else
                EngineLog("zlib inflateInit() error: %d", result);
            return false;
        }
        initialised_[stream] = true;
    }
    if (inflated_.size() < expected)
        inflated_.resize(expected);

    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = length;
    z.next_out = inflated_.data();
    z.avail_out = expected;
    int result = inflate(&z, Z_SYNC_FLUSH);
    // Taken now, because the loop below reuses avail_out for its one-byte probe.
    const uint32_t produced = expected - z.avail_out;
    // What is left of the input may only be the flush marker, which yields nothing.
    while (result == Z_OK && z.avail_in > 0 && produced == expected) {
        uint8_t extra = 0;
        z.next_out = &extra;
        z.avail_out = 1;
        const uInt before = z.avail_in;
        result = inflate(&z, Z_SYNC_FLUSH);
        // The flush marker leaves the probe byte unused; a filled one means surplus pixel data.
        if (z.avail_out == 0) {
            EngineLog("zlib inflate() error: %s", "more data than the rectangle holds");
            return false;
        }
        // Without progress the loop would never end; the input left over fails the last check.
        if (z.avail_in == before)
            break;
    }
    // Z_BUF_ERROR only says that no progress was possible, so the counts below decide.
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
        EngineLog("zlib inflate() error: %s", ZlibMessage(z, result));
        return false;
    }
    if (produced != expected || z.avail_in > 0) {
        EngineLog("zlib inflate() error: %s", "data does not match the rectangle's size");
        return false;
    }
    return true;
}
