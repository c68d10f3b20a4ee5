// Posting meeting events to the real event script of a test site: what the
// server receives, what it stores, how replies and failures end a send, and
// what the script refuses.
#include "EventTestText.h"
#include "meeting/EventPostQueue.h"
#include "meeting/MeetingEvent.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/MeetingEventContent.h"
#include "meeting/MeetingEventDrawing.h"
#include "net/UrlTransfer.h"
#include "net/XmlFile.h"
#include "support/ProgramLogFile.h"
#include "support/ScriptedSitePrompts.h"
#include "support/TestSite.h"
#include "support/WxGuiTest.h"
#include "xml/XmlDocument.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/testing.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ctime>
#include <regex>
#include <thread>
#include <utility>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

auto* const gui = AddWxGuiEnvironment();

const char kMeeting[] = "nmeetings/mt1";
const char kHostId[] = "42";
const char kPresenterId[] = "43";

std::string Narrow(const wxString& text) { return text.utf8_string(); }
wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }

std::string SentBody(const MeetingEvent& event) { return eventtest::EventText(event, false); }

// Stands in front of the meeting's stub and keeps what each request carried:
// rec/<n>.q the query, rec/<n>.b the event (the raw body, or the form field
// "body" of a form that carries the key), rec/<n>.t the content type,
// rec/<n>.k the key sent in the body.
const char kRecorder[] = R"(<?php
$dir = __DIR__ . '/rec';
@mkdir($dir);
$n = count(glob($dir . '/*.q')) + 1;
file_put_contents("$dir/$n.b", isset($_POST['body']) ? $_POST['body'] : file_get_contents('php://input'));
file_put_contents("$dir/$n.t", isset($_SERVER['CONTENT_TYPE']) ? $_SERVER['CONTENT_TYPE'] : '');
file_put_contents("$dir/$n.k", isset($_POST['key']) ? $_POST['key'] : '');
file_put_contents("$dir/$n.q", $_SERVER['QUERY_STRING']);
require __DIR__ . '/STUB';
)";

// Answers what the query asks: the text of "reply" (with "\n" as a line feed)
// and the status of "status".
const char kReplier[] = R"(<?php
if (isset($_GET['status'])) http_response_code((int)$_GET['status']);
echo str_replace('\n', "\n", isset($_GET['reply']) ? $_GET['reply'] : '');
)";

class MeetingEventPostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UrlTransfer::GlobalInit("quorvex-test"); }
    static void TearDownTestSuite() { UrlTransfer::GlobalCleanup(); }

    void SetUp() override
    {
        ASSERT_TRUE(site.Start(false)) << site.Error();
        ASSERT_TRUE(site.WriteStub(kMeeting));
        ASSERT_TRUE(WriteBytes(site.Path(std::string(kMeeting) + "/nmhost.php"),
                               MeetingHostScript("42", "$presenters='43,44';")));
        std::string recorder = kRecorder;
        recorder.replace(recorder.find("STUB"), 4, site.StubName());
        ASSERT_TRUE(WriteBytes(site.Path(std::string(kMeeting) + "/nrec.php"), recorder));
        ASSERT_TRUE(WriteBytes(site.Path("reply.php"), kReplier));
        SetEventContext(&http, kHostId, Wide(site.Url(std::string(kMeeting) + "/nrec.php?s=npostevent")), "evt",
                        kTestMeetingKey);
    }
    void TearDown() override { SetEventContext(nullptr, "", "", ""); }

    std::string Recorded(int n, const char* what) const
    {
        return ReadBytes(site.Path(std::string(kMeeting) + "/rec/" + std::to_string(n) + "." + what));
    }
    int RecordedCount() const
    {
        std::error_code ec;
        int n = 0;
        for (const auto& entry : fs::directory_iterator(site.Path(std::string(kMeeting) + "/rec"), ec))
            n += entry.path().extension() == ".q";
        return n;
    }
    std::string EventList() const { return ReadBytes(site.Path(std::string(kMeeting) + "/evt/nevents.xml")); }

    TestSite site;
    UrlTransfer http;
};

