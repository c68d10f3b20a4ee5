#include "meeting/SlideTextFile.h"

#include "util/TextUtil.h"
#include "xml/XmlNode.h"

namespace {

// The text between the quotes the converter puts around a value; empty when
// there is nothing between them.
wxString Unquote(const wxString& text)
{
    return text.length() > 3 ? text.Mid(1, text.length() - 2) : wxString();
}

// The converter passes the office suite's breaks on as they are: a vertical
// tab inside a paragraph, a carriage return between paragraphs. Neither may
// stand in an XML file, so both become line feeds, and other control
// characters are dropped.
wxString PlainLines(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (size_t i = 0; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        if (c == '\r' || c == '\v') {
            if (!(c == '\r' && i + 1 < text.length() && text[i + 1] == '\n'))
                out += '\n';
        } else if (c >= 0x20 || c == '\n' || c == '\t') {
            out += c;
        }
    }
    return out;
}

}  // namespace

SlideTextFile::SlideTextFile(const wxString& path) : XmlFile(path, nullptr, false) {}

bool SlideTextFile::Write(XmlNode&) { return true; }

bool SlideTextFile::Read(XmlNode& root)
{
    XmlNode slide = root.FindElement(L"Slide");
    for (auto child = slide.ChildrenBegin(); child != slide.ChildrenEnd(); ++child) {
        if (child->GetType() != XmlTypeElement || child->GetChildCount() == 0)
            continue;
        const wxString value = PlainLines(XmlUnescape(child->GetChild(0).GetValue(), false));
        if (child->GetName() == "Title") {
            if (value.length() > 3)
                title = Unquote(value);
        } else if (child->GetName() == "Text") {
            wxString block = value;
            block.Replace("SlideText=", wxString());
            if (block.length() > 3) {
                if (!text.empty())
                    text += "\n";
                text += Unquote(block);
            }
        }
    }
    return true;
}
