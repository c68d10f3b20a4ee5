// Documents: ownership of the tree and of the parsed text.
#include "xml/XmlDocument.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "xml/XmlUtf8.h"

namespace {

// Input is copied or read into the parsed text a part of this size at a time,
// each part's pages made present just before it is written, while the
// kernel's clearing of them is still in the cache.
constexpr size_t kPartBytes = 128 * 1024;

bool HasByteOrderMark(const char* bytes, size_t length)
{
    return length >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0;
}

// The end of a part of the bytes that is to end at end: moved back to the
// first byte of a sequence, not inside one (a run of stray continuation bytes
// is refused whichever part has it). bytes[end] is read unless end is length.
size_t PartEnd(const char* bytes, size_t begin, size_t end, size_t length)
{
    for (int back = 0; back < 3 && end < length && end - begin > 1 && (bytes[end] & 0xC0) == 0x80; ++back)
        --end;
    return end;
}

// Copies the input into text (room for length + 1 bytes) and checks it, a part
// at a time, and ends it with a NUL; a leading byte-order mark is left out.
// False at the first bytes that are not UTF-8.
bool CopyInParts(const char* bytes, size_t length, char* text, XmlPool& pool)
{
    if (!bytes && length > 0)
        return false;
    if (HasByteOrderMark(bytes, length)) {
        bytes += 3;
        length -= 3;
    }
    size_t done = 0;
    while (done < length) {
        const size_t part = PartEnd(bytes, done, done + std::min(kPartBytes, length - done), length) - done;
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
    char* text = document.TextBuffer(length);
    if (!text || !CopyInParts(bytes, length, text, document.pool_)) {
        document.Reset();
        return false;
    }
    return document.Parse(text, flags);
}

XmlReadResult XmlReadDocumentUtf8(size_t length, const std::function<bool(char*, size_t)>& read,
                                  XmlDocument& document, unsigned flags)
{
    document.Reset();
    char* text = document.TextBuffer(length);
    if (!text) {
        document.Reset();
        return XmlReadRefused;
    }
    // Each part is checked once the bytes after it have come, up to where the
    // copy's parts would end (a mark, when there is one, is left out).
    size_t done = 0;
    size_t checked = 0;
    while (checked < length) {
        if (done < length) {
            const size_t part = std::min(kPartBytes, length - done);
            document.pool_.Present(text + done, part + 1);
            if (!read(text + done, part)) {
                document.Reset();
                return XmlReadRefused;
            }
            if (done == 0 && HasByteOrderMark(text, length))
                checked = 3;
            done += part;
        }
        const size_t end = done < length ? PartEnd(text, checked, std::max(checked + 1, done - 3), length) : length;
        if (!XmlUtf8Check(text + checked, end - checked)) {
            document.Reset();
            return XmlReadRefused;
        }
        checked = end;
    }
    text[length] = 0;
    const size_t mark = HasByteOrderMark(text, length) ? 3 : 0;
    return document.Parse(text + mark, flags) ? XmlReadParsed : XmlReadNotWellFormed;
}

char* XmlDocument::TextBuffer(size_t length)
{
    if (length > SIZE_MAX / 8)
        return nullptr;
    // The text and the records of a typical file in one block: event lists take
    // 2.0 to 2.3 bytes of records for every byte of text; a file with more
    // records takes another block. The text stays UTF-8: names and values are
    // widened when they are read.
    const size_t textBytes = length + 1;
    pool_.Reserve(textBytes + length / 5 * 11);
    return static_cast<char*>(pool_.AllocateToFill(textBytes));
}
