// Serialisation of node trees, appended to a wide string: a stream costs a
// sentry and a virtual call for every piece, and event lists have many. The
// writer is a template over its output: the program's strings, and a counter
// that measures the text first, so that the string is allocated once.
#include "xml/XmlWriter.h"

#include <cwchar>

#include <wx/string.h>

namespace {

// Counts what would be appended.
struct LengthCounter {
    // Characters so far, without any terminating NUL.
    size_t length = 0;
    void append(const wchar_t* text) { length += wcslen(text); }
    // The parameters match the append(count, character) of std::wstring and wxString, so Put
    // compiles unchanged for the counter and for both strings.
    void append(size_t n, wchar_t) { length += n; }
};

template <class Out>
void Put(Out& out, const wchar_t* text)
{
    out.append(text);
}

template <class Out>
void Put(Out& out, wchar_t c)
{
    out.append(size_t(1), c);
}

// Declared ahead because WriteDoctype and WriteTag recurse into WriteNode, which in turn calls
// them.
template <class Out>
void WriteNode(Out& out, XmlIndent& indent, const XmlNodeRecord* node, bool pretty);

// Double quotes unless the value holds one and no single quote: a value read
// from single quotes must come back out as well-formed XML.
template <class Out>
void WriteQuoted(Out& out, const wchar_t* value)
{
    // For example, say "hi" is wrapped in single quotes, while it's and plain text get double
    // quotes.
    wchar_t quote = (wcschr(value, L'"') && !wcschr(value, L'\'')) ? L'\'' : L'"';
    Put(out, quote);
    Put(out, value);
    Put(out, quote);
}

template <class Out>
void WriteDeclaration(Out& out, const XmlNodeRecord* node)
{
    // Indexed by the distance from XmlTypeEntityDecl, so the order here must follow the order of
    // the type constants; WriteNode passes only these four types.
    static const wchar_t* const keywords[] = {L"<!ENTITY ", L"<!ATTLIST ", L"<!ELEMENT ", L"<!NOTATION "};
    const wchar_t* name = XmlNameOf(node);
    if (!name)
        return;
    Put(out, keywords[node->type - XmlTypeEntityDecl]);
    Put(out, name);
    if (const wchar_t* value = XmlValueOf(node)) {
        Put(out, L' ');
        Put(out, value);
    }
    Put(out, L'>');
}

// The range test relies on the declaration types being contiguous. Children of other types, such
// as text or elements, are dropped from a doctype.
bool BelongsInSubset(int type)
{
    return type == XmlTypeComment || type == XmlTypePi || (type >= XmlTypeEntityDecl && type <= XmlTypeNotationDecl);
}

// The attributes hold the words after the keyword: one with a name is written bare, one with only
// a value is quoted. Names a and SYSTEM followed by the value b.dtd give <!DOCTYPE a SYSTEM
// "b.dtd">. Children take precedence over a subset kept as the node's own value.
template <class Out>
void WriteDoctype(Out& out, XmlIndent& indent, const XmlNodeRecord* node, bool pretty)
{
    Put(out, L"<!DOCTYPE");
    for (unsigned i = 0; i < node->attributeCount; ++i) {
        const XmlAttributeRecord* word = node->attributes[i];
        if (const wchar_t* name = XmlNameOf(word)) {
            Put(out, L' ');
            Put(out, name);
        } else if (const wchar_t* value = XmlValueOf(word)) {
            Put(out, L' ');
            WriteQuoted(out, value);
        }
    }
    if (node->childCount > 0) {
        wchar_t gap = pretty ? L'\n' : L' ';
        Put(out, gap);
        Put(out, L'[');
        Put(out, gap);
        indent.Push();
        for (unsigned i = 0; i < node->childCount; ++i) {
            if (BelongsInSubset(node->children[i]->type))
                WriteNode(out, indent, node->children[i], pretty);
        }
        indent.Pop();
        Put(out, L"]>");
    } else if (const wchar_t* subset = XmlValueOf(node)) {
        Put(out, L" [");
        Put(out, subset);
        Put(out, L"]>");
    } else {
        Put(out, L'>');
    }
}

template <class Out>
void WriteTag(Out& out, XmlIndent& indent, const XmlNodeRecord* node, bool pretty)
{
    bool pi = node->type == XmlTypePi;
    const wchar_t* name = XmlNameOf(node);
    // The substitute also serves the end tag below, so both tags still match.
    if (!name)
        name = L"anonymous";
    Put(out, L'<');
    if (pi)
        Put(out, L'?');
    Put(out, name);
    for (unsigned i = 0; i < node->attributeCount; ++i) {
        const XmlAttributeRecord* attribute = node->attributes[i];
        const wchar_t* attributeName = XmlNameOf(attribute);
        if (!attributeName)
            continue;
        Put(out, L' ');
        Put(out, attributeName);
        // An attribute without a value is written as its bare name; an empty value still gives
        // ="".
        if (const wchar_t* value = XmlValueOf(attribute)) {
            Put(out, L'=');
            WriteQuoted(out, value);
        }
    }
    // A processing instruction ends here, so children it may have are not written.
    if (pi) {
        Put(out, L"?>");
        return;
    }
    if (node->childCount == 0) {
        Put(out, L"/>");
        return;
    }
    Put(out, L'>');
    // A lone text child stays on the tag's line, as in <a>x</a>: going through WriteNode would add
    // indentation and a line feed to the text itself.
    if (node->childCount == 1 && node->children[0]->type == XmlTypeText) {
        if (const wchar_t* text = XmlValueOf(node->children[0]))
            Put(out, text);
    } else {
        if (pretty)
            Put(out, L'\n');
        indent.Push();
        for (unsigned i = 0; i < node->childCount; ++i)
            WriteNode(out, indent, node->children[i], pretty);
        // Popped before the end tag, which thereby lines up with its start tag.
        indent.Pop();
        Put(out, indent.Text().c_str());
    }
    Put(out, L"</");
    Put(out, name);
    Put(out, L'>');
}

// A null value writes nothing, not even the marks; an empty one writes both, so an empty comment
// becomes <!---->.
template <class Out>
void WriteWrapped(Out& out, const wchar_t* open, const wchar_t* value, const wchar_t* close)
{
    if (!value)
        return;
    Put(out, open);
    Put(out, value);
    Put(out, close);
}


template <class Out>
void WriteNode(Out& out, XmlIndent& indent, const XmlNodeRecord* node, bool pretty)
{
    if (!node)
        return;
    // Written whatever pretty says: compact output also needs an XmlIndent without an indent
    // character.
    Put(out, indent.Text().c_str());
    const wchar_t* value = nullptr;
    switch (node->type) {
    case XmlTypeText:
        if ((value = XmlValueOf(node)))
            Put(out, value);
        break;
    case XmlTypeCdata:
        WriteWrapped(out, L"<![CDATA[", XmlValueOf(node), L"]]>");
        break;
    case XmlTypeComment:
        // A comment ending in '-' would run into its own "-->" and read back as damaged.
        value = XmlValueOf(node);
        // The test of *value keeps wcslen(value) - 1 from wrapping around on an empty comment. The
        // value a- is written as <!--a- -->.
        WriteWrapped(out, L"<!--", value, value && *value && value[wcslen(value) - 1] == L'-' ? L" -->" : L"-->");
        break;
    case XmlTypeInclude:
        WriteWrapped(out, L"<![INCLUDE[", XmlValueOf(node), L"]]>");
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
    // Ends the line even when the node wrote no content, as for an unknown type or a declaration
    // without a name.
    if (pretty)
        Put(out, L'\n');
}

}  // namespace

void XmlWrite(std::wstring& out, XmlIndent& indent, const XmlNodeRecord* node, bool pretty)
{
    WriteNode(out, indent, node, pretty);
}

void XmlWrite(wxString& out, XmlIndent& indent, const XmlNodeRecord* node, bool pretty)
{
    WriteNode(out, indent, node, pretty);
}

// Runs the same templates as XmlWrite, so equal arguments give the exact length. Each Push is
// matched by a Pop, which leaves indent as it was and ready for the real pass.
size_t XmlWrittenLength(XmlIndent& indent, const XmlNodeRecord* node, bool pretty)
{
    LengthCounter counter;
    WriteNode(counter, indent, node, pretty);
    return counter.length;
}

void XmlWrite(std::wostream& out, XmlIndent& indent, const XmlNodeRecord* node, bool pretty)
{
    if (!node || !out)
        return;
    // The text is gathered first, so the stream sees a single write.
    std::wstring text;
    XmlWrite(text, indent, node, pretty);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
}
