#include "sharing/engine/SwfJpegBitmap.h"

void SwfJpegBitmap::Write(SwfStream& stream)
{
    SwfStream body;
    body.WriteU16(GetId());
    // An empty encoding table (end of image, start of image) before the image.
    for (unsigned byte : {0xFF, 0xD9, 0xFF, 0xD8})
        body.WriteU8(byte);
    body.AddChunk(data_, length_);
    body.WriteU8(0xFF);
    body.WriteU8(0xD9);
    stream.AppendTag(kSwfTagDefineBitsJpeg2, body.TotalLength(), &body);
}
