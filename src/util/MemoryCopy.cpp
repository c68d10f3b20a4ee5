#include "util/MemoryCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void CopyToColdPages(char* to, const char* from, size_t count)
{
#if defined(__SSE2__)
    // Plain bytes up to the first 16-byte boundary of the target, then 64
    // bytes a round in aligned streaming stores, then the rest.
    const size_t head = std::min(count, size_t(-reinterpret_cast<uintptr_t>(to) & 15));
    std::memcpy(to, from, head);
    size_t done = head;
    for (; done + 64 <= count; done += 64) {
        const auto* in = reinterpret_cast<const __m128i*>(from + done);
        auto* out = reinterpret_cast<__m128i*>(to + done);
        const __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1);
        const __m128i c = _mm_loadu_si128(in + 2), d = _mm_loadu_si128(in + 3);
        _mm_stream_si128(out, a);
        _mm_stream_si128(out + 1, b);
        _mm_stream_si128(out + 2, c);
        _mm_stream_si128(out + 3, d);
    }
    std::memcpy(to + done, from + done, count - done);
    // Streaming stores are ordered with later ones only by a fence.
    _mm_sfence();
#else
    std::memcpy(to, from, count);
#endif
}
