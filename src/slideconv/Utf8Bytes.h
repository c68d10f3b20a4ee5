// UTF-8 encoding of the 16-bit text the presentation model hands out.
//
// slidovar keeps these few rules of its own beside the program's UTF-8
// checker (xml/XmlUtf8): it is a separate program that links none of the
// program's libraries, only expat and zlib, and it needs what the checker
// does not do. It encodes 16-bit text, and its decoding keeps a slide's text
// when one sequence in it is bad, as U+FFFD for that sequence, where the
// checker refuses the whole text. Which sequences are well-formed (shortest
// form, no surrogates, nothing past U+10FFFF) it decides as the checker does.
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
