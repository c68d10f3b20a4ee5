/*
 * Sets up a PHP document root, reads back what its scripts leave under records, and supplies
 * scoped helpers around UrlTransfer settings and the resume prompt. RecordingSiteTest keeps one
 * server in a static pointer for the whole suite, so SetUp must clear the records or request
 * numbers would run on from the previous test. ResumeAnswer and TotalTimeout do their final work
 * in their destructors, so their scope decides when the check or the restore happens.
 */
#include "TransferTestSupport.h"

#include "net/UrlTransfer.h"
#include "util/Log.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace transfertest {

const char kUserAgent[] = "Olvessa Dravo/2.0.31.0 (Linux test)";

std::unique_ptr<testsupport::PhpServer> StartRecordingSite()
{
    auto site = std::make_unique<testsupport::PhpServer>();
    for (const auto& entry : fs::directory_iterator(testsupport::SourceDir() + "/tests/net/www"))
        fs::copy_file(entry.path(), fs::path(site->DocRoot()) / entry.path().filename());
    site->SetIni("enable_post_data_reading", "0");
    site->SetIni("output_buffering", "0");
    if (!site->Start())
        return nullptr;
    return site;
}

std::string Recorded(const testsupport::PhpServer& site, int n, const std::string& what)
{
    return testsupport::ReadBytes(site.DocRoot() + "/records/" + std::to_string(n) + "." + what);
}

int RecordedCount(const testsupport::PhpServer& site)
{
    // Text without a leading number, empty text included, counts as 0.
    return std::atoi(testsupport::ReadBytes(site.DocRoot() + "/records/count").c_str());
}

void ResetRecords(const testsupport::PhpServer& site)
{
    std::error_code ignored;
    fs::remove_all(site.DocRoot() + "/records", ignored);
    fs::remove(site.DocRoot() + "/download.count", ignored);
}

testsupport::PhpServer* RecordingSiteTest::site = nullptr;

void RecordingSiteTest::SetUpTestSuite()
{
    UrlTransfer::GlobalInit(kUserAgent);
    // A failed start leaves null here, which SetUp turns into a failure of each test.
    site = StartRecordingSite().release();
}

void RecordingSiteTest::TearDownTestSuite()
{
    delete site;
    site = nullptr;
    UrlTransfer::GlobalCleanup();
}

void RecordingSiteTest::SetUp()
{
    ASSERT_TRUE(site) << "php -S did not start";
    ResetRecords(*site);
}

std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    // 251 is not a divisor of a power of two, so byte 256 is 5, not 0, and a block misplaced by
    // 256 bytes shows up.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

bool ParseFormPart(const std::string& body, std::string& partHeaders, std::string& content)
{
    const size_t lineEnd = body.find("\r\n");
    if (body.compare(0, 2, "--") != 0 || lineEnd == std::string::npos)
        return false;
    const std::string boundary = body.substr(0, lineEnd);
    const size_t headersEnd = body.find("\r\n\r\n", lineEnd);
    // The boundary keeps its leading dashes. For "--B\r\nH: v\r\n\r\nabc\r\n--B--\r\n", lineEnd is
    // 3, headersEnd 9 and closing 9 of the 25 bytes, so content is 25 - 9 - 9 - 4 = 3 bytes from
    // offset 13.
    const std::string closing = "\r\n" + boundary + "--\r\n";
    if (headersEnd == std::string::npos || body.size() < closing.size() ||
        body.compare(body.size() - closing.size(), closing.size(), closing) != 0)
        return false;
    partHeaders = body.substr(lineEnd + 2, headersEnd - lineEnd - 2);
    content = body.substr(headersEnd + 4, body.size() - closing.size() - headersEnd - 4);
    return true;
}

ResumeAnswer::ResumeAnswer(bool yes, std::function<void()> action) : yes_(yes), action_(std::move(action)) {}

ResumeAnswer::~ResumeAnswer() { EXPECT_EQ(asked_, 1) << "the resume question"; }

bool ResumeAnswer::AskYesNo(const wxString& question, const wxString& caption)
{
    ++asked_;
    EXPECT_EQ(caption, "Confirmation");
    EXPECT_TRUE(question.StartsWith("Operation is interrupted because of an error.\nError="));
    EXPECT_TRUE(question.EndsWith("\nDo you want to resume?"));
    // The action runs before the answer is returned, so its changes are in place when the caller
    // goes on.
    if (action_)
        action_();
    return yes_;
}

TotalTimeout::TotalTimeout(int seconds) : old_(UrlTransfer::GetTotalTimeout())
{
    UrlTransfer::SetTotalTimeout(seconds);
}

TotalTimeout::~TotalTimeout() { UrlTransfer::SetTotalTimeout(old_); }

}  // namespace transfertest
