// The XML node tree of plain records and the low-level functions over it: the
// in-place parser, the wildcard name matcher and the helpers on names and values.
// Plain procedural code over malloc'd records: no exceptions, no GUI types.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "xml/XmlPool.h"

// Node types; the number is stored in XmlNodeRecord::type.
enum XmlNodeType {
    XmlTypeNone = 0,
    XmlTypeDocument = 1,
    XmlTypeElement = 2,
    XmlTypeText = 3,
    XmlTypeCdata = 4,
    XmlTypeComment = 5,
    XmlTypePi = 6,
    XmlTypeInclude = 7,
    XmlTypeDoctype = 8,
    XmlTypeEntityDecl = 9,
    XmlTypeAttlistDecl = 10,
    XmlTypeElementDecl = 11,
    XmlTypeNotationDecl = 12,
};

// Parse flags (bits of the flags argument of XmlParse).
enum : unsigned {
    XmlParsePi = 0x2,
    XmlParseDoctype = 0x4,
    XmlParseComments = 0x8,
    XmlParseCdata = 0x10,
    XmlTrimText = 0x40,
    XmlTrimAttributes = 0x80,
    XmlTrimCdata = 0x100,
    XmlTrimDecls = 0x200,
    XmlTrimDoctype = 0x400,
    XmlTrimComments = 0x800,
    XmlCollapseSpace = 0x1000,
    XmlParseSubset = 0x2000,
    XmlSubsetOnly = 0x4000,
    // Files that others wrote, as they are in the field: a bare '&' that starts
    // no reference is text, and text before the root element is passed over.
    XmlParseForgiving = 0x8000,
    // The flags every document of the program is parsed with.
    XmlFileFlags = 0x3BDE,
    // The flags of files read from disk or from a site (XmlFile).
    XmlFieldFileFlags = XmlFileFlags | XmlParseForgiving,
};

// Elements nested deeper than this stop the parse with a failure: the writer and
// the readers walk trees recursively, and no file of the program comes near it.
constexpr int XmlMaxDepth = 1000;

// How a record holds a name or value (its ...Form field). The text pointer
// is untyped so that every reader goes through XmlText, which widens UTF-8.
enum : unsigned char {
    XmlTextOwned = 0,    // wide text on the heap, freed with the record
    XmlTextInPlace = 1,  // wide text in a buffer the record does not own
    XmlTextUtf8 = 2,     // UTF-8 in a parsed buffer, widened the first time it is read as wide text
};

struct XmlAttributeRecord {
    void* name;
    void* value;
    unsigned char nameForm;
    unsigned char valueForm;
    unsigned char pooled;        // 1: the record lives in a document's pool
};

// Bits of XmlNodeRecord::pooled: parts that live in a document's pool and are
// released with it instead of one by one.
enum : unsigned char {
    XmlPooledRecord = 1,
    XmlPooledAttributes = 2,
    XmlPooledChildren = 4,
};

struct XmlNodeRecord {
    XmlNodeRecord* parent;       // the document node is its own parent
    void* name;
    void* value;
    unsigned char nameForm;
    unsigned char valueForm;
    unsigned char pooled;        // XmlPooled* bits
    int type;                    // XmlNodeType
    unsigned attributeCount;
    unsigned attributeCapacity;
    XmlAttributeRecord** attributes;
    unsigned childCount;
    unsigned childCapacity;
    XmlNodeRecord** children;
};

static_assert(alignof(XmlNodeRecord) <= alignof(void*) && alignof(XmlAttributeRecord) <= alignof(void*),
              "a pool aligns records for pointers");

