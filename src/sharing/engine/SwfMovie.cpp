#include "sharing/engine/SwfMovie.h"

#include "sharing/engine/SwfShape.h"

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

namespace {

// The frame RECT of the header: from the origin to the frame's size.
SwfRect FrameRect(uint32_t widthTwips, uint32_t heightTwips)
{
    return SwfRect(0, static_cast<int32_t>(widthTwips), 0, static_cast<int32_t>(heightTwips));
}

}  // namespace

uint32_t SwfMovie::HeaderSize(uint32_t widthTwips, uint32_t heightTwips)
{
    SwfStream rect;
    FrameRect(widthTwips, heightTwips).Write(rect);
    // Signature and version, file length; RECT; frame rate and frame count.
    return 4 + 4 + rect.TotalLength() + 2 + 2;
}

void SwfMovie::WriteHeader(unsigned char* destination, uint32_t fileLength, uint32_t widthTwips,
                           uint32_t heightTwips, unsigned frameRate) const
{
    SwfStream header;
    for (char c : {'F', 'W', 'S'})
        header.WriteU8(c);
    header.WriteU8(4);
    header.WriteU32(fileLength);
    FrameRect(widthTwips, heightTwips).Write(header);
    header.WriteU8(0);  // 8.8 fixed point: no fraction
    header.WriteU8(frameRate);
    header.WriteU16(frameCount_);
    std::memcpy(destination, header.Bytes(), header.TotalLength());
}
