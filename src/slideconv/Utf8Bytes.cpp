/*
 * Converts between UTF-16 and UTF-8 one code point at a time, with no state kept between calls.
 * Utf8Bytes joins surrogate pairs and has PutCodePoint write each result; ToUtf8 wraps the same
 * path for strings. FromUtf8 checks a sequence in full before it adds its units. Neither direction
 * reports bad input: it puts U+FFFD in its place.
 */
#include "slideconv/Utf8Bytes.h"

namespace slideconv {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes one to four bytes with no bounds check, so the caller must have made room, and returns
// the position after the last one. U+20AC gives E2 82 AC.
unsigned char* PutCodePoint(char32_t cp, unsigned char* out)
{
    if (cp < 0x80) {
        *out++ = static_cast<unsigned char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
        *out++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
        *out++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
    return out;
}

}  // namespace

size_t Utf8Bytes(const std::u16string& text, std::vector<unsigned char>& bytes)
{
    // A vector reused from an earlier call keeps its old bytes here, so go by the returned count.
    if (text.empty())
        return 0;
    // Three bytes per unit is enough: a pair of units takes four.
    bytes.resize(text.size() * 3);
    unsigned char* out = bytes.data();
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            char32_t low = text[++i];
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            unit = kReplacement;
        }
        out = PutCodePoint(unit, out);
    }
    size_t count = static_cast<size_t>(out - bytes.data());
    bytes.resize(count);
    return count;
}

std::string ToUtf8(const std::u16string& text)
{
    std::vector<unsigned char> bytes;
    size_t count = Utf8Bytes(text, bytes);
    return std::string(reinterpret_cast<const char*>(bytes.data()), count);
}

std::u16string FromUtf8(const std::string& text)
{
    std::u16string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = lead < 0x80 ? 0 : lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
        // F5 to FF also pass the lead >= 0xE0 test above and come out as 2; this turns them into
        // invalid leads.
        if (lead >= 0xF5)
            extra = -1;
        char32_t cp = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
        // A sequence cut off by the end of the text fails here, before the loop can read past it.
        bool valid = extra >= 0 && i + extra < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                valid = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if (valid && ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                      (cp >= 0xD800 && cp <= 0xDFFF)))
            valid = false;
        if (!valid) {
            result += static_cast<char16_t>(kReplacement);
            // Only the lead byte is skipped, so an intact character right after a broken sequence
            // survives. E2 82 at the end of the text therefore yields two U+FFFD.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            result += static_cast<char16_t>(0xD800 + (cp >> 10));
            result += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            result += static_cast<char16_t>(cp);
        }
        i += extra + 1;
    }
    return result;
}

}  // namespace slideconv
