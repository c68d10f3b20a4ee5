/*
 * Runs DataUploader against a local recording site and checks three things: the returned code, the
 * requests the site recorded, and the program log. Each test steers the script through the query
 * it hands to Script, for example to choose the reply, the status or a delay, then uploads a small
 * block and reads the records back. The records outlive a single upload, so a test that counts
 * requests more than once has to call ResetRecords in between.
 */
#include "TransferTestSupport.h"

#include "net/DataUploader.h"

#include <cctype>
#include <chrono>
#include <gtest/gtest.h>

using namespace transfertest;

namespace {

// Percent-encodes everything but letters and digits, so a reply survives the trip inside a query:
// "OK 1234 bytes" becomes "OK%201234%20bytes". The unsigned char matters, since isalnum is
// undefined for negative values.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c))
            out += char(c);
        else
            out += wxString::Format("%%%02X", c).ToStdString();
    }
    return out;
}

class DataUploaderTest : public RecordingSiteTest {
protected:
    // The upload script's address, which carries a query of its own.
    static wxString Script(const std::string& query)
    {
        return wxString::FromUTF8(site->Url("record.php?" + query));
    }

    testsupport::ForbidDialogs noDialogs;
};

TEST_F(DataUploaderTest, JudgesTheScriptsAnswer)
{
    // Success needs a reply beginning with OK, and more text may follow. Refused authorization is
    // recognised in both spellings listed, while an HTML page counts as a script error although
    // the transfer itself worked.
    const struct {
        const char* reply;
        int code;
    } cases[] = {
        {"OK", DataUploader::kUploaded},
        {"OK 1234 bytes", DataUploader::kUploaded},
        {"ERROR: not authorized", DataUploader::kNotAuthorized},
        {"ERROR Not Authorized for this room", DataUploader::kNotAuthorized},
        {"ERROR: disk full", DataUploader::kScriptError},
        {"", DataUploader::kScriptError},                 // a blank page stored nothing
        {"<html>Welcome</html>", DataUploader::kScriptError},
        {"error: lower case", DataUploader::kScriptError},
    };
    const std::string block = Pattern(3000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        ResetRecords(*site);
        testsupport::ProgramLogFile log;
        DataUploader uploader;
        uploader.SetTarget(Script("reply=" + Escaped(c.reply)), "host", "pw");
        EXPECT_EQ(uploader.Upload(block.data(), block.size(), "dir=ev%2Fnframes&deleteOld=1&from=7", false), c.code);
        // An error reported by the script is final: one request, unlike the failed transfers in
        // RetriesOnceAfterASecond.
        EXPECT_EQ(RecordedCount(*site), 1);
        if (c.code == DataUploader::kUploaded)
            EXPECT_EQ(log.Text(), "");
        else
            EXPECT_NE(log.Text().find(c.reply), std::string::npos) << log.Text();
    }
}

TEST_F(DataUploaderTest, LogsNoCodeOrLoginOfTheUploadAddress)
{
    // Both replies make the upload fail, because a successful one logs nothing and would leave
    // nothing to inspect.
    for (const char* reply : {"ERROR: not authorized", "<html>Welcome</html>"}) {
        SCOPED_TRACE(reply);
        testsupport::ProgramLogFile log;
        DataUploader uploader;
        wxString address = Script("id=7&code=Upload-Code-4&reply=" + Escaped(reply));
        // Puts a login into the address itself, so a password sits before the host and a code sits
        // in the query. SetTarget therefore gets an empty user and password.
        address.Replace("http://", "http://host:Url-Pass-6@");
        uploader.SetTarget(address, "", "");
        EXPECT_NE(uploader.Upload("abc", 3, "dir=a&from=7", false), DataUploader::kUploaded);
        // The script name must still appear, which shows that the log does mention the address and
        // the secrets were cut out of it.
        EXPECT_NE(log.Text().find("record.php"), std::string::npos) << log.Text();
        for (const char* secret : {"Upload-Code-4", "Url-Pass-6"})
            EXPECT_EQ(log.Text().find(secret), std::string::npos) << log.Text();
    }
}

