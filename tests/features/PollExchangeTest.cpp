// The poll exchange as the main window runs it, against a test site with the
// deployed event and poll scripts: question and answers posted through the
// real event script, the results window counting them, EndQuestion and
// SendResults stored. Then the results window's replies through a recording
// script, a stopped server, the close box, and the poll script's refusals.
#include "PollTestSupport.h"
#include "features/NPollResultsDlg.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/MeetingEventContent.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/SiteConnection.h"
#include "support/ErrorCapture.h"
#include "support/ProgramLogFile.h"
#include "support/ScriptedSitePrompts.h"
#include "support/TestSite.h"
#include "xml/XmlDocument.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace polltest;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

// Path below the site's root. It goes into both site.Path, for files on disk, and site.Url, for
// requests, so the two stay in step.
const char kMeeting[] = "nmeetings/mt1";
// Serves as the window's title and as the title AnswerDialogs lets through. If the two differed,
// the hook would take the results window for an unexpected dialog and answer it with wxID_CANCEL
// before it was shown.
const char kResultsCaption[] = "Polling/Quiz Results";

// Destroy() on a top-level window defers the deletion to the event loop, so events still queued
// for the window do not reach a freed object. A reset pointer therefore does not mean that the
// window is already gone.
struct DialogDeleter {
    void operator()(wxDialog* dialog) const { dialog->Destroy(); }
};
using ResultsPtr = std::unique_ptr<NPollResultsDlg, DialogDeleter>;

ResultsPtr MakeResults()
{
    return ResultsPtr(new NPollResultsDlg(nullptr, 11200, kResultsCaption));
}

// correct is a zero-based position in answers, or -1 when the question has no correct answer; 2
// shows as "C" in the window.
PollQuestion MakeQuestion(int32_t id, const std::string& text, std::vector<std::string> answers, int correct)
{
    PollQuestion question;
    question.id = id;
    question.text = wxString::FromUTF8(text);
    question.name = question.text.Left(32);
    for (const std::string& answer : answers)
        question.choices.Add(wxString::FromUTF8(answer));
    question.correct = correct;
    return question;
}

// GetLabelText takes out mnemonic markers and turns "&&" into "&", so the tests compare the text a
// user sees, not the escaped label.
std::string Label(const wxStaticText* text) { return text->GetLabelText().utf8_string(); }

// Joins the two sides of a poll. Post sends events through the global event context into the
// meeting's event folder, while the results window reads the counts back through connection and
// meeting. StartMeeting must run before Post or PollReply, since it writes the scripts and sets
// that context.
class PollExchangeTest : public ::testing::Test {
protected:
    // Runs once, before the first fixture object and its UrlTransfer member are built; the
    // matching cleanup runs after the last fixture is gone.
    static void SetUpTestSuite() { UrlTransfer::GlobalInit("quorvex-test"); }
    static void TearDownTestSuite() { UrlTransfer::GlobalCleanup(); }

    void SetUp() override
    {
        // These settings are program-wide and outlive a test, so they are set afresh here instead
        // of relying on what an earlier test left.
        SiteScriptVersion = "2.0.31.0";
        SitePhpExtension = "php";
        CombinedScriptMode = true;
        ASSERT_TRUE(site.Start(false)) << site.Error();
    }
    void TearDown() override
    {
        // The context holds the address of the events member, which dies with the fixture.
        // TearDown runs before the destructor, so the pointer is dropped while it is still valid.
        SetEventContext(nullptr, "", "", "");
        CombinedScriptMode = true;
    }

    // A running meeting at kMeeting whose events go to "evt".
    void StartMeeting()
    {
        ASSERT_TRUE(site.WriteStub(kMeeting));
        ASSERT_TRUE(WriteBytes(site.Path(std::string(kMeeting) + "/nmhost.php"),
                               testsupport::MeetingHostScript("42")));
        // The sender's folder "evt" and key must match those given to meeting below. With another
        // folder the window would poll a place where no answers are posted.
        SetEventContext(&events, "42",
                        wxString::FromUTF8(site.Url(std::string(kMeeting) + "/" + site.StubName() + "?s=npostevent")),
                        "evt", testsupport::kTestMeetingKey);
        meeting.SetFolderURL(wxString::FromUTF8(site.Url(kMeeting)));
        meeting.SetEventFolder("evt");
        meeting.SetHostKey(testsupport::kTestMeetingKey);
    }

