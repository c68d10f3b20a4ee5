/*
 * Turns a tree of records into one line of UTF-8 text and uses that line to hold the wide and the
 * UTF-8 parser to the same result. Describe and Children call each other down the tree, while Text
 * and Attributes supply names and values. Parse runs ParseCopy once on the wide text, then up to
 * sixteen times on its UTF-8 bytes, and compares line and verdict. Each run has its own buffer and
 * root, and only the finished strings leave it.
 */
#include "XmlTestTree.h"

#include <vector>

#include <gtest/gtest.h>

#include <wx/string.h>

namespace xmltest {

std::string Narrow(const std::wstring& text)
{
    return std::string(wxString(text).utf8_str());
}

// A record's text as it is stored, without widening what is still UTF-8.
static std::string Text(const void* text, unsigned char form)
{
    if (!text)
        return "<none>";
    if (form == XmlTextUtf8)
        return static_cast<const char*>(text);
    return Narrow(static_cast<const wchar_t*>(text));
}

static std::string Attributes(const XmlNodeRecord* node)
{
    if (node->attributeCount == 0)
        return {};
    std::string out = "{";
    // Attribute a with value 1, b without a value and a nameless c give {a=1,b,"c"}.
    for (unsigned i = 0; i < node->attributeCount; ++i) {
        const XmlAttributeRecord* a = node->attributes[i];
        if (i)
            out += ",";
        if (!a->name)
            out += "\"" + Text(a->value, a->valueForm) + "\"";
        else if (!a->value)
            out += Text(a->name, a->nameForm);
        else
            out += Text(a->name, a->nameForm) + "=" + Text(a->value, a->valueForm);
    }
    return out + "}";
}

static std::string Children(const XmlNodeRecord* node)
{
    std::string out;
    for (unsigned i = 0; i < node->childCount; ++i) {
        if (i)
            out += ",";
        out += Describe(node->children[i]);
    }
    return out;
}

std::string Describe(const XmlNodeRecord* node)
{
    // Indexed by the type minus XmlTypeEntityDecl, so the four declaration types must be
    // consecutive and in this order: the one after XmlTypeEntityDecl prints ATTLIST.
    static const char* const declarations[] = {"ENTITY", "ATTLIST", "ELEMENT", "NOTATION"};
    std::string children = node->childCount ? "[" + Children(node) + "]" : "";
    switch (node->type) {
    case XmlTypeDocument:
        return Children(node);
    case XmlTypeElement:
        return Text(node->name, node->nameForm) + Attributes(node) + children;
    case XmlTypeText:
        return "'" + Text(node->value, node->valueForm) + "'";
    case XmlTypeCdata:
        return "C'" + Text(node->value, node->valueForm) + "'";
    case XmlTypeComment:
        return "!'" + Text(node->value, node->valueForm) + "'";
    case XmlTypeInclude:
        return "I'" + Text(node->value, node->valueForm) + "'";
    case XmlTypePi:
        return "?" + Text(node->name, node->nameForm) + Attributes(node);
    case XmlTypeDoctype:
        // With declarations built from the subset, the value is only the white space before them.
        return "D" + Attributes(node) + (node->value && !node->childCount ? "'" + Text(node->value, node->valueForm) + "'" : "") +
               children;
    case XmlTypeEntityDecl:
    case XmlTypeAttlistDecl:
    case XmlTypeElementDecl:
    case XmlTypeNotationDecl:
        return std::string(declarations[node->type - XmlTypeEntityDecl]) + "(" + Text(node->name, node->nameForm) + ")" +
               (node->value ? "'" + Text(node->value, node->valueForm) + "'" : "");
    default:
        return "?type" + std::to_string(node->type);
    }
}

template <class Char, class ParseFunction>
static ParseResult ParseCopy(const std::vector<Char>& text, size_t shift, ParseFunction parse, unsigned flags)
{
    // With shift 3 the buffer holds xxx, the text and a closing zero, and parsing starts at index
    // 3.
    std::vector<Char> buffer(shift, Char('x'));
    buffer.insert(buffer.end(), text.begin(), text.end());
    buffer.push_back(0);
    XmlNodeRecord* root = XmlNewNode(XmlTypeDocument);
    root->parent = root;
    bool ok = false;
    parse(buffer.data() + shift, root, 4, flags, &ok, nullptr);
    // The tree must be described before it is freed and while the buffer still exists; the result
    // keeps its own strings.
    ParseResult result{Describe(root), ok};
    XmlFreeTree(root);
    return result;
}

ParseResult Parse(const std::wstring& text, unsigned flags)
{
    ParseResult wide = ParseCopy(std::vector<wchar_t>(text.begin(), text.end()), 0, XmlParse, flags);
    // The same text as UTF-8, starting anywhere in a 16-byte block, must give
    // the same tree and verdict, whatever the calling test looks at.
    const std::string bytes = Narrow(text);
    for (size_t shift = 0; shift < 16; ++shift) {
        ParseResult utf8 = ParseCopy(std::vector<char>(bytes.begin(), bytes.end()), shift, XmlParseUtf8, flags);
        if (utf8.tree != wide.tree || utf8.ok != wide.ok) {
            // The failure is not fatal: the caller still gets the wide result, and the break
            // limits the report to the first differing shift.
            ADD_FAILURE() << bytes << ": wide " << wide.tree << (wide.ok ? " ok" : " bad") << " / UTF-8 at " << shift
                          << " " << utf8.tree << (utf8.ok ? " ok" : " bad");
            break;
        }
    }
    return wide;
}

}  // namespace xmltest
