/*
 * Checks reading and writing of text, the temp folder and the copying of folders against real
 * files in a throwaway folder. The fixture points the runtime directory and the log file into that
 * folder, so a test can compare files, captured error boxes and logged lines with what it expects.
 * Reads start with a text of "unchanged" where a refusal is expected, because a refused read has
 * to leave the caller's text alone. Calls that end the program run in a child process, and the log
 * file the child leaves is read by the parent.
 */
#include "util/Files.h"
#include "util/Log.h"

#include "support/ErrorCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

using namespace testsupport;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        quiet_ = std::make_unique<ErrorCapture>();
        // GetTempFolder is expected to put its folder under this directory, so the variable has to
        // be set before a test calls it.
        env_.Set("XDG_RUNTIME_DIR", dir_.Path());
        SetLogFile(dir_.File("test.log"));
    }
    void TearDown() override
    {
        // Logging is switched off while dir_ still exists, because the log path lies inside it.
        SetLogFile("");
        quiet_.reset();
    }
    // The stream is closed on return, so a caller can read the bytes back at once.
    bool WriteFile(const std::string& path, const wxString& text)
    {
        wxFileOutputStream out(path);
        return WriteTextFile(out, text, wxConvUTF8);
    }
    bool ReadPath(const std::string& path, wxString& text)
    {
        wxFileInputStream in(path);
        return ReadFile(in, text, wxConvUTF8);
    }

    // Declared first and so destroyed last: the variable set through env_ and the log path both
    // name this folder.
    TempDir dir_;
    EnvGuard env_;
    std::unique_ptr<ErrorCapture> quiet_;
};

TEST_F(FilesTest, TextRoundTripsAsUtf8)
{
    // Latin, Greek, CJK and a character outside the basic plane (one 4-byte sequence).
    const wxString text = wxString::FromUTF8("Grüße κόσμε 日本 \xF0\x9F\x8E\xB5 end\n");
    std::string path = dir_.File("t.txt");
    ASSERT_TRUE(WriteFile(path, text));
    // The raw bytes are compared too, since a round trip alone would also pass if writer and
    // reader shared the same wrong encoding.
    EXPECT_EQ(ReadBytes(path), "Grüße κόσμε 日本 \xF0\x9F\x8E\xB5 end\n");
    wxString back;
    ASSERT_TRUE(ReadPath(path, back));
    EXPECT_EQ(back, text);
}

// A file that decodes to values that are no character (a surrogate, one past
// U+10FFFF, which the toolkit's decoder lets through) is refused, out unchanged.
TEST_F(FilesTest, ReadRefusesWhatIsNoUnicodeText)
{
    // Readable text stands before each bad sequence, so a reader that hands over what it had
    // decoded up to there fails the check on text.
    for (const char* bytes : {"name \xED\xA0\x80", "a.txt\xF4\xA6\xBA\xAC-"}) {
        const std::string path = dir_.File("bad.txt");
        WriteBytes(path, bytes);
        wxString text = "unchanged";
        EXPECT_FALSE(ReadPath(path, text)) << bytes;
        EXPECT_EQ(text, "unchanged");
    }
}

TEST_F(FilesTest, ReadLimits)
{
    // The limit is inclusive: kMaxTextFileBytes is read, one byte more is refused. An empty file
    // is a success with an empty text, not a refusal.
    struct Case {
        size_t size;
        bool ok;
    } cases[] = {{0, true}, {1, true}, {kMaxTextFileBytes, true}, {kMaxTextFileBytes + 1, false}};
    for (const auto& c : cases) {
        std::string path = dir_.File("r.txt");
        // With an ASCII filler one byte is one character, so the text's length can be compared
        // with the file's size.
        WriteBytes(path, std::string(c.size, 'x'));
        wxString text = "unchanged";
        EXPECT_EQ(ReadPath(path, text), c.ok) << c.size;
        if (c.ok)
            EXPECT_EQ(text.length(), c.size);
        else
            EXPECT_EQ(text, "unchanged");
    }
}

TEST_F(FilesTest, StreamOfUnknownSizeIsReadToItsEnd)
{
    // A stream that cannot tell its length must not be cut short.
    class UnsizedStream : public wxInputStream {
    public:
        explicit UnsizedStream(std::string data) : data_(std::move(data)) {}
        // The toolkit's value for an unknown length is -1, which must not be used as a size.
        wxFileOffset GetLength() const override { return wxInvalidOffset; }

    protected:
        size_t OnSysRead(void* buffer, size_t size) override
        {
            // At most 777 bytes a call forces the reader to carry on after a short read. End of
            // file is set only by the call that has nothing left to give, so the last block still
            // arrives without an error.
            size_t n = std::min(size, std::min<size_t>(777, data_.size() - pos_));
            memcpy(buffer, data_.data() + pos_, n);
            pos_ += n;
            if (n == 0)
                m_lasterror = wxSTREAM_EOF;
            return n;
        }

    private:
        std::string data_;
        size_t pos_ = 0;
    };
    // The loop makes 48890 bytes, at least 63 reads of 777. The numbers in the lines make a lost
    // or repeated block visible.
    std::string data;
    for (int i = 0; i < 5000; ++i)
        data += "line " + std::to_string(i) + "\n";
    UnsizedStream in(data);
    wxString text;
    ASSERT_TRUE(ReadFile(in, text, wxConvUTF8));
    EXPECT_EQ(text.utf8_string(), data);
}

