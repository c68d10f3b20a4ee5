// Documents: ownership of the tree and of the parsed text.
#include "xml/XmlDocument.h"

#include <cstdint>
#include <cstdlib>

#include "xml/XmlUtf8.h"

XmlDocument::XmlDocument()
{
    Reset();
}

XmlDocument::~XmlDocument()
{
    // The tree first: freeing it reads records that live in the pool.
    XmlFreeTree(root_);
}

void XmlDocument::Reset()
{
    XmlFreeTree(root_);
    pool_.Release();
    root_ = XmlNewNode(XmlTypeDocument);
    if (root_)
        root_->parent = root_;
}

bool XmlDocument::Parse(wchar_t* text, unsigned flags)
{
    flags_ = flags;
    if (!root_)
        return false;
    bool wellFormed = false;
    XmlParse(text, root_, step_, flags_, &wellFormed, &pool_);
    return wellFormed;
}

bool XmlParseDocument(wchar_t* text, XmlDocument& document, unsigned flags)
{
    if (!text)
        return false;
    document.Reset();
    return document.Parse(text, flags);
}

bool XmlParseDocumentUtf8(const char* bytes, size_t length, XmlDocument& document, unsigned flags)
{
    document.Reset();
    if (length > (SIZE_MAX / sizeof(wchar_t)) - 1)
        return false;
    // The text and the records of a typical file (up to three bytes of records
    // for every byte of text) in one block; a file with more records takes more.
    const size_t textBytes = (length + 1) * sizeof(wchar_t);
    if (length <= SIZE_MAX / 8)
        document.pool_.Reserve(textBytes + 3 * length);
    auto* text = static_cast<wchar_t*>(document.pool_.Allocate(textBytes));
    if (!text || !XmlUtf8Decode(bytes, length, text, nullptr)) {
        document.Reset();
        return false;
    }
    return document.Parse(text, flags);
}
