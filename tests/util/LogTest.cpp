/*
 * Checks logging and error reports by what they leave behind: lines in a file and messages
 * captured in place of boxes. The fixture names a log file in a folder of its own, and Lines and
 * Text turn that file into message texts without their dates. Report tests look at both sides,
 * since a report has to be shown and logged. The remaining tests cover the form and length of
 * lines, the end of the process and several threads writing at once.
 */
#include "util/Log.h"
#include "util/ReportBox.h"

#include "support/ErrorCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <wx/log.h>
#include <wx/regex.h>

using namespace testsupport;

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        capture_ = std::make_unique<ErrorCapture>();
        // Lets every level through, so a message missing from the capture was not dropped by the
        // toolkit's level.
        wxLog::SetLogLevel(wxLOG_Max);
        path_ = dir_.File("dravo.log");
        SetLogFile(path_);
        // The switch is global and outlives a test that turns it on, so each test starts by
        // turning it off.
        SetVerboseLog(false);
    }
    void TearDown() override
    {
        capture_.reset();
        SetLogFile("");
    }
    // Reads the file afresh on each call. A last line without a line break still counts: "a\nb"
    // gives "a" and "b".
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::string all = ReadBytes(path_);
        size_t pos = 0;
        while (pos < all.size()) {
            size_t nl = all.find('\n', pos);
            if (nl == std::string::npos)
                nl = all.size();
            lines.push_back(all.substr(pos, nl - pos));
            pos = nl + 1;
        }
        return lines;
    }
    // The text of a log line after its date and time.
    static std::string Text(const std::string& line) { return line.size() > 18 ? line.substr(18) : ""; }

    TempDir dir_;
    std::string path_;
    std::unique_ptr<ErrorCapture> capture_;
};

TEST_F(LogTest, EachMessageIsOneDatedLine)
{
    Log("first %d", 1);
    AppendLog("second");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The pattern covers 18 characters, 8 for the date, 8 for the time and 2 spaces, which is what
    // Text cuts off. A change of the date format has to change both.
    wxRegEx dated("^[0-1][0-9]/[0-3][0-9]/[0-9][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] ");
    for (const auto& l : lines)
        EXPECT_TRUE(dated.Matches(wxString(l))) << l;
    EXPECT_EQ(Text(lines[0]), "first 1");
    EXPECT_EQ(Text(lines[1]), "second");
}

TEST_F(LogTest, EmptyPathWritesNothing)
{
    SetLogFile("");
    Log("x");
    // SetUp had already named this path, so the check also shows that naming a log file does not
    // create it.
    EXPECT_FALSE(FileExists(path_));
}

TEST_F(LogTest, VerboseOnlyWhenSwitchedOn)
{
    LogVerbose("hidden");
    EXPECT_FALSE(FileExists(path_));
    SetVerboseLog(true);
    LogVerbose("Verbose output is on");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Text(lines[0]), "Verbose output is on");
}

TEST_F(LogTest, LongLinesAreKeptNotDropped)
{
    // A line of 8192 characters is kept whole. The one of 20000 keeps its first 8192 and gains a
    // 6-character mark, 8198 in all.
    struct Case {
        size_t length;
        bool cut;
    } cases[] = {{1023, false}, {1024, false}, {8192, false}, {20000, true}};
    for (const auto& c : cases) {
        // Each length starts without a file, so exactly one line is expected, and logging has to
        // create the file again under the same path.
        std::remove(path_.c_str());
        AppendLog(wxString('a', c.length));
        auto lines = Lines();
        ASSERT_EQ(lines.size(), 1u) << c.length;
        std::string text = Text(lines[0]);
        if (c.cut) {
            EXPECT_EQ(text, std::string(8192, 'a') + " [...]");
        } else {
            EXPECT_EQ(text, std::string(c.length, 'a'));
        }
    }
}

TEST_F(LogTest, NonAsciiIsWrittenAsUtf8)
{
    AppendLog(wxString::FromUTF8("Grüße \xF0\x9F\x98\x80"));
    EXPECT_EQ(Text(Lines().at(0)), "Grüße \xF0\x9F\x98\x80");
}

TEST_F(LogTest, ReportErrorShowsAndLogsWithoutSecondFormatting)
{
    // The argument holds percent signs on purpose: formatting the finished text a second time
    // would take them for format specifiers.
    ReportError("Couldn't open '%s'.", "http://host/a%20b%s");
    // Brings out what the toolkit still holds, so a report sent twice would be counted.
    wxLog::FlushActive();
    ASSERT_EQ(capture_->errors.size(), 1u);
    EXPECT_EQ(capture_->errors[0], "Couldn't open 'http://host/a%20b%s'.");
    EXPECT_EQ(Text(Lines().at(0)), "Couldn't open 'http://host/a%20b%s'.");
}

