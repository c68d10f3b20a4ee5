// Records of the node tree, their growth and release, and the text helpers.
#include "xml/XmlTree.h"

#include "xml/XmlPool.h"
#include "xml/XmlUtf8.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace {

wchar_t* CopyText(const wchar_t* text)
{
    size_t n = wcslen(text) + 1;
    auto* copy = static_cast<wchar_t*>(malloc(n * sizeof(wchar_t)));
    if (copy)
        memcpy(copy, text, n * sizeof(wchar_t));
    return copy;
}

void* Take(XmlPool* pool, size_t size)
{
    return pool ? pool->Allocate(size) : malloc(size);
}

// Arrays larger than this leave the pool for the heap: growing step by step by
// copying inside the pool would take time and memory in the square of the length,
// while realloc can grow a large block in place.
constexpr size_t kLargestPooledArray = 4096;

// Makes room for more pointers in an array of count used and capacity slots,
// growing it at once by whole steps, or by half its capacity when that is more. An array in the pool is never handed to
// realloc: it is copied into a new one, from the pool again while small and
// there is one, else from the heap.
bool Grow(void*** array, unsigned count, unsigned more, unsigned* capacity, unsigned step, unsigned char* pooled,
          unsigned char bit, XmlPool* pool)
{
    if (more <= *capacity - count && *array)
        return true;
    // A pooled record's first array, as a parse makes them: just its entries.
    if (!*array && count == 0 && pool && more <= kLargestPooledArray / sizeof(void*)) {
        *array = static_cast<void**>(pool->Allocate(size_t(more) * sizeof(void*)));
        if (!*array)
            return false;
        *capacity = more;
        *pooled |= bit;
        return true;
    }
    // By the step, or by half the capacity once that is more: appending one
    // child at a time to a long list must not copy the array every time.
    unsigned growth = step > *capacity / 2 ? step : *capacity / 2;
    if (growth == 0)
        growth = 1;
    // Whole steps, counted without a division: one is the rule, a few for a
    // batch. A new array holds just its first entries.
    unsigned long long needed = static_cast<unsigned long long>(count) + more;
    unsigned long long wanted = *capacity == 0 ? needed : static_cast<unsigned long long>(*capacity) + growth;
    while (wanted < needed)
        wanted += growth;
    if (wanted > ~0u / 2)
        return false;
    auto newCapacity = static_cast<unsigned>(wanted);
    size_t bytes = size_t(newCapacity) * sizeof(void*);
    if (bytes > kLargestPooledArray)
        pool = nullptr;
    void* grown = nullptr;
    if (pool || (*pooled & bit)) {
        grown = Take(pool, bytes);
        if (!grown)
            return false;
        if (count)
            memcpy(grown, *array, size_t(count) * sizeof(void*));
        if (!(*pooled & bit))
            free(*array);
        *pooled = pool ? (*pooled | bit) : (*pooled & ~bit);
    } else {
        grown = realloc(*array, bytes);
        if (!grown)
            return false;
    }
    *array = static_cast<void**>(grown);
    *capacity = newCapacity;
    return true;
}

void FreeText(void* text, unsigned char form)
{
    if (form == XmlTextOwned)
        free(text);
}

void FreeAttribute(XmlAttributeRecord* attribute)
{
    FreeText(attribute->name, attribute->nameForm);
    FreeText(attribute->value, attribute->valueForm);
    if (!attribute->pooled)
        free(attribute);
}

}  // namespace

namespace {

struct AsciiNameTable {
    bool of[128];
};

constexpr AsciiNameTable MakeAsciiNameTable()
{
    AsciiNameTable table{};
    for (int c = 0; c < 128; ++c)
        table.of[c] = XmlIsAsciiNameChar(c);
    return table;
}

constexpr AsciiNameTable kAsciiNames = MakeAsciiNameTable();

}  // namespace

const bool (&XmlAsciiNameChars)[128] = kAsciiNames.of;

bool XmlIsWideNameChar(wchar_t c)
{
    return iswalnum(static_cast<wint_t>(c)) != 0;
}

const wchar_t* XmlWideText(void*& text, unsigned char& form)
{
    if (form != XmlTextUtf8 || !text)
        return static_cast<const wchar_t*>(text);
    wchar_t* wide = XmlUtf8Widen(static_cast<const char*>(text));
    if (!wide)
        return nullptr;
    text = wide;
    form = XmlTextOwned;
    return wide;
}

XmlNodeRecord* XmlNewHeapNode(int type, unsigned char form)
{
    auto* node = static_cast<XmlNodeRecord*>(malloc(sizeof(XmlNodeRecord)));
    if (!node)
        return nullptr;
    *node = XmlNodeRecord{};
    node->type = type;
    node->nameForm = form;
    node->valueForm = form;
    if (type != XmlTypeDocument && type != XmlTypeText && type != XmlTypeCdata && type != XmlTypeComment &&
        type != XmlTypeInclude) {
        node->attributes = static_cast<XmlAttributeRecord**>(malloc(sizeof(XmlAttributeRecord*)));
        node->attributeCapacity = node->attributes ? 1 : 0;
    }
    if (type == XmlTypeDocument || type == XmlTypeElement || type == XmlTypeDoctype) {
        node->children = static_cast<XmlNodeRecord**>(malloc(sizeof(XmlNodeRecord*)));
        node->childCapacity = node->children ? 1 : 0;
    }
    return node;
}

bool XmlGrowChildren(XmlNodeRecord* parent, unsigned step, XmlPool* pool)
{
    return Grow(reinterpret_cast<void***>(&parent->children), parent->childCount, 1, &parent->childCapacity, step,
                &parent->pooled, XmlPooledChildren, pool);
}

