// DefineBitsLossless: a bitmap character of zlib-compressed pixels, either
// 8-bit colour-mapped (format 3) or 32-bit (format 5).
#pragma once

#include "sharing/engine/SwfTag.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class SwfLosslessBitmap : public SwfCharacterTag {
public:
    enum Format { kColourMapped = 3, kTrueColour = 5 };

    // Compresses the data into the zlib format. Returns false (and leaves
    // out empty) on failure. May run on several threads at once.
    using Compressor = bool (*)(const unsigned char* data, size_t size, std::vector<unsigned char>& out);

    // Row size of a bitmap of that format and width: rows are padded to a
    // multiple of 4 bytes.
    static uint32_t RowBytes(Format format, uint32_t width);

    // Takes the next character id and compresses data: the colour table
    // (colourCount entries of red, green, blue; format 3 only) followed by the
    // rows, each RowBytes long. IsValid() tells whether compression succeeded.
    SwfLosslessBitmap(Format format, uint16_t width, uint16_t height, uint32_t colourCount,
                      const std::vector<unsigned char>& data);

    bool IsValid() const { return valid_; }
    uint32_t CompressedLength() const { return static_cast<uint32_t>(compressed_.size()); }
    // Extends the compressed data to size bytes with zero bytes after the zlib
    // stream, when it is shorter.
    void PadTo(uint32_t size);
    void Write(SwfStream& stream) override;

    // Replaces the compressor of every bitmap built afterwards (the default
    // writes the zlib format at a high level); returns the previous one. For tests.
    static Compressor SetCompressor(Compressor compressor);

private:
    Format format_;
    uint16_t width_;
    uint16_t height_;
    uint32_t colourCount_;
    std::vector<unsigned char> compressed_;
    bool valid_ = false;
};
