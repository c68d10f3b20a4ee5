// UTF-8 decoding with a fast path for runs of ASCII.
#include "xml/XmlUtf8.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

static_assert(sizeof(wchar_t) == 4, "wide text holds one code point per character");

namespace {

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the valid sequence that starts with a byte of 0x80 or above,
// or 0 when it is not valid UTF-8 (overlong, a surrogate, beyond U+10FFFF,
// cut short).
inline size_t SequenceLength(const unsigned char* s, const unsigned char* end)
{
    unsigned c = s[0];
    size_t left = end - s;
    if (c >= 0xC2 && c <= 0xDF)
        return left >= 2 && IsContinuation(s[1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !IsContinuation(s[1]) || !IsContinuation(s[2]))
            return 0;
        return (c == 0xE0 && s[1] < 0xA0) || (c == 0xED && s[1] > 0x9F) ? 0 : 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !IsContinuation(s[1]) || !IsContinuation(s[2]) || !IsContinuation(s[3]))
            return 0;
        return (c == 0xF0 && s[1] < 0x90) || (c == 0xF4 && s[1] > 0x8F) ? 0 : 4;
    }
    return 0;
}

// Walks length bytes of UTF-8 into out, d moving along it: runs of ASCII
// 16 bytes at a time through block(16 bytes, d), which writes all of them
// (those past the run are written again), every other character through
// character(its bytes, their number, d), which writes it and returns the new
// d. False at the first bytes that are not UTF-8 and at a NUL. The writes
// stay within the buffer, as d is never further into it than s is into the
// bytes.
template <class Out, class Block, class Character>
bool Walk(const unsigned char* s, const unsigned char* end, Out*& d, Block block, Character character)
{
    while (s < end) {
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        size_t plain = 0;
        for (; size_t(end - s) - plain >= 16; plain += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + plain));
            block(v, d + plain);
            const auto stop = static_cast<unsigned>(_mm_movemask_epi8(v) | _mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
            if (stop) {
                plain += __builtin_ctz(stop);
                break;
            }
        }
        s += plain;
        d += plain;
        if (s >= end)
            break;
#else
        (void)block;
#endif
        const unsigned char c = *s;
        if (c >= 0x80) {
            const size_t n = SequenceLength(s, end);
            if (n == 0)
                return false;
            d = character(s, n, d);
            s += n;
        } else if (c == 0) {
            return false;
        } else {
            *d++ = c;
            ++s;
        }
    }
    return true;
}

}  // namespace

bool XmlUtf8DecodePart(const char* bytes, size_t length, wchar_t* out, size_t* outLength)
{
    *outLength = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    wchar_t* d = out;
#ifdef __SSE2__
    const auto widen = [](__m128i v, wchar_t* to) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_unpacklo_epi8(v, zero);
        const __m128i high = _mm_unpackhi_epi8(v, zero);
        auto* w = reinterpret_cast<__m128i*>(to);
        _mm_storeu_si128(w, _mm_unpacklo_epi16(low, zero));
        _mm_storeu_si128(w + 1, _mm_unpackhi_epi16(low, zero));
        _mm_storeu_si128(w + 2, _mm_unpacklo_epi16(high, zero));
        _mm_storeu_si128(w + 3, _mm_unpackhi_epi16(high, zero));
    };
#else
    const int widen = 0;
#endif
    const auto decode = [](const unsigned char* from, size_t, wchar_t* to) {
        size_t n = 0;
        *to = XmlUtf8At(reinterpret_cast<const char*>(from), &n);
        return to + 1;
    };
    if (!Walk(s, s + length, d, widen, decode))
        return false;
    *outLength = d - out;
    return true;
}

bool XmlUtf8Copy(const char* bytes, size_t length, char* out)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    auto* d = reinterpret_cast<unsigned char*>(out);
#ifdef __SSE2__
    const auto copy = [](__m128i v, unsigned char* to) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v); };
#else
    const int copy = 0;
#endif
    const auto copyCharacter = [](const unsigned char* from, size_t n, unsigned char* to) {
        for (size_t i = 0; i < n; ++i)
            to[i] = from[i];
        return to + n;
    };
    return Walk(s, s + length, d, copy, copyCharacter);
}

wchar_t* XmlUtf8Widen(const char* text)
{
    size_t length = strlen(text);
    auto* wide = static_cast<wchar_t*>(malloc((length + 1) * sizeof(wchar_t)));
    size_t decoded = 0;
    if (!wide || !XmlUtf8DecodePart(text, length, wide, &decoded)) {
        free(wide);
        return nullptr;
    }
    wide[decoded] = 0;
    return wide;
}

bool XmlUtf8Decode(const char* bytes, size_t length, wchar_t* out, size_t* outLength)
{
    if (outLength)
        *outLength = 0;
    if (!out || (!bytes && length > 0))
        return false;
    if (length >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
        bytes += 3;
        length -= 3;
    }
    size_t decoded = 0;
    if (!XmlUtf8DecodePart(bytes, length, out, &decoded))
        return false;
    out[decoded] = 0;
    if (outLength)
        *outLength = decoded;
    return true;
}

bool XmlUtf8ToWide(const char* bytes, size_t length, wchar_t** out, size_t* outLength)
{
    *out = nullptr;
    auto* text = static_cast<wchar_t*>(malloc((length + 1) * sizeof(wchar_t)));
    if (!text || !XmlUtf8Decode(bytes, length, text, outLength)) {
        free(text);
        return false;
    }
    *out = text;
    return true;
}
