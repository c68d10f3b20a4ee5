// Node handles over the record tree.
#include "xml/XmlNode.h"

#include <cstdlib>
#include <cwchar>
#include <utility>
#include <vector>

#include "xml/XmlWriter.h"

namespace {

// The one record every empty handle points at. Nothing ever writes to it: every
// operation that could change a node refuses a node of type XmlTypeNone.
XmlNodeRecord* EmptyRecord()
{
    // The record is its own parent, so a climb through parent from an empty handle meets the same
    // record again and not null. It is built once, on first use, and shared by all empty handles,
    // so a write through one would show in the others.
    struct Empty {
        XmlNodeRecord record{};
        Empty()
        {
            record.parent = &record;
            record.nameForm = XmlTextInPlace;
            record.valueForm = XmlTextInPlace;
        }
    };
    static Empty empty;
    return &empty.record;
}

// A copy of text from the pool, or from the heap without one.
wchar_t* CopyText(const wchar_t* text, XmlPool* pool)
{
    // The count includes the terminating NUL: "ab" takes 3 characters, and an empty text still
    // gets a block of one, so null means only that memory ran out.
    size_t n = wcslen(text) + 1;
    auto* copy = static_cast<wchar_t*>(pool ? pool->Allocate(n * sizeof(wchar_t)) : malloc(n * sizeof(wchar_t)));
    if (copy)
        wmemcpy(copy, text, n);
    return copy;
}

// A copy made in the pool is not given back singly; it stays there unused. A null copy is fine
// here, as free ignores it.
void FreeCopy(wchar_t* copy, XmlPool* pool)
{
    if (!pool)
        free(copy);
}

// Attribute arrays of a pooled element grow by this many slots: an event's
// header takes up to seven, and a copy left behind in the pool is not freed.
constexpr unsigned kPooledAttributeStep = 4;

}  // namespace

// record_ is never null after either constructor, which is why the methods read its type and
// counts without a check.
XmlNode::XmlNode() : record_(EmptyRecord()), pool_(nullptr) {}

XmlNode::XmlNode(XmlNodeRecord* record, XmlPool* pool) : record_(record ? record : EmptyRecord()), pool_(pool) {}

wxString XmlNode::GetName() const
{
    return XmlTextToString(record_->name, record_->nameForm);
}

wxString XmlNode::GetValue() const
{
    return XmlTextToString(record_->value, record_->valueForm);
}

XmlAttributeRecord* XmlNode::FindAttribute(const wchar_t* pattern) const
{
    unsigned index = FindAttributeIndex(pattern);
    return index == ~0u ? nullptr : record_->attributes[index];
}

unsigned XmlNode::FindAttributeIndex(const wchar_t* pattern) const
{
    if (!pattern)
        return ~0u;
    // Attributes are tried in stored order, so of two with matching names the earlier wins. The
    // empty record has none and falls through to ~0u.
    for (unsigned i = 0; i < record_->attributeCount; ++i) {
        const XmlAttributeRecord* attribute = record_->attributes[i];
        if (XmlMatchText(pattern, attribute->name, attribute->nameForm) == 0)
            return i;
    }
    return ~0u;
}

XmlAttribute XmlNode::GetOrAddAttribute(const wchar_t* name)
{
    // The name serves as a pattern in the search but is stored literally when added: "a*" returns
    // an existing "ab", and otherwise creates an attribute named "a*".
    if (XmlAttributeRecord* found = FindAttribute(name))
        return XmlAttribute(found);
    return AppendAttribute(name, L"");
}

XmlAttribute XmlNode::AppendAttribute(const wchar_t* name, const wchar_t* value)
{
    if (!name || !value || IsEmpty())
        return XmlAttribute();
    // Both texts are copied before the record is appended, so a failed copy leaves the node's
    // attributes as they were.
    wchar_t* nameCopy = CopyText(name, pool_);
    wchar_t* valueCopy = CopyText(value, pool_);
    // The form has to agree with where CopyText took the memory: owned for heap blocks, in place
    // for pool memory.
    const unsigned char form = pool_ ? XmlTextInPlace : XmlTextOwned;
    XmlAttributeRecord* attribute = nameCopy && valueCopy
                                        ? XmlAppendAttribute(record_, pool_ ? kPooledAttributeStep : 1, pool_, form)
                                        : nullptr;
    if (!attribute) {
        FreeCopy(nameCopy, pool_);
        FreeCopy(valueCopy, pool_);
        return XmlAttribute();
    }
    attribute->name = nameCopy;
    attribute->value = valueCopy;
    return XmlAttribute(attribute);
}