// One send of the table: the event, and what Send is given.
struct Post {
    std::function<std::unique_ptr<MeetingEvent>()> make;
    std::string to, from, name;
};

template <typename T, typename... Args>
std::function<std::unique_ptr<MeetingEvent>()> Make(Args... args)
{
    return [=] { return std::unique_ptr<MeetingEvent>(new T(args...)); };
}

TEST_F(MeetingEventPostTest, EveryTypeTheProgramSendsArrivesAndIsStoredAsSent)
{
    AttendeeInfo card{"Zoë O'Neil", "Dr. <Chief>", "A & B", "z@x.org", "+1 555", "sip", "z#1"};
    PollQuestion question;
    question.id = 3;
    question.text = "Tea & \"biscuits\"?";
    question.choices.Add("yes");
    question.choices.Add("no <never>");
    const int32_t counts[5] = {1, 2, 3, 4, 5};
    const wxString title = Wide("Q&A: \"€\" 😀");
    const std::string odd = "Ann & Bob = #1 100% \xC3\xA9 \xF0\x9F\x98\x80";
    const Post posts[] = {
        {Make<StartMeetingEvent>(), "", "", ""},
        {Make<AddAttendeeEvent>(card), "", "", "Zoë O'Neil"},
        {Make<StartAudioEvent>(true), "", "", ""},
        {Make<AllowDrawingEvent>(), kHostId, "", ""},
        {Make<AllowPresentingEvent>(), kHostId, "", ""},
        {Make<AllowDrawingEvent>(), odd, "", ""},
        {Make<DenyDrawingEvent>(), "a&type=EndMeeting", "", ""},
        {Make<DenyPresentingEvent>(), "7", "", ""},
        {Make<UnraiseHandEvent>(), "", odd, ""},
        {Make<SendMessageEvent>(Wide("x < y & \"z\"\nnext line é 😀")), "", "", odd},
        {Make<SendMessageEvent>(wxString()), "678", "", ""},
        {Make<SendDocumentEvent>(wxString("my file?.pdf"), wxString("http://h/f?a=1&b=2"), 1234, true), "", "", ""},
        {Make<SendDocumentEvent>(wxString("b.zip"), wxString("http://h/b.zip"), 5, false), "", "", ""},
        {[&] { return std::unique_ptr<MeetingEvent>(new SendSlideEvent("http://h/s1.jpg", 12, "5f3", &title)); }, "",
         "", ""},
        {Make<SendSlideEvent>(wxString("http://h/p.png"), 1, wxString("p1"), static_cast<const wxString*>(nullptr)),
         "", "", ""},
        {Make<SendQuestionEvent>(question), "", "", ""},
        {[&] { return std::unique_ptr<MeetingEvent>(new SendResultsEvent(3, 15, counts, 1)); }, "", "", ""},
        {Make<EndQuestionEvent>(), "", "", ""},
        {Make<SendAnswerEvent>(3, 1), "", odd, odd},
        {Make<EndPresentationEvent>(), "", "", ""},
        {Make<StartWhiteboardEvent>(), "", "", ""},
        {Make<EndWhiteboardEvent>(), "", "", ""},
        {Make<StartScreenSharingEvent>(), "", kPresenterId, ""},
        {Make<SetViewEvent>(0.5), "", kPresenterId, ""},
        {Make<PauseScreenSharingEvent>(), "", kPresenterId, ""},
        {Make<GrantControlEvent>(wxString("http://h/viewer?x=1&y=2")), "", kPresenterId, ""},
        {Make<EndScreenSharingEvent>(), "", "", ""},
        {Make<EndMeetingEvent>(), "", "", ""},
    };
    std::vector<std::unique_ptr<MeetingEvent>> sent;
    for (const Post& p : posts) {
        sent.push_back(p.make());
        MeetingEvent& event = *sent.back();
        SCOPED_TRACE(Narrow(event.GetType()));
        ForbidDialogs noDialogs;
        EXPECT_TRUE(event.Send(Wide(p.to), Wide(p.from), Wide(p.name))) << Narrow(event.GetLastReply());
        EXPECT_EQ("", Narrow(event.GetLastReply()));
        const int n = int(sent.size());
        EXPECT_EQ(SentBody(event), Recorded(n, "b"));
        // The host's key travels in the body, a form beside the event.
        EXPECT_EQ(0u, Recorded(n, "t").find("multipart/form-data; boundary=")) << Recorded(n, "t");
        EXPECT_EQ(kTestMeetingKey, Recorded(n, "k"));
    }
    ASSERT_EQ(int(std::size(posts)), RecordedCount());

    // The query of a few posts, byte for byte: the host's posts carry the
    // meeting's key, and the last key is a counter of 0..32767.
    const std::regex counter("&([0-9]{1,5})$");
    const struct {
        int n;
        std::string query;
    } queries[] = {
        {1, "s=npostevent&evtdir=evt&type=StartMeeting&from=42&id=%d&isKey=1"},
        {7, "s=npostevent&evtdir=evt&type=DenyDrawing&from=42&id=%d&to=a%26type%3DEndMeeting"},
        {9, "s=npostevent&evtdir=evt&type=UnraiseHand&from=Ann%20%26%20Bob%20%3D%20%231%20100%25%20%C3%A9%20%F0%9F%98%80&id=%d"},
        {10, "s=npostevent&evtdir=evt&type=SendMessage&from=42&id=%d&fromName=Ann%20%26%20Bob%20%3D%20%231%20100%25%20%C3%A9%20%F0%9F%98%80"},
        {11, "s=npostevent&evtdir=evt&type=SendMessage&from=42&id=%d&to=678"},
        {12, "s=npostevent&evtdir=evt&type=SendDocument&from=42&id=%d&isKey=1"},
        {13, "s=npostevent&evtdir=evt&type=SendDocument&from=42&id=%d"},
    };
    for (const auto& q : queries) {
        std::string expected = q.query;
        expected.replace(expected.find("%d"), 2, std::to_string(sent[q.n - 1]->eventId));
        const std::string got = Recorded(q.n, "q");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(got, m, counter)) << got;
        EXPECT_LE(std::stoi(m[1]), 32767);
        EXPECT_EQ(expected, got.substr(0, got.size() - m[0].length())) << q.n;
    }
    EXPECT_EQ("", Recorded(1, "b"));  // a bodiless event posts zero bytes
    EXPECT_EQ("<message/>\n", Recorded(11, "b"));
    EXPECT_NE(std::string::npos, Recorded(12, "b").find("filename=\"my_file_.pdf\"")) << Recorded(12, "b");

    // The stored list is well-formed and reads back as what was sent.
    const std::string list = EventList();
    std::string lintOutput;
    ASSERT_TRUE(eventtest::XmllintAccepts(list, &lintOutput)) << lintOutput << list;
    XmlDocument document;
    ASSERT_TRUE(XmlParseDocumentUtf8(list.data(), list.size(), document)) << list;
    const XmlNode eventList = document.GetRoot().FindElement(L"eventlist");
    ASSERT_EQ(sent.size(), eventList.GetChildCount()) << list;
    const long long now = time(nullptr);
    for (size_t i = 0; i < sent.size(); ++i) {
        const MeetingEvent& original = *sent[i];
        SCOPED_TRACE(Narrow(original.GetType()));
        const XmlNode element = eventList.GetChild(unsigned(i));
        EXPECT_EQ(original.GetType(), XmlAttribute(element.FindAttribute(L"type")).GetValue());
        auto stored = CreateMeetingEvent(original.GetType());
        if (wxString(original.GetType()) == "GrantControl") {
            EXPECT_FALSE(stored);  // posted, never read back
            continue;
        }
        ASSERT_TRUE(stored);
        stored->ReadXml(element);
        if (wxString(original.GetType()) == "AddAttendee") {
            // The public list keeps the card's name; the rest stays in the private attendee state.
            AttendeeInfo shown;
            shown.fullName = card.fullName;
            EXPECT_EQ(SentBody(AddAttendeeEvent(shown)), SentBody(*stored));
        } else {
            EXPECT_EQ(SentBody(original), SentBody(*stored));
        }
        EXPECT_EQ(original.eventId, stored->eventId);
        EXPECT_NEAR(double(now), double(stored->time), 120.0);
        const Post& p = posts[i];
        EXPECT_EQ(p.from.empty() ? std::string(kHostId) : p.from, Narrow(stored->senderId));
        EXPECT_EQ(p.name, Narrow(stored->senderName));
        EXPECT_EQ(!p.name.empty(), (stored->presentFlags & EventHasSenderName) != 0);
        // The sender's user agent stays in the private attendee state.
        EXPECT_EQ(0u, stored->presentFlags & EventHasUserAgent);
        EXPECT_EQ("", Narrow(stored->userAgent));
    }
}