    // Takes an rvalue so a test can build the event in the call. from is the participant's number,
    // which the count depends on: a second answer from the same number replaces the first. It is
    // left empty for events that are not a participant's.
    void Post(MeetingEvent&& event, const char* from = "")
    {
        EXPECT_TRUE(event.Send("", from, "")) << event.GetLastReply().utf8_string();
    }

    // Writes a file of the site, making its folders.
    bool WriteSiteFile(const std::string& relative, const std::string& bytes)
    {
        // A folder that already exists is no error here. A real failure is not checked at this
        // point but shows when the file below cannot be written.
        std::error_code ec;
        fs::create_directories(fs::path(site.Path(relative)).parent_path(), ec);
        return WriteBytes(site.Path(relative), bytes);
    }

    // Asks the deployed poll script directly, without the results window. query goes into the
    // address as it stands, so callers must percent-encode it themselves. A failed transfer is
    // recorded as a test failure, but the function still returns what data there is.
    std::string PollReply(const std::string& query)
    {
        UrlTransfer http;
        EXPECT_TRUE(http.Get(wxString::FromUTF8(site.Url(std::string(kMeeting) + "/" + site.StubName() +
                                                         "?s=ngetpolls&" + query + "&key=" +
                                                         testsupport::kTestMeetingKey)),
                             false));
        size_t size = 0;
        const char* data = http.GetResponseData(size);
        // With no data the pointer may be null, and a std::string must not be built from a null
        // pointer, so the reply becomes an empty string.
        return data ? std::string(data, size) : std::string();
    }

    // Declared first and so destroyed last, after the transfer, connection and meeting that refer
    // to it.
    testsupport::TestSite site;
    UrlTransfer events;
    SiteConnection connection;
    NMeetingInfoDlg meeting{nullptr};
};