// Reading a name or value as wide text: a UTF-8 text of a parse is widened
// into an owned copy the first time, which is kept. Null when the text is
// missing or memory runs out. Reading changes the record, so a tree is read by
// one thread at a time.
const wchar_t* XmlWideText(void*& text, unsigned char& form);
inline const wchar_t* XmlNameOf(const XmlNodeRecord* node)
{
    auto* record = const_cast<XmlNodeRecord*>(node);
    return XmlWideText(record->name, record->nameForm);
}
inline const wchar_t* XmlValueOf(const XmlNodeRecord* node)
{
    auto* record = const_cast<XmlNodeRecord*>(node);
    return XmlWideText(record->value, record->valueForm);
}
inline const wchar_t* XmlNameOf(const XmlAttributeRecord* attribute)
{
    auto* record = const_cast<XmlAttributeRecord*>(attribute);
    return XmlWideText(record->name, record->nameForm);
}
inline const wchar_t* XmlValueOf(const XmlAttributeRecord* attribute)
{
    auto* record = const_cast<XmlAttributeRecord*>(attribute);
    return XmlWideText(record->value, record->valueForm);
}

// Character classes of the parser.
inline bool XmlIsSpace(wchar_t c) { return c >= 1 && c <= 32; }
// Name characters: letters and digits as iswalnum sees them, '-', '.', ':', '_'.
constexpr bool XmlIsAsciiNameChar(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == ':' || c == '_';
}
// XmlIsAsciiNameChar as a table.
extern const bool (&XmlAsciiNameChars)[128];
bool XmlIsWideNameChar(wchar_t c);
inline bool XmlIsNameChar(wchar_t c)
{
    return (c >= 0 && c < 128) ? XmlAsciiNameChars[c] : XmlIsWideNameChar(c);
}
inline bool XmlIsQuote(wchar_t c) { return c == L'"' || c == L'\''; }

// A new record of the given type, or null when memory runs out. Its parent is null.
// With a pool, the record is taken from it, and its arrays come from it with
// their first entries. form is how its name and value, set later, will be held.
// Inline with a pool: the parser makes one for every element and text.
XmlNodeRecord* XmlNewHeapNode(int type, unsigned char form);
inline XmlNodeRecord* XmlNewNode(int type, XmlPool* pool = nullptr, unsigned char form = XmlTextInPlace)
{
    if (!pool)
        return XmlNewHeapNode(type, form);
    void* memory = pool->Allocate(sizeof(XmlNodeRecord));
    if (!memory)
        return nullptr;
    auto* node = static_cast<XmlNodeRecord*>(memory);
    *node = XmlNodeRecord{};
    node->type = type;
    node->nameForm = form;
    node->valueForm = form;
    node->pooled = XmlPooledRecord | XmlPooledAttributes | XmlPooledChildren;
    return node;
}
// Makes room for one more child, growing a full child array by step slots, or
// by half its capacity when that is more; false when memory runs out.
bool XmlGrowChildren(XmlNodeRecord* parent, unsigned step, XmlPool* pool);
// Appends a new child record and returns it; null when the parent is missing
// or memory runs out.
inline XmlNodeRecord* XmlAppendChild(XmlNodeRecord* parent, unsigned step, int type, XmlPool* pool = nullptr,
                                     unsigned char form = XmlTextInPlace)
{
    if (!parent)
        return nullptr;
    if (parent->childCount == parent->childCapacity) {
        // A new record's first child, as a parse makes them: an array of one
        // from the pool, as XmlGrowChildren would make it, without the call.
        void* first = !parent->children && pool ? pool->Allocate(sizeof(XmlNodeRecord*)) : nullptr;
        if (first) {
            parent->children = static_cast<XmlNodeRecord**>(first);
            parent->childCapacity = 1;
            parent->pooled |= XmlPooledChildren;
        } else if (!XmlGrowChildren(parent, step, pool)) {
            return nullptr;
        }
    }
    XmlNodeRecord* child = XmlNewNode(type, pool, form);
    if (!child)
        return nullptr;
    child->parent = parent;
    parent->children[parent->childCount++] = child;
    return child;
}
// Appends an attribute record without name and value; null on failure.
XmlAttributeRecord* XmlAppendAttribute(XmlNodeRecord* node, unsigned step, XmlPool* pool = nullptr,
                                       unsigned char form = XmlTextInPlace);
