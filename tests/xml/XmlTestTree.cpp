#include "XmlTestTree.h"

#include <vector>

#include <wx/string.h>

namespace xmltest {

std::string Narrow(const std::wstring& text)
{
    return std::string(wxString(text).utf8_str());
}

static std::string Text(const wchar_t* text)
{
    return text ? Narrow(text) : std::string("<none>");
}

static std::string Attributes(const XmlNodeRecord* node)
{
    if (node->attributeCount == 0)
        return {};
    std::string out = "{";
    for (unsigned i = 0; i < node->attributeCount; ++i) {
        const XmlAttributeRecord* a = node->attributes[i];
        if (i)
            out += ",";
        if (!a->name)
            out += "\"" + Text(a->value) + "\"";
        else if (!a->value)
            out += Text(a->name);
        else
            out += Text(a->name) + "=" + Text(a->value);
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
    static const char* const declarations[] = {"ENTITY", "ATTLIST", "ELEMENT", "NOTATION"};
    std::string children = node->childCount ? "[" + Children(node) + "]" : "";
    switch (node->type) {
    case XmlTypeDocument:
        return Children(node);
    case XmlTypeElement:
        return Text(node->name) + Attributes(node) + children;
    case XmlTypeText:
        return "'" + Text(node->value) + "'";
    case XmlTypeCdata:
        return "C'" + Text(node->value) + "'";
    case XmlTypeComment:
        return "!'" + Text(node->value) + "'";
    case XmlTypeInclude:
        return "I'" + Text(node->value) + "'";
    case XmlTypePi:
        return "?" + Text(node->name) + Attributes(node);
    case XmlTypeDoctype:
        // With declarations built from the subset, the value is only the white space before them.
        return "D" + Attributes(node) + (node->value && !node->childCount ? "'" + Text(node->value) + "'" : "") +
               children;
    case XmlTypeEntityDecl:
    case XmlTypeAttlistDecl:
    case XmlTypeElementDecl:
    case XmlTypeNotationDecl:
        return std::string(declarations[node->type - XmlTypeEntityDecl]) + "(" + Text(node->name) + ")" +
               (node->value ? "'" + Text(node->value) + "'" : "");
    default:
        return "?type" + std::to_string(node->type);
    }
}

ParseResult Parse(const std::wstring& text, unsigned flags)
{
    std::vector<wchar_t> buffer(text.begin(), text.end());
    buffer.push_back(0);
    XmlNodeRecord* root = XmlNewNode(XmlTypeDocument);
    root->parent = root;
    bool ok = false;
    XmlParse(buffer.data(), root, 4, flags, &ok);
    ParseResult result{Describe(root), ok};
    XmlFreeTree(root);
    return result;
}

}  // namespace xmltest
