// The text file written beside each slide image: the slide's title and the
// texts of its shapes, one line each, read back by the presentation import.
#pragma once

#include <string>
#include <vector>

namespace slideconv {

// The application's line break inside a paragraph (vertical tab).
constexpr char16_t kLineBreak = 0x0B;

// Replaces "&", "<" and ">" by their entities; every other character stays as is.
std::u16string EscapeXmlText(const std::u16string& text);

// The title line's text: the title shape's text without line breaks, or
// "No Title" when that leaves nothing.
std::u16string SlideTitle(const std::u16string& titleShapeText);

// The whole file for slide number: declaration, Slide, Title, one Text line per
// entry of texts (non-empty shape texts in shape order), "</Slide>"; every line
// ends with CR LF.
std::u16string BuildSlideXml(int number, const std::u16string& title,
                             const std::vector<std::u16string>& texts);

}  // namespace slideconv
