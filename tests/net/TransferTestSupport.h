// Fixtures of the transfer tests: the recording PHP site, the byte pattern of
// its downloads and the answer to the resume prompt.
#pragma once

#include "net/SitePrompts.h"
#include "support/PhpServer.h"
#include "support/ProgramLogFile.h"
#include "support/TestSupport.h"
#include "support/WxGuiTest.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace transfertest {

// The user agent every transfer test program starts the client with.
extern const char kUserAgent[];

// A PHP server on a fresh document root holding the scripts of tests/net/www,
// with the raw body of every request readable (form posts included).
std::unique_ptr<testsupport::PhpServer> StartRecordingSite();

// What record.php stored about request n (1 for the first): "method",
// "query", "headers", "body".
std::string Recorded(const testsupport::PhpServer& site, int n, const std::string& what);
int RecordedCount(const testsupport::PhpServer& site);
// Forgets what was recorded and the download counter.
void ResetRecords(const testsupport::PhpServer& site);

// Tests against one recording site shared by the whole suite: the transfer
// layer and the site come up before the first test, and each test starts with
// nothing recorded.
class RecordingSiteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static testsupport::PhpServer* site;
};

// size bytes of download.php's pattern: byte i is i % 251.
std::string Pattern(size_t size);

// The bytes of the one file part of a multipart/form-data body, with the
// part's header lines; false when the body is not one well-formed part.
bool ParseFormPart(const std::string& body, std::string& partHeaders, std::string& content);

// While it lives, answers the one resume question expected with yes after
// running action (which may change the settings the next attempt uses), and
// checks the question's text; at its end, checks that it was asked.
class ResumeAnswer : public SitePrompts {
public:
    explicit ResumeAnswer(bool yes, std::function<void()> action = {});
    ~ResumeAnswer() override;
    bool AskYesNo(const wxString& question, const wxString& caption) override;
    std::unique_ptr<SiteProgress> OpenProgress(const wxString&, const wxString&, int) override { return nullptr; }

private:
    bool yes_;
    std::function<void()> action_;
    int asked_ = 0;
    ScopedSitePrompts installed_{*this};
};

// Sets the total time-out for its lifetime.
class TotalTimeout {
public:
    explicit TotalTimeout(int seconds);
    ~TotalTimeout();

private:
    int old_;
};

}  // namespace transfertest
