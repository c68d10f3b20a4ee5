// UTF-8 encoding of the 16-bit text the presentation model hands out.
#pragma once

#include <string>
#include <vector>

namespace slideconv {

// Encodes text as UTF-8 into bytes and returns the number of bytes written;
// bytes ends up holding exactly those. A surrogate pair becomes one 4-byte
// sequence; a lone surrogate, which UTF-8 cannot carry, becomes U+FFFD. An empty
// text returns 0 and leaves bytes untouched.
size_t Utf8Bytes(const std::u16string& text, std::vector<unsigned char>& bytes);

// The same encoding as a string, for building file names and messages.
std::string ToUtf8(const std::u16string& text);

// UTF-8 (as the package parts hold it) to 16-bit text; an invalid sequence
// becomes U+FFFD.
std::u16string FromUtf8(const std::string& text);

}  // namespace slideconv