wxString Url(const TestSite& site, const std::string& query)
{
    return Wide(site.Url("reply.php?" + query));
}

TEST_F(MeetingEventPostTest, OnlyTheExactReplyOkSucceeds)
{
    const struct {
        std::string query;
        bool ok;
        std::string lastReply;
    } replies[] = {
        {"reply=OK", true, ""},
        {"reply=OK\\n", false, "OK\n"},
        {"reply=ok", false, "ok"},
        {"reply=", false, ""},
        {"reply=OK%20", false, "OK "},
        {"reply=ERROR:%20not%20authorized", false, "ERROR: not authorized"},
    };
    for (const auto& r : replies) {
        SCOPED_TRACE(r.query);
        ProgramLogFile log;
        SetEventContext(&http, kHostId, Url(site, r.query), "evt");
        SendMessageEvent event("hi");
        ForbidDialogs noDialogs;
        EXPECT_EQ(r.ok, event.Send("", "", ""));
        EXPECT_EQ(r.lastReply, Narrow(event.GetLastReply()));
        const std::string expectedLog = "Send event type=SendMessage " + (r.ok ? std::string("OK") : r.lastReply);
        EXPECT_NE(std::string::npos, log.Text().find(expectedLog)) << log.Text();
    }
}

TEST_F(MeetingEventPostTest, FailedTransfersAndMissingContextFail)
{
    {
        SCOPED_TRACE("HTTP 500");
        ProgramLogFile log;
        SetEventContext(&http, kHostId, Url(site, "status=500&reply=OK"), "evt");
        EndMeetingEvent event;
        testsupport::ScriptedSitePrompts prompts({false});
        EXPECT_FALSE(event.Send("", "", ""));
        EXPECT_EQ(1u, prompts.questions.size());
        EXPECT_NE(std::string::npos, Narrow(event.GetLastReply()).find("500")) << Narrow(event.GetLastReply());
        EXPECT_NE(std::string::npos, log.Text().find("Send event type=EndMeeting " + Narrow(event.GetLastReply())));
    }
    {
        SCOPED_TRACE("refused connection");
        const int port = FreeLoopbackPort();
        SetEventContext(&http, kHostId, wxString::Format("http://127.0.0.1:%d/npostevent.php?", port), "evt");
        EndMeetingEvent event;
        testsupport::ScriptedSitePrompts prompts({false});
        EXPECT_FALSE(event.Send("", "", ""));
        EXPECT_EQ(1u, prompts.questions.size());
        EXPECT_FALSE(event.GetLastReply().empty());
    }
    {
        SCOPED_TRACE("no context");
        ProgramLogFile log;
        const int before = RecordedCount();
        SetEventContext(nullptr, kHostId, Wide(site.Url(std::string(kMeeting) + "/nrec.php?s=npostevent")), "evt");
        SendMessageEvent event("hi");
        ForbidDialogs noDialogs;
        EXPECT_FALSE(event.Send("", "", ""));
        EXPECT_FALSE(event.GetLastReply().empty());
        EXPECT_EQ(before, RecordedCount());
        EXPECT_NE(std::string::npos, log.Text().find("Send event type=SendMessage")) << log.Text();
    }
    {
        SCOPED_TRACE("no sender at all");
        ProgramLogFile log;
        SetEventContext(&http, "", Wide(site.Url(std::string(kMeeting) + "/nrec.php?s=npostevent")), "evt");
        SendMessageEvent event("hi");
        ForbidDialogs noDialogs;
        EXPECT_FALSE(event.Send("", "", ""));
        EXPECT_EQ("ERROR: not authorized", Narrow(event.GetLastReply()));
        EXPECT_NE(std::string::npos, log.Text().find("Send event error. Empty user id.")) << log.Text();
        EXPECT_NE(std::string::npos, Recorded(RecordedCount(), "q").find("&from=&id="));
    }
}

