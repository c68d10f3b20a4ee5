// DefineBitsJPEG2: a bitmap character holding one complete JPEG stream.
#pragma once

#include "sharing/engine/SwfTag.h"

#include <cstdint>

class SwfJpegBitmap : public SwfCharacterTag {
public:
    // Takes the next character id. The data is not copied and must outlive
    // the copy-out of the movie; a subclass may own it.
    SwfJpegBitmap(const unsigned char* data, uint32_t length)
        : SwfCharacterTag(NextCharacterId()), data_(data), length_(length) {}
    void Write(SwfStream& stream) override;

protected:
    void SetData(const unsigned char* data) { data_ = data; }

private:
    const unsigned char* data_;
    uint32_t length_;
};
