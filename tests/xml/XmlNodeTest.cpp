// Node and attribute handles, iterators and documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/XmlDocument.h"

namespace {

// Parses a literal into a document; the buffer lives as long as the fixture.
class Parsed {
public:
    // Copies the literal because the parser needs writable text, and the nodes may go on pointing
    // into it.
    explicit Parsed(const std::wstring& text) : buffer_(text.begin(), text.end())
    {
        // The range copied above leaves out the terminator the parser stops at. It is added before
        // data() is taken, as growing the vector can move its storage.
        buffer_.push_back(0);
        ok = XmlParseDocument(buffer_.data(), document);
    }
    XmlNode Root() const { return document.GetRoot(); }
    XmlDocument document;
    bool ok = false;

private:
    // Must not change size after the parse, or names and values in the tree would point to freed
    // memory.
    std::vector<wchar_t> buffer_;
};

TEST(XmlNode, FindElementIsDepthFirst)
{
    Parsed doc(L"<a><x><b/></x><b k='1'/></a>");
    XmlNode b = doc.Root().FindElement(L"b");
    ASSERT_FALSE(b.IsEmpty());
    // No attributes means this is the inner b: the search goes down into x before it looks at x's
    // sibling, which has k.
    EXPECT_EQ(b.GetAttributeCount(), 0u);
    EXPECT_EQ(XmlNode(b.GetRecord()->parent).GetName(), L"x");
    EXPECT_TRUE(doc.Root().FindElement(L"zz").IsEmpty());
    // A null name finds nothing, rather than matching every element.
    EXPECT_TRUE(doc.Root().FindElement(static_cast<const wchar_t*>(nullptr)).IsEmpty());
    EXPECT_EQ(doc.Root().FindElement(L"a").FindElement(L"a").IsEmpty(), true);  // itself excluded
}

TEST(XmlNode, GetOrAddAttributeAddsOnce)
{
    Parsed doc(L"<e a='1'/>");
    XmlNode e = doc.Root().FindElement(L"e");
    // The largest unsigned value stands for "not found".
    EXPECT_EQ(e.FindAttributeIndex(L"k"), ~0u);
    XmlAttribute k = e.GetOrAddAttribute(L"k");
    EXPECT_EQ(k.GetValue(), L"");
    EXPECT_EQ(e.FindAttributeIndex(L"k"), 1u);
    // The second call finds the attribute the first one added and returns the same record, so the
    // count below stays at two.
    EXPECT_EQ(e.GetOrAddAttribute(L"k").GetRecord(), k.GetRecord());
    EXPECT_EQ(e.GetAttributeCount(), 2u);
    // The parsed value is replaced in place when it fits and copied when it does not.
    e.GetOrAddAttribute(L"a").SetValue(L"2");
    EXPECT_EQ(e.GetOrAddAttribute(L"a").GetValue(), L"2");
    e.GetOrAddAttribute(L"a").SetValue(L"a longer value");
    EXPECT_EQ(e.GetOrAddAttribute(L"a").GetValue(), L"a longer value");
    // "2" fitted into the room of the parsed "1"; the longer value did not, so the record now
    // holds a copy of its own.
    EXPECT_EQ(e.GetOrAddAttribute(L"a").GetRecord()->valueForm, XmlTextOwned);
}

TEST(XmlAttribute, TypedValues)
{
    // Numbers are read from the leading digits, and text without any gives 0. The flag goes by how
    // the text begins, not by its number: "12abc" is true, but "-7" is false.
    struct {
        const wchar_t* value;
        long number;
        bool flag;
    } cases[] = {
        {L"yes", 0, true}, {L"True", 0, true}, {L"1", 1, true}, {L"0", 0, false}, {L"no", 0, false},
        {L"", 0, false},   {L"12abc", 12, true}, {L"abc", 0, false}, {L"-7", -7, false}, {L"t", 0, true},
    };
    XmlDocument document;
    XmlNode e = document.GetRoot().AppendChild(XmlTypeElement);
    for (const auto& c : cases) {
        XmlAttribute a = e.AppendAttribute(L"v", c.value);
        EXPECT_EQ(a.GetLong(), c.number) << c.value;
        EXPECT_EQ(a.GetBool(), c.flag) << c.value;
    }
    // An attribute without a record reads as zero, false or empty text, so callers need no check
    // before reading.
    XmlAttribute none;
    EXPECT_EQ(none.GetLong(), 0);
    EXPECT_FALSE(none.GetBool());
    EXPECT_EQ(none.GetValue(), L"");
    none.SetValue(L"x").SetLong(3);  // harmless on an empty handle

    XmlAttribute n = e.GetOrAddAttribute(L"n");
    EXPECT_EQ(n.SetLong(-5).GetValue(), L"-5");
    // The largest 32-bit value, which would come out as -1 if it passed through a signed 32-bit
    // number.
    EXPECT_EQ(n.SetULong(4294967295ul).GetValue(), L"4294967295");
    EXPECT_EQ(n.SetDouble(1.5).GetValue(), L"1.500000");
    // A minus sign, 301 digits, the point and six decimals make 309 characters, so long numbers
    // are not cut.
    EXPECT_EQ(n.SetDouble(-1e300).GetValue().length(), 309u);
}

TEST(XmlNode, AppendOnlyWhereChildrenBelong)
{
    XmlDocument document;
    XmlNode root = document.GetRoot();
    XmlNode e = root.AppendChild(XmlTypeElement);
    ASSERT_FALSE(e.IsEmpty());
    XmlNode text = e.AppendChild(XmlTypeText);
    ASSERT_FALSE(text.IsEmpty());
    // A text node takes no children; the refusal shows as an empty handle, not as an error.
    EXPECT_TRUE(text.AppendChild(XmlTypeElement).IsEmpty());
    EXPECT_EQ(text.GetChildCount(), 0u);
    text.SetName(L"ignored");
    // Text nodes have no name, so setting one leaves the pointer null.
    EXPECT_EQ(text.Name(), nullptr);

    XmlNode empty;
    // Each call on an empty handle does nothing and returns something empty, so a chain of calls
    // may run on after a failed step.
    EXPECT_TRUE(empty.AppendChild(XmlTypeElement).IsEmpty());
    EXPECT_TRUE(empty.GetOrAddAttribute(L"a").IsEmpty());
    EXPECT_TRUE(empty.AppendAttribute(L"a", L"b").IsEmpty());
    empty.SetName(L"x");
    EXPECT_EQ(empty.GetChildCount(), 0u);
    EXPECT_EQ(empty.GetAttributeCount(), 0u);
    EXPECT_EQ(empty.GetName(), L"");
    // Here the element is real and only the name is missing: nothing is added.
    EXPECT_TRUE(e.AppendAttribute(nullptr, L"b").IsEmpty());
}

TEST(XmlNode, ChildrenAndIterators)
{
    Parsed doc(L"<r a='1' b='2'><x/><y/><z/></r>");
    XmlNode r = doc.Root().FindElement(L"r");
    std::wstring names;
    // The end is taken once before the loop, so the loop suits only bodies that add or remove no
    // children.
    for (XmlChildIterator it = r.ChildrenBegin(), end = r.ChildrenEnd(); it < end; ++it)
        names += it->GetName().ToStdWstring();
    EXPECT_EQ(names, L"xyz");
    std::wstring attributes;
    for (XmlAttributeIterator it = r.AttributesBegin(), end = r.AttributesEnd(); it < end; ++it)
        attributes += (*it).GetName().ToStdWstring() + (*it).GetValue().ToStdWstring();
    EXPECT_EQ(attributes, L"a1b2");

    XmlNode x = r.GetChild(0);
    EXPECT_EQ(x.GetChildCount(), 0u);
    // Without children, begin and end share index 0, so a loop over them does not run.
    EXPECT_EQ(x.ChildrenBegin().GetIndex(), 0);
    EXPECT_EQ(x.ChildrenEnd().GetIndex(), 0);
    EXPECT_FALSE(x.ChildrenBegin() < x.ChildrenEnd());
    // Valid indexes are 0 to 2 here; anything beyond gives an empty handle.
    EXPECT_TRUE(r.GetChild(~0u).IsEmpty());
    EXPECT_TRUE(r.GetChild(3).IsEmpty());

    XmlChildIterator it = r.ChildrenBegin();
    // With three children, index 3 is the end. A negative index counts as the end too, and reading
    // there gives an empty handle.
    it.SetIndex(3);
    EXPECT_TRUE(it.IsEnd());
    EXPECT_TRUE(it.Get().IsEmpty());
    it.SetIndex(-1);
    EXPECT_TRUE(it.IsEnd());
    EXPECT_TRUE(it->IsEmpty());
    XmlChildIterator copy = it;
    // A copy moves on its own: it goes to -2 while the first iterator stays at -1.
    --copy;
    EXPECT_TRUE(copy < it);
}

TEST(XmlNode, EmptyHandlesOutliveTheirSource)
{
    // An empty node copied out of a temporary must still be usable.
    XmlNode kept = [] { return XmlNode(); }();
    XmlNode copy;
    {
        XmlNode shortLived;
        // Copied while the source lives but read after it is gone, so an empty handle may not
        // refer back to the handle it came from.
        copy = shortLived;
    }
    EXPECT_TRUE(kept.IsEmpty());
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_TRUE(copy.FindElement(L"x").IsEmpty());
}

// Builds a list of many elements with attributes, text and renames under node.
void BuildList(XmlNode node)
{
    XmlNode list = node.AppendChild(XmlTypeElement);
    list.SetName(L"l");
    // 700 items with nine attributes each make 6300 attributes, far more than a handful of
    // records.
    for (int i = 0; i < 700; ++i) {
        XmlNode item = list.AppendChild(XmlTypeElement);
        item.SetName(L"i");
        for (int k = 0; k < 9; ++k)
            item.AppendAttribute(std::wstring(1, wchar_t(L'a' + k)).c_str(), std::to_wstring(i * k).c_str());
        if (i % 2)
            item.AppendChild(XmlTypeText).SetValue(L"text");
        // Renamed longer and shorter, and a value set longer: replaced or
        // written over, never lost.
        item.SetName(L"item-with-a-longer-name");
        if (i % 3 == 0)
            item.SetName(L"short");
        // Only items with an odd index were given a text child, so the condition must match the
        // one above.
        if (i % 2)
            item.GetChild(0).SetValue(L"a longer text");
    }
}

TEST(XmlDocument, HandlesBuildInThePool)
{
    XmlDocument document;
    BuildList(document.GetRoot());
    // The same tree built on the heap from a record of its own.
    XmlNodeRecord* heap = XmlNewNode(XmlTypeDocument);
    // The root of a tree is its own parent; a record made by hand has to be set up that way.
    heap->parent = heap;
    BuildList(XmlNode(heap));
    std::wstring pooled, fromHeap;
    document.GetRoot().WriteTo(pooled, L'\t', true);
    XmlNode(heap).WriteTo(fromHeap, L'\t', true);
    // Nothing else owns the heap tree, so it is freed here, after its last use; the written
    // strings do not depend on it.
    XmlFreeTree(heap);
    EXPECT_EQ(pooled, fromHeap);
    // This is item 699, which divides by three and so ended up as "short"; b and c are 699 times 1
    // and 2.
    EXPECT_NE(pooled.find(L"<short a=\"0\" b=\"699\" c=\"1398\""), std::wstring::npos);
    EXPECT_NE(pooled.find(L"<item-with-a-longer-name a=\"0\" b=\"1\""), std::wstring::npos);
    EXPECT_NE(pooled.find(L">a longer text<"), std::wstring::npos);

    const XmlNode item = document.GetRoot().GetChild(0).GetChild(1);
    EXPECT_TRUE(item.GetRecord()->pooled & XmlPooledRecord);
    // The ninth attribute of item 1 holds "8", 1 times 8, kept in the pool and not in a copy of
    // its own.
    EXPECT_EQ(item.GetRecord()->attributes[8]->valueForm, XmlTextInPlace);
    // A parsed document grows in its pool too.
    Parsed doc(L"<a/>");
    XmlNode added = doc.Root().GetChild(0).AppendChild(XmlTypeElement);
    added.SetName(L"b");
    EXPECT_TRUE(added.GetRecord()->pooled & XmlPooledRecord);
    std::wstring parsed;
    doc.Root().WriteTo(parsed, 0, false);
    EXPECT_EQ(parsed, L"<a><b/></a>");
}

TEST(XmlDocument, ReparseReplacesTheTree)
{
    XmlDocument document;
    // Both texts are writable and declared outside the calls, since the tree may point into them.
    std::wstring first = L"<a><b/></a>";
    std::wstring second = L"<c/>";
    EXPECT_TRUE(XmlParseDocument(first.data(), document));
    EXPECT_EQ(document.GetRoot().GetChild(0).GetName(), L"a");
    EXPECT_TRUE(XmlParseDocument(second.data(), document));
    // One child, not two: the second parse replaces the first tree instead of adding to it.
    EXPECT_EQ(document.GetRoot().GetChildCount(), 1u);
    EXPECT_EQ(document.GetRoot().GetChild(0).GetName(), L"c");
    // Without any text the call fails before it touches the document, so the last tree stays.
    EXPECT_FALSE(XmlParseDocument(nullptr, document));
    EXPECT_EQ(document.GetRoot().GetChild(0).GetName(), L"c");
}

}  // namespace
