// Documents: ownership of the tree and of the parsed text.
#include "xml/XmlDocument.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "xml/XmlUtf8.h"

namespace {

// The input copied into text and checked (room for length + 1 bytes) a part
// at a time, each part's pages made present just before it is written, while
// the kernel's clearing of them is still in the cache. A leading byte-order
// mark is left out.
bool CopyInParts(const char* bytes, size_t length, char* text, XmlPool& pool)
{
    constexpr size_t kPartBytes = 128 * 1024;
    if (!bytes && length > 0)
        return false;
    if (length >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
        bytes += 3;
        length -= 3;
    }
    size_t done = 0;
    while (done < length) {
        size_t part = std::min(kPartBytes, length - done);
        // A part ends before the first byte of a sequence, not inside one (a
        // run of stray continuation bytes is refused whichever part has it).
        for (int back = 0; back < 3 && done + part < length && part > 1 && (bytes[done + part] & 0xC0) == 0x80; ++back)
            --part;
        pool.Present(text + done, part + 1);
        if (!XmlUtf8Copy(bytes + done, part, text + done))
            return false;
        done += part;
    }
    text[done] = 0;
    return true;
}

}  // namespace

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
    bool wellFormed = false;
    if (root_)
        XmlParse(text, root_, step_, flags_, &wellFormed, &pool_);
    return wellFormed;
}

bool XmlDocument::Parse(char* text, unsigned flags)
{
    flags_ = flags;
    bool wellFormed = false;
    if (root_)
        XmlParseUtf8(text, root_, step_, flags_, &wellFormed, &pool_);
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
    if (length > SIZE_MAX / 8)
        return false;
    // The text and the records of a typical file in one block: event lists take
    // 2.0 to 2.3 bytes of records for every byte of text; a file with more
    // records takes another block. The text stays UTF-8: names and values are
    // widened when they are read.
    const size_t textBytes = length + 1;
    document.pool_.Reserve(textBytes + length / 5 * 11);
    auto* text = static_cast<char*>(document.pool_.AllocateToFill(textBytes));
    if (!text || !CopyInParts(bytes, length, text, document.pool_)) {
        document.Reset();
        return false;
    }
    return document.Parse(text, flags);
}
