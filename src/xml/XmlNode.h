// Handle on one node of a tree: finders, appenders, iterators and the writer.
// The handle owns nothing. A handle that stands for no node (the empty node,
// type XmlTypeNone) answers every call harmlessly and finds nothing. A handle
// from a document (XmlDocument::GetRoot, and the nodes reached from it by
// appending or finding) builds in the document's pool, as a parse does: a
// written list of thousands of elements then costs no heap block each.
#pragma once

#include <ostream>
#include <string>

#include <wx/string.h>

#include "xml/XmlAttribute.h"
#include "xml/XmlIterator.h"
#include "xml/XmlTree.h"

class XmlNode {
public:
    // The empty node.
    XmlNode();
    // A handle on record; the empty node when record is null. What it appends
    // comes from pool when one is given (which must outlive the tree, as a
    // document's does), else from the heap.
    explicit XmlNode(XmlNodeRecord* record, XmlPool* pool = nullptr);
    virtual ~XmlNode() = default;

    XmlNodeRecord* GetRecord() const { return record_; }
    bool IsEmpty() const { return record_->type == XmlTypeNone; }

    int GetType() const { return record_->type; }
    // The stored texts, null when missing.
    const wchar_t* Name() const { return XmlNameOf(record_); }
    const wchar_t* Value() const { return XmlValueOf(record_); }
    // Copies of the stored texts; empty when missing.
    wxString GetName() const;
    wxString GetValue() const;
    unsigned GetChildCount() const { return record_->childCount; }
    unsigned GetAttributeCount() const { return record_->attributeCount; }

    // The first attribute whose name matches the wildcard pattern, or null.
    XmlAttributeRecord* FindAttribute(const wchar_t* pattern) const;
    XmlAttributeRecord* FindAttribute(const wxString& pattern) const { return FindAttribute(pattern.wc_str()); }
    // Its index, or ~0u when there is none.
    unsigned FindAttributeIndex(const wchar_t* pattern) const;
    unsigned FindAttributeIndex(const wxString& pattern) const { return FindAttributeIndex(pattern.wc_str()); }
    // The first attribute matching name; when there is none, a new one with that
    // name and an empty value (so reading a missing attribute adds it).
    XmlAttribute GetOrAddAttribute(const wchar_t* name);
    XmlAttribute GetOrAddAttribute(const wxString& name) { return GetOrAddAttribute(name.wc_str()); }
    // Appends an attribute with copies of both texts; an empty handle when either
    // is missing or memory runs out.
    XmlAttribute AppendAttribute(const wchar_t* name, const wchar_t* value);
    XmlAttribute AppendAttribute(const wxString& name, const wxString& value)
    {
        return AppendAttribute(name.wc_str(), value.wc_str());
    }

    // Depth-first, pre-order search of the descendants for the first named node
    // matching the pattern; the empty node when there is none.
    XmlNode FindElement(const wchar_t* pattern) const;
    XmlNode FindElement(const wxString& pattern) const { return FindElement(pattern.wc_str()); }
    // Appends a child of the given type to a document node or an element; the
    // empty node on any other node or when memory runs out.
    XmlNode AppendChild(int type);
    // The child at index; the empty node when out of range.
    XmlNode GetChild(unsigned index) const;

    XmlChildIterator ChildrenBegin() const { return XmlChildIterator(record_, 0); }
    XmlChildIterator ChildrenEnd() const { return XmlChildIterator(record_, static_cast<int>(record_->childCount)); }
    XmlAttributeIterator AttributesBegin() const { return XmlAttributeIterator(record_, 0); }
    XmlAttributeIterator AttributesEnd() const
    {
        return XmlAttributeIterator(record_, static_cast<int>(record_->attributeCount));
    }

    // Renames an element or a processing instruction; other nodes keep their name.
    void SetName(const wchar_t* name);
    void SetName(const wxString& name) { SetName(name.wc_str()); }
    // Sets the text of a text, character-data or comment node, as stored.
    void SetValue(const wchar_t* value);

    // Appends the node (for a document node, its children) to out with a fresh
    // indent; indentChar 0 writes without indentation.
    void WriteTo(std::wstring& out, wchar_t indentChar, bool pretty) const;
    void WriteTo(wxString& out, wchar_t indentChar, bool pretty) const;
    // The same written to a stream; nothing when the stream has failed.
    void WriteTo(std::wostream& out, wchar_t indentChar, bool pretty) const;

private:
    // Calls write(indent, record) for the node, or for each child of a document node.
    template <class Write>
    void WriteEach(wchar_t indentChar, const Write& write) const;

    XmlNodeRecord* record_;
    XmlPool* pool_;
};

// Writes the node in the pretty form with tabs, or compactly when the stream's
// format flags are 0 or 1. Nothing when the stream is not in a good state.
void WriteXmlNode(std::wostream& out, const XmlNode& node);
inline std::wostream& operator<<(std::wostream& out, const XmlNode& node)
{
    WriteXmlNode(out, node);
    return out;
}
