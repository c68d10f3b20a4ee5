// Strict conversion of UTF-8 bytes into the wide text that the parser reads.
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
