// Listing lines of the site's log folder as the Reports page reads them.
#include <gtest/gtest.h>

#include "mainframe/SiteLogNames.h"

namespace {

struct LogCase {
    const char* line;
    const char* display;
    unsigned long number;
    const char* size;
    const char* file;
};

}  // namespace

TEST(SiteLogNames, ListedLinesGiveDisplayNameNumberSizeAndTheirOwnFile)
{
    const LogCase cases[] = {
        {"2024-01-05_3.xml 1", "2024-01-05", 3, "1KB", "2024-01-05_3.xml"},
        {"2024-01-05_3.xml 2047", "2024-01-05", 3, "1KB", "2024-01-05_3.xml"},
        {"2024-01-05_3.xml 2048", "2024-01-05", 3, "2KB", "2024-01-05_3.xml"},
        {"big.xml 5000000000", "big", 0, "4882812KB", "big.xml"},
        // A base of ten characters keeps its "_" and counts as number 0.
        {"abcd_fghij.xml 10", "abcd_fghij", 0, "1KB", "abcd_fghij.xml"},
        {"short.v2.xml 10", "short", 0, "1KB", "short.v2.xml"},
        {"averylongbase.xml 10", "averylongbase", 0, "1KB", "averylongbase.xml"},
        // Listed as number 0 like the file above, yet it stays its own file.
        {"averylongbase_0.xml 10", "averylongbase", 0, "1KB", "averylongbase_0.xml"},
        {"averylongbase_7x.xml 10", "averylongbase", 7, "1KB", "averylongbase_7x.xml"},
        // The site's random name part is left out of the display name.
        {"2024-01-05-0123456789abcdef_2.xml 3000", "2024-01-05", 2, "2KB", "2024-01-05-0123456789abcdef_2.xml"},
        {"2024-01-05-0123456789ABCDEF_2.xml 3000", "2024-01-05-0123456789ABCDEF", 2, "2KB",
         "2024-01-05-0123456789ABCDEF_2.xml"},
        // A blank in the name: the size follows the last one.
        {"weekly meeting_4.xml 4096", "weekly meeting", 4, "4KB", "weekly meeting_4.xml"},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.line);
        ListedLog log;
        ASSERT_TRUE(ParseLogListing(c.line, log));
        EXPECT_EQ(log.displayName, c.display);
        EXPECT_EQ(log.number, c.number);
        EXPECT_EQ(log.sizeText, c.size);
        EXPECT_EQ(log.fileName, c.file);
    }
}

TEST(SiteLogNames, LinesThatNameNoLogOfTheFolderAreLeftOut)
{
    for (const char* line : {"../room2/nlogs/x_1.xml 5", "sub/x.xml 5", "sub\\x.xml 5", ".hidden_1.xml 5",
                             "notes.txt 5", "x.XML 5", "nosize.xml", "x.xml 12a", "x.xml ", " 5", ""}) {
        ListedLog log;
        EXPECT_FALSE(ParseLogListing(line, log)) << line;
    }
}