// Of the eight answers posted, three count: 101 ends on C after changing from A, 102 chose B and
// 103 chose C. That gives A=0, B=1, C=2 and a total of 3. The answers to question 99, the position
// 4 in a question of three answers and the -1 all stay out.
TEST_F(PollExchangeTest, AnswersPostedThroughTheEventScriptAreCountedAndTheEndIsStored)
{
    StartMeeting();
    const PollQuestion old = MakeQuestion(99, "Old?", {"x", "y"}, -1);
    const PollQuestion question = MakeQuestion(1234, "Lunch today?", {"Pizza", "Soup", "Salad"}, 2);
    Post(SendQuestionEvent(old));
    Post(SendAnswerEvent(99, 1), "101");  // an answer to the earlier question
    Post(SendQuestionEvent(question));
    Post(SendAnswerEvent(1234, 0), "101");
    Post(SendAnswerEvent(1234, 1), "102");
    Post(SendAnswerEvent(1234, 2), "101");  // 101 changes his answer
    Post(SendAnswerEvent(1234, 2), "103");
    Post(SendAnswerEvent(99, 0), "104");    // wrong question
    Post(SendAnswerEvent(1234, 4), "105");  // no such answer
    Post(SendAnswerEvent(1234, -1), "106");

    ResultsPtr results = MakeResults();
    results->SetQuestion(question, true);
    results->SetSiteConnection(&connection);
    results->SetMeeting(&meeting);
    // With no scripted answers, a modal dialog other than the results window fails the test
    // instead of blocking it.
    AnswerDialogs others({kResultsCaption}, {});
    // The checks are queued before ShowModal and run inside its loop, while the window is polling.
    // The click on OK at the end is what lets ShowModal return; without it the test would hang.
    const int code = ShowAndAct(results.get(), [&] {
        EXPECT_TRUE(WaitFor([&] { return Label(results->respondedLine) == "3"; }));
        EXPECT_EQ(0, results->bars[0]->GetValue());
        // Percentages are cut, not rounded: 100 x 1 / 3 gives 33 and 100 x 2 / 3 gives 66, so the
        // bars need not add up to 100.
        EXPECT_EQ(33, results->bars[1]->GetValue());
        EXPECT_EQ(66, results->bars[2]->GetValue());
        EXPECT_EQ("0\n0%", Label(results->countLines[0]));
        EXPECT_EQ("1\n33%", Label(results->countLines[1]));
        EXPECT_EQ("2\n66%", Label(results->countLines[2]));
        EXPECT_EQ("Correct answer:", Label(results->correctCaption));
        EXPECT_EQ("C", Label(results->correctLetter));
        Screenshot(results.get(), "results");
        Click(results->okButton, wxEVT_BUTTON);
    });
    EXPECT_EQ(wxID_OK, code);
    EXPECT_FALSE(results->IsPolling());

    // What the main window does after the window has closed.
    Post(EndQuestionEvent());
    // The counts have five places whatever the number of answers; the places for D and E are 0
    // here.
    Post(SendResultsEvent(question.id, results->GetRespondedCount(), {0, 1, 2, 0, 0}, question.correct));
    EXPECT_EQ(3, results->GetRespondedCount());
    EXPECT_EQ((std::array<int32_t, 5>{0, 1, 2, 0, 0}), results->GetCounts());
    Post(SendAnswerEvent(1234, 0), "107");  // too late
    // Same numbers as before the question ended: the answer from 107 came after EndQuestion and is
    // not added to A.
    EXPECT_EQ("total=3&a=0&b=1&c=2&d=0&e=0", PollReply("evtdir=evt"));

    const std::string list = ReadBytes(site.Path(std::string(kMeeting) + "/evt/nevents.xml"));
    XmlDocument document;
    ASSERT_TRUE(XmlParseDocumentUtf8(list.data(), list.size(), document)) << list;
    std::vector<std::unique_ptr<MeetingEvent>> stored;
    const XmlNode eventList = document.GetRoot().FindElement(L"eventlist");
    for (unsigned i = 0; i < eventList.GetChildCount(); ++i) {
        const XmlNode node = eventList.GetChild(i);
        ASSERT_TRUE(node.FindAttribute(L"type")) << i;
        stored.push_back(CreateMeetingEvent(XmlAttribute(node.FindAttribute(L"type")).GetValue()));
        ASSERT_TRUE(stored.back());
        stored.back()->ReadXml(node);
    }
    // Keeps size() - 3 below from wrapping round, as size() is unsigned.
    ASSERT_GE(stored.size(), 3u);
    // The late answer from 107 is still stored, as the last event, so EndQuestion is third from
    // the end and SendResults second. The lateness matters to the counting, not to the storing.
    EXPECT_EQ(std::wstring(L"EndQuestion"), std::wstring(stored[stored.size() - 3]->GetType()));
    const auto* sent = dynamic_cast<const SendResultsEvent*>(stored[stored.size() - 2].get());
    ASSERT_TRUE(sent);
    EXPECT_EQ(1234, sent->questionId);
    EXPECT_EQ(3, sent->total);
    EXPECT_EQ((std::array<int32_t, 5>{0, 1, 2, 0, 0}), sent->counts);
    EXPECT_EQ(2, sent->correct);
}

