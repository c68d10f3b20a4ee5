// The owner of a parsed (or built) node tree and of the text buffer it points into.
#pragma once

#include <cstddef>
#include <functional>

#include "xml/XmlNode.h"
#include "xml/XmlPool.h"
#include "xml/XmlTree.h"

// What XmlReadDocumentUtf8 made of a document.
enum XmlReadResult { XmlReadParsed, XmlReadNotWellFormed, XmlReadRefused };

class XmlDocument {
public:
    // A document with a new, empty document node (its own parent).
    XmlDocument();
    virtual ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // The document node, whose handle builds in the document's pool; the
    // empty node only when memory ran out.
    XmlNode GetRoot() const { return XmlNode(root_, &pool_); }
    unsigned GetStep() const { return step_; }
    // The flags of the last parse; 0xFFFF before any.
    unsigned GetFlags() const { return flags_; }

private:
    friend bool XmlParseDocument(wchar_t* text, XmlDocument& document, unsigned flags);
    friend bool XmlParseDocumentUtf8(const char* bytes, size_t length, XmlDocument& document, unsigned flags);
    friend XmlReadResult XmlReadDocumentUtf8(size_t length, const std::function<bool(char*, size_t)>& read,
                                            XmlDocument& document, unsigned flags);

    // After a Reset: room for length bytes of text and a NUL, and for the
    // records of a typical file; null when memory runs out.
    char* TextBuffer(size_t length);

    // Frees the tree and the held text and starts a new document node.
    void Reset();

    // Parses wide text, or UTF-8 checked by XmlUtf8Copy.
    bool Parse(wchar_t* text, unsigned flags);
    bool Parse(char* text, unsigned flags);

    XmlNodeRecord* root_ = nullptr;
    unsigned step_ = 4;
    unsigned flags_ = 0xFFFF;
    // The parsed or appended records and texts, and the text of a UTF-8
    // parse. Mutable: a handle on a const document's tree may still grow it.
    mutable XmlPool pool_;
};

// Replaces the document's tree by the parse of text with flags. The text
// is parsed in place: it is changed and must stay alive and unchanged while the
// tree is used. Returns false for a missing text (the document then stays as it
// was), for text that is not well-formed XML and when memory runs out; the tree
// then holds what could be read.
bool XmlParseDocument(wchar_t* text, XmlDocument& document, unsigned flags = XmlFileFlags);

// The same for UTF-8 bytes, decoded into a buffer that the document holds.
// Bytes that are not UTF-8 leave an empty document and give false.
bool XmlParseDocumentUtf8(const char* bytes, size_t length, XmlDocument& document,
                          unsigned flags = XmlFileFlags);

// The same for a document of length bytes that read puts straight into the
// document's buffer: read(into, bytes) is called for the parts of the buffer
// in turn and fills each whole or returns false. Each part is checked in
// place just after it arrives, and the text is parsed where it was read, so
// the bytes are touched once before the parse. Gives the verdict and the tree
// that XmlParseDocumentUtf8 gives for the same bytes: XmlReadParsed when it
// gives true, XmlReadNotWellFormed when it gives false on UTF-8 text, and
// XmlReadRefused, with an empty document, for bytes that are not UTF-8, a
// failed read and when memory runs out.
XmlReadResult XmlReadDocumentUtf8(size_t length, const std::function<bool(char*, size_t)>& read,
                                  XmlDocument& document, unsigned flags = XmlFileFlags);
