// The events of a three-hour meeting (32,000 posts: the host's chat lines,
// slides, the whiteboard and view changes; every fourth post an attendee's:
// joining, chat, hand and answers, each attendee from a loopback address of
// his own) posted one by one to the event script of a test site under php -S
// (or, with the argument "apache", under Apache with Debian's mod_php, as
// hosts run it), as a live meeting posts them: the attendee state, the attendees' caps and
// rates are in play, and the list grows past the size from which its events
// are counted. Prints:
// After a warm-up of 500 posts into another event folder:
// - the mean post of the first and of the last 1,000 posts, and their ratio
//   (the list grows to 32,000 events and 4,000 attendees; goal: at most 1.5);
// - the first 1,000 posts into a new event list beside libcurl in this
//   process posting the same events to the same script on one connection,
//   each of its replies checked as ours are, in interleaved rounds
//   (CurlAnchors.h), and their ratio
//   (goal: at most 1.0).
#include "CurlAnchors.h"
#include "support/LoopbackClient.h"
#include "meeting/MeetingEvent.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/MeetingEventContent.h"
#include "meeting/MeetingEventDrawing.h"
#include "net/UrlTransfer.h"
#include "net/XmlFile.h"
#include "xml/XmlDocument.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPosts = 32000;
// A list above this size has its events counted (npostevent's bound of
// 100,000 events of at least 48 bytes): the last window must lie beyond it.
constexpr size_t kCountedListBytes = 100000 * 48;
constexpr int kWindow = 1000;
constexpr int kWarmUp = 500;

// The i-th event of the meeting: mostly chat, a slide every tenth post, the
// whiteboard opened and closed now and then, and view changes.
std::unique_ptr<MeetingEvent> MeetingEventAt(int i)
{
    static const wxString title = "Quarterly figures & outlook";
    switch (i % 20) {
    case 0:
    case 10:
        return std::make_unique<SendSlideEvent>(wxString::Format("http://example.org/nslides/p1/Slide%d.JPG", i / 10),
                                                120, "5f3a9c", &title);
    case 5: return std::make_unique<SetViewEvent>(1.0 + (i % 7) / 10.0);
    case 15: return (i / 20) % 2 ? std::unique_ptr<MeetingEvent>(std::make_unique<StartWhiteboardEvent>())
                                 : std::unique_ptr<MeetingEvent>(std::make_unique<EndWhiteboardEvent>());
    default:
        return std::make_unique<SendMessageEvent>(
            wxString::Format("Message %d: could you go back to the chart on the previous slide, please?", i));
    }
}

double Mean(const std::vector<double>& values, size_t from, size_t count)
{
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += values[i];
    return sum / double(count);
}

// The attendees' side of the meeting: the i-th post of the meeting is an
// attendee's when i % 4 == 3; every other one of those brings a new attendee
// in, the rest are chat, a raised or lowered hand and an answer of one who
// joined. Each attendee posts from an address of his own.
class Attendees {
public:
    explicit Attendees(const std::string& script) : script_(script) {}

    static bool Posts(int i) { return i % 4 == 3; }

    // Posts the attendee's event of the meeting's i-th post; false on a refusal.
    bool Post(int i)
    {
        const int turn = i / 4;
        int who = joined_;
        std::string type = "AddAttendee";
        std::string body = "<attendeeinfo fullname=\"Attendee " + std::to_string(who) + "\" email=\"a" +
                           std::to_string(who) + "@example.org\"/>";
        if (turn % 2 == 0) {
            ++joined_;
        } else {
            who = int((long(turn) * 7919) % joined_);
            switch (turn % 8) {
            case 1: type = "RaiseHand"; body.clear(); break;
            case 3: type = "SendAnswer"; body = "<answer questionid=\"1\" choice=\"" + std::to_string(turn % 4) + "\"/>"; break;
            case 5: type = "UnraiseHand"; body.clear(); break;
            default: type = "SendMessage"; body = "<message>A question from the floor, number " + std::to_string(i) + "</message>";
            }
        }
        const std::string from = "a" + std::to_string(who);
        reply_ = client_.Send(script_ + "&evtdir=evt&type=" + type + "&from=" + from + "&id=" + std::to_string(i),
                              "127." + std::to_string(1 + who / 256) + "." + std::to_string(who % 256) + ".1",
                              "Mozilla/5.0 attendee " + from, {{"body", body}}, nullptr);
        return reply_ == "OK";
    }
    // Posts an event of the host's outside the measured posts.
    bool Host(const std::string& type, const std::string& body)
    {
        reply_ = client_.Send(script_ + "&evtdir=evt&type=" + type + "&from=42&id=0", "127.0.0.1", "Dravo",
                              {{"body", body}, {"key", testsupport::kTestMeetingKey}}, nullptr);
        return reply_ == "OK";
    }
    const std::string& Reply() const { return reply_; }
    int Joined() const { return joined_; }

private:
    std::string script_;
    testsupport::LoopbackClient client_;
    std::string reply_;
    int joined_ = 0;
};

// The mean of the host's (or the attendees') posts among count posts from from.
double MeanOf(const std::vector<double>& values, int from, int count, bool attendees)
{
    double sum = 0;
    int n = 0;
    for (int i = from; i < from + count; ++i)
        if (Attendees::Posts(i) == attendees) {
            sum += values[size_t(i)];
            ++n;
        }
    return n ? sum / n : 0;
}

