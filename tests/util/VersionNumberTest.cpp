/*
 * Checks that version text is split into four numbers, that these compare as one combined key, and
 * that the dotted and the comma form convert into each other.
 */
#include "util/VersionNumber.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionNumber, Parse)
{
    // Reading stops at the first part that is no number, and the rest stays zero: "1.x.3.4" gives
    // 1.0.0.0. A version counts as set once one part is not zero.
    struct Case {
        const char* text;
        int a, b, c, d;
        bool set;
    } cases[] = {
        {"2.0.31.0", 2, 0, 31, 0, true}, {"2.0", 2, 0, 0, 0, true}, {"", 0, 0, 0, 0, false},
        {"abc", 0, 0, 0, 0, false},      {"0.0.0.1", 0, 0, 0, 1, true}, {"1.x.3.4", 1, 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        VersionNumber v(c.text);
        EXPECT_EQ(v.major, c.a) << c.text;
        EXPECT_EQ(v.minor, c.b) << c.text;
        EXPECT_EQ(v.release, c.c) << c.text;
        EXPECT_EQ(v.build, c.d) << c.text;
        EXPECT_EQ(v.IsSet(), c.set) << c.text;
    }
    EXPECT_EQ(VersionNumber("2.0.31.0").GetText(), "2.0.31.0");
    EXPECT_EQ(VersionNumber("2.0.31.0").GetLongText(), "2.0.31.0");
}

TEST(VersionNumber, CompareAsOneKey)
{
    VersionNumber v("2.0.31.0");
    EXPECT_TRUE(v < VersionNumber("2.0.31.1"));
    EXPECT_TRUE(v > VersionNumber("2.0.30.99"));
    EXPECT_TRUE(v == VersionNumber("2.0.31.0"));
    // Parts of 100 and more run into the next part: these two share a key.
    VersionNumber a("1.2.3.4"), b("1.1.103.4");
    // With a weight of 100 per part, 1.2.3 and 1.1.103 both come to 10203.
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
}

TEST(VersionNumber, ResourceForm)
{
    VersionNumber v = VersionNumber::FromResourceText("2, 0, 31, 0");
    EXPECT_EQ(v.GetText(), "2.0.31.0");
    EXPECT_EQ(v.GetResourceText(), "2, 0, 31, 0");
    // Blanks after the commas are optional when reading.
    EXPECT_EQ(VersionNumber::FromResourceText("3,1,2,9").GetText(), "3.1.2.9");
    EXPECT_FALSE(VersionNumber::FromResourceText("").IsSet());
}

}  // namespace
