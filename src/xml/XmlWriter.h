// The pretty-printing writer of node trees: one node per line, tab indentation,
// or compact output without indentation and line breaks. Writes values as stored.
#pragma once

#include <ostream>
#include <string>

#include "xml/XmlTree.h"

// The writer's indentation: the indent character (none for compact output) and
// the current indent string.
class XmlIndent {
public:
    explicit XmlIndent(wchar_t indentChar = L'\t') : indentChar_(indentChar) {}
    void Push()
    {
        if (indentChar_)
            text_.push_back(indentChar_);
    }
    void Pop()
    {
        if (!text_.empty())
            text_.pop_back();
    }
    const std::wstring& Text() const { return text_; }

private:
    wchar_t indentChar_;
    std::wstring text_;
};

class wxString;

// Appends node and its subtree to out; nothing when the node is missing.
// pretty ends every node's line with a line feed.
void XmlWrite(std::wstring& out, XmlIndent& indent, const XmlNodeRecord* node, bool pretty);
void XmlWrite(wxString& out, XmlIndent& indent, const XmlNodeRecord* node, bool pretty);
// The number of characters XmlWrite would append.
size_t XmlWrittenLength(XmlIndent& indent, const XmlNodeRecord* node, bool pretty);
// The same written to a stream; nothing when the stream has failed.
void XmlWrite(std::wostream& out, XmlIndent& indent, const XmlNodeRecord* node, bool pretty);
