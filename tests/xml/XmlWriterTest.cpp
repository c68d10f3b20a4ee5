// The writer: the pretty and compact forms, and round trips through the parser
// that must be exact and give files xmllint accepts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <wx/string.h>

#include "support/TestSupport.h"
#include "XmlTestTree.h"
#include "xml/XmlDocument.h"
#include "xml/XmlWriter.h"

namespace {

// A new stream has the skipws and dec flags set, and there the writer gives the indented form;
// PrettyFormWithTabs clears the flags to get the compact one.
std::wstring Write(const XmlNode& node)
{
    std::wostringstream out;
    out << node;
    return out.str();
}

// The buffer is declared before the document and so outlives it. The parse verdict is not looked
// at; the returned text alone shows what was read.
std::wstring Rewrite(const std::wstring& text)
{
    std::vector<wchar_t> buffer(text.begin(), text.end());
    buffer.push_back(0);
    XmlDocument document;
    XmlParseDocument(buffer.data(), document);
    return Write(document.GetRoot());
}

TEST(XmlWrite, PrettyFormWithTabs)
{
    XmlDocument document;
    XmlNode root = document.GetRoot();
    XmlNode declaration = root.AppendChild(XmlTypePi);
    declaration.SetName(L"xml");
    declaration.AppendAttribute(L"version", L"1.0");
    declaration.GetOrAddAttribute(L"encoding").SetValue(L"UTF-8");
    XmlNode top = root.AppendChild(XmlTypeElement);
    top.SetName(L"root");
    top.GetOrAddAttribute(L"a").SetLong(1);
    XmlNode item = top.AppendChild(XmlTypeElement);
    item.SetName(L"item");
    XmlNode text = item.AppendChild(XmlTypeText);
    // Value and form are set together, since the form tells a reader whether the value is UTF-8 or
    // wide text.
    XmlSetString(&text.GetRecord()->value, L"text", &text.GetRecord()->valueForm);
    top.AppendChild(XmlTypeElement).SetName(wxString("empty"));

    // The item holds only text and stays on one line, while root, which has element children, is
    // broken over lines with one tab per level.
    EXPECT_EQ(Write(root),
              L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root a=\"1\">\n\t<item>text</item>\n\t<empty/>\n</root>\n");

    // Only top is written, so the declaration is absent; with the flags cleared there is no line
    // end even after the last tag.
    std::wostringstream compact;
    compact.flags(std::ios_base::fmtflags(0));
    compact << top;
    EXPECT_EQ(compact.str(), L"<root a=\"1\"><item>text</item><empty/></root>");
}

TEST(XmlWrite, WritesWhatWasRead)
{
    // Text alone in its element is trimmed and stays inline, but beside a sibling it takes its own
    // line. An attribute value holding a double quote is put in single ones. The comment ending in
    // a- keeps its last space, because without it the end would read --->, which XML forbids.
    struct {
        const wchar_t* text;
        const wchar_t* written;
    } cases[] = {
        {L"<e></e>", L"<e/>\n"},
        {L"<i> t </i>", L"<i>t</i>\n"},
        {L"<a><b/>t</a>", L"<a>\n\t<b/>\n\tt\n</a>\n"},
        {L"<!DOCTYPE note SYSTEM 'note.dtd'><note/>", L"<!DOCTYPE note SYSTEM \"note.dtd\">\n<note/>\n"},
        {L"<!DOCTYPE r [<!ENTITY e 'x'><!-- c -->]><r/>",
         L"<!DOCTYPE r\n[\n\t<!ENTITY e 'x'>\n\t<!--c-->\n]>\n<r/>\n"},
        {L"<r a='say \"hi\"' b=\"it's\"/>", L"<r a='say \"hi\"' b=\"it's\"/>\n"},
        {L"<r><![CDATA[<x>]]><!--c--></r>", L"<r>\n\t<![CDATA[<x>]]>\n\t<!--c-->\n</r>\n"},
        {L"<r><!-- a- --></r>", L"<r>\n\t<!--a- -->\n</r>\n"},
        {L"<r><b/>x\ty</r>", L"<r>\n\t<b/>\n\tx\ty\n</r>\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rewrite(c.text), c.written) << xmltest::Narrow(c.text);
}

// A document shaped like the program's own files: written, it is accepted by
// xmllint, reads back to the same tree and writes again byte for byte.
TEST(XmlWrite, RoundTripIsExactAndWellFormed)
{
    // Covers characters of two and three UTF-8 bytes, escaped characters, a run of spaces, CDATA
    // and a PI inside an element. The doubled backslash puts a backslash and an n into the
    // message, not a line break.
    const std::wstring source =
        L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        L"<!DOCTYPE eventlist [\n<!ELEMENT eventlist ANY>\n<!ATTLIST event time CDATA #REQUIRED>\n]>\n"
        L"<!-- events of one meeting -->\n"
        L"<eventlist>\n"
        L"  <event time=\"1000\" type=\"StartMeeting\" id=\"17\" fromname='J\u00FCrgen \u65E5\u672C'/>\n"
        L"  <event time=\"1060\" type=\"SendSlide\" id=\"18\" label=\"Q3 &amp; Q4\">"
        L"<slide slideurl=\"nslides/1/Slide1.jpg\" count=\"1\" title=\"a &lt; b\"/></event>\n"
        L"  <event time=\"1070\" type=\"SendMessage\" id=\"19\"><message>line\\none   &quot;x&quot;</message></event>\n"
        L"  <event time=\"1080\" type=\"AddLabel\" id=\"20\"><![CDATA[ raw <text> ]]><?note keep=\"1\"?></event>\n"
        L"</eventlist>\n";
    // Read from UTF-8 as the program reads files, written, and read back from wide text.
    const std::string bytes = xmltest::Narrow(source);
    XmlDocument first;
    ASSERT_TRUE(XmlParseDocumentUtf8(bytes.data(), bytes.size(), first));
    std::wstring written = Write(first.GetRoot());

    // The parser gets its own zero-terminated copy, so written stays as it was for the comparisons
    // below.
    std::vector<wchar_t> again(written.begin(), written.end());
    again.push_back(0);
    XmlDocument second;
    ASSERT_TRUE(XmlParseDocument(again.data(), second));
    // One tree was read from UTF-8 and the other from wide text; Describe brings both to UTF-8, so
    // a different storage form is no difference here.
    EXPECT_EQ(xmltest::Describe(second.GetRoot().GetRecord()), xmltest::Describe(first.GetRoot().GetRecord()));
    EXPECT_EQ(Write(second.GetRoot()), written);
    // The program's strings get the same text, appended, and measured exactly.
    wxString appended = "before\n";
    second.GetRoot().WriteTo(appended, L'\t', true);
    EXPECT_EQ(appended.ToStdWstring(), L"before\n" + written);
    // The lengths of the document's children, line ends included, must add up to the whole text,
    // counted in wchar_t.
    XmlIndent indent;
    size_t measured = 0;
    for (unsigned i = 0; i < second.GetRoot().GetChildCount(); ++i)
        measured += XmlWrittenLength(indent, second.GetRoot().GetChild(i).GetRecord(), true);
    EXPECT_EQ(measured, written.size());

    // A missing xmllint fails the test rather than skipping it.
    ASSERT_TRUE(testsupport::HaveProgram("xmllint")) << "xmllint is not installed (libxml2-utils)";
    testsupport::TempDir dir;
    std::string path = dir.File("events.xml");
    // Stored as UTF-8 to match the encoding named in the declaration.
    ASSERT_TRUE(testsupport::WriteBytes(path, std::string(wxString(written).utf8_str())));
    std::string output;
    EXPECT_EQ(testsupport::RunCommand({"xmllint", "--noout", path}, &output), 0) << output;
}

TEST(XmlWrite, NothingForMissingNodesOrFailedStreams)
{
    std::wostringstream out;
    XmlIndent indent;
    // A null record and a default node are both written to the same stream, so one check covers
    // them.
    XmlWrite(out, indent, nullptr, true);
    out << XmlNode();
    EXPECT_EQ(out.str(), L"");

    XmlDocument document;
    document.GetRoot().AppendChild(XmlTypeElement).SetName(L"a");
    std::wostringstream failed;
    // On a good stream this element would give <a/> and a line end, so the empty result comes from
    // the failbit set before writing.
    failed.setstate(std::ios_base::failbit);
    failed << document.GetRoot();
    failed.clear();
    EXPECT_EQ(failed.str(), L"");
}

}  // namespace
