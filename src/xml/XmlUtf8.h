// Strict UTF-8: checking bytes, and converting them into wide text.
#pragma once

#include <cstddef>

// Decodes length bytes into a new NUL-terminated wide text (malloc'd, the
// caller frees it) and skips a leading byte-order mark. False, with *out null,
// for bytes that are not UTF-8 (overlong forms, surrogates, values beyond
// U+10FFFF, cut sequences), for a NUL byte and when memory runs out.
bool XmlUtf8ToWide(const char* bytes, size_t length, wchar_t** out, size_t* outLength);

// The same into the caller's buffer, which has room for length + 1 characters.
bool XmlUtf8Decode(const char* bytes, size_t length, wchar_t* out, size_t* outLength);

// The same for a part of the bytes, which ends on a whole sequence: no mark is
// skipped and no NUL written; the caller's buffer has room for length
// characters. Lets a long text be decoded into its buffer piece by piece.
bool XmlUtf8DecodePart(const char* bytes, size_t length, wchar_t* out, size_t* outLength);

// Copies length bytes to out when they are UTF-8 that the decoder takes (the
// same refusals); false at the first that are not, with out then holding a
// part of them. Checked UTF-8 is what the UTF-8 parser and XmlUtf8At read.
bool XmlUtf8Copy(const char* bytes, size_t length, char* out);

// The same check without a copy, for bytes read straight into the buffer
// that is parsed.
bool XmlUtf8Check(const char* bytes, size_t length);

// Whether the checks above run on AVX2 (else on SSE2): the processor has it
// and QUORVEX_UTF8_SSE2 is not set in the environment. Any thread.
bool XmlUtf8UsesAvx2();

// The code point of the sequence at s, in checked text (or text that ends in
// a NUL before any cut sequence); *length gets its number of bytes. A
// continuation byte, where s points into a sequence, gives -1 and length 1.
inline wchar_t XmlUtf8At(const char* s, size_t* length)
{
    auto c = static_cast<unsigned char>(s[0]);
    if (c < 0x80) {
        *length = 1;
        return c;
    }
    auto next = [s](int i) { return static_cast<unsigned>(static_cast<unsigned char>(s[i]) & 0x3F); };
    if (c >= 0xF0) {
        *length = 4;
        return static_cast<wchar_t>(((c & 0x07u) << 18) | (next(1) << 12) | (next(2) << 6) | next(3));
    }
    if (c >= 0xE0) {
        *length = 3;
        return static_cast<wchar_t>(((c & 0x0Fu) << 12) | (next(1) << 6) | next(2));
    }
    *length = 1;
    if (c < 0xC0)
        return -1;
    *length = 2;
    return static_cast<wchar_t>(((c & 0x1Fu) << 6) | next(1));
}

// A new wide copy (malloc'd, the caller frees it) of NUL-terminated checked
// text; null when memory runs out. No mark is skipped.
wchar_t* XmlUtf8Widen(const char* text);
