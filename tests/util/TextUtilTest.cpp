/*
 * Runs the text helpers over tables of literal input and expected output, streaming the input into
 * the failure message so that a failing row names itself. Rows do not depend on each other, so a
 * new case is usually just a new row. Lists are flattened to one string before they are compared,
 * and escaping and byte coding are run in both directions. The last two tests also need something
 * from the machine: a resolver that knows localhost, and programs whose version data can be read.
 */
#include "util/TextUtil.h"

#include "platform/VersionInfo.h"

#include <gtest/gtest.h>

namespace {

// Brackets keep empty items visible: an empty array gives "", an array holding one empty string
// gives "[]". Items that hold brackets themselves would be ambiguous.
wxString Joined(const wxArrayString& a)
{
    wxString s;
    for (const auto& p : a)
        s += "[" + p + "]";
    return s;
}

TEST(TextUtil, SplitString)
{
    struct Case {
        const char* text;
        char sep;
        // With blanks a space separates as well as sep, so "a b,c" gives three parts. With keep
        // empty parts stay, so "a,,b," gives four parts instead of two, and empty text gives one
        // empty part instead of none.
        bool blanks, keep;
        const char* want;
    } cases[] = {
        {"a,,b,", ',', false, false, "[a][b]"},
        {"a,,b,", ',', false, true, "[a][][b][]"},
        {",a", ',', false, true, "[][a]"},
        {"a b,c", ',', true, false, "[a][b][c]"},
        {"a  b", ',', true, true, "[a][][b]"},
        {"", ',', false, false, ""},
        {"", ',', false, true, "[]"},
        {"one", ',', false, false, "[one]"},
    };
    for (const auto& c : cases) {
        // A new array for each row, so no parts of the row before can reach the comparison.
        wxArrayString out;
        SplitString(c.text, out, c.sep, c.blanks, c.keep);
        EXPECT_EQ(Joined(out), c.want) << c.text;
    }
}

TEST(TextUtil, XmlEscapeAndUnescape)
{
    struct Case {
        const char* text;
        // With breaks a line feed is written as a backslash and an n, and read back from them.
        bool breaks;
        const char* escaped;
    } cases[] = {
        {"a & b", false, "a &amp; b"},
        {"<tag attr='x' other=\"y\">", false, "&lt;tag attr=&apos;x&apos; other=&quot;y&quot;&gt;"},
        {"&lt; stays literal", false, "&amp;lt; stays literal"},
        {"two\nlines", true, "two\\nlines"},
        {"two\nlines", false, "two\nlines"},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        // The ampersand is escaped even where it already starts a reference: "&lt;" becomes
        // "&amp;lt;". Otherwise reading it back would give "<" and the original text would be
        // lost.
        EXPECT_EQ(XmlEscape(c.text, c.breaks), c.escaped) << c.text;
        // Rows of this table must survive the way back unchanged; text that does not belongs in
        // the second table.
        EXPECT_EQ(XmlUnescape(c.escaped, c.breaks), c.text) << c.text;
    }
    // A backslash followed by n is read back as a line feed with line breaks on.
    EXPECT_EQ(XmlUnescape(XmlEscape("C:\\new", true), true), "C:\n" "ew");
    // With line breaks off, a backslash before an n has no meaning, so the path comes back whole.
    EXPECT_EQ(XmlUnescape(XmlEscape("C:\\new", false), false), "C:\\new");

    // Text that is no plain escape: every reference is decoded once, from left
    // to right, and what it gives is not read again.
    struct Odd {
        // Checked in one direction only. "&amp;gt;" gives "&gt;" and stops there, and unknown or
        // unfinished references such as "&foo;" or "&lt" stay as text. A backslash does not
        // protect the next one: of two before an n, the first stays and the second makes the line
        // feed.
        const char* text;
        bool breaks;
        const char* unescaped;
    } odd[] = {
        {"&amp;gt; &amp;amp;", false, "&gt; &amp;"},
        {"&am&gt;p; &amp &lt &foo; &", false, "&am>p; &amp &lt &foo; &"},
        {"\\\\n \\&amp;n", true, "\\\n \\&n"},
        {"&quot;&apos;&lt;&gt;&amp;", true, "\"'<>&"},
        {"\u00e9t\u00e9 &lt;\u65e5&gt;", false, "\u00e9t\u00e9 <\u65e5>"},
    };
    // FromUTF8 is needed because a wxString made straight from a char pointer is decoded by the
    // current locale, which would spoil the accented and Japanese rows.
    for (const auto& c : odd)
        EXPECT_EQ(XmlUnescape(wxString::FromUTF8(c.text), c.breaks), wxString::FromUTF8(c.unescaped)) << c.text;
    EXPECT_EQ(XmlEscape(wxString::FromUTF8("\u00e9 < \u65e5\n"), true), wxString::FromUTF8("\u00e9 &lt; \u65e5\\n"));
}

TEST(TextUtil, PathsAndUrls)
{
    // One slash stands at the seam however many the two sides bring, and an empty side adds none.
    // A backslash does not count as a separator, so "a\" and "b" give "a\/b".
    struct Join {
        const char *base, *rel, *want;
    } joins[] = {
        {"dir/", "/x.xml", "dir/x.xml"}, {"dir", "x", "dir/x"},   {"", "x", "x"},
        {"dir", "", "dir"},              {"dir/", "x", "dir/x"},  {"dir", "/x", "dir/x"},
        {"a\\", "b", "a\\/b"},
    };
    for (const auto& j : joins)
        EXPECT_EQ(JoinPath(j.base, j.rel), j.want) << j.base << " + " << j.rel;

    EXPECT_EQ(AddTrailingSlash(""), "/");
    EXPECT_EQ(AddTrailingSlash("a/"), "a/");
    EXPECT_EQ(AddTrailingSlash("a"), "a/");

    // The login ends at the last "@" before the path, so a password may hold one too:
    // "ann:p@ss@host" leaves "host". Without a scheme nothing is cut.
    struct Strip {
        const char *url, *want;
    } strips[] = {
        {"ftp://user:pw@host/dir", "ftp://host/dir"},
        {"http://host/path", "http://host/path"},
        // an "@" after the host is no login: the address stays whole
        {"http://host/a@b", "http://host/a@b"},
        {"http://host/p?to=a@b", "http://host/p?to=a@b"},
        {"http://ann:p@ss@host/a@b", "http://host/a@b"},
        {"mail@example.com", "mail@example.com"},
    };
    for (const auto& s : strips)
        EXPECT_EQ(StripUrlLogin(s.url), s.want) << s.url;

    // Blank, slash, question mark, ampersand and backslash each become an underscore, a double dot
    // becomes a single one, and angle brackets turn square. Single dots stay, so extensions
    // survive.
    EXPECT_EQ(MakeFileName("a b/c?d&e\\f..g<h>"), "a_b_c_d_e_f_g[h]");
    EXPECT_EQ(MakeFileName("name.v2.txt"), "name.v2.txt");
}

TEST(TextUtil, EncodeUrlText)
{
    const struct {
        const char* text;  // UTF-8
        // The forms differ in what they let through: Value encodes even the slash, Path keeps the
        // slash but encodes "?", and Link keeps the characters that give an address its structure.
        // All three encode a blank as %20, not as a plus sign.
        UrlEncoding form;
        // A character beyond ASCII is encoded byte by byte from its UTF-8 form, with upper-case
        // digits: the euro sign gives %E2%82%AC.
        const char* encoded;
    } cases[] = {
        {"a &=#%/\xC3\xA9-._~", UrlEncoding::Value, "a%20%26%3D%23%25%2F%C3%A9-._~"},
        {"a/b c", UrlEncoding::Path, "a/b%20c"},
        {"a?b", UrlEncoding::Path, "a%3Fb"},
        {"http://h/a b", UrlEncoding::Link, "http://h/a%20b"},
        {"http://h/p?x=1&y=$,+;:@", UrlEncoding::Link, "http://h/p?x=1&y=$,+;:@"},
        {"-_.!~*()'", UrlEncoding::Link, "-_.!~*()'"},
        {"<>\"#%{}|\\^`[]", UrlEncoding::Link, "%3C%3E%22%23%25%7B%7D%7C%5C%5E%60%5B%5D"},
        {"gr\xc3\xbc\xc3\x9f \xe2\x82\xac", UrlEncoding::Link, "gr%C3%BC%C3%9F%20%E2%82%AC"},
        {"tab\there", UrlEncoding::Link, "tab%09here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeUrlText(wxString::FromUTF8(c.text), c.form), c.encoded) << c.text;
}

// Query values and address logins are decoded byte for byte: a cut or
// malformed escape stays, bytes that are no UTF-8 survive both ways.
TEST(TextUtil, UrlBytesDecodeAndEncode)
{
    const struct {
        std::string text;
        bool plusIsBlank;
        // A std::string with an explicit length, since the last row decodes to three bytes with a
        // NUL in the middle, where a plain literal would end.
        std::string decoded;
    } cases[] = {
        {"a+b%20c", true, "a b c"},
        {"a+b", false, "a+b"},
        {"%C3%a9", false, "\xC3\xA9"},
        {"%zz%4", false, "%zz%4"},
        {"100%", true, "100%"},
        {"%FF%00x", false, std::string("\xFF\0x", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeUrlBytes(c.text, c.plusIsBlank), c.decoded) << c.text;
        // Decoding here leaves plus signs alone, so the round trip of "a b c" holds only if the
        // encoder does not write blanks as plus signs.
        EXPECT_EQ(DecodeUrlBytes(EncodeUrlBytes(c.decoded), false), c.decoded) << c.text;
    }
    // Small values keep their leading zero: 0x0f gives "0f", so four bytes always make eight
    // digits.
    const unsigned char bytes[] = {0x00, 0x0f, 0xa0, 0xff};
    EXPECT_EQ(HexText(bytes, sizeof bytes), "000fa0ff");
}

// Bytes from outside are text only when they are exactly UTF-8: the toolkit's
// own decoder takes surrogates and values past U+10FFFF, which then cannot be
// written back.
TEST(TextUtil, TextFromUtf8TakesOnlyExactUtf8)
{
    // The rows sit on both sides of each limit: ED 9F BF is U+D7FF, the last character before the
    // surrogates, and ED A0 80 the first surrogate; F4 8F BF BF is U+10FFFF and F4 90 80 80 one
    // more. NUL is a valid character, and the long rows place good or bad bytes behind one, so a
    // check that stopped there would fail.
    const struct {
        std::string bytes;
        bool exact;
    } cases[] = {
        {"", true}, {"plain", true}, {"\xC3\xA4", true}, {"\xEF\xBF\xBD", true}, {"\xED\x9F\xBF", true},
        {"\xF0\x90\x80\x80", true}, {"\xF4\x8F\xBF\xBF", true}, {std::string("a\0b", 3), true},
        {"\xF4\xA6\xBA\xAC", false}, {"\xF4\x90\x80\x80", false}, {"\xF5\x80\x80\x80", false},
        {"\xED\xA0\x80", false}, {"\xED\xBF\xBF", false}, {"\xC0\xAF", false}, {"\xE0\x80\xAF", false},
        {"\xF0\x80\x80\xAF", false}, {"\xC3", false}, {"\xE2\x82", false}, {"\x80", false}, {"\xFF", false},
        {"a\xC3\x28", false}, {std::string("\xC3\0\xA4", 3), false}, {std::string("\0\0", 2), true},
        {std::string(40, 'a') + std::string("\0", 1) + std::string(40, '\xC3'), false},
        {std::string(40, 'a') + std::string("\0", 1) + "\xE2\x82\xAC" + std::string(40, 'b'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(IsExactUtf8(c.bytes.data(), c.bytes.size()), c.exact);
        const wxString text = TextFromUtf8(c.bytes);
        // Empty text comes back both for refused bytes and for empty input; only IsExactUtf8 tells
        // the two apart.
        EXPECT_EQ(text.empty(), !c.exact || c.bytes.empty());
        EXPECT_TRUE(IsUnicodeText(text));
        if (c.exact) {
            EXPECT_EQ(text.utf8_string(), c.bytes);
        }
    }
    // These texts are built directly, as TextFromUtf8 would not produce them: one value past the
    // last code point, and a lone surrogate.
    EXPECT_FALSE(IsUnicodeText(wxString(static_cast<wchar_t>(0x110000))));
    EXPECT_FALSE(IsUnicodeText(wxString(static_cast<wchar_t>(0xDC00))));
}

TEST(TextUtil, IsUrl)
{
    struct Case {
        const char* text;
        bool want;
    } cases[] = {
        {"http://x", true}, {"WWW.example.com", true}, {"HTTPS://x", true}, {"mailto:a@b", true},
        {"ftp://h", true},  {"file:///tmp", true},    {"callto:123", true},  {"about://blank", true},
        {" http://x", false}, {"see www.x", false},   {"", false},           {"httpx://", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUrl(c.text), c.want) << c.text;
}

TEST(TextUtil, LinkifyAndBreaks)
{
    struct Case {
        const char *text, *want;
    } cases[] = {
        {"two  blanks", "two  blanks"},
        {"go to www.x.com now", "go to <a href=\"http://www.x.com\">www.x.com</a> now"},
        {"see http://h/p", "see <a href=\"http://h/p\">http://h/p</a>"},
        {"xhttp://h", "xhttp://h"},
        {"line\nhttp://h\nend", "line\n<a href=\"http://h\">http://h</a>\nend"},
        {"<b>raw</b>", "<b>raw</b>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkifyText(c.text), c.want) << c.text;
    EXPECT_EQ(NewlinesToBr("a\nb\n"), "a<br>b<br>");
}

TEST(TextUtil, PageMarkersFilledInOnePass)
{
    // The title's text holds another marker on purpose: filled-in text is not searched again, so
    // that marker stays, while those of the page itself become "Ann".
    const std::vector<PageMarker> markers = {
        {"<!--TITLE-->", "Weekly & <!--NAME-->"}, {"<!--NAME-->", "Ann"}, {"<!--EMPTY-->", ""}};
    struct Case {
        // Markers match whole and by case, and unknown or cut ones stay in the page.
        const char *page, *want;
    } cases[] = {
        {"<h1><!--TITLE--></h1><p><!--NAME--> <!--NAME--></p>", "<h1>Weekly & <!--NAME--></h1><p>Ann Ann</p>"},
        {"<!--NAME-->", "Ann"},
        {"a<!--EMPTY-->b<!--OTHER-->c", "ab<!--OTHER-->c"},
        {"<!-- note <!--NAME--> -->", "<!-- note Ann -->"},
        {"<!--NAME--><!--NAME", "Ann<!--NAME"},
        {"<!--NAM-->, <!--NAMES-->, <!--name-->", "<!--NAM-->, <!--NAMES-->, <!--name-->"},
        {"no markers", "no markers"},
        {"", ""},
    };
    for (const auto& c : cases) {
        wxString page = wxString::FromUTF8(c.page);
        FillPageMarkers(page, markers);
        EXPECT_EQ(page.utf8_string(), c.want) << c.page;
    }
}

TEST(TextUtil, DottedAddress)
{
    wxString parts[4];
    EXPECT_EQ(GetDottedAddress("127.0.0.1", parts), "127.0.0.1");
    EXPECT_EQ(parts[0], "127");
    EXPECT_EQ(parts[3], "1");
    // Filled beforehand to show that a resolved name overwrites the parts just as a literal
    // address does.
    wxString resolved[4] = {"x", "x", "x", "x"};
    EXPECT_EQ(GetDottedAddress("localhost", resolved), "127.0.0.1");
    EXPECT_EQ(resolved[2], "0");
    wxString untouched[4] = {"u", "u", "u", "u"};
    // Names under ".invalid" are reserved never to exist, so the lookup fails: the result is empty
    // and the parts keep what they held.
    EXPECT_EQ(GetDottedAddress("no-such-host.invalid", untouched), "");
    EXPECT_EQ(untouched[0], "u");
}

TEST(TextUtil, VersionInfoOfOwnPrograms)
{
    VersionInfo info;
    // A mark to show that a failed read leaves the caller's structure alone.
    info.Comments = "untouched";
    EXPECT_FALSE(ReadVersionInfo("/bin/sh", info));
    EXPECT_EQ(info.Comments, "untouched");
    // Stops the test on failure, since the fields compared below would then mean nothing.
    ASSERT_TRUE(ReadVersionInfo("quorvex", info));
    EXPECT_EQ(info.CompanyName, "Olvessa");
    EXPECT_EQ(info.InternalName, "dravo");
    EXPECT_EQ(info.FileVersion, "2, 0, 31, 0");
}

}  // namespace
