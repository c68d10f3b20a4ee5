// Reading presentation packages: ZIP parts, relationships, slide order, shapes
// and their texts, on small packages written by the test.
#include "slideconv/PptxReader.h"
#include "slideconv/NamespacedXml.h"
#include "slideconv/ZipReader.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <functional>

using namespace slideconv;

namespace {

// Tests the presentation reader and the ZIP and XML layers under it on packages put together in
// memory. Put16 and Put32 write the little-endian fields from which StoredZip builds an archive,
// and the XML helpers nest into SamplePackage, which the tests read whole or with one part broken.
// The ZIP tests patch bytes of a finished archive at fixed offsets, so they depend on the exact
// record layout StoredZip writes. Reads of files with inflated length claims run in a child
// process with little memory to spare.
void Put16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, unsigned long value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, (value >> 16) & 0xFFFF);
}

// A ZIP file of stored entries; deflate is exercised by the office's own packages.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& files)
{
    // Entries and directory grow side by side in two strings. The directory can join only after
    // the last entry, as it must follow them and its own offset is known only then.
    std::string zip, directory;
    for (const auto& [name, data] : files) {
        unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        // Taken before the local header is added, because the directory record must point at that
        // header's first byte.
        unsigned long offset = zip.size();
        Put32(zip, 0x04034b50);
        // Version 2.0, no flags, method 0 (stored), and no time or date.
        Put16(zip, 20); Put16(zip, 0); Put16(zip, 0); Put16(zip, 0); Put16(zip, 0);
        // Stored data isn't compressed, so both sizes are the same.
        Put32(zip, crc); Put32(zip, data.size()); Put32(zip, data.size());
        Put16(zip, name.size()); Put16(zip, 0);
        zip += name + data;
        Put32(directory, 0x02014b50);
        Put16(directory, 20); Put16(directory, 20); Put16(directory, 0); Put16(directory, 0);
        Put16(directory, 0); Put16(directory, 0);
        // These sizes lie 20 and 24 bytes into the directory record, where a later test overwrites
        // them.
        Put32(directory, crc); Put32(directory, data.size()); Put32(directory, data.size());
        Put16(directory, name.size()); Put16(directory, 0); Put16(directory, 0); Put16(directory, 0);
        Put16(directory, 0); Put32(directory, 0); Put32(directory, offset);
        directory += name;
    }
    unsigned long directoryOffset = zip.size();
    zip += directory;
    // The end record is 22 bytes long and has no comment, so it is exactly the file's tail. The
    // tests count back from the end to find its fields.
    Put32(zip, 0x06054b50);
    Put16(zip, 0); Put16(zip, 0); Put16(zip, files.size()); Put16(zip, files.size());
    Put32(zip, directory.size()); Put32(zip, directoryOffset); Put16(zip, 0);
    return zip;
}

// Starts with a blank so it can follow an element name directly.
const std::string kNs =
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

std::string Rels(const std::string& body)
{
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + body +
           "</Relationships>";
}

// The strings are pasted in unescaped. The sample's hyperlink uses this to close the target's
// quote early and add a TargetMode attribute.
std::string Rel(const std::string& id, const std::string& type, const std::string& target)
{
    return "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
           type + "\" Target=\"" + target + "\"/>";
}

// Attributes must bring their own leading blank. The two empty group property elements belong to
// the slide's own tree and must not be counted as shapes.
std::string Slide(const std::string& shapes, const std::string& attributes = "")
{
    return "<p:sld" + kNs + attributes + "><p:cSld><p:spTree><p:nvGrpSpPr/><p:grpSpPr/>" + shapes +
           "</p:spTree></p:cSld></p:sld>";
}

// The text body is there even when paragraphs is empty, so such a shape still has a text frame,
// with empty text.
std::string TextShape(const std::string& paragraphs, const std::string& placeholder = "")
{
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"\"/><p:cNvSpPr/><p:nvPr>" + placeholder +
           "</p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/>" + paragraphs + "</p:txBody></p:sp>";
}