TEST_F(PollExchangeTest, ThePollScriptRefusesFoldersOutsideTheMeeting)
{
    StartMeeting();
    // Shows that the address and key work and that a missing list counts as zero, so the errors
    // below come from the evtdir value alone.
    EXPECT_EQ("total=0&a=0&b=0&c=0&d=0&e=0", PollReply("evtdir=evt"));  // no list yet
    testsupport::TempDir outside;
    ASSERT_TRUE(WriteBytes(outside.File("nevents.xml"), "<eventlist/>"));
    // The link's name lies inside the meeting but its target does not, and the target holds a
    // well-formed list, so the refusal cannot come from a missing or broken file.
    fs::create_symlink(outside.Path(), site.Path(std::string(kMeeting) + "/away"));
    ASSERT_TRUE(WriteSiteFile(std::string(kMeeting) + "/bad/nevents.xml", "<eventlist><event"));
    // The meeting's host script, a file, under the random name the site gave it.
    const std::string hostScript = fs::path(testsupport::KeyedFile(site.Path(kMeeting), "nmhost.php")).filename().string();
    for (const std::string& query : {std::string("evtdir=.."), std::string("evtdir=%2Ftmp"),
                                     std::string("evtdir=evt%2F..%2F.."), std::string("evtdir="),
                                     std::string("evtdir=away"), std::string("evtdir=bad"), "evtdir=" + hostScript}) {
        SCOPED_TRACE(query);
        // rfind with position 0 looks at the start of the string alone, so this means "begins with
        // ERROR: ".
        EXPECT_EQ(0u, PollReply(query).rfind("ERROR: ", 0)) << PollReply(query);
    }
}

TEST_F(PollExchangeTest, QuestionLinesAreShortenedAndUnusedAnswersLeftAlone)
{
    ResultsPtr results = MakeResults();
    const std::string sixty(60, 'q');
    const std::string thirtyOne(31, 'a');
    results->SetQuestion(MakeQuestion(1, sixty, {thirtyOne, "b & c"}, -1), true);
    EXPECT_EQ(sixty.substr(0, 48) + "...", Label(results->questionLine));
    EXPECT_EQ(thirtyOne.substr(0, 30) + "...", Label(results->answerLines[0]));
    EXPECT_EQ("b & c", Label(results->answerLines[1]));
    EXPECT_EQ("", Label(results->correctCaption));
    EXPECT_EQ("", Label(results->correctLetter));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(i < 2, results->bars[i]->IsEnabled()) << i;
    EXPECT_EQ("", Label(results->answerLines[2]));
}

