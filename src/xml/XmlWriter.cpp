// Serialisation of node trees.
#include "xml/XmlWriter.h"

#include <cwchar>

namespace {

// Double quotes unless the value holds one and no single quote: a value read
// from single quotes must come back out as well-formed XML.
void WriteQuoted(std::wostream& out, const wchar_t* value)
{
    wchar_t quote = (wcschr(value, L'"') && !wcschr(value, L'\'')) ? L'\'' : L'"';
    out << quote << value << quote;
}

void WriteDeclaration(std::wostream& out, const XmlNodeRecord* node)
{
    static const wchar_t* const keywords[] = {L"<!ENTITY ", L"<!ATTLIST ", L"<!ELEMENT ", L"<!NOTATION "};
    if (!node->name)
        return;
    out << keywords[node->type - XmlTypeEntityDecl] << node->name;
    if (node->value)
        out << L' ' << node->value;
    out << L'>';
}

bool BelongsInSubset(int type)
{
    return type == XmlTypeComment || type == XmlTypePi || (type >= XmlTypeEntityDecl && type <= XmlTypeNotationDecl);
}

void WriteDoctype(std::wostream& out, XmlIndent& indent, const XmlNodeRecord* node, bool pretty)
{
    out << L"<!DOCTYPE";
    for (unsigned i = 0; i < node->attributeCount; ++i) {
        const XmlAttributeRecord* word = node->attributes[i];
        if (word->name) {
            out << L' ' << word->name;
        } else if (word->value) {
            out << L' ';
            WriteQuoted(out, word->value);
        }
    }
    if (node->childCount > 0) {
        wchar_t gap = pretty ? L'\n' : L' ';
        out << gap << L'[' << gap;
        indent.Push();
        for (unsigned i = 0; i < node->childCount; ++i) {
            if (BelongsInSubset(node->children[i]->type))
                XmlWrite(out, indent, node->children[i], pretty);
        }
        indent.Pop();
        out << L"]>";
    } else if (node->value) {
        out << L" [" << node->value << L"]>";
    } else {
        out << L'>';
    }
}

void WriteTag(std::wostream& out, XmlIndent& indent, const XmlNodeRecord* node, bool pretty)
{
    bool pi = node->type == XmlTypePi;
    const wchar_t* name = node->name ? node->name : L"anonymous";
    out << L'<';
    if (pi)
        out << L'?';
    out << name;
    for (unsigned i = 0; i < node->attributeCount; ++i) {
        const XmlAttributeRecord* attribute = node->attributes[i];
        if (!attribute->name)
            continue;
        out << L' ' << attribute->name;
        if (attribute->value) {
            out << L'=';
            WriteQuoted(out, attribute->value);
        }
    }
    if (pi) {
        out << L"?>";
        return;
    }
    if (node->childCount == 0) {
        out << L"/>";
        return;
    }
    out << L'>';
    if (node->childCount == 1 && node->children[0]->type == XmlTypeText) {
        if (node->children[0]->value)
            out << node->children[0]->value;
    } else {
        if (pretty)
            out << L'\n';
        indent.Push();
        for (unsigned i = 0; i < node->childCount; ++i)
            XmlWrite(out, indent, node->children[i], pretty);
        indent.Pop();
        out << indent.Text();
    }
    out << L"</" << name << L'>';
}

void WriteWrapped(std::wostream& out, const wchar_t* open, const wchar_t* value, const wchar_t* close)
{
    if (value)
        out << open << value << close;
}

}  // namespace

void XmlWrite(std::wostream& out, XmlIndent& indent, const XmlNodeRecord* node, bool pretty)
{
    if (!node || !out)
        return;
    out << indent.Text();
    switch (node->type) {
    case XmlTypeText:
        if (node->value)
            out << node->value;
        break;
    case XmlTypeCdata:
        WriteWrapped(out, L"<![CDATA[", node->value, L"]]>");
        break;
    case XmlTypeComment:
        // A comment ending in '-' would run into its own "-->" and read back as damaged.
        WriteWrapped(out, L"<!--", node->value,
                     node->value && *node->value && node->value[wcslen(node->value) - 1] == L'-' ? L" -->" : L"-->");
        break;
    case XmlTypeInclude:
        WriteWrapped(out, L"<![INCLUDE[", node->value, L"]]>");
        break;
    case XmlTypeDoctype:
        WriteDoctype(out, indent, node, pretty);
        break;
    case XmlTypeEntityDecl:
    case XmlTypeAttlistDecl:
    case XmlTypeElementDecl:
    case XmlTypeNotationDecl:
        WriteDeclaration(out, node);
        break;
    case XmlTypeElement:
    case XmlTypePi:
        WriteTag(out, indent, node, pretty);
        break;
    default:
        break;
    }
    if (pretty)
        out << L'\n';
    out.flush();
}