// What SendLater's posts came to, in the order their results arrived: the
// message's number, or minus one less than it for a failure.
struct LaterResults {
    std::vector<int> order;
    void Send(int number, const std::string& text = "m")
    {
        SendMessageEvent event(Wide(text + std::to_string(number)));
        event.SendLater("", [this, number](bool ok) { order.push_back(ok ? number : -1 - number); });
    }
    bool WaitFor(size_t count)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (order.size() < count && std::chrono::steady_clock::now() < end) {
            RunPendingEvents();
            wxMilliSleep(10);
        }
        return order.size() >= count;
    }
};

// Posts handed to the worker leave the caller at once, also while the site
// stands still; once it answers they arrive in the order given, and a Send
// made meanwhile goes after them.
TEST_F(MeetingEventPostTest, LaterPostsNeverWaitForTheSiteAndKeepTheirOrder)
{
    LaterResults results;
    StoppedSite stopped(site);
    ASSERT_TRUE(stopped.Stopped());
    const auto began = std::chrono::steady_clock::now();
    for (int i = 1; i <= 4; ++i)
        results.Send(i);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(1));
    EXPECT_TRUE(EventPostQueue::Get().IsBusy());
    RunPendingEvents();
    EXPECT_TRUE(results.order.empty()) << "no result before the site answers";

    stopped.Resume();
    SendMessageEvent last("last");
    ForbidDialogs noDialogs;
    EXPECT_TRUE(last.Send("", "", "")) << Narrow(last.GetLastReply());
    EXPECT_FALSE(EventPostQueue::Get().IsBusy());
    ASSERT_TRUE(results.WaitFor(4));
    EXPECT_EQ(results.order, (std::vector<int>{1, 2, 3, 4}));
    ASSERT_EQ(RecordedCount(), 5);
    const char* bodies[] = {"m1", "m2", "m3", "m4", "last"};
    for (int n = 1; n <= 5; ++n)
        EXPECT_NE(Recorded(n, "b").find(std::string(">") + bodies[n - 1] + "<"), std::string::npos)
            << n << ": " << Recorded(n, "b");
}