// A wxLogNull around a toolkit call quiets the toolkit's message, never the
// program's report of the failure, and stays in force after it.
TEST_F(LogTest, AReportIsShownInsideAQuietedToolkitCall)
{
    {
        wxLogNull quiet;
        wxLogError("%s", "the toolkit's own message");
        ReportError("Couldn't write to file '%s'.", "/no/such/folder/a.mp3");
        // If the report lifted the quiet and did not put it back, this message would show up as a
        // second captured error.
        wxLogError("%s", "another of the toolkit's");
        wxLog::FlushActive();
    }
    EXPECT_EQ(capture_->errors, std::vector<wxString>{"Couldn't write to file '/no/such/folder/a.mp3'."});
    EXPECT_EQ(Text(Lines().at(0)), "Couldn't write to file '/no/such/folder/a.mp3'.");
}

// The causes a task reported and its general line make one report, logged
// once each; a task that ends without a general line passes its causes on as
// they came; a failure that happened on its own is never held back.
TEST_F(LogTest, GatheredCausesJoinTheTasksLineInOneReport)
{
    struct Case {
        const char* name;
        std::vector<const char*> causes;
        const char* general;  // or none: the task ended without one
        std::vector<std::string> reported;
    };
    const Case cases[] = {
        {"causes, then the task fails", {"Couldn't set meeting data.\nERROR: refused", "Couldn't write host file."},
         "Couldn't start meeting", {"Couldn't start meeting\nCouldn't set meeting data.\nERROR: refused\nCouldn't write host file."}},
        {"the task fails without a cause", {}, "Couldn't import 'week1.html'", {"Couldn't import 'week1.html'"}},
        {"causes, no general line", {"Couldn't find directory 'a_files/'.", "second"}, nullptr,
         {"Couldn't find directory 'a_files/'.", "second"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before switched logging off and removed the file, so the path is set again.
        SetLogFile(path_);
        capture_->errors.clear();
        {
            // The scope has to close before the results are compared: without a general line, the
            // causes are handed on only when this object ends.
            ReportGather reports;
            for (const char* cause : c.causes)
                ReportErrorText(cause);
            EXPECT_TRUE(capture_->errors.empty()) << "held while the task runs";
            if (c.general)
                reports.Fail(c.general);
        }
        std::vector<std::string> reported;
        for (const wxString& text : capture_->errors)
            reported.push_back(text.utf8_string());
        EXPECT_EQ(reported, c.reported);
        // One entry for each cause and one for the general line, plus the line breaks inside
        // causes. In the first case that is 2 + 1 entries and 1 break, so 4 lines in the file.
        const size_t logged = c.causes.size() + (c.general ? 1 : 0);
        size_t lines = 0;
        for (const char* cause : c.causes)
            lines += std::count(cause, cause + strlen(cause), '\n');
        EXPECT_EQ(Lines().size(), logged + lines);
        SetLogFile("");
        std::remove(path_.c_str());
    }

    capture_->errors.clear();
    // Still alive during the checks below, so the one captured error shows that an unasked report
    // passes a gathering by.
    ReportGather reports;
    ReportErrorText("The viewer ended at once.", ReportWhen::Unasked);
    ASSERT_EQ(capture_->errors.size(), 1u);
    EXPECT_EQ(capture_->errors[0], "The viewer ended at once.");
}

TEST_F(LogTest, FatalErrorLogsThenEndsTheProcess)
{
    // The process that ends is a child. It inherits the log path set in SetUp, which is why its
    // line can be read here.
    EXPECT_DEATH(FatalError("Couldn't create temp directory '%s'.", "/x"), "");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Text(lines[0]), "Couldn't create temp directory '/x'.");
}

TEST_F(LogTest, LinesFromManyThreadsStayWhole)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                Log("thread %d line %d %s", t, i, wxString('x', 500));
        });
    // The writers must be finished before the file is read, and destroying a thread that was not
    // joined would end the program.
    for (auto& th : threads)
        th.join();
    auto lines = Lines();
    // 4 threads with 200 messages each. Lost or joined lines lower the count; torn ones fail the
    // pattern below.
    ASSERT_EQ(lines.size(), 800u);
    wxRegEx whole("^thread [0-3] line [0-9]+ x{500}$", wxRE_ADVANCED);
    for (const auto& l : lines)
        ASSERT_TRUE(whole.Matches(wxString(Text(l)))) << l;
}

}  // namespace