TEST_F(DataUploaderTest, PostsTheBlockAsTheUserfilePart)
{
    // The explicit length 3 keeps the leading zero byte; without it the string would end there and
    // be empty. The zero and 0xff bytes show that the block travels as binary.
    const std::string block = std::string("\0\x01\xff", 3) + Pattern(40000);
    DataUploader uploader;
    uploader.SetTarget(Script("id=1"), "host", "pw");
    ASSERT_EQ(uploader.Upload(block.data(), block.size(), "dir=a&deleteOld=0&from=2&isKeyframe=1", false), 0);
    // The upload's parameters are joined with & to the query the address already has.
    EXPECT_EQ(Recorded(*site, 1, "query"), "id=1&dir=a&deleteOld=0&from=2&isKeyframe=1");
    EXPECT_NE(Recorded(*site, 1, "headers").find("Authorization: Basic aG9zdDpwdw=="), std::string::npos);
    std::string headers, content;
    ASSERT_TRUE(ParseFormPart(Recorded(*site, 1, "body"), headers, content));
    EXPECT_NE(headers.find("name=\"userfile\"; filename=\"temp.tmp\""), std::string::npos);
    EXPECT_EQ(content, block);
}

TEST_F(DataUploaderTest, EmptyBlockIsNotSent)
{
    DataUploader uploader;
    uploader.SetTarget(Script("x=1"), "", "");
    // An empty block reports success in both modes without a request, and Close still succeeds
    // afterwards.
    EXPECT_EQ(uploader.Upload("", 0, "dir=a", false), 0);
    EXPECT_EQ(uploader.Upload("", 0, "dir=a", true), 0);
    EXPECT_EQ(RecordedCount(*site), 0);
    EXPECT_TRUE(uploader.Close());
}

TEST_F(DataUploaderTest, RetriesOnceAfterASecond)
{
    using Clock = std::chrono::steady_clock;
    {
        // Refused twice: a failed transfer.
        DataUploader uploader;
        uploader.SetTarget(Script("status=401"), "host", "wrong");
        const auto start = Clock::now();
        EXPECT_EQ(uploader.Upload("abc", 3, "dir=a", false), DataUploader::kTransferFailed);
        // Only a lower bound is checked, so a slow machine cannot break the test. The steady clock
        // ignores changes to the system time.
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1000));
        EXPECT_EQ(RecordedCount(*site), 2);
    }
    ResetRecords(*site);
    {
        // The first post times out, the second goes through.
        TotalTimeout timeout(1);
        DataUploader uploader;
        // The three-second delay exceeds the one-second limit, and slowfirst confines it to the
        // first post.
        uploader.SetTarget(Script("sleep=3&slowfirst=1"), "host", "pw");
        EXPECT_EQ(uploader.Upload("abc", 3, "dir=a", false), DataUploader::kUploaded);
        // The post that timed out had already reached the site, so it counts as well.
        EXPECT_EQ(RecordedCount(*site), 2);
        // The retry has to send the block again from its start, not an empty or partial body.
        EXPECT_EQ(Recorded(*site, 2, "body").find("abc") != std::string::npos, true);
    }
}

TEST_F(DataUploaderTest, AsynchronousResultComesWithTheNextCall)
{
    DataUploader uploader;
    uploader.SetTarget(Script("reply=ERROR%20quota"), "host", "pw");
    testsupport::ProgramLogFile log;
    // Returns 0 before the script's answer is known; the error surfaces in Stop, which returns it
    // as well as having it logged.
    EXPECT_EQ(uploader.Upload("abc", 3, "dir=a", true), 0);
    EXPECT_EQ(uploader.Stop(), DataUploader::kScriptError);
    EXPECT_NE(log.Text().find("Upload thread returns error"), std::string::npos);

    DataUploader good;
    good.SetTarget(Script("reply=OK"), "host", "pw");
    EXPECT_EQ(good.Upload("abc", 3, "dir=a", true), 0);
    // This call returns the outcome of the first block, and Stop below returns that of the second.
    EXPECT_EQ(good.Upload("defg", 4, "dir=b", true), 0);
    EXPECT_EQ(good.Stop(), 0);
    EXPECT_TRUE(good.Close());
}

}  // namespace
