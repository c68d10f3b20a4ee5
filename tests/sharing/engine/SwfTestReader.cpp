/*
 * Takes finished movies apart for the tests and holds small helpers for bytes, hex text, zlib data
 * and character ids. ParseSwf finds the first tag with SwfHeaderSize, then walks the tags with the
 * little-endian readers until the closing bytes. Problems it detects are recorded as gtest
 * failures, and it still returns what it has read so far, so callers check endsWithMarkAndEnd
 * before relying on the result.
 */
#include "SwfTestReader.h"

#include "sharing/engine/SWFTranscoder.h"
#include "sharing/engine/SwfTag.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <zlib.h>

// Low byte first: 34 12 reads as 0x1234. Throws std::out_of_range when either byte lies past the
// end.
uint32_t U16At(const std::string& bytes, size_t offset)
{
    return static_cast<unsigned char>(bytes.at(offset)) | static_cast<unsigned char>(bytes.at(offset + 1)) << 8;
}

uint32_t U32At(const std::string& bytes, size_t offset)
{
    return U16At(bytes, offset) | U16At(bytes, offset + 2) << 16;
}

// The pointers look into this movie's own tags, so they must not outlive it or a change to that
// vector.
std::vector<const SwfTestTag*> SwfTestMovie::Tags(int code) const
{
    std::vector<const SwfTestTag*> found;
    for (const SwfTestTag& tag : tags)
        if (tag.code == code)
            found.push_back(&tag);
    return found;
}

size_t SwfHeaderSize(const std::string& bytes)
{
    if (bytes.size() < 9)
        return 0;
    const unsigned bits = static_cast<unsigned char>(bytes[8]) >> 3;
    // Eight fixed bytes, the RECT rounded up to whole bytes, then two each for frame rate and
    // count. With 15-bit fields that is 8 + 72 / 8 + 4 = 21.
    const size_t size = 8 + (5 + 4 * bits + 7) / 8 + 4;
    return size <= bytes.size() ? size : 0;
}

SwfTestMovie ParseSwf(const std::string& bytes)
{
    SwfTestMovie movie;
    movie.bytes = bytes;
    const size_t headerSize = SwfHeaderSize(bytes);
    if (headerSize == 0 || bytes.compare(0, 4, std::string("FWS\x04", 4)) != 0) {
        ADD_FAILURE() << "not an uncompressed version 4 movie";
        return movie;
    }
    movie.fileLength = U32At(bytes, 4);
    movie.frameCount = static_cast<uint16_t>(U16At(bytes, headerSize - 2));
    EXPECT_EQ(movie.fileLength, bytes.size());
    size_t pos = headerSize;
    while (pos + 2 <= bytes.size()) {
        // Tested before reading a tag, as 07 00 would otherwise pass for a tag of code 0 and
        // length 7. Only the last three bytes of the file can match.
        if (static_cast<unsigned char>(bytes[pos]) == 0x07 && bytes.size() - pos == 3 &&
            bytes.compare(pos + 1, 2, std::string(2, '\0')) == 0) {
            movie.endsWithMarkAndEnd = true;
            break;
        }
        SwfTestTag tag;
        const uint32_t head = U16At(bytes, pos);
        tag.code = head >> 6;
        uint32_t length = head & 63;
        pos += 2;
        if (length == 63) {
            length = U32At(bytes, pos);
            pos += 4;
            tag.longForm = true;
        }
        if (pos + length > bytes.size()) {
            ADD_FAILURE() << "tag " << tag.code << " runs past the end";
            break;
        }
        tag.body = bytes.substr(pos, length);
        pos += length;
        movie.tags.push_back(tag);
    }
    EXPECT_TRUE(movie.endsWithMarkAndEnd) << "the file does not end with 07 00 00";
    return movie;
}

std::string RunCycle(SWFTranscoder& transcoder, const std::function<void(SWFTranscoder&)>& updates)
{
    transcoder.BeginMovie();
    updates(transcoder);
    const uint32_t length = transcoder.FinishMovie();
    EXPECT_EQ(length, transcoder.GetSize());
    // Copies by explicit length, since the movie holds zero bytes.
    return std::string(reinterpret_cast<const char*>(transcoder.GetBuffer()), length);
}

std::string Inflate(const std::string& compressed)
{
    z_stream zs{};
    inflateInit(&zs);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    zs.avail_in = static_cast<uInt>(compressed.size());
    std::string out;
    char buffer[65536];
    int result = Z_OK;
    // Each round yields up to 64 KB. Truncated input ends the loop with an error code once no
    // progress is possible, and the partial data is still returned.
    while (result == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        result = inflate(&zs, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - zs.avail_out);
    }
    EXPECT_EQ(result, Z_STREAM_END) << "the zlib stream is not complete";
    inflateEnd(&zs);
    return out;
}

std::string ToHexText(const std::string& bytes)
{
    std::string hex;
    // Two digits, a space and the terminating zero.
    char digits[4];
    for (unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", c);
        hex += digits;
    }
    if (!hex.empty())
        hex.pop_back();
    return hex;
}

std::string FromHexText(const std::string& hex)
{
    std::string bytes, digits;
    for (char c : hex) {
        if (c == ' ')
            continue;
        digits += c;
        if (digits.size() == 2) {
            bytes += static_cast<char>(std::stoi(digits, nullptr, 16));
            digits.clear();
        }
    }
    return bytes;
}

void AdvanceCharacterIdTo(uint16_t next)
{
    // For next 0 this wraps to 65535. The loop draws ids until that one comes up, and its bound
    // ends it if it never does.
    const uint16_t last = static_cast<uint16_t>(next - 1);
    for (int i = 0; i < 65536 && NextCharacterId() != last; ++i) {
    }
}