// A Send that waits on the window's thread for posts a stalled site holds
// leaves the windows painting and runs no timer inside; its display offers
// Cancel, which gives up the Send alone: the earlier posts still go.
TEST_F(MeetingEventPostTest, ASendWaitingForEarlierPostsPaintsAndCanBeCancelled)
{
    LaterResults results;
    StoppedSite stopped(site);
    ASSERT_TRUE(stopped.Stopped());
    results.Send(1);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "painted while the posts wait");
    frame->Show();
    RunPendingEvents();
    int paints = 0;
    frame->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
        wxPaintDC dc(frame);
        ++paints;
    });
    bool timerRan = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { timerRan = true; });
    ScriptedSitePrompts prompts;
    prompts.cancelOpenedAfter = 0;
    SendMessageEvent last("last");
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator running(&loop);
        frame->Refresh();
        timer.StartOnce(1);
        EXPECT_FALSE(last.Send("", "", ""));
        EXPECT_FALSE(timerRan) << "the timer ran inside the wait";
    }
    EXPECT_GT(paints, 0);
    ASSERT_EQ(prompts.opened.size(), 1u);
    EXPECT_EQ(Narrow(last.GetLastReply()), "Cancelled while earlier events were still being sent.");
    EXPECT_TRUE(EventPostQueue::Get().IsBusy());

    stopped.Resume();
    ASSERT_TRUE(results.WaitFor(1));
    EXPECT_EQ(results.order, (std::vector<int>{1}));
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(RecordedCount(), 1) << "the cancelled post never went";
    frame->Destroy();
    RunPendingEvents();
}

