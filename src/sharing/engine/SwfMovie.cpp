#include "sharing/engine/SwfMovie.h"

#include <cstring>

void SwfMovie::AddTag(std::unique_ptr<SwfTag> tag)
{
    if (tag->IsShowFrame())
        ++frameCount_;
    tags_.push_back(std::move(tag));
}

void SwfMovie::WriteTags(SwfStream& stream)
{
    for (const auto& tag : tags_)
        tag->Write(stream);
}

void SwfMovie::WriteEnd(SwfStream& stream)
{
    stream.AppendTag(kSwfTagEnd, 0);
}

void SwfMovie::WriteHeader(unsigned char* destination, uint32_t fileLength, uint32_t widthTwips,
                           uint32_t heightTwips, unsigned frameRate) const
{
    SwfStream header;
    for (char c : {'F', 'W', 'S'})
        header.WriteU8(c);
    header.WriteU8(4);
    header.WriteU32(fileLength);
    // The frame RECT keeps a fixed width of 15 bits, so a size of 32,768 twips
    // (1,639 pixels) or more keeps only its low 15 bits. The viewer and other
    // readers skip the field by its bit count and show the bitmaps at their own
    // size; the fixed form keeps the header at the 21 bytes it always had.
    constexpr int kBits = 15;
    header.WriteBits(kBits, 5);
    header.WriteBits(0, kBits);
    header.WriteBits(widthTwips, kBits);
    header.WriteBits(0, kBits);
    header.WriteBits(heightTwips, kBits);
    header.Align();
    header.WriteU8(0);  // 8.8 fixed point: no fraction
    header.WriteU8(frameRate);
    header.WriteU16(frameCount_);
    std::memcpy(destination, header.Bytes(), kHeaderSize);
}