// libcurl posting the same events as the events from..to-1 of
// MeetingEventAt make, body for body, to the same script into the event
// folder folder: its requests, with the bodies written into dir.
void CurlPosts(const std::string& script, const std::string& folder, int from, int to,
               const testsupport::TempDir& dir, bench::CurlRequests& requests)
{
    for (int i = from; i < to; ++i) {
        const auto event = MeetingEventAt(i);
        XmlDocument document;
        XmlNode root = document.GetRoot();
        event->WriteBody(root);
        wxString body;
        XmlToString(root, body);
        const std::string file = dir.File("body" + std::to_string(i));
        testsupport::WriteBytes(file, body.utf8_string());
        // The key travels in the body, beside the event as the field "body".
        requests.Add({"-F", std::string("key=") + testsupport::kTestMeetingKey, "-F", "body=<" + file},
                     script + "&evtdir=" + folder + "&type=" + wxString(event->GetType()).utf8_string() +
                         "&from=42&id=" + std::to_string(event->eventId) + "&" + std::to_string(i));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    UrlTransfer::GlobalInit("quorvex-bench");
    const auto server = argc > 1 && !std::strcmp(argv[1], "apache") ? testsupport::WebServer::Apache
                                                                     : testsupport::WebServer::Php;
    testsupport::TestSite site;
    if (!site.Start(testsupport::ScriptsOnly(server)) || !site.WriteStub("mt1") ||
        !testsupport::WriteBytes(site.Path("mt1/nmhost.php"), testsupport::MeetingHostScript("42"))) {
        std::fprintf(stderr, "site did not start: %s\n", site.Error().c_str());
        return 1;
    }
    UrlTransfer http;
    const wxString script = wxString::FromUTF8(site.Url("mt1/" + site.StubName() + "?s=npostevent"));
    // A warm-up into another event folder, so that the first window measures
    // the script and not a cold server.
    SetEventContext(&http, "42", script, "warm", testsupport::kTestMeetingKey);
    for (int i = 0; i < kWarmUp; ++i) MeetingEventAt(i)->Send("", "", "");
    SetEventContext(&http, "42", script, "evt", testsupport::kTestMeetingKey);
    Attendees attendees(script.utf8_string());
    if (!attendees.Host("StartMeeting", "") ||
        !attendees.Host("SendQuestion", "<question id=\"1\" text=\"Go on?\"><choice text=\"yes\"/>"
                                        "<choice text=\"no\"/><choice text=\"later\"/></question>")) {
        std::fprintf(stderr, "the meeting did not start: %s\n", attendees.Reply().c_str());
        return 1;
    }
    const std::string list = site.Path("mt1/evt/nevents.xml");

    std::vector<double> ms;
    ms.reserve(kPosts);
    int countedFrom = -1;
    for (int i = 0; i < kPosts; ++i) {
        const std::unique_ptr<MeetingEvent> event = Attendees::Posts(i) ? nullptr : MeetingEventAt(i);
        const auto start = Clock::now();
        bool ok = true;
        std::string reply;
        if (!event) {
            ok = attendees.Post(i);
            reply = attendees.Reply();
        } else {
            ok = event->Send("", "", "");
            reply = event->GetLastReply().utf8_string();
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!ok) {
            std::fprintf(stderr, "post %d failed: %s\n", i, reply.c_str());
            return 1;
        }
        if (countedFrom < 0 && std::filesystem::file_size(list) > kCountedListBytes) countedFrom = i;
    }
    if (countedFrom < 0 || countedFrom >= kPosts - kWindow) {
        std::fprintf(stderr, "the list's events are not counted in the last window (from post %d)\n", countedFrom);
        return 1;
    }

    // The first 1,000 posts into a new event list, ours beside one curl
    // process posting the same events to the same script.
    testsupport::TempDir bodies;
    bench::CurlRequests curl;
    CurlPosts(script.utf8_string(), "curl", 0, kWindow, bodies, curl);
    const std::vector<bench::Side> sides = {
        {"1,000 posts", [&] {
             SetEventContext(&http, "42", script, "ours", testsupport::kTestMeetingKey);
             for (int i = 0; i < kWindow; ++i)
                 if (!MeetingEventAt(i)->Send("", "", "")) return false;
             return true;
         }, [&] { std::filesystem::remove_all(site.Path("mt1/ours")); }},
        {"libcurl, same posts, one connection",
         [&] { return curl.Run(); }, [&] { std::filesystem::remove_all(site.Path("mt1/curl")); },
         // Every post answered "OK", as ours checks each of its posts.
         [&] { return curl.Check(true) && testsupport::FileExists(site.Path("mt1/curl/nevents.xml")); }},
    };
    const bench::RowFigures figures = bench::RunRounds(sides);

    const size_t listBytes = testsupport::ReadBytes(site.Path("mt1/evt/nevents.xml")).size();
    const double first = Mean(ms, 0, kWindow);
    const double last = Mean(ms, kPosts - kWindow, kWindow);
    std::printf("%s: %d posts (%d attendees joined), final list %zu bytes; its events counted from post %d\n",
                testsupport::WebServerName(server), kPosts, attendees.Joined(), listBytes, countedFrom);
    std::printf("mean post, first %d: %.3f ms; last %d: %.3f ms; last/first %.2f (goal <= 1.5)\n", kWindow, first,
                kWindow, last, last / first);
    std::printf("  the host's posts %.3f and %.3f ms, the attendees' %.3f and %.3f ms\n", MeanOf(ms, 0, kWindow, false),
                MeanOf(ms, kPosts - kWindow, kWindow, false), MeanOf(ms, 0, kWindow, true),
                MeanOf(ms, kPosts - kWindow, kWindow, true));
    bench::PrintRow("post the first 1,000 events of a meeting", sides, figures, {1.0});
    return 0;
}
