// Documents: ownership of the tree and of the parsed text.
#include "xml/XmlDocument.h"

#include <cstdlib>

#include "xml/XmlUtf8.h"

XmlDocument::XmlDocument()
{
    Reset();
}

XmlDocument::~XmlDocument()
{
    XmlFreeTree(root_);
    free(buffer_);
}

void XmlDocument::Reset()
{
    XmlFreeTree(root_);
    free(buffer_);
    buffer_ = nullptr;
    root_ = XmlNewNode(XmlTypeDocument);
    if (root_)
        root_->parent = root_;
}

bool XmlParseDocument(wchar_t* text, XmlDocument& document)
{
    if (!text)
        return false;
    document.Reset();
    document.flags_ = XmlFileFlags;
    if (!document.root_)
        return false;
    bool wellFormed = false;
    XmlParse(text, document.root_, document.step_, document.flags_, &wellFormed);
    return wellFormed;
}

bool XmlParseDocumentUtf8(const char* bytes, size_t length, XmlDocument& document)
{
    wchar_t* text = nullptr;
    bool decoded = XmlUtf8ToWide(bytes, length, &text, nullptr);
    document.Reset();
    if (!decoded)
        return false;
    document.buffer_ = text;
    document.flags_ = XmlFileFlags;
    if (!document.root_)
        return false;
    bool wellFormed = false;
    XmlParse(text, document.root_, document.step_, document.flags_, &wellFormed);
    return wellFormed;
}
