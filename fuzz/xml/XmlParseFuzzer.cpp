// Parses arbitrary bytes as an XML document, walks the tree through the handles
// and writes it back. A document accepted as well-formed must write, parse and
// write again to the same text; the check of its bytes as UTF-8 must agree
// with the decoder's.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "xml/XmlDocument.h"
#include "xml/XmlUtf8.h"

namespace {

// Reads every node and attribute the way the program's readers do.
void Walk(XmlNode node, int depth)
{
    if (depth > XmlMaxDepth + 2)
        abort();
    for (XmlAttributeIterator it = node.AttributesBegin(), end = node.AttributesEnd(); it < end; ++it) {
        (void)it->GetLong();
        (void)it->GetBool();
        (void)it->GetValue();
    }
    (void)node.FindAttributeIndex(L"id");
    for (XmlChildIterator it = node.ChildrenBegin(), end = node.ChildrenEnd(); it < end; ++it) {
        XmlNode child = *it;
        (void)child.GetName();
        (void)child.GetValue();
        Walk(child, depth + 1);
    }
}

std::wstring Write(const XmlDocument& document)
{
    std::wostringstream out;
    out << document.GetRoot();
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XmlDocument document;
    bool ok = XmlParseDocumentUtf8(reinterpret_cast<const char*>(data), size, document);
    XmlNode root = document.GetRoot();
    Walk(root, 0);
    (void)root.FindElement(L"event");
    (void)root.FindElement(L"*s?[a-z]");
    std::wstring written = Write(document);

    // Readers add attributes they look for; that must be harmless on any tree.
    XmlNode found = root.FindElement(L"*");
    if (!found.IsEmpty())
        found.GetOrAddAttribute(L"time").SetLong(42);

    if (ok) {
        std::vector<wchar_t> again(written.begin(), written.end());
        again.push_back(0);
        XmlDocument second;
        if (!XmlParseDocument(again.data(), second))
            abort();
        if (Write(second) != written)
            abort();
    }

    // The forgiving parse of files from the field accepts more, never less,
    // and what it accepts writes back to text it accepts again unchanged.
    XmlDocument field;
    const bool fieldOk = XmlParseDocumentUtf8(reinterpret_cast<const char*>(data), size, field, XmlFieldFileFlags);
    if (ok && !fieldOk)
        abort();
    Walk(field.GetRoot(), 0);
    if (fieldOk) {
        const std::wstring fieldText = Write(field);
        std::vector<wchar_t> again(fieldText.begin(), fieldText.end());
        again.push_back(0);
        XmlDocument second;
        if (!XmlParseDocument(again.data(), second, XmlFieldFileFlags))
            abort();
        if (Write(second) != fieldText)
            abort();
    }

    // The block-wise check of a document's bytes takes exactly what the
    // decoder takes.
    wchar_t* wide = nullptr;
    const bool decoded = XmlUtf8ToWide(reinterpret_cast<const char*>(data), size, &wide, nullptr);
    free(wide);
    std::vector<char> copy(size + 1);
    if (XmlUtf8Copy(reinterpret_cast<const char*>(data), size, copy.data()) != decoded)
        abort();
    if (XmlUtf8Check(reinterpret_cast<const char*>(data), size) != decoded)
        abort();

    // A file read straight into its document, a part at a time, gives the
    // copy's verdict and tree.
    XmlDocument read;
    size_t given = 0;
    const auto fill = [data, size, &given](char* into, size_t count) {
        if (count > size - given)
            return false;
        memcpy(into, data + given, count);
        given += count;
        return true;
    };
    const XmlReadResult result = XmlReadDocumentUtf8(size, fill, read, XmlFieldFileFlags);
    if (result != (fieldOk ? XmlReadParsed : decoded ? XmlReadNotWellFormed : XmlReadRefused))
        abort();
    if (Write(read) != Write(field))
        abort();
    return 0;
}