// A post that fails is reported to the host in turn, once, without a
// question, and never as a success.
TEST_F(MeetingEventPostTest, ALaterPostThatFailsIsReportedInTurn)
{
    const int closedPort = FreeLoopbackPort();
    const struct {
        const char* name;
        std::function<void()> context;
        const char* shown;  // in the report
    } cases[] = {
        {"refused", [&] { SetEventContext(&http, kHostId, Url(site, "reply=ERROR:%20not%20authorized"), "evt"); },
         "refused the request: the room's code or the site password is wrong"},
        {"other reply", [&] { SetEventContext(&http, kHostId, Url(site, "reply=ERROR:%20full"), "evt"); },
         "ERROR: full"},
        {"no server",
         [&] {
             SetEventContext(&http, kHostId, wxString::Format("http://127.0.0.1:%d/npostevent.php?", closedPort),
                             "evt");
         },
         "127.0.0.1"},
        {"no meeting", [&] { SetEventContext(nullptr, kHostId, Url(site, "reply=OK"), "evt"); },
         "No meeting is running."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LaterResults results;
        testsupport::ScriptedSitePrompts prompts;
        LogCapture errors;
        c.context();
        results.Send(1);
        // A post that goes well behind it is not held back.
        SetEventContext(&http, kHostId, Url(site, "reply=OK"), "evt");
        results.Send(2);
        ASSERT_TRUE(results.WaitFor(2));
        EXPECT_EQ(results.order, (std::vector<int>{-2, 2}));
        ASSERT_EQ(errors.Errors().size(), 1u);
        EXPECT_EQ(errors.Errors()[0].rfind("Couldn't send event SendMessage. Error=", 0), 0u) << errors.Errors()[0];
        EXPECT_NE(errors.Errors()[0].find(c.shown), std::string::npos) << errors.Errors()[0];
        EXPECT_TRUE(prompts.questions.empty());
    }
}

// Answers "reply" once the gate file named by "gate" exists (at most 30 s).
const char kGate[] = R"(<?php
$gate = __DIR__ . '/gates/' . basename($_GET['gate']);
for ($i = 0; $i < 3000 && !file_exists($gate); ++$i) usleep(10000);
echo $_GET['reply'];
)";

// The resume question as a modal dialog of its own, answered No with Escape
// typed on the display: its own input reaches it while the rest waits.
class ModalResumeQuestion : public SitePrompts {
public:
    explicit ModalResumeQuestion(std::function<void()> whileAsked) : whileAsked_(std::move(whileAsked)) {}
    bool AskYesNo(const wxString&, const wxString&) override
    {
        ++asked;
        wxDialog question(nullptr, wxID_ANY, kTitle);
        question.SetSizer(question.CreateStdDialogButtonSizer(wxYES_NO));
        question.SetEscapeId(wxID_NO);
        question.Fit();
        std::thread typing([this] {
            whileAsked_();
            RunCommand({"timeout", "30", "xdotool", "search", "--sync", "--onlyvisible", "--name", std::string("^") + kTitle + "$",
                        "windowfocus", "--sync", "key", "Escape"});
        });
        const int answer = question.ShowModal();
        typing.join();
        return answer == wxID_YES;
    }
    std::unique_ptr<SiteProgress> OpenProgress(const wxString&, const wxString&, int) override { return nullptr; }

    int asked = 0;

private:
    static constexpr const char* kTitle = "Resume question of the test";
    std::function<void()> whileAsked_;
    ScopedSitePrompts installed_{*this};
};

// What runs inside a request's progress callback: a plain function, so the
// test hands it over through here.
std::function<void()> g_duringRequest;
int DuringRequest(void*, double, double, double, double)
{
    if (g_duringRequest) std::exchange(g_duringRequest, nullptr)();
    return 0;
}