bool XmlAppendAttributes(XmlNodeRecord* node, XmlAttributeRecord* const* records, unsigned count, unsigned step,
                         XmlPool* pool)
{
    if (count == 0)
        return node != nullptr;
    if (!node || !Grow(reinterpret_cast<void***>(&node->attributes), node->attributeCount, count,
                       &node->attributeCapacity, step, &node->pooled, XmlPooledAttributes, pool)) {
        for (unsigned i = 0; i < count; ++i)
            FreeAttribute(records[i]);
        return false;
    }
    memcpy(node->attributes + node->attributeCount, records, size_t(count) * sizeof(XmlAttributeRecord*));
    node->attributeCount += count;
    return true;
}

XmlAttributeRecord* XmlAppendAttribute(XmlNodeRecord* node, unsigned step, XmlPool* pool, unsigned char form)
{
    if (!node)
        return nullptr;
    if (!Grow(reinterpret_cast<void***>(&node->attributes), node->attributeCount, 1, &node->attributeCapacity, step,
              &node->pooled, XmlPooledAttributes, pool))
        return nullptr;
    XmlAttributeRecord* attribute = XmlNewAttribute(pool, form);
    if (!attribute)
        return nullptr;
    node->attributes[node->attributeCount++] = attribute;
    return attribute;
}

static void FreeRecord(XmlNodeRecord* node)
{
    FreeText(node->name, node->nameForm);
    FreeText(node->value, node->valueForm);
    for (unsigned i = 0; i < node->attributeCount; ++i)
        FreeAttribute(node->attributes[i]);
    if (!(node->pooled & XmlPooledAttributes))
        free(node->attributes);
    if (!(node->pooled & XmlPooledChildren))
        free(node->children);
    if (!(node->pooled & XmlPooledRecord))
        free(node);
}

XmlNodeRecord* XmlFreeTree(XmlNodeRecord* node)
{
    if (!node)
        return node;
    // Last child first, climbing back through the parent links; the climb ends at
    // the node we were given, whatever its own parent is.
    XmlNodeRecord* current = node;
    for (;;) {
        if (current->childCount > 0) {
            current = current->children[current->childCount - 1];
            continue;
        }
        if (current == node) {
            FreeRecord(current);
            return node;
        }
        XmlNodeRecord* parent = current->parent;
        FreeRecord(current);
        parent->childCount--;
        current = parent;
    }
}

bool XmlAppendString(wchar_t** text, const wchar_t* add)
{
    if (!text || !add)
        return false;
    size_t oldLength = *text ? wcslen(*text) : 0;
    size_t addLength = wcslen(add);
    auto* grown = static_cast<wchar_t*>(realloc(*text, (oldLength + addLength + 1) * sizeof(wchar_t)));
    if (!grown)
        return false;
    memcpy(grown + oldLength, add, (addLength + 1) * sizeof(wchar_t));
    *text = grown;
    return true;
}

bool XmlSetString(void** text, const wchar_t* newText, unsigned char* form, XmlPool* pool)
{
    if (!text || !newText || !form)
        return false;
    auto* present = static_cast<wchar_t*>(*text);
    const size_t length = wcslen(newText);
    if (present && *form != XmlTextUtf8 && wcslen(present) >= length) {
        // memmove: the new text may be a part of the present one.
        memmove(present, newText, (length + 1) * sizeof(wchar_t));
        return true;
    }
    wchar_t* copy = pool ? static_cast<wchar_t*>(pool->Allocate((length + 1) * sizeof(wchar_t))) : CopyText(newText);
    if (!copy)
        return false;
    if (pool)
        wmemcpy(copy, newText, length + 1);
    FreeText(*text, *form);
    *text = copy;
    *form = pool ? XmlTextInPlace : XmlTextOwned;
    return true;
}

static void CutTrailingSpace(wchar_t* text)
{
    wchar_t* end = text + wcslen(text);
    while (end > text && XmlIsSpace(end[-1]))
        --end;
    *end = 0;
}

bool XmlTrim(wchar_t** text)
{
    if (!text || !*text)
        return false;
    wchar_t* p = *text;
    while (XmlIsSpace(*p))
        ++p;
    CutTrailingSpace(p);
    *text = p;
    return true;
}

namespace {

template <class Char>
Char* TrimRange(Char* begin, Char* end, bool collapse)
{
    while (begin < end && XmlIsSpace(*begin))
        ++begin;
    while (end > begin && XmlIsSpace(end[-1]))
        --end;
    *end = 0;
    if (!collapse)
        return begin;
    // Trailing white space is gone before the check, so that it does not decide
    // whether the rest is collapsed: otherwise the line break the writer puts
    // after a value would change a lone tab inside it on the next read. Without
    // a run of two or more white-space characters, a lone tab or line break
    // between words stays as it is.
    Char* p = begin + 1;
    while (p < end && !(XmlIsSpace(*p) && XmlIsSpace(p[-1])))
        ++p;
    if (p >= end)
        return begin;
    // The collapsed text is never longer, so it is written over itself.
    Char* out = begin + 1;
    for (const Char* in = begin + 1; in < end; ++in) {
        if (!XmlIsSpace(*in))
            *out++ = *in;
        else if (!XmlIsSpace(in[-1]))
            *out++ = ' ';
    }
    *out = 0;
    return begin;
}

}  // namespace

wchar_t* XmlTrimRange(wchar_t* begin, wchar_t* end, bool collapse)
{
    return TrimRange(begin, end, collapse);
}

char* XmlTrimRange(char* begin, char* end, bool collapse)
{
    return TrimRange(begin, end, collapse);
}

bool XmlNormalize(wchar_t** text)
{
    if (!text || !*text)
        return false;
    *text = XmlTrimRange(*text, *text + wcslen(*text), true);
    return true;
}