// Two slides whose parts are named against their order, the second hidden;
// the presentation part sits in a folder of its own and names its slides
// with "../".
std::vector<std::pair<std::string, std::string>> SamplePackage()
{
    // Gives six shapes. A line break inside a paragraph becomes \v and paragraphs are joined by
    // \r, so the empty paragraph before the field leaves two in a row: " Q&A \r\r7". The group
    // counts as one shape without its inner text, the choice is taken over the fallback, and the
    // trailing extension list is no shape.
    std::string first = Slide(
        TextShape("<a:p><a:r><a:t>Line one</a:t></a:r><a:br/><a:r><a:t>two</a:t></a:r></a:p>",
                  "<p:ph type=\"ctrTitle\"/>") +
        "<p:pic><p:nvPicPr/></p:pic>" +
        TextShape("<a:p><a:r><a:t xml:space=\"preserve\"> Q&amp;A </a:t></a:r></a:p>"
                  "<a:p/><a:p><a:fld id=\"{1}\" type=\"slidenum\"><a:t>7</a:t></a:fld></a:p>") +
        "<p:grpSp><p:nvGrpSpPr/>" + TextShape("<a:p><a:r><a:t>grouped</a:t></a:r></a:p>") + "</p:grpSp>" +
        "<mc:AlternateContent><mc:Choice Requires=\"p14\">" + TextShape("<a:p><a:r><a:t>choice</a:t></a:r></a:p>") +
        "</mc:Choice><mc:Fallback>" + TextShape("<a:p><a:r><a:t>fallback</a:t></a:r></a:p>") +
        "</mc:Fallback></mc:AlternateContent>" + "<p:graphicFrame/>" + "<p:extLst/>");
    // The second placeholder has an index but no type, so it must not be taken for a title.
    std::string second = Slide(TextShape("", "<p:ph type=\"title\"/>") +
                                   TextShape("<a:p><a:r><a:t>body</a:t></a:r></a:p>", "<p:ph idx=\"1\"/>"),
                               " show=\"0\"");
    // The slide list names rId9 before rId3, so a.xml comes first although the relationships are
    // stored the other way round. The leading slash starts at the package root; "../" and "./../"
    // start from the deck folder and both lead to slides. The external hyperlink names no part and
    // must do no harm.
    return {
        {"_rels/.rels", Rels(Rel("rId1", "officeDocument", "/deck/main.xml"))},
        {"deck/main.xml", "<p:presentation" + kNs +
                              "><p:sldIdLst><p:sldId id=\"256\" r:id=\"rId9\"/><p:sldId id=\"257\" r:id=\"rId3\"/>"
                              "</p:sldIdLst></p:presentation>"},
        {"deck/_rels/main.xml.rels", Rels(Rel("rId3", "slide", "../slides/b.xml") +
                                          Rel("rId9", "slide", "./../slides/a.xml") +
                                          Rel("rId4", "hyperlink", "http://example.invalid/\" TargetMode=\"External"))},
        {"slides/a.xml", first},
        {"slides/b.xml", second},
    };
}