TEST_F(FilesTest, InvalidUtf8IsRefused)
{
    std::string path = dir_.File("latin1.txt");
    // In UTF-8 the byte E9 must be followed by continuation bytes; here a space follows, so
    // decoding fails.
    WriteBytes(path, "caf\xE9 cr\xE8me");
    wxString text = "unchanged";
    EXPECT_FALSE(ReadPath(path, text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_NE(ReadBytes(dir_.File("test.log")).find("Error in unicode conversion"), std::string::npos);
}

TEST_F(FilesTest, LargeTextIsWrittenWhole)
{
    // Larger than the old 100000-byte limit: a local save must not be lost.
    wxString text(wxUniChar(0x00E9), 150000);
    std::string path = dir_.File("big.txt");
    ASSERT_TRUE(WriteFile(path, text));
    // The character takes two bytes in UTF-8: 150000 characters make 300000 bytes.
    EXPECT_EQ(ReadBytes(path).size(), 300000u);
    EXPECT_FALSE(WriteFile(dir_.File("huge.txt"), wxString('x', kMaxTextFileBytes + 1)));
    // Covers both writes: the large save must report nothing, the one over the limit exactly one
    // error.
    EXPECT_EQ(quiet_->errors.size(), 1u);
}

TEST_F(FilesTest, WriteToFailedStreamIsReported)
{
    // The device that is always full: every write fails.
    wxFileOutputStream out("/dev/full");
    // Opening succeeds, so the failure has to be noticed at the write and not by a check of the
    // stream.
    ASSERT_TRUE(out.IsOk());
    EXPECT_FALSE(WriteTextFile(out, "abc", wxConvUTF8));
    // The toolkit reports the system error first; ours comes last.
    ASSERT_FALSE(quiet_->errors.empty());
    EXPECT_TRUE(quiet_->errors.back().StartsWith("Error in writing data. Error code=")) << quiet_->errors.back();
}

TEST_F(FilesTest, TempFolderIsPrivateAndStable)
{
    wxString first = GetTempFolder();
    EXPECT_EQ(first, wxString(dir_.Path() + "/dravo_tmp/"));
    // The folder exists by now; the second call has to accept it and give the same path.
    EXPECT_EQ(GetTempFolder(), first);
    struct stat st;
    ASSERT_EQ(stat(first.fn_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
}

TEST_F(FilesTest, TempFolderOfAnotherUserEndsTheProgram)
{
    ASSERT_EQ(getuid(), 0u) << "needs root to make a folder owned by another user (the test run is root)";
    std::string folder = dir_.File("dravo_tmp");
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    // Root could still write here, so the refusal has to come from looking at the folder, not from
    // a failed write.
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_DEATH(GetTempFolder(), "");
    EXPECT_NE(ReadBytes(dir_.File("test.log")).find("Couldn't create temp directory"), std::string::npos);
}

TEST_F(FilesTest, TempFolderThroughALinkIsRefused)
{
    TempDir elsewhere;
    // The link leads to a usable folder of the same user, so only noticing the link itself can
    // cause the refusal.
    ASSERT_EQ(symlink(elsewhere.Path().c_str(), dir_.File("dravo_tmp").c_str()), 0);
    EXPECT_DEATH(GetTempFolder(), "");
}

TEST_F(FilesTest, CopyFolderReproducesTheTree)
{
    TempDir src, dst;
    mkdir((src.Path() + "/a").c_str(), 0755);
    mkdir((src.Path() + "/a/b").c_str(), 0755);
    WriteBytes(src.File("top.txt"), "1");
    WriteBytes(src.File("a/.hidden"), "2");
    // The zero byte inside shows that content is copied as binary; the explicit length keeps the
    // string from ending at it.
    WriteBytes(src.File("a/b/deep file.bin"), std::string("3\0x", 3));
    ASSERT_TRUE(CopyFolder(src.Path(), dst.Path() + "/"));
    EXPECT_EQ(ReadBytes(dst.File("top.txt")), "1");
    EXPECT_EQ(ReadBytes(dst.File("a/.hidden")), "2");
    EXPECT_EQ(ReadBytes(dst.File("a/b/deep file.bin")), std::string("3\0x", 3));
}

TEST_F(FilesTest, CopyFolderReportsAFailedCopy)
{
    // A folder stands where the file must be written: no user, root included,
    // can copy over it.
    TempDir src, dst;
    WriteBytes(src.File("x.txt"), "1");
    // This file can be copied without trouble, so the result must keep the failure of x.txt in
    // whichever order the two are visited.
    WriteBytes(src.File("y.txt"), "2");
    mkdir(dst.File("x.txt").c_str(), 0755);
    EXPECT_FALSE(CopyFolder(src.Path(), dst.Path() + "/"));
    struct stat info;
    EXPECT_TRUE(stat(dst.File("x.txt").c_str(), &info) == 0 && S_ISDIR(info.st_mode));
}

TEST_F(FilesTest, CopyFolderIntoAFileFails)
{
    TempDir src, dst;
    mkdir((src.Path() + "/sub").c_str(), 0755);
    WriteBytes(src.File("sub/x.txt"), "1");
    // A plain file stands where the copy needs a folder.
    WriteBytes(dst.File("sub"), "in the way");
    EXPECT_FALSE(CopyFolder(src.Path(), dst.Path() + "/"));
}

}  // namespace
