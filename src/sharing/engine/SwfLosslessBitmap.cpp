/*
 * Holds a bitmap as zlib data and writes it as a lossless SWF bitmap tag. The constructor
 * compresses at once through the active compressor, so the source pixels are not needed
 * afterwards; IsValid reports the outcome. Padding, if wanted, must come before Write.
 */
#include "sharing/engine/SwfLosslessBitmap.h"

#include <atomic>
#include <libdeflate.h>
#include <memory>

namespace {

// libdeflate writes the same zlib format as zlib's compress2 at level 9, about
// twice as fast and no larger.
constexpr int kDeflateLevel = 9;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// The compressor is allocated once per thread, so if that fails, later calls on the same thread
// fail too. The output is first sized to the worst case and then trimmed; a written size of 0
// means failure.
bool DeflateZlib(const unsigned char* data, size_t size, std::vector<unsigned char>& out)
{
    // One compressor per thread: its tables are large to set up, and two
    // sessions may capture at once.
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(kDeflateLevel));
    out.clear();
    if (!compressor)
        return false;
    out.resize(libdeflate_zlib_compress_bound(compressor.get(), size));
    const size_t written = libdeflate_zlib_compress(compressor.get(), data, size, out.data(), out.size());
    out.resize(written);
    return written != 0;
}

std::atomic<SwfLosslessBitmap::Compressor> activeCompressor{DeflateZlib};

}  // namespace

// Rounds up to a multiple of four: 10 colour-mapped pixels take 12 bytes.
uint32_t SwfLosslessBitmap::RowBytes(Format format, uint32_t width)
{
    const uint32_t bytes = format == kColourMapped ? width : width * 4;
    return (bytes + 3) & ~3u;
}

SwfLosslessBitmap::SwfLosslessBitmap(Format format, uint16_t width, uint16_t height, uint32_t colourCount,
                                     const std::vector<unsigned char>& data)
    : SwfCharacterTag(NextCharacterId()), format_(format), width_(width), height_(height),
      colourCount_(colourCount)
{
    valid_ = activeCompressor.load()(data.data(), data.size(), compressed_);
    if (!valid_)
        compressed_.clear();
}

// Affects bitmaps constructed afterwards and returns the previous function, so that a caller can
// restore it.
SwfLosslessBitmap::Compressor SwfLosslessBitmap::SetCompressor(Compressor compressor)
{
    return activeCompressor.exchange(compressor);
}

// The zeros follow a complete zlib stream, which marks its own end.
void SwfLosslessBitmap::PadTo(uint32_t size)
{
    if (compressed_.size() < size)
        compressed_.resize(size, 0);
}

void SwfLosslessBitmap::Write(SwfStream& stream)
{
    SwfStream body;
    body.WriteU16(GetId());
    body.WriteU8(format_);
    body.WriteU16(width_);
    body.WriteU16(height_);
    // Stored as one less than the count, so that 256 colours fit in a byte as 255.
    if (format_ == kColourMapped)
        body.WriteU8(colourCount_ - 1);
    body.AddChunk(compressed_.data(), CompressedLength());
    stream.AppendTag(kSwfTagDefineBitsLossless, body.TotalLength(), &body);
}