// Runs body in a child process whose address space may grow by only 32 MB, so
// a buffer sized from a length that a file merely claims fails the child. True
// when body returned true there.
bool InSmallAddressSpace(const std::function<bool()>& body)
{
    pid_t pid = fork();
    if (pid == 0) {
        // The first number in statm is the process's whole address space in pages. The cap is put
        // 32 MB above it, because the child already inherits everything the test program has
        // mapped.
        unsigned long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlim_t cap = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (32u << 20);
        rlimit limit{cap, cap};
        // Stays false when body throws, so a failed allocation counts as a failure.
        bool ok = false;
        try {
            ok = setrlimit(RLIMIT_AS, &limit) == 0 && body();
        } catch (...) {
        }
        // Leaves without running exit handlers or flushing buffers copied from the parent, which
        // could print test output twice.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    // A failed fork, a child killed by a signal and a non-zero exit code all give false.
    // Expectations failing in the child would not reach the parent, so body has to report through
    // its result.
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class PptxReaderTest : public ::testing::Test {
protected:
    testsupport::TempDir dir_;

    // Reuses one file name, so each call replaces the package written before it in the same test.
    std::string Write(const std::vector<std::pair<std::string, std::string>>& files)
    {
        std::string path = dir_.File("deck.pptx");
        EXPECT_TRUE(testsupport::WriteBytes(path, StoredZip(files)));
        return path;
    }
};

TEST_F(PptxReaderTest, ReadsSlidesInPresentationOrderWithTheirShapes)
{
    struct Expected {
        bool hasTextFrame;
        bool isTitle;
        std::u16string text;
    };
    const bool hidden[] = {false, true};
    const std::vector<std::vector<Expected>> expected = {
        // title, picture, text box, group, alternate content, table frame.
        {{true, true, u"Line one\vtwo"}, {false, false, u""}, {true, false, u" Q&A \r\r7"},
         {false, false, u""}, {true, false, u"choice"}, {false, false, u""}},
        // an empty title placeholder and a body placeholder.
        {{true, true, u""}, {true, false, u"body"}},
    };
    std::vector<SlideContent> slides;
    ASSERT_TRUE(ReadPptx(Write(SamplePackage()), &slides));
    // Stops here on a wrong count, as the loop below indexes the expected values by slide.
    ASSERT_EQ(slides.size(), expected.size());
    for (size_t n = 0; n < slides.size(); ++n) {
        SCOPED_TRACE(n + 1);
        EXPECT_EQ(slides[n].hidden, hidden[n]);
        ASSERT_EQ(slides[n].shapes.size(), expected[n].size());
        for (size_t i = 0; i < expected[n].size(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(slides[n].shapes[i].hasTextFrame, expected[n][i].hasTextFrame);
            EXPECT_EQ(slides[n].shapes[i].isTitle, expected[n][i].isTitle);
            EXPECT_EQ(slides[n].shapes[i].text, expected[n][i].text);
        }
    }
}

TEST_F(PptxReaderTest, RefusesWhatIsNoPresentationPackage)
{
    // The part stays in the package under its name; its content becomes XML that breaks off.
    auto without = [](const std::string& name) {
        auto files = SamplePackage();
        for (auto& file : files) {
            if (file.first == name)
                file.second = "<broken";
        }
        return files;
    };
    std::vector<SlideContent> slides;
    EXPECT_FALSE(ReadPptx(Write(without("_rels/.rels")), &slides));
    EXPECT_FALSE(ReadPptx(Write(without("deck/main.xml")), &slides));
    // One unreadable slide is enough to refuse the whole presentation.
    EXPECT_FALSE(ReadPptx(Write(without("slides/b.xml")), &slides));
    EXPECT_FALSE(ReadPptx(dir_.File("missing.pptx"), &slides));
    ASSERT_TRUE(testsupport::WriteBytes(dir_.File("text.pptx"), "not a zip file at all, only text"));
    EXPECT_FALSE(ReadPptx(dir_.File("text.pptx"), &slides));
    // A document type is refused, so no entity can be declared.
    EXPECT_EQ(ParseXml("<!DOCTYPE x [<!ENTITY e \"v\">]><x>&e;</x>"), nullptr);
    EXPECT_EQ(ParseXml("<a><b></a>"), nullptr);
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    EXPECT_EQ(ParseXml(deep), nullptr);
}

TEST_F(PptxReaderTest, ZipReaderChecksWhatItReads)
{
    std::string zip = StoredZip({{"Ppt/Part.xml", "<x/>"}, {"other", "abc"}});
    std::string path = dir_.File("a.zip");
    ASSERT_TRUE(testsupport::WriteBytes(path, zip));
    {
        // This reader lives in its own block, so it is gone before the file is written anew.
        ZipReader reader;
        ASSERT_TRUE(reader.Open(path));
        std::string bytes;
        // Part names match without regard to case.
        ASSERT_TRUE(reader.Read("ppt/part.xml", &bytes));
        EXPECT_EQ(bytes, "<x/>");
        EXPECT_FALSE(reader.Read("none", &bytes));
    }
    // A changed byte fails the CRC check.
    std::string damaged = zip;
    // Changes one byte of the stored data and leaves its length and the recorded CRC alone, so the
    // archive's structure still holds.
    damaged[damaged.find("abc")] = 'X';
    ASSERT_TRUE(testsupport::WriteBytes(path, damaged));
    ZipReader reader;
    // Opening still succeeds: the CRC is checked when a part is read, and the intact part can
    // still be had.
    ASSERT_TRUE(reader.Open(path));
    std::string bytes;
    EXPECT_TRUE(reader.Read("Ppt/Part.xml", &bytes));
    EXPECT_FALSE(reader.Read("other", &bytes));
    // A directory that claims more than the file holds is refused.
    std::string truncated = zip.substr(0, zip.size() - 22) + zip.substr(zip.size() - 22, 10) + std::string("\x09\x00", 2) +
                            zip.substr(zip.size() - 10);
    // The end record keeps its first and last ten bytes; the two between them, the total entry
    // count, go from 2 to 9. The file's length doesn't change.
    ASSERT_TRUE(testsupport::WriteBytes(path, truncated));
    ZipReader bad;
    EXPECT_FALSE(bad.Open(path));
}

TEST_F(PptxReaderTest, ZipReaderSizesNoBufferFromLengthsBeyondTheFile)
{
    const std::string zip = StoredZip({{"part.xml", "<x/>"}});
    // The package with the 32-bit fields at the given offsets set to value.
    auto claiming = [&](std::initializer_list<size_t> fields, unsigned long value) {
        // Works on a copy, so one claim doesn't carry over into the next.
        std::string bytes = zip;
        std::string field;
        Put32(field, value);
        for (size_t at : fields)
            bytes.replace(at, 4, field);
        std::string path = dir_.File("claims.zip");
        EXPECT_TRUE(testsupport::WriteBytes(path, bytes));
        return path;
    };
    // An end record whose directory would take 4 GB.
    std::string path = claiming({zip.size() - 22 + 12}, 0xFFFFFFF0);
    // The field at offset 12 of the end record is the directory's size. Open has to refuse it
    // before reserving memory, since an attempt to allocate that much would exceed the child's
    // cap.
    EXPECT_TRUE(InSmallAddressSpace([&] { return !ZipReader().Open(path); }));
    // An entry that claims 60 MB, within the part limit, in a file of a hundred bytes.
    const size_t record = zip.find("PK\x01\x02");
    path = claiming({record + 20, record + 24}, 60ul << 20);
    EXPECT_TRUE(InSmallAddressSpace([&] {
        ZipReader reader;
        std::string part;
        // The directory itself is sound, so Open must succeed and the refusal must come from Read.
        // A buffer of 60 MB would not fit in the 32 MB left.
        return reader.Open(path) && !reader.Read("part.xml", &part);
    }));
    // Five entries of 334 bytes that inflate to 32 bytes but claim 64 MB each
    // (the fuzz target's slow input: 330 MB and half a second under the
    // sanitizers).
    path = testsupport::SourceDir() + "/tests/slideconv/data/inflate-claims.zip";
    EXPECT_TRUE(InSmallAddressSpace([&] {
        ZipReader reader;
        std::string part;
        if (!reader.Open(path)) return false;
        // Has is asked first, so a failed Read can't be put down to a missing name.
        for (const char* name : {"part.xml", "p00.xml", "p01.xml", "p02.xml", "p03.xml"})
            if (!reader.Has(name) || reader.Read(name, &part)) return false;
        return true;
    }));
}

}  // namespace
