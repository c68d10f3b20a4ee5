// One uncompressed SWF movie ("FWS", version 4) in the making: its tags in
// order and its frame count, written into an SwfStream, and its header.
#pragma once

#include "sharing/engine/SwfTag.h"

#include <cstdint>
#include <memory>
#include <vector>

class SwfMovie {
public:
    SwfMovie() = default;
    SwfMovie(const SwfMovie&) = delete;
    SwfMovie& operator=(const SwfMovie&) = delete;

    // Takes the tag and appends it; a ShowFrame counts one more frame.
    void AddTag(std::unique_ptr<SwfTag> tag);
    uint32_t FrameCount() const { return frameCount_; }
    // Every tag in the order added.
    void WriteTags(SwfStream& stream);
    // The End tag.
    static void WriteEnd(SwfStream& stream);
    // The bytes of the header for a frame of that size: its RECT takes the
    // bits its largest value needs (21 bytes up to 1,638 pixels).
    static uint32_t HeaderSize(uint32_t widthTwips, uint32_t heightTwips);
    // The header of HeaderSize bytes: file length, frame size in twips, frame
    // rate and the frame count.
    void WriteHeader(unsigned char* destination, uint32_t fileLength, uint32_t widthTwips, uint32_t heightTwips,
                     unsigned frameRate) const;

private:
    uint32_t frameCount_ = 0;
    std::vector<std::unique_ptr<SwfTag>> tags_;
};