// The results window's replies, each table row served in turn by a recording
// poll script (the last reply repeats), for a question of the row's answers.
TEST_F(PollExchangeTest, RepliesDriveTheBarsOrStopThePolling)
{
    const char kRecorder[] = R"(<?php
@mkdir(__DIR__ . '/q');
$n = count(glob(__DIR__ . '/q/*')) + 1;
file_put_contents(__DIR__ . "/q/$n", $_SERVER['QUERY_STRING'] . ' key=' . (isset($_POST['key']) ? $_POST['key'] : ''));
$replies = explode("\n", file_get_contents(__DIR__ . '/replies.txt'));
echo $replies[min($n, count($replies)) - 1];
)";
    const struct {
        const char* name;
        std::vector<std::string> replies;
        int answers;
        bool stops;
        const char* responded;
        // Expected after the last reply. A reply that stops early leaves the later counts alone,
        // but the bars follow the new total: after five counts of 1 out of 5, "total=4&a=1" moves
        // all five bars from 20 to 25.
        std::vector<int> bars;
        std::vector<std::string> lines;
    } cases[] = {
        {"nobody yet", {"total=0&a=0&b=0&c=0&d=0&e=0"}, 5, false, "0", {0, 0, 0, 0, 0},
         {"0\n0%", "0\n0%", "0\n0%", "0\n0%", "0\n0%"}},
        {"one and two of three", {"total=3&a=1&b=2&c=0&d=0&e=0"}, 3, false, "3", {33, 66, 0, 0, 0},
         {"1\n33%", "2\n66%", "0\n0%", "", ""}},
        {"only total and A", {"total=5&a=1&b=1&c=1&d=1&e=1", "total=4&a=1"}, 5, false, "4", {25, 25, 25, 25, 25},
         {"1\n25%", "1\n25%", "1\n25%", "1\n25%", "1\n25%"}},
        {"total after other text", {"total=2&a=1&b=1&c=0&d=0&e=0", "note total=9&a=9"}, 2, false, "2", {50, 50, 0, 0, 0},
         {"1\n50%", "1\n50%", "", "", ""}},
        {"two answers: C to E untouched", {"total=2&a=1&b=1&c=5&d=5&e=5"}, 2, false, "2", {50, 50, 0, 0, 0},
         {"1\n50%", "1\n50%", "", "", ""}},
        {"counts out of range", {"total=3&a=-5&b=2147483647&c=99999999999&d=3&e=1"}, 5, false, "3",
         {0, 100, 100, 100, 33}, {"-5\n0%", "2147483647\n100%", "2147483647\n100%", "3\n100%", "1\n33%"}},
        {"ERROR", {"total=1&a=1&b=0&c=0&d=0&e=0", "ERROR"}, 2, true, "1", {100, 0, 0, 0, 0},
         {"1\n100%", "0\n0%", "", "", ""}},
    };
    // Makes the window call ngetpolls.php in the meeting's folder directly, which is where the
    // recorder is put, instead of going through the stub with "?s=".
    CombinedScriptMode = false;
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own for each row restarts the request numbers at 1.
        const std::string folder = "rec" + std::to_string(++row);
        ASSERT_TRUE(WriteSiteFile(folder + "/ngetpolls.php", kRecorder));
        // Joined without a final newline, since the script's explode would turn one into an extra,
        // empty last reply.
        std::string replies;
        for (const std::string& reply : c.replies)
            replies += (replies.empty() ? "" : "\n") + reply;
        ASSERT_TRUE(WriteBytes(site.Path(folder + "/replies.txt"), replies));
        const auto requests = [&] {
            // Until the first request comes, q does not exist. With the error code the iterator is
            // then simply at its end and the count is 0; without it the iterator would throw.
            std::error_code ec;
            int n = 0;
            for (const auto& entry : fs::directory_iterator(site.Path(folder + "/q"), ec))
                n += entry.is_regular_file();
            return n;
        };
        meeting.SetFolderURL(wxString::FromUTF8(site.Url(folder)));
        // The blank and the "&" must reach the script escaped, as %20 and %26; a bare "&" would
        // end the evtdir value after "evt x".
        meeting.SetEventFolder("evt x&y");
        meeting.SetHostKey(testsupport::kTestMeetingKey);
        std::vector<std::string> answers;
        for (int i = 0; i < c.answers; ++i)
            answers.push_back("Answer " + std::string(1, char('A' + i)));
        ResultsPtr results = MakeResults();
        results->SetQuestion(MakeQuestion(5, "Which?", answers, -1), true);
        results->SetSiteConnection(&connection);
        results->SetMeeting(&meeting);
        testsupport::ProgramLogFile log;
        testsupport::ErrorCapture errors;
        AnswerDialogs others({kResultsCaption}, {});
        int seen = 0;
        const int code = ShowAndAct(results.get(), [&] {
            // A row that goes on waits for one request beyond its replies, so two replies mean a
            // third request: proof that the last listed reply did not end the polling.
            const int wanted = int(c.replies.size()) + (c.stops ? 0 : 1);
            EXPECT_TRUE(WaitFor([&] {
                return requests() >= wanted && (c.stops ? !results->IsPolling() : results->IsPolling());
            }));
            if (c.stops) {
                // Leaves time for a timer that was still armed to fire, so that seen below would
                // show the extra request.
                RunEventsFor(1500);
                EXPECT_FALSE(results->IsPolling());
            }
            seen = requests();
            Click(results->okButton, wxEVT_BUTTON);
        });
        EXPECT_EQ(wxID_OK, code);
        if (c.stops) {
            EXPECT_EQ(int(c.replies.size()), seen);
        }
        // The key goes in the body, out of the address.
        EXPECT_EQ(std::string("&evtdir=evt%20x%26y key=") + testsupport::kTestMeetingKey,
                  ReadBytes(site.Path(folder + "/q/1")));
        // The pointer keeps the window after ShowModal has returned, so its labels and bars can
        // still be read. After "ERROR" they hold the numbers of the last good reply.
        EXPECT_EQ(c.responded, Label(results->respondedLine));
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c.bars[i], results->bars[i]->GetValue());
            EXPECT_EQ(c.lines[i], Label(results->countLines[i]));
        }
        if (c.stops) {
            EXPECT_EQ(std::vector<wxString>{"Invalid response received. See log file for details."}, errors.errors);
            EXPECT_NE(std::string::npos, log.Text().find("ngetpolls.php returns an invalid response:\nERROR"))
                << log.Text();
        } else {
            EXPECT_TRUE(errors.errors.empty());
        }
    }
}