// A command forwarded by a second start of the program and the failure of a
// post that arrive while a request holds the window's thread, or while its
// resume question is open, run after the request, in the order they came:
// whether the request only lets the windows paint, its display lets the
// toolkit run everything, or the question runs a loop of its own.
TEST_F(MeetingEventPostTest, ForwardedCommandsAndPostFailuresArrivingDuringARequestRunAfterIt)
{
    ASSERT_TRUE(WriteBytes(site.Path("gate.php"), kGate));
    const int closedPort = FreeLoopbackPort();
    enum class During { Painting, YieldingEverything, ResumeQuestion };
    const struct {
        const char* name;
        During during;
    } cases[] = {
        {"a request that lets the windows paint", During::Painting},
        {"a request whose display lets the toolkit run everything", During::YieldingEverything},
        {"the request's resume question", During::ResumeQuestion},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        const std::string gates = site.Path("gates");
        fs::create_directories(gates);
        const std::string postGate = "post" + std::to_string(round);
        const std::string requestGate = "request" + std::to_string(round);
        std::vector<std::string> order;
        LogCapture errors;
        // A post that the site refuses once its gate opens.
        SetEventContext(&http, kHostId,
                        Wide(site.Url("gate.php?gate=" + postGate + "&reply=ERROR:%20full&s=npostevent")), "evt");
        SendMessageEvent post("refused");
        post.SendLater("", [&order](bool ok) { order.push_back(ok ? "post sent" : "post failure"); });
        // The command comes from the thread that reads a second start's
        // arguments, as the program hands it over; then the post fails.
        const auto arrive = [&] {
            std::thread([&order] {
                wxTheApp->CallAfter([&order] { order.push_back("forwarded command"); });
            }).join();
            ASSERT_TRUE(WriteBytes(gates + "/" + postGate, "open"));
            EventPostQueue::Get().WaitUntilIdle();
        };
        UrlTransfer request;
        bool answered = false;
        if (c.during == During::ResumeQuestion) {
            ModalResumeQuestion question(arrive);
            answered = request.Get(wxString::Format("http://127.0.0.1:%d/nothing", closedPort), true);
            EXPECT_EQ(question.asked, 1);
        } else {
            g_duringRequest = [&] {
                arrive();
                if (c.during == During::YieldingEverything)
                    for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
                ASSERT_TRUE(WriteBytes(gates + "/" + requestGate, "open"));
            };
            request.SetProgressCallback(DuringRequest, nullptr);
            wxGUIEventLoop loop;
            wxEventLoopActivator running(&loop);
            answered = request.Get(Wide(site.Url("gate.php?gate=" + requestGate + "&reply=done")), false);
            EXPECT_EQ(g_duringRequest, nullptr) << "the request made no progress call";
        }
        order.push_back(answered ? "request answered" : "request ended");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (order.size() < 3 && std::chrono::steady_clock::now() < end) RunPendingEvents();
        const std::string requestEnd = c.during == During::ResumeQuestion ? "request ended" : "request answered";
        EXPECT_EQ(order, (std::vector<std::string>{requestEnd, "forwarded command", "post failure"}));
        ASSERT_EQ(errors.Errors().size(), 1u);
        EXPECT_NE(errors.Errors()[0].find("ERROR: full"), std::string::npos) << errors.Errors()[0];
    }
}

// At the program's end the posts a stopped site holds are given a moment,
// then cut; each is logged as not sent, and nothing is reported as done.
TEST_F(MeetingEventPostTest, TheEndCutsThePostsAStoppedSiteHolds)
{
    ProgramLogFile log;
    LaterResults results;
    {
        StoppedSite stopped(site);
        ASSERT_TRUE(stopped.Stopped());
        for (int i = 1; i <= 3; ++i)
            results.Send(i);
        const auto began = std::chrono::steady_clock::now();
        EventPostQueue::Get().Finish(300);
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
        EXPECT_FALSE(EventPostQueue::Get().IsBusy());
    }
    RunPendingEvents();
    EXPECT_TRUE(results.order.empty());
    const std::string text = log.Text();
    size_t notSent = 0;
    for (size_t at = text.find("Send event type=SendMessage not sent"); at != std::string::npos;
         at = text.find("Send event type=SendMessage not sent", at + 1))
        ++notSent;
    EXPECT_EQ(notSent, 3u) << text;

    // The queue takes posts again afterwards.
    results.Send(4);
    ASSERT_TRUE(results.WaitFor(1));
    EXPECT_EQ(results.order, std::vector<int>{4});
}

}  // namespace