// A new attribute record without name and value that belongs to no node yet;
// null when memory runs out. Inline: the parser makes one for every attribute.
inline XmlAttributeRecord* XmlNewAttribute(XmlPool* pool = nullptr, unsigned char form = XmlTextInPlace)
{
    void* memory = pool ? pool->Allocate(sizeof(XmlAttributeRecord)) : malloc(sizeof(XmlAttributeRecord));
    if (!memory)
        return nullptr;
    auto* attribute = static_cast<XmlAttributeRecord*>(memory);
    attribute->name = nullptr;
    attribute->value = nullptr;
    attribute->nameForm = form;
    attribute->valueForm = form;
    attribute->pooled = pool ? 1 : 0;
    return attribute;
}
// Appends count records made by XmlNewAttribute with the same pool, growing the
// array once by as many steps as they need. On failure (a missing node, memory
// out) the records are freed and false returned.
bool XmlAppendAttributes(XmlNodeRecord* node, XmlAttributeRecord* const* records, unsigned count, unsigned step,
                         XmlPool* pool = nullptr);
// Frees the record, its owned texts and everything below it, without recursion;
// parts taken from a pool are left to the pool. Returns the pointer it was given.
XmlNodeRecord* XmlFreeTree(XmlNodeRecord* node);

// Parses the writable, NUL-terminated text in place under node. Names and values
// of the new records point into the text, which must outlive the tree. Returns the
// position where parsing stopped. wellFormed, when given, receives false for text
// that is not well-formed XML (the tree is still built as far as the text allows),
// for nesting beyond XmlMaxDepth and when memory ran out. With a pool, the new
// records are taken from it, and the pool must outlive them.
wchar_t* XmlParse(wchar_t* text, XmlNodeRecord* node, unsigned step, unsigned flags,
                  bool* wellFormed = nullptr, XmlPool* pool = nullptr);
// The same over UTF-8 checked by XmlUtf8Copy: the same tree, with its
// names and values left in UTF-8 (XmlTextUtf8) until they are read.
char* XmlParseUtf8(char* text, XmlNodeRecord* node, unsigned step, unsigned flags, bool* wellFormed = nullptr,
                   XmlPool* pool = nullptr);

// Whether a record's name or value in any form is text exactly, read
// without widening it.
bool XmlTextEquals(const wchar_t* text, const void* stored, unsigned char form);
// Wildcard match of the whole text ('*', '?', '[set]', '[!set]'); case-sensitive.
// 0 when it matches, 1 when not, -1 when either argument is missing.
int XmlMatch(const wchar_t* pattern, const wchar_t* text);
// The same for a record's name or value in any form, without widening it.
int XmlMatchText(const wchar_t* pattern, const void* text, unsigned char form);

// Appends add to the heap text *text (made when missing); false when memory runs
// out, the old text then stays.
bool XmlAppendString(wchar_t** text, const wchar_t* add);
// Sets a name or value: copied over the present wide text when that is long
// enough, else a copy replaces it: from the pool when one is given (*form
// becomes XmlTextInPlace, the pool must outlive the record), else from the
// heap (*form becomes XmlTextOwned). False on a missing argument or when
// memory runs out.
bool XmlSetString(void** text, const wchar_t* newText, unsigned char* form, XmlPool* pool = nullptr);
// Trims white space in place (the pointer moves past leading white space).
bool XmlTrim(wchar_t** text);
// Trims and collapses runs of white space to one blank, in place.
bool XmlNormalize(wchar_t** text);
// Trims the text from begin to end (where a NUL is written) in place and, with
// collapse, collapses it as XmlNormalize does; returns the new beginning.
wchar_t* XmlTrimRange(wchar_t* begin, wchar_t* end, bool collapse);
// The same over UTF-8, whose white space is all ASCII.
char* XmlTrimRange(char* begin, char* end, bool collapse);
