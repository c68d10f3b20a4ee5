/*
 * Composes the text for one slide as a single 16-bit string. BuildSlideXml lays out the fixed
 * markup and passes the title and each shape text through Quoted, which escapes them. The
 * declaration names UTF-8, so the result must be encoded that way before it is stored.
 */
#include "slideconv/SlideXml.h"

namespace slideconv {

namespace {

const std::u16string kEndOfLine = u"\r\n";

// The quotes become part of the element's content: A&B turns into "A&amp;B", while a quote inside
// the text stays as it is.
std::u16string Quoted(const std::u16string& text) { return u"\"" + EscapeXmlText(text) + u"\""; }

std::u16string Decimal(int number)
{
    std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::u16string EscapeXmlText(const std::u16string& text)
{
    std::u16string escaped;
    escaped.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
        case u'&': escaped += u"&amp;"; break;
        case u'<': escaped += u"&lt;"; break;
        case u'>': escaped += u"&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::u16string SlideTitle(const std::u16string& titleShapeText)
{
    std::u16string title;
    for (char16_t c : titleShapeText) {
        // Breaks are dropped with no space in their place, so A, break, B gives AB.
        if (c != kLineBreak)
            title += c;
    }
    return title.empty() ? u"No Title" : title;
}

std::u16string BuildSlideXml(int number, const std::u16string& title,
                             const std::vector<std::u16string>& texts)
{
    std::u16string xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + kEndOfLine;
    xml += u"<Slide SlideID=\"" + Decimal(number) + u"\" >" + kEndOfLine;
    xml += u"<Title>" + Quoted(title) + u"</Title>" + kEndOfLine;
    for (const std::u16string& text : texts)
        xml += u"<Text>SlideText=" + Quoted(text) + u"</Text>" + kEndOfLine;
    xml += u"</Slide>" + kEndOfLine;
    return xml;
}

}  // namespace slideconv
