/*
 * Packs numbers into bytes from the top bit down and joins streams together. Bits gather in a
 * pending byte, which enters bytes_ when it is full or when Align pads it. Lengths and chunk
 * positions count completed bytes only, so a body must be aligned before it is measured, appended
 * or given a chunk.
 */
#include "sharing/engine/SwfStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

int BitCount(uint32_t value)
{
    int count = 0;
    while (value != 0) {
        ++count;
        value >>= 1;
    }
    return count;
}

int SignedBits(std::initializer_list<int64_t> values)
{
    uint32_t largest = 0;
    for (int64_t v : values)
        largest = std::max(largest, static_cast<uint32_t>(std::min<int64_t>(std::llabs(v), UINT32_MAX)));
    // For -4 the largest absolute value is 4, so the width is 3 + 1 = 4.
    return BitCount(largest) + 1;
}

SwfStream::SwfStream()
{
    bytes_.reserve(1024);
}

void SwfStream::CompleteByte()
{
    bytes_.push_back(static_cast<unsigned char>(pending_));
    pending_ = 0;
    freeBits_ = 8;
}

void SwfStream::WriteBits(int64_t value, int n)
{
    if (n <= 0)
        return;
    uint64_t field = static_cast<uint64_t>(value) & ((uint64_t{1} << n) - 1);
    // Writing 0xABC in 12 bits on a byte border completes 0xAB here and leaves 0xC0 pending with 4
    // bits free.
    while (n > freeBits_) {
        n -= freeBits_;
        pending_ |= static_cast<unsigned>(field >> n) & ((1u << freeBits_) - 1);
        CompleteByte();
    }
    freeBits_ -= n;
    pending_ |= static_cast<unsigned>(field & ((uint64_t{1} << n) - 1)) << freeBits_;
    if (freeBits_ == 0)
        CompleteByte();
}

void SwfStream::Align()
{
    if (freeBits_ != 8)
        CompleteByte();
}

void SwfStream::WriteU16(uint32_t value)
{
    WriteU8(value);
    WriteU8(value >> 8);
}

void SwfStream::WriteU32(uint32_t value)
{
    WriteU16(value);
    WriteU16(value >> 16);
}

void SwfStream::AddChunk(const unsigned char* data, uint32_t length)
{
    chunks_.push_back({CompletedCount(), data, length});
}

void SwfStream::AppendStream(SwfStream& other)
{
    const uint32_t base = CompletedCount();
    if (freeBits_ == 8) {
        bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
    } else {
        // Each byte written completes exactly one, so the chunk positions below hold here too.
        for (unsigned char byte : other.bytes_)
            WriteBits(byte, 8);
    }
    for (const Chunk& chunk : other.chunks_)
        chunks_.push_back({base + chunk.position, chunk.data, chunk.length});
    other.chunks_.clear();
}

void SwfStream::AppendTag(int code, uint32_t length, SwfStream* body)
{
    // The low six bits hold the length, and 63 there announces the long form: code 2 with 100
    // bytes gives BF 00, then 64 00 00 00.
    WriteU16(static_cast<uint32_t>(code) * 64 + std::min<uint32_t>(length, 63));
    if (length >= 63)
        WriteU32(length);
    if (body)
        AppendStream(*body);
}

uint32_t SwfStream::TotalLength() const
{
    uint32_t total = CompletedCount();
    for (const Chunk& chunk : chunks_)
        total += chunk.length;
    return total;
}

uint32_t SwfStream::CopyOut(unsigned char* destination)
{
    unsigned char* out = destination;
    uint32_t done = 0;
    // Needs chunks in rising position, which appending at the current end ensures.
    for (const Chunk& chunk : chunks_) {
        std::memcpy(out, bytes_.data() + done, chunk.position - done);
        out += chunk.position - done;
        done = chunk.position;
        if (chunk.length != 0)
            std::memcpy(out, chunk.data, chunk.length);
        out += chunk.length;
    }
    std::memcpy(out, bytes_.data() + done, bytes_.size() - done);
    out += bytes_.size() - done;
    chunks_.clear();
    return static_cast<uint32_t>(out - destination);
}
