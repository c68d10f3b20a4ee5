// The XML node tree of plain records and the low-level functions over it: the
// in-place parser, the wildcard name matcher and the helpers on names and values.
// Plain procedural code over malloc'd records: no exceptions, no GUI types.
#pragma once

#include <cstddef>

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
    // The flags every document of the program is parsed with.
    XmlFileFlags = 0x3BDE,
};

// Elements nested deeper than this stop the parse with a failure: the writer and
// the readers walk trees recursively, and no file of the program comes near it.
constexpr int XmlMaxDepth = 1000;

struct XmlAttributeRecord {
    wchar_t* name;
    unsigned char nameInPlace;   // 1: points into the parsed text, not owned
    wchar_t* value;
    unsigned char valueInPlace;
};

struct XmlNodeRecord {
    XmlNodeRecord* parent;       // the document node is its own parent
    wchar_t* name;
    unsigned char nameInPlace;
    int type;                    // XmlNodeType
    unsigned attributeCount;
    unsigned attributeCapacity;
    XmlAttributeRecord** attributes;
    unsigned childCount;
    unsigned childCapacity;
    XmlNodeRecord** children;
    wchar_t* value;
    unsigned char valueInPlace;
};

// Character classes of the parser.
inline bool XmlIsSpace(wchar_t c) { return c >= 1 && c <= 32; }
bool XmlIsNameChar(wchar_t c);
inline bool XmlIsQuote(wchar_t c) { return c == L'"' || c == L'\''; }

// A new record of the given type, or null when memory runs out. Its parent is null.
XmlNodeRecord* XmlNewNode(int type);
// Appends a new child record (growing the child array by step slots when full) and
// returns it; null when the parent is missing or memory runs out.
XmlNodeRecord* XmlAppendChild(XmlNodeRecord* parent, unsigned step, int type);
// Appends an attribute record without name and value; null on failure.
XmlAttributeRecord* XmlAppendAttribute(XmlNodeRecord* node, unsigned step);
// Frees the record, its owned texts and everything below it, without recursion.
// Returns the pointer it was given.
XmlNodeRecord* XmlFreeTree(XmlNodeRecord* node);

// Parses the writable, NUL-terminated text in place under node. Names and values
// of the new records point into the text, which must outlive the tree. Returns the
// position where parsing stopped. wellFormed, when given, receives false for text
// that is not well-formed XML (the tree is still built as far as the text allows),
// for nesting beyond XmlMaxDepth and when memory ran out.
wchar_t* XmlParse(wchar_t* text, XmlNodeRecord* node, unsigned step, unsigned flags,
                  bool* wellFormed = nullptr);

// Wildcard match of the whole text ('*', '?', '[set]', '[!set]'); case-sensitive.
// 0 when it matches, 1 when not, -1 when either argument is missing.
int XmlMatch(const wchar_t* pattern, const wchar_t* text);

// Appends add to the heap text *text (made when missing); false when memory runs
// out, the old text then stays.
bool XmlAppendString(wchar_t** text, const wchar_t* add);
// Sets a name or value: copied over the present text when that is long enough,
// else a heap copy replaces it and *inPlace becomes 0. False on a missing argument
// or when memory runs out.
bool XmlSetString(wchar_t** text, const wchar_t* newText, unsigned char* inPlace);
// Trims white space in place (the pointer moves past leading white space).
bool XmlTrim(wchar_t** text);
// Trims and collapses runs of white space to one blank, in place.
bool XmlNormalize(wchar_t** text);
