// The output stream of the SWF movie writer: a most-significant-bit-first bit
// writer over a byte buffer, with large payloads kept as chunks owned elsewhere
// and spliced in only when the finished movie is copied out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

// Number of binary digits of value: 0 for 0, at most 32.
int BitCount(uint32_t value);
// Width of a signed bit field that holds every one of values: the BitCount of the
// largest absolute value plus one for the sign (1 when all are zero).
int SignedBits(std::initializer_list<int64_t> values);

class SwfStream {
public:
    SwfStream();
    SwfStream(const SwfStream&) = delete;
    SwfStream& operator=(const SwfStream&) = delete;

    // Appends the low n bits of value (0 <= n <= 32), most significant first; a
    // negative value goes in as its two's complement.
    void WriteBits(int64_t value, int n);
    // Completes a partly filled byte; its unused low bits stay 0.
    void Align();
    // Little-endian bytes, each through WriteBits: callers align first where
    // the format needs whole bytes.
    void WriteU8(uint32_t value) { WriteBits(value & 0xFF, 8); }
    void WriteU16(uint32_t value);
    void WriteU32(uint32_t value);
    // Records that length bytes at data stand here in the output. The data must
    // stay alive until CopyOut.
    void AddChunk(const unsigned char* data, uint32_t length);
    // Appends the completed bytes of other and takes over its chunks at their
    // places; other's pending bits are not copied and its chunk list is emptied.
    void AppendStream(SwfStream& other);
    // A tag header (short form below 63 bytes of body, long form from 63 up),
    // then body, if any.
    void AppendTag(int code, uint32_t length, SwfStream* body = nullptr);

    // Completed bytes plus chunk lengths.
    uint32_t TotalLength() const;
    // Completed bytes only; the movie writes its header over the first of them.
    uint32_t CompletedCount() const { return static_cast<uint32_t>(bytes_.size()); }
    unsigned char* Bytes() { return bytes_.data(); }
    // Writes the finished sequence (bytes with the chunks spliced in) to
    // destination, which must hold TotalLength() bytes; returns that length and
    // empties the chunk list.
    uint32_t CopyOut(unsigned char* destination);

private:
    struct Chunk {
        uint32_t position;  // completed-byte count when added: the chunk goes before that byte
        const unsigned char* data;
        uint32_t length;
    };

    void CompleteByte();

    std::vector<unsigned char> bytes_;  // completed bytes
    unsigned pending_ = 0;              // the byte being filled
    int freeBits_ = 8;                  // 8: nothing of pending_ used yet
    std::vector<Chunk> chunks_;
};
