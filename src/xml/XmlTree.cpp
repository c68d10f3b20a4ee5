// Records of the node tree, their growth and release, and the text helpers.
#include "xml/XmlTree.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace {

// Name characters below 128, looked up instead of asking the run-time library.
struct NameTable {
    bool ascii[128];
    NameTable()
    {
        for (int c = 0; c < 128; ++c)
            ascii[c] = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       c == '-' || c == '.' || c == ':' || c == '_';
    }
};
const NameTable nameTable;

wchar_t* CopyText(const wchar_t* text)
{
    size_t n = wcslen(text) + 1;
    auto* copy = static_cast<wchar_t*>(malloc(n * sizeof(wchar_t)));
    if (copy)
        memcpy(copy, text, n * sizeof(wchar_t));
    return copy;
}

// Makes room for one more pointer in an array of count used and capacity slots.
bool Grow(void*** array, unsigned count, unsigned* capacity, unsigned step)
{
    if (count < *capacity && *array)
        return true;
    if (step == 0)
        step = 1;
    if (*capacity > ~0u / 2 - step)
        return false;
    unsigned newCapacity = *capacity + step;
    void* grown = realloc(*array, size_t(newCapacity) * sizeof(void*));
    if (!grown)
        return false;
    *array = static_cast<void**>(grown);
    *capacity = newCapacity;
    return true;
}

}  // namespace

bool XmlIsNameChar(wchar_t c)
{
    if (c >= 0 && c < 128)
        return nameTable.ascii[c];
    return iswalnum(static_cast<wint_t>(c)) != 0;
}

XmlNodeRecord* XmlNewNode(int type)
{
    auto* node = static_cast<XmlNodeRecord*>(calloc(1, sizeof(XmlNodeRecord)));
    if (!node)
        return nullptr;
    node->type = type;
    node->nameInPlace = 1;
    node->valueInPlace = 1;
    bool withAttributes = !(type == XmlTypeDocument || type == XmlTypeText || type == XmlTypeCdata ||
                            type == XmlTypeComment || type == XmlTypeInclude);
    bool withChildren = type == XmlTypeDocument || type == XmlTypeElement || type == XmlTypeDoctype;
    if (withAttributes) {
        node->attributes = static_cast<XmlAttributeRecord**>(malloc(sizeof(XmlAttributeRecord*)));
        node->attributeCapacity = node->attributes ? 1 : 0;
    }
    if (withChildren) {
        node->children = static_cast<XmlNodeRecord**>(malloc(sizeof(XmlNodeRecord*)));
        node->childCapacity = node->children ? 1 : 0;
    }
    return node;
}

XmlNodeRecord* XmlAppendChild(XmlNodeRecord* parent, unsigned step, int type)
{
    if (!parent)
        return nullptr;
    if (!Grow(reinterpret_cast<void***>(&parent->children), parent->childCount, &parent->childCapacity, step))
        return nullptr;
    XmlNodeRecord* child = XmlNewNode(type);
    if (!child)
        return nullptr;
    child->parent = parent;
    parent->children[parent->childCount++] = child;
    return child;
}

XmlAttributeRecord* XmlAppendAttribute(XmlNodeRecord* node, unsigned step)
{
    if (!node)
        return nullptr;
    if (!Grow(reinterpret_cast<void***>(&node->attributes), node->attributeCount, &node->attributeCapacity, step))
        return nullptr;
    auto* attribute = static_cast<XmlAttributeRecord*>(calloc(1, sizeof(XmlAttributeRecord)));
    if (!attribute)
        return nullptr;
    attribute->nameInPlace = 1;
    attribute->valueInPlace = 1;
    node->attributes[node->attributeCount++] = attribute;
    return attribute;
}

static void FreeRecord(XmlNodeRecord* node)
{
    if (!node->nameInPlace)
        free(node->name);
    if (!node->valueInPlace)
        free(node->value);
    for (unsigned i = 0; i < node->attributeCount; ++i) {
        XmlAttributeRecord* attribute = node->attributes[i];
        if (!attribute->nameInPlace)
            free(attribute->name);
        if (!attribute->valueInPlace)
            free(attribute->value);
        free(attribute);
    }
    free(node->attributes);
    free(node->children);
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

bool XmlSetString(wchar_t** text, const wchar_t* newText, unsigned char* inPlace)
{
    if (!text || !newText || !inPlace)
        return false;
    if (*text && wcslen(*text) >= wcslen(newText)) {
        // memmove: the new text may be a part of the present one.
        memmove(*text, newText, (wcslen(newText) + 1) * sizeof(wchar_t));
        return true;
    }
    wchar_t* copy = CopyText(newText);
    if (!copy)
        return false;
    if (!*inPlace)
        free(*text);
    *text = copy;
    *inPlace = 0;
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

bool XmlNormalize(wchar_t** text)
{
    if (!text || !*text)
        return false;
    wchar_t* p = *text;
    while (XmlIsSpace(*p))
        ++p;
    *text = p;
    size_t length = wcslen(p);
    if (length == 0)
        return true;
    // Most values hold no run of white space: then there is nothing to collapse
    // and no working copy is needed.
    bool anyRun = false;
    for (size_t i = 1; i < length; ++i) {
        if (XmlIsSpace(p[i]) && XmlIsSpace(p[i - 1])) {
            anyRun = true;
            break;
        }
    }
    if (anyRun) {
        auto* work = static_cast<wchar_t*>(malloc((length + 1) * sizeof(wchar_t)));
        if (!work)
            return false;
        size_t n = 0;
        work[n++] = p[0];
        for (size_t i = 1; i < length; ++i) {
            if (!XmlIsSpace(p[i]))
                work[n++] = p[i];
            else if (!XmlIsSpace(p[i - 1]))
                work[n++] = L' ';
        }
        work[n] = 0;
        memcpy(p, work, (n + 1) * sizeof(wchar_t));
        free(work);
    }
    CutTrailingSpace(p);
    return true;
}