TEST_F(PollExchangeTest, AStoppedServerAsksToResumeThenReportsAndStops)
{
    StartMeeting();
    ResultsPtr results = MakeResults();
    results->SetQuestion(MakeQuestion(7, "Still there?", {"Yes", "No"}, 0), true);
    results->SetSiteConnection(&connection);
    results->SetMeeting(&meeting);
    testsupport::ProgramLogFile log;
    testsupport::ErrorCapture errors;
    // One prompt is expected and it is answered with false, so the window does not resume and goes
    // on to report the error.
    testsupport::ScriptedSitePrompts prompts({false});
    AnswerDialogs others({kResultsCaption}, {});
    const int code = ShowAndAct(results.get(), [&] {
        // A first good reply comes before the stop, so the failure strikes a poll that is already
        // running and not the window's first request.
        EXPECT_TRUE(WaitFor([&] { return Label(results->respondedLine) == "0" && results->IsPolling(); }));
        site.Stop();
        EXPECT_TRUE(WaitFor([&] { return !errors.errors.empty(); }));
        RunEventsFor(1500);
        EXPECT_FALSE(results->IsPolling());
        Click(results->okButton, wxEVT_BUTTON);
    });
    EXPECT_EQ(wxID_OK, code);
    ASSERT_EQ(1u, prompts.questions.size());
    EXPECT_EQ(0u, prompts.questions[0].rfind("Operation is interrupted because of an error.", 0));
    ASSERT_EQ(1u, errors.errors.size());
    EXPECT_EQ(0u, errors.errors[0].utf8_string().rfind("HTTP: status=0 error=7 ", 0)) << errors.errors[0];
    EXPECT_NE(std::string::npos, log.Text().find("HTTP: status=0 error=7 "));
}

TEST_F(PollExchangeTest, TheCloseBoxStopsTheArmedTimerAndNoRequestFollows)
{
    StartMeeting();
    CombinedScriptMode = false;
    const char kCounter[] = R"(<?php
@mkdir(__DIR__ . '/q');
file_put_contents(__DIR__ . '/q/' . (count(glob(__DIR__ . '/q/*')) + 1), '');
echo 'total=0&a=0&b=0&c=0&d=0&e=0';
)";
    ASSERT_TRUE(WriteSiteFile("counted/ngetpolls.php", kCounter));
    // Replaces the folder set by StartMeeting, so the requests go to the counting script.
    meeting.SetFolderURL(wxString::FromUTF8(site.Url("counted")));
    const auto requests = [&] {
        std::error_code ec;
        int n = 0;
        for (const auto& entry : fs::directory_iterator(site.Path("counted/q"), ec))
            n += entry.is_regular_file();
        return n;
    };
    ResultsPtr results = MakeResults();
    results->SetQuestion(MakeQuestion(8, "Close?", {"Yes"}, -1), true);
    results->SetSiteConnection(&connection);
    results->SetMeeting(&meeting);
    AnswerDialogs others({kResultsCaption}, {});
    const int code = ShowAndAct(results.get(), [&] {
        EXPECT_TRUE(WaitFor([&] { return requests() >= 1 && results->IsPolling(); }));
        // Ends the dialog with wxID_CANCEL, where the OK button gives wxID_OK; both ways out must
        // leave the polling stopped.
        results->Close();
    });
    EXPECT_EQ(wxID_CANCEL, code);
    EXPECT_FALSE(results->IsPolling());
    const int atClose = requests();
    RunEventsFor(2500);
    EXPECT_EQ(atClose, requests());
    // The window is deleted when the event loop next gets to it, so events are run once more to
    // see that its destruction sends no request either.
    results.reset();
    RunEventsFor(1500);
    EXPECT_EQ(atClose, requests());
}

}  // namespace
