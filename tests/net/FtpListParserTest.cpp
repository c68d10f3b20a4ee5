/*
 * Checks the reading of FTP directory listings at two levels: single lines go through
 * ParseFtpListLine, whole listings through ParseFtpListing. Both tests walk a table, so another
 * server format is covered by adding a row, and SCOPED_TRACE names the row that failed. A line
 * gives its parts one by one; a listing gives short texts, where a folder ends in a slash and a
 * file is followed by its size if sizes were asked for.
 */
#include "net/FtpListParser.h"

#include <gtest/gtest.h>

namespace {

struct LineCase {
    const char* line;
    // When false, the test goes no further than the result, so the fields below are fillers in
    // such a row.
    bool parses;
    const char* name;
    bool isFolder;
    // Compared as text; empty for a folder even where the line shows a number, as with 4096 in the
    // nslides row.
    const char* size;
};

// Real lines from Unix-style (vsftpd, ProFTPD, pyftpdlib, Pure-FTPd) and
// DOS-style (IIS) servers.
const LineCase kLines[] = {
    {"-rw-r--r--    1 1000     1000         4096 Jan 12 09:41 index.html", true, "index.html", false, "4096"},
    {"drwxr-xr-x    2 1000     1000         4096 Mar 03  2021 nslides", true, "nslides", true, ""},
    {"-rw-r--r-- 1 host host 123 Feb  1 10:00 my meeting notes.txt", true, "my meeting notes.txt", false, "123"},
    {"-rw-r--r-- 1 host host 5 Feb  1 10:00 two  blanks", true, "two  blanks", false, "5"},
    {"-rw-r--r-- 1 host host 5 Feb  1 10:00  leading blank", true, " leading blank", false, "5"},
    {"lrwxrwxrwx 1 root root 11 Apr 4 2020 current -> 2.0.31.0", true, "current -> 2.0.31.0", false, "11"},
    {"-rw-r--r-- 1 ftp 0 Jan 1 2023 ownerless", true, "ownerless", false, "0"},  // eight words: no group
    {"drwxr-xr-x 1 owner group 0 Jan  1 00:00 .", true, ".", true, ""},
    {"-rw-r--r--\t1\tu\tg\t77\tMay\t5\t12:00\ttabbed", true, "tabbed", false, "77"},
    {"01-02-23  10:15AM       <DIR>          Meeting Files", true, "Meeting Files", true, ""},
    {"01-02-23  10:15AM                 1234 report.xml", true, "report.xml", false, "1234"},
    {"12-31-99  11:59PM       <DIR>          old", true, "old", true, ""},
    {"01-02-23  10:15AM              0 a b c", true, "a b c", false, "0"},
    {"total 48", false, "", false, ""},
    {"a b c", false, "", false, ""},
    {"", false, "", false, ""},
    {"   ", false, "", false, ""},
};

TEST(FtpListParser, ParsesRealLines)
{
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(c.line);
        FtpListLine out;
        // An assertion, since the fields of out mean nothing after a wrong result; the checks
        // below only record a mismatch and go on.
        ASSERT_EQ(ParseFtpListLine(c.line, out), c.parses);
        if (!c.parses)
            continue;
        EXPECT_EQ(out.name, c.name);
        EXPECT_EQ(out.isFolder, c.isFolder);
        EXPECT_EQ(out.size, c.size);
        // Links have no column of their own: the first character of the line decides, so only the
        // row starting with l must report one.
        EXPECT_EQ(out.isLink, c.line[0] == 'l');
    }
}

struct ListingCase {
    const char* title;
    std::string listing;
    bool withSizes;
    std::vector<std::string> entries;
};

TEST(FtpListParser, SplitsListingsIntoEntries)
{
    const ListingCase cases[] = {
        {"Unix with CRLF, dot entries left out",
         "total 8\r\n"
         "drwxr-xr-x 2 u g 4096 Jan 1 10:00 .\r\n"
         "drwxr-xr-x 2 u g 4096 Jan 1 10:00 ..\r\n"
         "drwxr-xr-x 2 u g 4096 Jan 1 10:00 nlogs\r\n"
         "-rw-r--r-- 1 u g 10 Jan 1 10:00 nmeeting.xml\r\n",
         true,
         {"nlogs/", "nmeeting.xml 10"}},
        {"sizes only when asked", "-rw-r--r-- 1 u g 10 Jan 1 10:00 a.txt\n", false, {"a.txt"}},
        {"lines split at CR when there is no LF",
         "01-02-23  10:15AM <DIR> dir\r01-02-23  10:15AM 7 f.bin\r", true, {"dir/", "f.bin 7"}},
        {"empty lines dropped", "\n\n-rw-r--r-- 1 u g 1 Jan 1 10:00 x\n\n", false, {"x"}},
        {"no line break at all gives nothing", "-rw-r--r-- 1 u g 1 Jan 1 10:00 x", false, {}},
        {"empty listing", "", false, {}},
        {"UTF-8 names kept", "-rw-r--r-- 1 u g 3 Jan 1 10:00 Präsentation ü.pptx\n", false, {"Präsentation ü.pptx"}},
    };
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.title);
        // The entry already there shows that the parser appends: an empty listing must leave just
        // "kept", not an empty list.
        std::vector<std::string> entries{"kept"};
        ParseFtpListing(c.listing, c.withSizes, entries);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.entries.begin(), c.entries.end());
        EXPECT_EQ(entries, expected);
    }
}

}  // namespace
