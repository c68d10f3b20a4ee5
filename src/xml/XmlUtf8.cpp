// UTF-8 decoding with a fast path for runs of ASCII.
#include "xml/XmlUtf8.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define XML_UTF8_AVX2 1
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
            d = character(s, 1, d);
            ++s;
        }
    }
    return true;
}

#ifdef XML_UTF8_AVX2
// The check of a document's bytes 32 at a time, without a branch for each
// character, after the table method of Keiser and Lemire ("Validating UTF-8
// in less than one instruction per byte"): each byte with the one before it
// is looked up by the high and low halves of the one before and the high half
// of its own, the three lookups ANDed give the errors of the pair, and the
// bytes two and three back say where a continuation must stand. Text of any
// language then costs what ASCII costs; Walk stops at every character beyond
// ASCII, which in names and messages comes every few bytes.
namespace avx2 {

// Bits of the lookups: which faults a pair of bytes can show.
enum : unsigned char {
    kTooShort = 0x01,      // a lead byte not followed by a continuation
    kTooLong = 0x02,       // a continuation after ASCII
    kOverlong3 = 0x04,     // E0 followed by 80..9F
    kTooLarge = 0x08,      // F4 followed by 90..BF, F5..FF followed by 90..BF
    kSurrogate = 0x10,     // ED followed by A0..BF
    kOverlong2 = 0x20,     // C0, C1
    kTooLarge1000 = 0x40,  // F5..FF followed by 80..8F
    kOverlong4 = 0x40,     // F0 followed by 80..8F
    kTwoConts = 0x80,      // a continuation after a continuation
    kCarry = kTooShort | kTooLong | kTwoConts,
};

#define XML_UTF8_TABLE(...) _mm256_setr_epi8(__VA_ARGS__, __VA_ARGS__)

__attribute__((target("avx2"))) inline __m256i Lookup(__m256i table, __m256i halves)
{
    return _mm256_shuffle_epi8(table, halves);
}

__attribute__((target("avx2"))) inline __m256i HighHalves(__m256i v)
{
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

// The bytes of input with those of previous before them, n back (1 to 3).
template <int kBack>
__attribute__((target("avx2"))) inline __m256i Back(__m256i input, __m256i previous)
{
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - kBack);
}

// Non-zero bytes where input, after previous, is not UTF-8 or holds a NUL.
__attribute__((target("avx2"))) inline __m256i Faults(__m256i input, __m256i previous)
{
    const __m256i back1 = Back<1>(input, previous);
    const __m256i firstHigh = Lookup(
        XML_UTF8_TABLE(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, char(kTwoConts),
                       char(kTwoConts), char(kTwoConts), char(kTwoConts), kTooShort | kOverlong2, kTooShort,
                       kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kTooLarge1000 | kOverlong4),
        HighHalves(back1));
    const __m256i firstLow = Lookup(
        XML_UTF8_TABLE(char(kCarry | kOverlong3 | kOverlong2 | kOverlong4), char(kCarry | kOverlong2), char(kCarry),
                       char(kCarry), char(kCarry | kTooLarge), char(kCarry | kTooLarge | kTooLarge1000),
                       char(kCarry | kTooLarge | kTooLarge1000), char(kCarry | kTooLarge | kTooLarge1000),
                       char(kCarry | kTooLarge | kTooLarge1000), char(kCarry | kTooLarge | kTooLarge1000),
                       char(kCarry | kTooLarge | kTooLarge1000), char(kCarry | kTooLarge | kTooLarge1000),
                       char(kCarry | kTooLarge | kTooLarge1000), char(kCarry | kTooLarge | kTooLarge1000 | kSurrogate),
                       char(kCarry | kTooLarge | kTooLarge1000), char(kCarry | kTooLarge | kTooLarge1000)),
        _mm256_and_si256(back1, _mm256_set1_epi8(0x0F)));
    const __m256i secondHigh = Lookup(
        XML_UTF8_TABLE(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                       char(kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4),
                       char(kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge),
                       char(kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge),
                       char(kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge), kTooShort, kTooShort,
                       kTooShort, kTooShort),
        HighHalves(input));
    const __m256i pairs = _mm256_and_si256(_mm256_and_si256(firstHigh, firstLow), secondHigh);
    // A byte two after a lead of three or four bytes, or three after one of
    // four, must be a continuation (the pair above then says kTwoConts), and
    // no other continuation may follow a continuation.
    const __m256i third = _mm256_subs_epu8(Back<2>(input, previous), _mm256_set1_epi8(char(0xE0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(Back<3>(input, previous), _mm256_set1_epi8(char(0xF0 - 0x80)));
    const __m256i mustFollow = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
    const __m256i nul = _mm256_cmpeq_epi8(input, _mm256_setzero_si256());
    return _mm256_or_si256(_mm256_xor_si256(mustFollow, pairs), nul);
}

#undef XML_UTF8_TABLE

// XmlUtf8Copy with AVX2, or XmlUtf8Check without d. The bytes after the last
// whole block go through a block padded with blanks, which also ends a
// sequence cut at the end.
template <bool kCopy>
__attribute__((target("avx2"))) bool Copy(const unsigned char* s, size_t length, unsigned char* d)
{
    __m256i previous = _mm256_setzero_si256();
    __m256i faults = _mm256_setzero_si256();
    size_t i = 0;
    for (; length - i >= 32; i += 32) {
        const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        if (kCopy)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), input);
        faults = _mm256_or_si256(faults, Faults(input, previous));
        previous = input;
    }
    unsigned char last[32];
    memset(last, ' ', sizeof last);
    if (length > i) {
        memcpy(last, s + i, length - i);
        if (kCopy)
            memcpy(d + i, last, length - i);
    }
    const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(last));
    faults = _mm256_or_si256(faults, Faults(input, previous));
    return _mm256_testz_si256(faults, faults) != 0;
}

}  // namespace avx2

// Whether the processor and the system (which must save the wide registers)
// support AVX2; asked once. The features are read first, in case a document is
// parsed by a constructor of a static object, before the runtime reads them.
// QUORVEX_UTF8_SSE2 in the environment keeps the SSE2 path, which the tests
// run as well, since a machine with AVX2 never takes it otherwise.
bool HasAvx2()
{
    static const bool has =
        (__builtin_cpu_init(), __builtin_cpu_supports("avx2")) && !getenv("QUORVEX_UTF8_SSE2");
    return has;
}
#endif

}  // namespace

bool XmlUtf8UsesAvx2()
{
#ifdef XML_UTF8_AVX2
    return HasAvx2();
#else
    return false;
#endif
}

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
#ifdef XML_UTF8_AVX2
    if (HasAvx2())
        return avx2::Copy<true>(s, length, d);
#endif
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

bool XmlUtf8Check(const char* bytes, size_t length)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
#ifdef XML_UTF8_AVX2
    if (HasAvx2())
        return avx2::Copy<false>(s, length, nullptr);
#endif
    // The walk moves a position along the bytes themselves and writes nothing.
    const unsigned char* d = s;
#ifdef __SSE2__
    const auto skip = [](__m128i, const unsigned char*) {};
#else
    const int skip = 0;
#endif
    const auto skipCharacter = [](const unsigned char*, size_t n, const unsigned char* to) { return to + n; };
    return Walk(s, s + length, d, skip, skipCharacter);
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