XmlNode XmlNode::FindElement(const wchar_t* pattern) const
{
    if (!pattern || IsEmpty())
        return XmlNode();
    // An explicit stack of (node, next child index) instead of recursion.
    std::vector<std::pair<const XmlNodeRecord*, unsigned>> stack;
    // The starting node is only pushed, never compared, so a search cannot return the node it
    // began at.
    stack.emplace_back(record_, 0);
    while (!stack.empty()) {
        auto& top = stack.back();
        if (top.second >= top.first->childCount) {
            stack.pop_back();
            continue;
        }
        // The index moves on before the child is pushed, because emplace_back may reallocate the
        // stack and leave top dangling. With children a (holding b) and c, the order is a, b, c.
        XmlNodeRecord* child = top.first->children[top.second++];
        if (XmlMatchText(pattern, child->name, child->nameForm) == 0)
            return XmlNode(child, pool_);
        if (child->childCount > 0)
            stack.emplace_back(child, 0);
    }
    return XmlNode();
}

XmlNode XmlNode::AppendChild(int type)
{
    // Only a document record that is its own parent, the top of a tree, takes children. The empty
    // record is its own parent too, but its type rules it out.
    bool document = record_->type == XmlTypeDocument && record_->parent == record_;
    if (!document && record_->type != XmlTypeElement)
        return XmlNode();
    const unsigned char form = pool_ ? XmlTextInPlace : XmlTextOwned;
    XmlNodeRecord* child = XmlAppendChild(record_, 1, type, pool_, form);
    if (!child)
        return XmlNode();
    child->nameForm = form;
    child->valueForm = form;
    return XmlNode(child, pool_);
}

XmlNode XmlNode::GetChild(unsigned index) const
{
    return index < record_->childCount ? XmlNode(record_->children[index], pool_) : XmlNode();
}

void XmlNode::SetName(const wchar_t* name)
{
    if (record_->type == XmlTypeElement || record_->type == XmlTypePi)
        XmlSetString(&record_->name, name, &record_->nameForm, pool_);
}

void XmlNode::SetValue(const wchar_t* value)
{
    if (record_->type == XmlTypeText || record_->type == XmlTypeCdata || record_->type == XmlTypeComment)
        XmlSetString(&record_->value, value, &record_->valueForm, pool_);
}

// This template can be defined here and not in the header because it is private and called only
// from this file.
template <class Write>
void XmlNode::WriteEach(wchar_t indentChar, const Write& write) const
{
    if (IsEmpty())
        return;
    XmlIndent indent(indentChar);
    if (record_->type == XmlTypeDocument) {
        for (unsigned i = 0; i < record_->childCount; ++i)
            write(indent, record_->children[i]);
    } else {
        write(indent, record_);
    }
}

void XmlNode::WriteTo(std::wstring& out, wchar_t indentChar, bool pretty) const
{
    WriteEach(indentChar, [&](XmlIndent& indent, const XmlNodeRecord* node) { XmlWrite(out, indent, node, pretty); });
}

void XmlNode::WriteTo(wxString& out, wchar_t indentChar, bool pretty) const
{
    // Measured first: a long text is then allocated once, instead of being
    // copied at every doubling.
    size_t length = 0;
    // Both passes need the same arguments, or the measured length would not fit the text. Each
    // call makes its own indent, so measuring leaves no state behind for the writing.
    WriteEach(indentChar,
              [&](XmlIndent& indent, const XmlNodeRecord* node) { length += XmlWrittenLength(indent, node, pretty); });
    out.reserve(out.length() + length);
    WriteEach(indentChar, [&](XmlIndent& indent, const XmlNodeRecord* node) { XmlWrite(out, indent, node, pretty); });
}

void XmlNode::WriteTo(std::wostream& out, wchar_t indentChar, bool pretty) const
{
    if (IsEmpty() || !out)
        return;
    // The text is built whole and sent in one unformatted write, so the stream's width and fill do
    // not affect it.
    std::wstring text;
    WriteTo(text, indentChar, pretty);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
}

void WriteXmlNode(std::wostream& out, const XmlNode& node)
{
    // good() also refuses a stream at end of file, which the test for failure in WriteTo lets
    // through.
    if (!out.good())
        return;
    // A stream with default flags has both skipws and dec set, so its value is neither 0 nor 1 and
    // it gets the pretty form.
    auto flags = static_cast<unsigned long>(out.flags());
    bool compact = flags == 0 || flags == 1;
    node.WriteTo(out, compact ? 0 : L'\t', !compact);
}
