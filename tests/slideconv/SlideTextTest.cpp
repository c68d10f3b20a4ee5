// The converter's own logic: its argument text, the slide text file and the
// UTF-8 encoding.
#include "slideconv/ConverterArgs.h"
#include "slideconv/SlideXml.h"
#include "slideconv/Utf8Bytes.h"

#include <gtest/gtest.h>

using namespace slideconv;

namespace {

struct ArgsCase {
    const char* text;
    bool ok;
    const char* folder;
    const char* format;
    int width;
    int height;
    const char* presentation;
};

const ArgsCase kArgsCases[] = {
    {"/out, jpg, 800, 600, /p/deck.pptx", true, "/out", "JPG", 800, 600, "/p/deck.pptx"},
    // Everything behind the fourth comma is the presentation, commas included.
    {"/out, jpg, 800, 600, /p/A,B, c.ppt", true, "/out", "JPG", 800, 600, "/p/A,B, c.ppt"},
    // Blanks around fields go, blanks inside stay; paths keep their case.
    {"   /My Out  ,  png ,800,600 ,   /Decks/Q 1.odp   ", true, "/My Out", "PNG", 800, 600, "/Decks/Q 1.odp"},
    // Half goes to the even neighbour; the number at the start of the field counts.
    {"/o, jpg, 800.5, 801.5, x", true, "/o", "JPG", 800, 802, "x"},
    {"/o, jpg, 799.5, -2.5, x", true, "/o", "JPG", 800, -2, "x"},
    {"/o, jpg, 640px, 4.8e2, x", true, "/o", "JPG", 640, 480, "x"},
    {"/o, jpg, abc, , x", true, "/o", "JPG", 0, 0, "x"},
    {"/o, jpg, inf, 0x20, x", true, "/o", "JPG", 0, 0, "x"},
    // An empty presentation field is still four commas.
    {"/o, jpg, 1, 2,", true, "/o", "JPG", 1, 2, ""},
    // Too few commas, and sizes that do not fit 32 bits.
    {"/o, jpg, 800, 600", false, "", "", 0, 0, ""},
    {"", false, "", "", 0, 0, ""},
    {"/o, jpg, 2147483648, 600, x", false, "", "", 0, 0, ""},
    {"/o, jpg, 800, -2147483649, x", false, "", "", 0, 0, ""},
    {"/o, jpg, 1e300, 600, x", false, "", "", 0, 0, ""},
    {"/o, jpg, 2147483647.4, -2147483648, x", true, "/o", "JPG", 2147483647, -2147483647 - 1, "x"},
};

TEST(ConverterArgs, ParsesTheArgumentText)
{
    for (const ArgsCase& c : kArgsCases) {
        SCOPED_TRACE(c.text);
        ConverterArgs args;
        ASSERT_EQ(ParseConverterArgs(c.text, &args), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(args.folder, c.folder);
        EXPECT_EQ(args.format, c.format);
        EXPECT_EQ(args.width, c.width);
        EXPECT_EQ(args.height, c.height);
        EXPECT_EQ(args.presentation, c.presentation);
    }
}

TEST(ConverterArgs, JoinsSeparateArgumentsWithBlanks)
{
    const char* argv[] = {"slidovar", "/out,", "jpg,", "800,", "600,", "/p/my deck.pptx"};
    ConverterArgs args;
    ASSERT_TRUE(ParseConverterArgs(JoinArguments(6, argv), &args));
    EXPECT_EQ(args.presentation, "/p/my deck.pptx");
    EXPECT_EQ(JoinArguments(1, argv), "");
}

TEST(Utf8Bytes, EncodesEachCharacterAsUtf8)
{
    struct Case {
        std::u16string text;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {u"A", {0x41}},
        {u"\u00e9", {0xC3, 0xA9}},
        {u"\u20ac", {0xE2, 0x82, 0xAC}},
        {u"\uffff", {0xEF, 0xBF, 0xBF}},
        // A surrogate pair is one character of four bytes.
        {u"\U0001D11E", {0xF0, 0x9D, 0x84, 0x9E}},
        // A lone surrogate cannot be carried and becomes U+FFFD.
        {std::u16string(1, char16_t(0xD834)) + u"x", {0xEF, 0xBF, 0xBD, 0x78}},
        {std::u16string(1, char16_t(0xDD1E)), {0xEF, 0xBF, 0xBD}},
        {u"\v\r", {0x0B, 0x0D}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes{1, 2, 3};
        EXPECT_EQ(Utf8Bytes(c.text, bytes), c.bytes.size());
        EXPECT_EQ(bytes, c.bytes);
    }
    std::vector<unsigned char> untouched{7};
    EXPECT_EQ(Utf8Bytes(u"", untouched), 0u);
    EXPECT_EQ(untouched, std::vector<unsigned char>{7});
}

TEST(Utf8Bytes, ReadsUtf8BackAndReplacesInvalidSequences)
{
    EXPECT_EQ(FromUtf8("caf\xC3\xA9 \xF0\x9D\x84\x9E"), u"caf\u00e9 \U0001D11E");
    EXPECT_EQ(FromUtf8("a\xC3"), u"a\ufffd");                 // cut short
    EXPECT_EQ(FromUtf8("\xC0\xAF"), u"\ufffd\ufffd");          // overlong
    EXPECT_EQ(FromUtf8("\xED\xA0\x80"), u"\ufffd\ufffd\ufffd");  // encoded surrogate
}

TEST(SlideXml, EscapesOnlyAmpersandAndAngleBrackets)
{
    EXPECT_EQ(EscapeXmlText(u"Q&A <b> \"x\" '\r\v"), u"Q&amp;A &lt;b&gt; \"x\" '\r\v");
}

TEST(SlideXml, TitleDropsLineBreaksOrFallsBackToNoTitle)
{
    EXPECT_EQ(SlideTitle(u"First\vSecond"), u"FirstSecond");
    EXPECT_EQ(SlideTitle(u"\v\v"), u"No Title");
    EXPECT_EQ(SlideTitle(u""), u"No Title");
    EXPECT_EQ(SlideTitle(u"A\rB"), u"A\rB");
}

TEST(SlideXml, BuildsTheFileLineByLine)
{
    EXPECT_EQ(BuildSlideXml(12, u"No Title", {}),
              u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Slide SlideID=\"12\" >\r\n"
              u"<Title>\"No Title\"</Title>\r\n</Slide>\r\n");
    EXPECT_EQ(BuildSlideXml(1, u"T&C", {u"T&C", u"a\vb"}),
              u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Slide SlideID=\"1\" >\r\n"
              u"<Title>\"T&amp;C\"</Title>\r\n<Text>SlideText=\"T&amp;C\"</Text>\r\n"
              u"<Text>SlideText=\"a\vb\"</Text>\r\n</Slide>\r\n");
}

}  // namespace
