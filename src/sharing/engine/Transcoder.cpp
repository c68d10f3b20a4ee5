/*
 * Counts bytes written into a caller's buffer; SetBuffer leaves write position and size alone, so
 * Rewind must follow it.
 */
#include "sharing/engine/Transcoder.h"

int64_t Transcoder::Commit(uint32_t n)
{
    if (uint64_t{size_} + n > capacity_)
        return -1;
    size_ += n;
    writePos_ = buffer_ + size_;
    return n;
}

void Transcoder::Rewind()
{
    writePos_ = buffer_;
    size_ = 0;
}

void Transcoder::SetBuffer(uint32_t capacity, unsigned char* buffer)
{
    capacity_ = capacity;
    buffer_ = buffer;
}
