// The parser: the shapes of the trees it builds, white space under each flag,
// the well-formed verdict on damaged input, nesting and entity limits, UTF-8
// decoding and the wildcard matcher.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <wx/string.h>

#include "XmlTestTree.h"
#include "xml/XmlDocument.h"
#include "xml/XmlPool.h"
#include "xml/XmlUtf8.h"

using xmltest::Parse;

namespace {

struct ParseCase {
    const wchar_t* text;
    const char* tree;
    bool ok;
};

TEST(XmlParse, BuildsTheTreeEachConstructGives)
{
    const ParseCase cases[] = {
        // Content and nesting.
        {L"<a>one<b/>two</a>", "a['one',b,'two']", true},
        {L"<a x='1'/>after</a>", "a{x=1},'after'", false},
        {L"<a><b>x</c></a><d/>", "a[b['x']],d", false},
        {L"<a x=1>", "a{x}", false},
        {L"<a>  </a>", "a", true},
        {L"<a>\t x \n</a>", "a['x']", true},
        {L"<a>x\ty</a>", "a['x\ty']", true},
        {L"<a>x\ty  z</a>", "a['x y z']", true},
        {L"text<a/>", "a", false},
        {L"<a>&amp;&#60;&#x3C;</a>", "a['&amp;&#60;&#x3C;']", true},
        {L"<r><e/><f></f><g /></r>", "r[e,f,g]", true},
        // Attributes with either quote, spaces around '=', repeated names.
        {L"<r a=\"x'y\" b='p\"q' c = \"v\" d='/>'/>", "r{a=x'y,b=p\"q,c=v,d=/>}", true},
        {L"<r a=\"  x   y \"/>", "r{a=x y}", true},
        {L"<r a='1' a='2'/>", "r{a=1,a=2}", true},
        // Declaration, comments, CDATA, processing instructions.
        {L"<?xml version=\"1.0\" encoding='UTF-8'?>\n<r/>", "?xml{version=1.0,encoding=UTF-8},r", true},
        {L"<!-- one   two --><r><!--x--></r>", "!'one two',r[!'x']", true},
        {L"<r><![CDATA[ a<b & c ]]></r>", "r[C'a<b & c']", true},
        {L"<r><?pi a=\"1\" b?>t</r>", "r[?pi{a=1,b},'t']", true},
        {L"<r><![INCLUDE[ x ]]></r>", "r[I'x']", true},
        // DOCTYPE: words, quoted strings, internal subsets with declarations.
        {L"<!DOCTYPE note SYSTEM 'note.dtd'><note/>", "D{note=note,SYSTEM=SYSTEM,\"note.dtd\"},note", true},
        {L"<!DOCTYPE r [\n <!ELEMENT r (#PCDATA)>\n <!ATTLIST r a CDATA #IMPLIED>\n"
         L" <!ENTITY e \"x>y\">\n <!NOTATION n SYSTEM \"n\">\n]><r/>",
         "D{r=r}[ELEMENT(r)'(#PCDATA)',ATTLIST(r)'a CDATA #IMPLIED',ENTITY(e)'\"x>y\"',"
         "NOTATION(n)'SYSTEM \"n\"'],r",
         true},
        // A bracket in a quoted value, a comment or an instruction does not end the subset.
        {L"<!DOCTYPE r [<!ENTITY e \"[\">]><r/>", "D{r=r}[ENTITY(e)'\"[\"'],r", true},
        {L"<!DOCTYPE r [<!ENTITY e ']>'><!-- ] --><?pi ]?>]><r/>", "D{r=r}[ENTITY(e)'']>'',!']',?pi],r", true},
        {L"<!DOCTYPE r [<!ENTITY % p 'x'> %p; ]><r/>", "D{r=r}[ENTITY(%p)''x''],r", true},
        {L"<!DOCTYPE r [<!ENTITY % pe 'x'><!ENTITY a \"[b]\">]><r/>", "D{r=r}[ENTITY(%pe)''x'',ENTITY(a)'\"[b]\"'],r",
         true},
        // A quoted value is read whole in every declaration; only an entity's may hold markup.
        {L"<!DOCTYPE r [<!ATTLIST r a CDATA \"x>y\"><!ENTITY e \"<?p x?><!-- c -->\">]><r/>",
         "D{r=r}[ATTLIST(r)'a CDATA \"x>y\"',ENTITY(e)'\"<?p x?><!-- c -->\"'],r", true},
        // Declarations outside a subset are built but are not well-formed.
        {L"<!ELEMENT x ANY>", "ELEMENT(x)'ANY'", false},
        {L"<!ENTITY % pe 'x'>", "ENTITY(%pe)''x''", false},
    };
    for (const auto& c : cases) {
        auto result = Parse(c.text);
        EXPECT_EQ(result.tree, c.tree) << xmltest::Narrow(c.text);
        EXPECT_EQ(result.ok, c.ok) << xmltest::Narrow(c.text);
    }
}

TEST(XmlParse, WhiteSpaceFollowsEachFlag)
{
    const wchar_t* text = L"<r a=\"  p  q \"> <![CDATA[  c  ]]> t  u <!--  m  n --></r>";
    const unsigned built = XmlParsePi | XmlParseDoctype | XmlParseComments | XmlParseCdata;
    const unsigned trims = XmlTrimText | XmlTrimAttributes | XmlTrimCdata | XmlTrimComments;
    struct {
        unsigned flags;
        const char* tree;
    } cases[] = {
        {XmlFileFlags, "r{a=p q}[C'c','t u',!'m n']"},
        {built, "r{a=  p  q }[C'  c  ','t  u ',!'  m  n ']"},
        {built | trims, "r{a=p  q}[C'c','t  u',!'m  n']"},
        {built | XmlTrimText, "r{a=  p  q }[C'  c  ','t  u',!'  m  n ']"},
        {built | XmlTrimAttributes | XmlCollapseSpace, "r{a=p q}[C'  c  ','t  u ',!'  m  n ']"},
        {0, "r{a=  p  q }['t  u ']"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(text, c.flags).tree, c.tree) << std::hex << c.flags;
}

TEST(XmlParse, DoctypeAndPiFlags)
{
    const wchar_t* text = L"<?xml version='1.0'?><!DOCTYPE r [  <!ENTITY e 'x'>  ]><r/>";
    struct {
        unsigned flags;
        const char* tree;
    } cases[] = {
        {XmlParsePi | XmlParseDoctype | XmlParseSubset, "?xml{version=1.0},D{r=r}[ENTITY(e)''x''],r"},
        {XmlParseDoctype, "D{r=r}'  <!ENTITY e 'x'>  ',r"},
        {XmlParseDoctype | XmlTrimDoctype, "D{r=r}'<!ENTITY e 'x'>',r"},
        {XmlParseDoctype | XmlTrimDoctype | XmlSubsetOnly, "D{r=r}'  <!ENTITY e 'x'>  '"},
        {0, "r"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(text, c.flags).tree, c.tree) << std::hex << c.flags;
}

// Every kind of damage gives a failure result, a tree of what was read, and no
// fault (this suite also runs under the sanitizers in the fuzz build).
TEST(XmlParse, RefusesMalformedInput)
{
    const wchar_t* cases[] = {
        L"", L"   ", L"<", L"<a", L"<a b", L"<a b=", L"<a b='", L"<a b='1'", L"<a>x", L"<a></b>", L"</a>",
        L"<a/></a>", L"<a/><b/>", L"<1a/>", L"<a 1b='1'/>", L"<a b='1' -c='2'/>", L"<a .b='1'/>", L"<a b c='1'/>",
        L"<a b='1'c='2'/>", L"<a b='<'/>",
        L"<a>&bad</a>", L"<a>&#xZ;</a>", L"<a>& b</a>", L"<a/ >", L"<a =''/>", L"<!--", L"<a><!-- x -- y --></a>",
        L"<a><![CDATA[x</a>", L"<![CDATA[x]]><a/>", L"<!DOCTYPE", L"<!DOCTYPE a [", L"<!DOCTYPE a [<!ENTITY x 'y'>",
        L"<!DOCTYPE a [<!DOCTYPE b []>]><a/>", L"<!DOCTYPE ['x']><a/>", L"<a/><!DOCTYPE a><b/>", L"<?pi", L"<? x?><a/>",
        L"<a><?pi x='1'</a>", L"<!FOO bar><a/>", L"<a><!></a>", L"< a/>", L"<a></ a>", L"<a></a x>",
        L"<!DOCTYPE a [<!ENTITY x 'y]><a/>", L"<a>]]></a>x",
        // The subset ends at its first bracket outside quotes: what follows is stray.
        L"<!DOCTYPE r [<!ENTITY e \"[\">]>]><r/>", L"<!DOCTYPE r [ stray ]><r/>", L"<!DOCTYPE r [<!-- ]>]><r/>",
        // Quoted literals, comments and processing instructions of the subset
        // cutting across each other (the first once wrote back as text that
        // no longer parsed).
        L"<!DOCTYPE r [<!ELEMENT r A=\"->\n<?1e \"r>\nMPL?>\n]>\n<r a='\"q\"'></r>",
        L"<!DOCTYPE r [<!ATTLIST r a CDATA \"<?x\">?>]><r/>", L"<!DOCTYPE r [<!ATTLIST r a CDATA '<!--'>-->]><r/>",
        L"<!DOCTYPE r [<?x \"?>\"]><r/>", L"<!DOCTYPE r [<?x '?><!ENTITY e 'v'>]><r/>",
        L"<!DOCTYPE r [<!-- ' --><!ENTITY e 'x'>']><r/>", L"<!DOCTYPE r [<!ENTITY e '<!--'>-->]><r/>",
    };
    for (const wchar_t* text : cases) {
        auto result = Parse(text);
        EXPECT_FALSE(result.ok) << xmltest::Narrow(text) << " -> " << result.tree;
    }
}

// A byte-order mark is skipped in every parse; the forgiving parse of files
// from the field also keeps a bare "&" as text and passes over text before
// the root, but refuses what is cut or broken as the strict one does.
TEST(XmlParse, ForgivingParseTakesWhatFilesInTheFieldHold)
{
    const struct {
        const wchar_t* text;
        bool strictOk;
        bool forgivingOk;
        const char* forgivingTree;
    } cases[] = {
        {L"\xFEFF<r/>", true, true, "r"},
        {L"\xFEFF<?xml version='1.0'?><r/>", true, true, "?xml{version=1.0},r"},
        {L"<r a='?x=1&y=2'/>", false, true, "r{a=?x=1&y=2}"},
        {L"<r>Tom & Jerry &amp; &lt;</r>", false, true, "r['Tom & Jerry &amp; &lt;']"},
        {L"saved by hand\n<?xml version='1.0'?>\n<r/>", false, true, "?xml{version=1.0},r"},
        {L"<!-- c --> note <r/>", false, true, "!'c',r"},
        {L"<r/> after", false, false, "r"},
        {L"<r a='&#xZ;'/>", false, false, "r{a=&#xZ;}"},
        {L"<r><a></r>", false, false, "r[a]"},
        {L"\xFEFF<r a='x&y'", false, false, "r{a}"},
        {L"just text", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(xmltest::Narrow(c.text));
        EXPECT_EQ(Parse(c.text).ok, c.strictOk);
        const auto forgiving = Parse(c.text, XmlFieldFileFlags);
        EXPECT_EQ(forgiving.ok, c.forgivingOk);
        if (c.forgivingOk) {
            EXPECT_EQ(forgiving.tree, c.forgivingTree);
        }
    }
}

TEST(XmlParse, EveryCutOfAGoodDocumentIsRefused)
{
    const std::wstring good =
        L"<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \"v\"><!ATTLIST r a CDATA #IMPLIED>]>\n"
        L"<r a=\"1\" b='2'>\n\t<x>text &amp; more</x>\n\t<!-- note -->\n\t<![CDATA[ raw ]]>\n\t<?pi q=\"1\"?>\n"
        L"\t<y/>\n</r>\n";
    ASSERT_TRUE(Parse(good).ok);
    for (size_t cut = 0; cut + 1 < good.size(); ++cut) {
        // Trailing white space after the root may go; everything else matters.
        if (good.find_first_not_of(L" \t\n", cut) == std::wstring::npos)
            continue;
        EXPECT_FALSE(Parse(good.substr(0, cut)).ok) << "cut at " << cut;
    }
}

TEST(XmlParse, NestingIsBounded)
{
    auto nested = [](int depth) {
        std::wstring text;
        for (int i = 0; i < depth; ++i)
            text += L"<a>";
        for (int i = 0; i < depth; ++i)
            text += L"</a>";
        return text;
    };
    EXPECT_TRUE(Parse(nested(XmlMaxDepth)).ok);
    EXPECT_FALSE(Parse(nested(XmlMaxDepth + 1)).ok);
    // Far beyond the limit: refused, and neither parse nor free runs out of stack.
    std::wstring deep;
    for (int i = 0; i < 200000; ++i)
        deep += L"<a>";
    EXPECT_FALSE(Parse(deep).ok);
}

TEST(XmlParse, EntitiesAreNeverExpanded)
{
    // Ten levels of ten references each would expand to 10^10 copies.
    std::wstring text = L"<!DOCTYPE lolz [<!ENTITY lol0 \"lol\">";
    for (int level = 1; level <= 10; ++level) {
        text += L"<!ENTITY lol" + std::to_wstring(level) + L" \"";
        for (int i = 0; i < 10; ++i)
            text += L"&lol" + std::to_wstring(level - 1) + L";";
        text += L"\">";
    }
    text += L"]><lolz>&lol10;</lolz>";
    auto result = Parse(text);
    EXPECT_TRUE(result.ok);
    EXPECT_NE(result.tree.find("lolz['&lol10;']"), std::string::npos) << result.tree;
    EXPECT_LT(result.tree.size(), 2 * text.size());
}

// The program registers this test program twice, once with the SSE2 path
// forced; a switch that stopped working would test one path twice.
TEST(XmlParse, Utf8CheckRunsOnThePathTheEnvironmentAsks)
{
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") && !std::getenv("QUORVEX_UTF8_SSE2");
    EXPECT_EQ(XmlUtf8UsesAvx2(), avx2);
}

TEST(XmlParse, Utf8DecodingIsStrict)
{
    struct {
        std::string bytes;
        std::wstring text;  // empty: refused
    } cases[] = {
        {"<a>x</a>", L"<a>x</a>"},
        {"\xEF\xBB\xBF<a/>", L"<a/>"},
        {"<a>caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80</a>", L"<a>caf\u00E9 \u20AC \U0001F600</a>"},
        {"<a>\xC0\x80</a>", L""},          // overlong NUL
        {"<a>\xE0\x80\xAF</a>", L""},      // overlong slash
        {"<a>\xED\xA0\x80</a>", L""},      // surrogate
        {"<a>\xF4\x90\x80\x80</a>", L""},  // beyond U+10FFFF
        {"<a>\xE2\x82</a>", L""},          // cut sequence
        {"<a>\x80</a>", L""},              // lone continuation byte
        {"<a>\xFF</a>", L""},
        {std::string("<a>\0</a>", 8), L""},
        {"<a>\xE2\x82", L""},
    };
    for (const auto& c : cases) {
        wchar_t* out = nullptr;
        bool ok = XmlUtf8ToWide(c.bytes.data(), c.bytes.size(), &out, nullptr);
        EXPECT_EQ(ok, !c.text.empty()) << c.bytes;
        if (ok) {
            EXPECT_EQ(std::wstring(out), c.text);
        }
        free(out);
        // The check a document's bytes pass is as strict, and copies them as they are.
        std::vector<char> copy(c.bytes.size());
        EXPECT_EQ(XmlUtf8Copy(c.bytes.data(), c.bytes.size(), copy.data()), ok) << c.bytes;
        if (ok) {
            EXPECT_EQ(std::string(copy.begin(), copy.end()), c.bytes);
        }
    }
}

TEST(XmlParse, Utf8FastPathAgreesWithTheToolkitAtEveryOffset)
{
    // Multi-byte characters at every position around the 16-byte blocks.
    for (size_t offset = 0; offset < 40; ++offset) {
        std::string bytes(offset, 'x');
        bytes += "\xC3\xA9y\xE2\x82\xAC" + std::string(33, 'z') + "\xF0\x9F\x98\x80";
        wchar_t* out = nullptr;
        size_t length = 0;
        ASSERT_TRUE(XmlUtf8ToWide(bytes.data(), bytes.size(), &out, &length));
        std::wstring expected = wxString::FromUTF8(bytes.data(), bytes.size()).ToStdWstring();
        EXPECT_EQ(std::wstring(out, length), expected) << offset;
        free(out);
        std::vector<char> copy(bytes.size());
        ASSERT_TRUE(XmlUtf8Copy(bytes.data(), bytes.size(), copy.data())) << offset;
        EXPECT_EQ(std::string(copy.begin(), copy.end()), bytes) << offset;
    }
}

// The check of a document's bytes reads them in blocks: every fault is
// refused wherever it falls against the blocks (and against the parts a large
// file is copied in), in whatever markup holds it, and the check agrees with
// the decoder's; the same document with a whole character there is taken.
// Reads bytes into document as a file is read, a part at a time; the read
// of part failAt fails.
XmlReadResult ReadLikeAFile(const std::string& bytes, XmlDocument& document, int failAt = -1)
{
    size_t at = 0;
    int part = 0;
    const auto read = [&](char* into, size_t count) {
        if (part++ == failAt || at + count > bytes.size())
            return false;
        memcpy(into, bytes.data() + at, count);
        at += count;
        return true;
    };
    return XmlReadDocumentUtf8(bytes.size(), read, document);
}

TEST(XmlParse, Utf8FaultsAreRefusedWhereverTheyStand)
{
    const std::string faults[] = {
        "\x80",              // lone continuation
        "\xC3\xA9\xA9",      // a continuation too many
        "\xC1\xBF",          // overlong, two bytes
        "\xE0\x9F\xBF",      // overlong, three bytes
        "\xF0\x8F\xBF\xBF",  // overlong, four bytes
        "\xED\xB0\x80",      // surrogate
        "\xF4\x90\x80\x80",  // beyond U+10FFFF
        "\xF5\x80\x80\x80",  // no lead byte
        "\xFF",
        "\xC3",              // cut sequences
        "\xE2\x82",
        "\xF0\x9F\x98",
        "\xE2\xC3\xA9",      // a lead where a continuation belongs
        std::string(1, '\0'),
    };
    // @ is where the fault stands (the last place ends the file with it),
    // and whole what stands there in a good document: in names an ASCII
    // letter, as what else a name may hold depends on the locale.
    const struct {
        std::string text;
        std::string whole;
    } places[] = {
        {"<r>a@b</r>", "\xC3\xA9"},
        {"<r a=\"@\"/>", "\xE2\x82\xAC"},
        {"<r@ a=\"1\"/>", "e"},
        {"<r a@=\"1\"/>", "e"},
        {"<r><![CDATA[@]]></r>", "\xF0\x9F\x98\x80"},
        {"<r><!--@--></r>", "\xC3\xA9"},
        {"<?p @?><r/>", "\xC3\xA9"},
        {"<r/>@", " "},
    };
    for (const auto& entry : places) {
        const std::string& place = entry.text;
        const size_t at = place.find('@');
        for (size_t shift = 0; shift < 70; ++shift) {
            // White space before the root moves the fault along the blocks.
            const std::string before = std::string(shift, ' ') + place.substr(0, at);
            const std::string after = place.substr(at + 1);
            XmlDocument document;
            const std::string whole = before + entry.whole + after;
            EXPECT_TRUE(XmlParseDocumentUtf8(whole.data(), whole.size(), document)) << whole;
            EXPECT_EQ(XmlReadParsed, ReadLikeAFile(whole, document)) << whole;
            for (const std::string& fault : faults) {
                const std::string bytes = before + fault + after;
                EXPECT_FALSE(XmlParseDocumentUtf8(bytes.data(), bytes.size(), document)) << place << " " << shift;
                EXPECT_EQ(document.GetRoot().GetChildCount(), 0u);
                wchar_t* wide = nullptr;
                EXPECT_FALSE(XmlUtf8ToWide(bytes.data(), bytes.size(), &wide, nullptr));
                std::vector<char> copy(bytes.size());
                EXPECT_FALSE(XmlUtf8Copy(bytes.data(), bytes.size(), copy.data())) << place << " " << shift;
                EXPECT_FALSE(XmlUtf8Check(bytes.data(), bytes.size())) << place << " " << shift;
                EXPECT_EQ(XmlReadRefused, ReadLikeAFile(bytes, document)) << place << " " << shift;
                EXPECT_EQ(document.GetRoot().GetChildCount(), 0u);
            }
        }
    }
    // Strings of whole characters and of bytes that make and break sequences.
    const std::string pieces[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF",
                                  "\xED\x9F\xBF", std::string(1, '\0'), "\x7F", "\x80", "\x8F", "\x90",
                                  "\x9F", "\xA0", "\xBF", "\xC0", "\xC1", "\xC2", "\xDF", "\xE0", "\xED",
                                  "\xEF", "\xF0", "\xF4", "\xF5", "\xFF"};
    unsigned long long state = 1;
    const auto next = [&state](size_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return size_t(state >> 33) % n;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        // Mostly whole characters, so that many strings are good ones.
        for (size_t n = next(60); n > 0; --n)
            bytes += pieces[next(8) ? next(6) : next(std::size(pieces))];
        wchar_t* wide = nullptr;
        const bool decoded = XmlUtf8ToWide(bytes.data(), bytes.size(), &wide, nullptr);
        free(wide);
        std::vector<char> copy(bytes.size() + 1);
        EXPECT_EQ(XmlUtf8Copy(bytes.data(), bytes.size(), copy.data()), decoded) << round;
        EXPECT_EQ(XmlUtf8Check(bytes.data(), bytes.size()), decoded) << round;
    }
    // Around the seam of the first two parts of a large file, with and
    // without a byte-order mark before it.
    for (const char* mark : {"", "\xEF\xBB\xBF"}) {
        for (size_t shift = 128 * 1024 - 12; shift < 128 * 1024 + 4; ++shift) {
            for (const std::string& fault : faults) {
                const std::string bytes = mark + ("<r>" + std::string(shift, 'x') + fault + "</r>");
                XmlDocument document;
                EXPECT_FALSE(XmlParseDocumentUtf8(bytes.data(), bytes.size(), document)) << shift;
                EXPECT_EQ(XmlReadRefused, ReadLikeAFile(bytes, document)) << shift;
            }
        }
    }
}

// A document read straight into its buffer, part by part, and checked there
// gives the tree and the verdict of the copy, whatever its size and wherever
// characters of two to four bytes meet the seams of the blocks and parts.
TEST(XmlParse, DocumentReadInPlaceGivesWhatTheCopyGives)
{
    const std::string characters = "\xF0\x9F\x98\x80\xC3\xA9\xE2\x82\xAC";
    for (size_t base : {size_t(0), size_t(128 * 1024 - 16), size_t(256 * 1024 - 16)}) {
        for (size_t shift = 0; shift < 14; ++shift) {
            for (const char* mark : {"", "\xEF\xBB\xBF"}) {
                for (const char* end : {"</r>", "</q>", "</r><"}) {
                    const std::string body = std::string(base + shift, 'x') + characters + characters;
                    const std::string bytes = mark + ("<r a=\" " + body + " \">" + body + end);
                    SCOPED_TRACE(std::to_string(bytes.size()) + end);
                    XmlDocument copied;
                    const bool ok = XmlParseDocumentUtf8(bytes.data(), bytes.size(), copied);
                    XmlDocument read;
                    EXPECT_EQ(ok ? XmlReadParsed : XmlReadNotWellFormed, ReadLikeAFile(bytes, read));
                    EXPECT_EQ(xmltest::Describe(copied.GetRoot().GetRecord()),
                              xmltest::Describe(read.GetRoot().GetRecord()));
                }
            }
        }
    }
    // Short files, a mark alone among them.
    for (const std::string bytes : {"", "<", "\xEF\xBB\xBF", "<a/>", "\xEF\xBB\xBF<a/>", "\xEF\xBB\xBF\xEF\xBB\xBF<a/>"}) {
        XmlDocument copied;
        const bool ok = XmlParseDocumentUtf8(bytes.data(), bytes.size(), copied);
        XmlDocument read;
        EXPECT_EQ(ok ? XmlReadParsed : XmlReadNotWellFormed, ReadLikeAFile(bytes, read)) << bytes;
        EXPECT_EQ(xmltest::Describe(copied.GetRoot().GetRecord()), xmltest::Describe(read.GetRoot().GetRecord()));
    }
    // A read that fails in the second part leaves an empty document.
    const std::string large = "<r>" + std::string(300001, 'x') + "</r>";
    XmlDocument document;
    ASSERT_EQ(XmlReadParsed, ReadLikeAFile(large, document));
    EXPECT_EQ(XmlReadRefused, ReadLikeAFile(large, document, 1));
    EXPECT_EQ(document.GetRoot().GetChildCount(), 0u);
}

TEST(XmlParse, DocumentFromUtf8HoldsItsBuffer)
{
    XmlDocument document;
    std::string bytes = "<r n=\"J\xC3\xBCrgen\"><e>\xE6\x97\xA5\xE6\x9C\xAC</e></r>";
    ASSERT_TRUE(XmlParseDocumentUtf8(bytes.data(), bytes.size(), document));
    bytes.assign(bytes.size(), 'x');  // the document no longer needs the bytes
    XmlNode r = document.GetRoot().FindElement(L"r");
    EXPECT_EQ(r.GetOrAddAttribute(L"n").GetValue(), wxString::FromUTF8("J\xC3\xBCrgen"));
    EXPECT_EQ(r.FindElement(L"e").GetChild(0).GetValue(), wxString::FromUTF8("\xE6\x97\xA5\xE6\x9C\xAC"));
    EXPECT_EQ(document.GetFlags(), unsigned(XmlFileFlags));

    std::string bad = "<r>\xC3</r>";
    EXPECT_FALSE(XmlParseDocumentUtf8(bad.data(), bad.size(), document));
    EXPECT_EQ(document.GetRoot().GetChildCount(), 0u);
}

// Names and values of a UTF-8 parse stay UTF-8 until they are read as wide
// text; finding, string and number reads do not widen them, and setting one
// never writes wide text into the UTF-8 buffer.
// The scans of UTF-8 text read 16 bytes at a time, but never past the page
// that holds the text's NUL: every prefix of a few documents is parsed with
// its NUL as the last byte before a page that cannot be read, and gives the
// tree it gives anywhere else.
TEST(XmlParse, Utf8TextEndingAtAPageEdgeIsReadWithinIt)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    void* area = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<char*>(area) + page, page, PROT_NONE), 0);
    char* const edge = static_cast<char*>(area) + page;
    const std::string documents[] = {
        "<r a=\"1\" bb='two words' ccc=\"x &amp; y\">some  text &lt; here</r>",
        "<list>\n\t<e name=\"J\xC3\xBCrgen M\xC3\xBCller\" v=\"\xE2\x82\xAC 12\"/>\n\t<e>\xE6\x97\xA5\xE6\x9C\xAC</e>\n</list>",
    };
    for (const std::string& document : documents) {
        for (size_t length = 0; length <= document.size(); ++length) {
            std::vector<char> checked(length + 1);
            if (!XmlUtf8Copy(document.data(), length, checked.data()))
                continue;  // a cut inside a character
            checked[length] = 0;
            char* text = edge - (length + 1);
            std::copy(checked.begin(), checked.end(), text);
            XmlNodeRecord* atEdge = XmlNewNode(XmlTypeDocument);
            atEdge->parent = atEdge;
            bool okAtEdge = false;
            XmlParseUtf8(text, atEdge, 4, XmlFileFlags, &okAtEdge);
            XmlNodeRecord* elsewhere = XmlNewNode(XmlTypeDocument);
            elsewhere->parent = elsewhere;
            bool ok = false;
            XmlParseUtf8(checked.data(), elsewhere, 4, XmlFileFlags, &ok);
            EXPECT_EQ(xmltest::Describe(atEdge), xmltest::Describe(elsewhere)) << length;
            EXPECT_EQ(okAtEdge, ok) << length;
            XmlFreeTree(atEdge);
            XmlFreeTree(elsewhere);
        }
    }
    munmap(area, 2 * page);
}

TEST(XmlParse, Utf8TextsAreWidenedOnlyWhenReadAsWideText)
{
    const std::string bytes = "<r n=\"J\xC3\xBCrgen\" k=\"-12\" s=\"+5\" b=\"yes\" ete=\"\xE2\x82\xAC\" "
                              "z=\"\xF0\x9F\x98\x80\">\xE6\x97\xA5\xE6\x9C\xAC</r>";
    XmlDocument document;
    ASSERT_TRUE(XmlParseDocumentUtf8(bytes.data(), bytes.size(), document));
    XmlNode r = document.GetRoot().FindElement(L"r");
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_EQ(r.GetRecord()->nameForm, XmlTextUtf8);

    XmlAttributeRecord* euro = r.FindAttribute(L"e?e");
    ASSERT_TRUE(euro);
    EXPECT_EQ(euro->nameForm, XmlTextUtf8);
    EXPECT_EQ(XmlAttribute(euro).GetValue(), wxString(L"\u20AC"));
    EXPECT_EQ(euro->valueForm, XmlTextUtf8);
    EXPECT_EQ(std::wstring(XmlAttribute(euro).Value()), L"\u20AC");
    EXPECT_EQ(euro->valueForm, XmlTextOwned);
    EXPECT_EQ(std::wstring(XmlAttribute(euro).Name()), L"ete");

    struct {
        const wchar_t* name;
        long number;
        unsigned long unsignedNumber;
        bool flag;
    } numbers[] = {{L"k", -12, 0ul - 12, false}, {L"s", 5, 5, false}, {L"b", 0, 0, true}, {L"n", 0, 0, false}};
    for (const auto& c : numbers) {
        XmlAttribute attribute = r.GetOrAddAttribute(c.name);
        EXPECT_EQ(attribute.GetLong(), c.number) << xmltest::Narrow(c.name);
        EXPECT_EQ(attribute.GetULong(), c.unsignedNumber) << xmltest::Narrow(c.name);
        EXPECT_EQ(attribute.GetBool(), c.flag) << xmltest::Narrow(c.name);
    }
    EXPECT_EQ(r.FindAttribute(L"k")->valueForm, XmlTextUtf8);

    // Shorter values set over UTF-8 ones, read as wide text and not; their
    // neighbours and the text read on.
    r.GetOrAddAttribute(L"n").SetValue(L"Jo");
    r.GetOrAddAttribute(L"k").SetValue(L"7");
    EXPECT_EQ(r.GetOrAddAttribute(L"n").GetValue(), wxString(L"Jo"));
    EXPECT_EQ(r.GetOrAddAttribute(L"k").GetValue(), wxString(L"7"));
    EXPECT_EQ(r.GetOrAddAttribute(L"s").GetValue(), wxString(L"+5"));
    EXPECT_EQ(r.GetOrAddAttribute(L"z").GetValue(), wxString(L"\U0001F600"));
    EXPECT_EQ(r.GetChild(0).GetValue(), wxString(L"\u65E5\u672C"));
    std::wstring written;
    r.WriteTo(written, 0, false);
    EXPECT_EQ(written, L"<r n=\"Jo\" k=\"7\" s=\"+5\" b=\"yes\" ete=\"\u20AC\" z=\"\U0001F600\">"
                       L"\u65E5\u672C</r>");
}

// A large file is decoded a part at a time: characters across the parts'
// seams, a byte-order mark and a U+FEFF that falls where a part begins.
TEST(XmlParse, DocumentFromUtf8DecodesLongTextWhole)
{
    const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // 1, 2, 3 and 4 bytes
    for (const std::string& lead : {std::string(), std::string("\xEF\xBB\xBF")}) {
        for (size_t shift = 0; shift < mixed.size(); ++shift) {
            std::string value = std::string(shift, 'x');
            while (value.size() < 300 * 1024)
                value += mixed;
            // A mark at the last character to start by where a part of 128 KB
            // would begin (the value starts 6 bytes into the text).
            size_t at = 128 * 1024 - 6;
            while ((value[at] & 0xC0) == 0x80)
                --at;
            value.insert(at, "\xEF\xBB\xBF");
            const std::string bytes = lead + "<r v=\"" + value + "\"/>";
            XmlDocument document;
            ASSERT_TRUE(XmlParseDocumentUtf8(bytes.data(), bytes.size(), document)) << shift;
            const wxString expected = wxString::FromUTF8(value.data(), value.size());
            EXPECT_TRUE(document.GetRoot().FindElement(L"r").GetOrAddAttribute(L"v").GetValue() == expected) << shift;
        }
    }
    std::string cut = "<r v=\"" + std::string(128 * 1024 - 7, 'x') + "\xE2\x82\"/>";
    XmlDocument document;
    EXPECT_FALSE(XmlParseDocumentUtf8(cut.data(), cut.size(), document));
}

// A large file whose records need far more room than its text: every record
// is read back, and once smaller documents follow, the process no longer keeps
// the large file's memory; a file too large for the cache never leaves it there.
TEST(XmlParse, LargeFileReadsWholeAndItsMemoryIsGivenBack)
{
    std::string bytes = "<list>";
    const int count = 150000;
    for (int i = 0; i < count; ++i)
        bytes += "<e a=\"" + std::to_string(i) + "\" b=\"\xC3\xBC\" c=\"x\"/>";
    bytes += "</list>";
    {
        XmlDocument document;
        ASSERT_TRUE(XmlParseDocumentUtf8(bytes.data(), bytes.size(), document));
        XmlNode list = document.GetRoot().FindElement(L"list");
        ASSERT_EQ(list.GetChildCount(), unsigned(count));
        for (int i : {0, count / 2, count - 1}) {
            XmlNode e = list.GetChild(unsigned(i));
            EXPECT_EQ(e.GetOrAddAttribute(L"a").GetValue(), wxString::Format("%d", i));
            EXPECT_EQ(e.GetOrAddAttribute(L"b").GetValue(), wxString::FromUTF8("\xC3\xBC"));
            EXPECT_EQ(e.GetAttributeCount(), 3u);
        }
    }
    // The file's block, its text and room for two bytes of records per byte, is
    // kept, with the blocks its further records took.
    const size_t cachedAfterLarge = XmlPool::CachedBytes();
    EXPECT_GE(cachedAfterLarge, 3 * bytes.size());

    std::string small = "<list>" + std::string(100000, ' ') + "<e/></list>";
    {
        XmlDocument document;
        ASSERT_TRUE(XmlParseDocumentUtf8(small.data(), small.size(), document));
        EXPECT_EQ(document.GetRoot().FindElement(L"list").GetChildCount(), 1u);
    }
    // Its blocks of 8 MB and more are let go; smaller ones may stay for the next documents.
    EXPECT_LT(XmlPool::CachedBytes(), cachedAfterLarge / 2);

    // A file whose block (its text and room for two bytes of records per
    // byte) is too large to keep leaves nothing behind.
    const size_t cachedBefore = XmlPool::CachedBytes();
    const std::string huge = "<list>" + std::string(20 * 1024 * 1024, ' ') + "<e/></list>";
    {
        XmlDocument document;
        ASSERT_TRUE(XmlParseDocumentUtf8(huge.data(), huge.size(), document));
        EXPECT_EQ(document.GetRoot().FindElement(L"list").GetChildCount(), 1u);
    }
    EXPECT_LE(XmlPool::CachedBytes(), cachedBefore);
}

// The kB of the process's memory handed back to the kernel and not yet taken.
long LazyFreeKb()
{
    std::ifstream in("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("LazyFree:", 0) == 0)
            return std::stol(line.substr(9));
    }
    ADD_FAILURE() << "no LazyFree line in /proc/self/smaps_rollup";
    return 0;
}

// A large file's block is handed back to the kernel only once it has lain
// unused: a document that takes it again in time writes pages that are still
// its own, without the cost of taking them back.
TEST(XmlPool, LargeBlockIsHandedBackOnlyOnceUnused)
{
    std::string bytes = "<list>";
    while (bytes.size() < 4 * 1024 * 1024)
        bytes += "<e a=\"" + std::to_string(bytes.size()) + "\" b=\"some words\"/>";
    bytes += "</list>";
    const auto parse = [&bytes] {
        XmlDocument document;
        EXPECT_TRUE(XmlParseDocumentUtf8(bytes.data(), bytes.size(), document));
    };
    XmlPool::SetIdleBeforeHandBack(std::chrono::hours(1));
    XmlPool::HandBackIdleBlocks();  // what earlier documents left
    parse();
    const long before = LazyFreeKb();
    parse();  // takes the cached block again and gives it back
    EXPECT_LT(LazyFreeKb(), before + 1024);
    XmlPool::HandBackIdleBlocks();
    EXPECT_GE(LazyFreeKb(), before + 8 * 1024);
    parse();  // and it serves again once handed back
    XmlPool::SetIdleBeforeHandBack(std::chrono::seconds(5));
}

TEST(XmlMatch, Wildcards)
{
    struct {
        const wchar_t* pattern;
        const wchar_t* text;
        int result;
    } cases[] = {
        {L"a*b*c", L"axxbyyc", 0}, {L"a*b*c", L"axxbyy", 1}, {L"[!a-c]x", L"dx", 0}, {L"[!a-c]x", L"bx", 1},
        {L"*", L"", 0},            {L"", L"", 0},            {L"", L"a", 1},         {L"?", L"", 1},
        {L"?", L"a", 0},           {L"event", L"event", 0},  {L"event", L"Event", 1}, {L"event", L"events", 1},
        {L"**a", L"ba", 0},        {L"a**", L"a", 0},        {L"[]]", L"]", 0},      {L"[!]]", L"]", 1},
        {L"[a-]", L"-", 0},        {L"[z-a]", L"-", 0},      {L"[z-a]", L"m", 1},    {L"[abc", L"[abc", 0},
        {L"[", L"[", 0},           {L"*a*a*a*a*a*b", L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 1},
        {nullptr, L"a", -1},       {L"a", nullptr, -1},
        // Characters of two, three and four bytes in UTF-8 are one character each.
        {L"J?rgen", L"J\u00FCrgen", 0}, {L"[\u00E4-\u00FC]x", L"\u00F6x", 0}, {L"*\u672C", L"\u65E5\u672C", 0},
        {L"?", L"\U0001F600", 0},  {L"??", L"\U0001F600", 1}, {L"*\u00FC*n", L"J\u00FCrgen", 0},
        // Patterns without a wildcard, compared as they are.
        {L"J\u00FCrgen", L"J\u00FCrgen", 0}, {L"J\u00FCrgen", L"Jurgen", 1}, {L"\u00FC", L"\u00FCx", 1},
        {L"\U0001F600x", L"\U0001F600x", 0}, {L"ab", L"a", 1}, {L"a", L"", 1},
    };
    for (const auto& c : cases) {
        const std::string where =
            (c.pattern ? xmltest::Narrow(c.pattern) : "null") + " / " + (c.text ? xmltest::Narrow(c.text) : "null");
        EXPECT_EQ(XmlMatch(c.pattern, c.text), c.result) << where;
        EXPECT_EQ(XmlMatchText(c.pattern, c.text, XmlTextInPlace), c.result) << where;
        // A name still in UTF-8 matches as its wide text does.
        const std::string utf8 = c.text ? xmltest::Narrow(c.text) : std::string();
        EXPECT_EQ(XmlMatchText(c.pattern, c.text ? utf8.c_str() : nullptr, XmlTextUtf8), c.result) << where;
        // A pattern without a wildcard is a name that XmlTextEquals finds alike.
        if (c.pattern && c.text && !wcspbrk(c.pattern, L"*?[")) {
            EXPECT_EQ(XmlTextEquals(c.pattern, c.text, XmlTextInPlace), c.result == 0) << where;
            EXPECT_EQ(XmlTextEquals(c.pattern, utf8.c_str(), XmlTextUtf8), c.result == 0) << where;
        }
    }
}

TEST(XmlText, TrimAndNormalize)
{
    struct {
        const wchar_t* text;
        const wchar_t* trimmed;
        const wchar_t* normalized;
    } cases[] = {
        {L"  a b  ", L"a b", L"a b"},
        {L"x\ty", L"x\ty", L"x\ty"},
        {L"x\ty  z", L"x\ty  z", L"x y z"},
        {L"x\ty \n\t", L"x\ty", L"x\ty"},  // trailing white space does not count as a run
        {L"\n\n", L"", L""},
        {L"", L"", L""},
    };
    for (const auto& c : cases) {
        std::wstring a = c.text, b = c.text;
        wchar_t* pa = a.data();
        wchar_t* pb = b.data();
        ASSERT_TRUE(XmlTrim(&pa));
        ASSERT_TRUE(XmlNormalize(&pb));
        EXPECT_EQ(std::wstring(pa), c.trimmed);
        EXPECT_EQ(std::wstring(pb), c.normalized);
    }
    EXPECT_FALSE(XmlTrim(nullptr));
    wchar_t* none = nullptr;
    EXPECT_FALSE(XmlNormalize(&none));
}

}  // namespace
