// The events of a three-hour meeting (the host's chat lines, slides, the
// whiteboard and view changes; every fourth post an attendee's: joining,
// chat, hand and answers, each attendee from a loopback address of his own)
// posted one by one to the event script of a test site under php -S (or,
// with the argument "apache", under Apache with Debian's mod_php, as hosts
// run it), as a live meeting posts them: the attendee state, the attendees'
// caps and rates are in play. Prints:
// - growth: the mean post of a window of 1,000 posts at a meeting's start (into
//   a new event list) beside 1,000 posts into a meeting grown to 32,000 events
//   and 4,000 attendees (past the size from which its events are counted),
//   the two windows taking turns in interleaved rounds (CurlAnchors.h), and
//   the ratio of their medians (goal: at most 1.5). The meeting is grown
//   first by posts on several connections at once (not timed, its progress
//   shown), so that the benchmark ends in minutes on a loaded machine;
// - ours beside libcurl in this process posting the same 1,000 events of the
//   host to the same script on one connection (each side's input made
//   untimed: ours' event objects, libcurl's form fields), in interleaved rounds, and
//   their ratio (goal: at most 1.0), with each side's spread of a post's
//   time.
// Every post of either side must be answered "OK", and after each round the
// list must hold every event posted; each round posts into an event folder
// removed before it (the grown meeting's folder grows by its window).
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
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// The meeting grown before the growth rounds, and its attendees' share.
constexpr int kGrownPosts = 32000;
// A list above this size has its events counted (npostevent's bound of
// 100,000 events of at least 48 bytes): the grown list must lie beyond it.
constexpr size_t kCountedListBytes = 100000 * 48;
constexpr int kWindow = 1000;
constexpr int kRounds = 8;
// The growth's counted rounds: the grown meeting takes a window's new
// attendees (one post in eight joins) in each, and the warm-up's, and must
// stay within the event script's 5,000 attendees.
constexpr int kGrowthRounds = 6;
static_assert((kGrownPosts + (kGrowthRounds + 1) * kWindow) / 8 <= 5000, "the grown meeting outgrows its attendees");
// Posts of the growth sent at once, each on a connection of its own.
constexpr int kGrowthConnections = 8;
constexpr int kGrowthBatch = 64;
// The meeting's folder, in a room as the program places meetings: its posts
// keep the room's meeting log as well.
const char kMeeting[] = "room/nmeetings/mt1";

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

// One post as a client sends it: the address after the script's, the
// client's loopback address and agent, and its form fields.
struct Post {
    std::string query;
    std::string address;
    std::string agent;
    std::vector<std::pair<std::string, std::string>> fields;
};

// The host's post of the i-th event, as the program sends it: its type, id
// and sender in the address, the key and the body in the form.
Post HostPost(int i, const std::string& folder)
{
    const auto event = MeetingEventAt(i);
    XmlDocument document;
    XmlNode root = document.GetRoot();
    event->WriteBody(root);
    wxString body;
    XmlToString(root, body);
    return {"&evtdir=" + folder + "&type=" + wxString(event->GetType()).utf8_string() + "&from=42&id=" +
                std::to_string(event->eventId) + "&" + std::to_string(i),
            "127.0.0.1", "Dravo", {{"key", testsupport::kTestMeetingKey}, {"body", body.utf8_string()}}};
}

// The attendees' side of a meeting: the i-th post of the meeting is an
// attendee's when i % 4 == 3; every other one of those brings a new attendee
// in, the rest are chat, a raised or lowered hand and an answer of one who
// joined before. Each attendee posts from an address of his own.
class Attendees {
public:
    static bool Posts(int i) { return i % 4 == 3; }

    // The attendee's post of the meeting's i-th post into folder; the one
    // who posts is among those who joined before the last Settle.
    Post At(int i, const std::string& folder)
    {
        const int turn = i / 4;
        int who = joined_;
        std::string type = "AddAttendee";
        std::string body = "<attendeeinfo fullname=\"Attendee " + std::to_string(who) + "\" email=\"a" +
                           std::to_string(who) + "@example.org\"/>";
        if (turn % 2 == 0 || settled_ == 0) {
            ++joined_;
        } else {
            who = int((long(turn) * 7919) % settled_);
            switch (turn % 8) {
            case 1: type = "RaiseHand"; body.clear(); break;
            case 3: type = "SendAnswer"; body = "<answer questionid=\"1\" choice=\"" + std::to_string(turn % 4) + "\"/>"; break;
            case 5: type = "UnraiseHand"; body.clear(); break;
            default: type = "SendMessage"; body = "<message>A question from the floor, number " + std::to_string(i) + "</message>";
            }
        }
        const std::string from = "a" + std::to_string(who);
        return {"&evtdir=" + folder + "&type=" + type + "&from=" + from + "&id=" + std::to_string(i),
                "127." + std::to_string(1 + who / 256) + "." + std::to_string(who % 256) + ".1",
                "Mozilla/5.0 attendee " + from, {{"body", body}}};
    }
    // Those who joined so far may post from now on (posts sent at once must
    // not name one whose joining is among them).
    void Settle() { settled_ = joined_; }
    int Joined() const { return joined_; }

private:
    int joined_ = 0;
    int settled_ = 0;
};

// The host's posts that open a meeting in folder: its start and a question.
std::vector<Post> MeetingStart(const std::string& folder)
{
    const auto host = [&](const std::string& type, const std::string& body) {
        return Post{"&evtdir=" + folder + "&type=" + type + "&from=42&id=0", "127.0.0.1", "Dravo",
                    {{"body", body}, {"key", testsupport::kTestMeetingKey}}};
    };
    return {host("StartMeeting", ""),
            host("SendQuestion", "<question id=\"1\" text=\"Go on?\"><choice text=\"yes\"/>"
                                 "<choice text=\"no\"/><choice text=\"later\"/></question>")};
}

// Sends the post; false, naming it and the reply, unless it was answered "OK".
bool Send(testsupport::LoopbackClient& client, const std::string& script, const Post& post)
{
    const std::string reply = client.Send(script + post.query, post.address, post.agent, post.fields);
    if (reply == "OK") return true;
    std::fprintf(stderr, "post %s was answered: %.200s\n", post.query.c_str(), reply.c_str());
    return false;
}

// The events a stored list holds.
size_t EventCount(const std::string& path)
{
    const std::string text = testsupport::ReadBytes(path);
    size_t count = 0;
    for (size_t at = text.find("<event "); at != std::string::npos; at = text.find("<event ", at + 1)) ++count;
    return count;
}

// True when the list at path holds count events, or names what it holds.
bool Holds(const std::string& path, size_t count)
{
    const size_t found = EventCount(path);
    if (found == count) return true;
    std::fprintf(stderr, "%s holds %zu events, not %zu\n", path.c_str(), found, count);
    return false;
}

// Grows the meeting in folder by the posts from..to-1, kGrowthBatch at a
// time on kGrowthConnections connections, printing its progress; false on a
// refused post.
bool Grow(const std::string& script, const std::string& folder, Attendees& attendees, int from, int to)
{
    std::vector<testsupport::LoopbackClient> clients(kGrowthConnections);
    // One idle connection each: Apache's workers would otherwise wait on the
    // idle connections of the addresses the clients played before.
    for (auto& client : clients) client.KeepConnections(1);
    const auto start = Clock::now();
    for (int batch = from; batch < to; batch += kGrowthBatch) {
        attendees.Settle();
        std::vector<Post> posts;
        for (int i = batch; i < std::min(to, batch + kGrowthBatch); ++i)
            posts.push_back(Attendees::Posts(i) ? attendees.At(i, folder) : HostPost(i, folder));
        std::atomic<size_t> next{0};
        std::atomic<bool> refused{false};
        std::vector<std::thread> threads;
        for (auto& client : clients)
            threads.emplace_back([&] {
                for (size_t n = next++; n < posts.size() && !refused; n = next++)
                    if (!Send(client, script, posts[n])) refused = true;
            });
        for (auto& thread : threads) thread.join();
        if (refused) return false;
        if ((batch - from) % 4096 == 0 || batch + kGrowthBatch >= to) {
            std::printf("  grown to %d of %d posts (%.0f s)\n", std::min(to, batch + kGrowthBatch), to,
                        std::chrono::duration<double>(Clock::now() - start).count());
            std::fflush(stdout);
        }
    }
    return true;
}

// The milliseconds of each post of a side, one lap a post.
class Laps {
public:
    void Start() { last_ = Clock::now(); }
    void Lap()
    {
        const auto now = Clock::now();
        ms_.push_back(std::chrono::duration<double, std::milli>(now - last_).count());
        last_ = now;
    }
    // The 10th, 50th, 90th and 99th percentiles.
    std::string Spread()
    {
        std::sort(ms_.begin(), ms_.end());
        std::string text;
        for (const double at : {0.1, 0.5, 0.9, 0.99}) {
            char figure[32];
            std::snprintf(figure, sizeof figure, "%s%.3f", text.empty() ? "" : " / ",
                          ms_.empty() ? 0.0 : ms_[size_t(at * double(ms_.size() - 1))]);
            text += figure;
        }
        return text;
    }

private:
    Clock::time_point last_;
    std::vector<double> ms_;
};

double Mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double value : values) sum += value;
    return values.empty() ? 0 : sum / double(values.size());
}

}  // namespace

int main(int argc, char** argv)
{
    UrlTransfer::GlobalInit("quorvex-bench");
    const auto server = argc > 1 && !std::strcmp(argv[1], "apache") ? testsupport::WebServer::Apache
                                                                     : testsupport::WebServer::Php;
    testsupport::TestSite site;
    testsupport::TestSiteOptions options = testsupport::ScriptsOnly(server);
    // The growth's posts at once (Apache serves in parallel anyway).
    options.workers = kGrowthConnections;
    if (!site.Start(options) || !site.WriteStub(kMeeting) ||
        !testsupport::WriteBytes(site.Path(std::string(kMeeting) + "/nmhost.php"), testsupport::MeetingHostScript("42"))) {
        std::fprintf(stderr, "site did not start: %s\n", site.Error().c_str());
        return 1;
    }
    UrlTransfer http;
    const std::string script = site.Url(std::string(kMeeting) + "/" + site.StubName() + "?s=npostevent");
    const wxString scriptText = wxString::FromUTF8(script);
    testsupport::LoopbackClient client;
    const auto list = [&](const std::string& folder) { return site.Path(std::string(kMeeting) + "/" + folder + "/nevents.xml"); };

    // The grown meeting.
    std::printf("%s: growing a meeting to %d posts\n", testsupport::WebServerName(server), kGrownPosts);
    std::fflush(stdout);
    Attendees grownAttendees;
    for (const Post& post : MeetingStart("evt"))
        if (!Send(client, script, post)) return 1;
    if (!Grow(script, "evt", grownAttendees, 0, kGrownPosts)) return 1;
    grownAttendees.Settle();
    const size_t grownBytes = std::filesystem::file_size(list("evt"));
    if (grownBytes <= kCountedListBytes) {
        std::fprintf(stderr, "the grown list (%zu bytes) is not past the size from which its events are counted\n",
                     grownBytes);
        return 1;
    }
    size_t grownEvents = EventCount(list("evt"));

    // A window of the meeting's posts from post first into folder: the host's
    // through the program's own client, the attendees' from theirs; the
    // milliseconds of each post go to ms.
    std::vector<double> freshHost, freshAttendee, grownHost, grownAttendee;
    const auto window = [&](const std::string& folder, int first, Attendees& attendees, std::vector<double>& hostMs,
                            std::vector<double>& attendeeMs) {
        SetEventContext(&http, "42", scriptText, wxString::FromUTF8(folder), testsupport::kTestMeetingKey);
        for (int i = first; i < first + kWindow; ++i) {
            const auto start = Clock::now();
            bool ok = false;
            if (Attendees::Posts(i)) {
                ok = Send(client, script, attendees.At(i, folder));
                attendees.Settle();
            } else {
                const auto event = MeetingEventAt(i);
                ok = event->Send("", "", "");
                if (!ok) std::fprintf(stderr, "post %d was answered: %s\n", i, event->GetLastReply().utf8_str().data());
            }
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            (Attendees::Posts(i) ? attendeeMs : hostMs).push_back(ms);
            if (!ok) return false;
        }
        return true;
    };
    Attendees freshAttendees;
    int grownNext = kGrownPosts;
    const std::vector<bench::Side> growthSides = {
        {"1,000 posts into a meeting of 32,000",
         [&] { return window("evt", grownNext, grownAttendees, grownHost, grownAttendee); }, nullptr,
         [&] {
             grownNext += kWindow;
             grownEvents += kWindow;
             return Holds(list("evt"), grownEvents);
         }},
        {"1,000 posts into a new meeting",
         [&] { return window("fresh", 0, freshAttendees, freshHost, freshAttendee); },
         [&] {
             std::filesystem::remove_all(site.Path(std::string(kMeeting) + "/fresh"));
             freshAttendees = Attendees();
             for (const Post& post : MeetingStart("fresh"))
                 if (!Send(client, script, post)) std::exit(1);
         },
         [&] { return Holds(list("fresh"), 2 + kWindow); }},
    };
    std::printf("growth: %d rounds of %d posts a side\n", kGrowthRounds + 1, kWindow);
    std::fflush(stdout);
    const bench::RowFigures growth = bench::RunRounds(growthSides, kGrowthRounds);
    const double grown = bench::Median(growth.seconds[0]) * 1000 / kWindow;
    const double fresh = bench::Median(growth.seconds[1]) * 1000 / kWindow;
    std::printf("%s: %d posts grown (%d attendees joined), list %zu bytes past the counted size of %zu\n",
                testsupport::WebServerName(server), kGrownPosts, grownAttendees.Joined(), grownBytes,
                kCountedListBytes);
    std::printf("mean post (median of %zu interleaved rounds of %d posts): new meeting %.3f ms; grown meeting "
                "%.3f ms; grown/new %.2f (goal <= 1.5: %s)\n",
                growth.seconds[0].size(), kWindow, fresh, grown, grown / fresh, grown / fresh <= 1.5 ? "met" : "not met");
    std::printf("  the host's posts %.3f and %.3f ms, the attendees' %.3f and %.3f ms (means of every round)\n",
                Mean(freshHost), Mean(grownHost), Mean(freshAttendee), Mean(grownAttendee));
    std::fflush(stdout);

    // The first posts into a new event list, ours beside libcurl posting the
    // same events to the same script.
    bench::CurlRequests curl;
    for (int i = 0; i < kWindow; ++i) {
        const Post post = HostPost(i, "curl");
        std::vector<std::string> options;
        for (const auto& [name, value] : post.fields) options.insert(options.end(), {"--form-string", name + "=" + value});
        curl.Add(options, script + post.query);
    }
    // Each post's time on either side: the spread behind the rounds' ratio.
    Laps oursLaps, curlLaps;
    // Ours' events are made before each round, as libcurl's posts are before
    // the rounds: each side then times its own request preparation and send.
    std::vector<std::unique_ptr<MeetingEvent>> oursEvents;
    const std::vector<bench::Side> sides = {
        {"1,000 posts", [&] {
             SetEventContext(&http, "42", scriptText, "ours", testsupport::kTestMeetingKey);
             oursLaps.Start();
             for (const auto& event : oursEvents) {
                 if (!event->Send("", "", "")) return false;
                 oursLaps.Lap();
             }
             return true;
         }, [&] {
             std::filesystem::remove_all(site.Path(std::string(kMeeting) + "/ours"));
             oursEvents.clear();
             for (int i = 0; i < kWindow; ++i) oursEvents.push_back(MeetingEventAt(i));
         },
         [&] { return Holds(list("ours"), kWindow); }},
        {"libcurl, same posts, one connection",
         [&] {
             curlLaps.Start();
             return curl.Run([&](size_t) {
                 curlLaps.Lap();
                 return true;
             });
         }, [&] { std::filesystem::remove_all(site.Path(std::string(kMeeting) + "/curl")); },
         // Every post answered "OK", as ours checks each of its posts.
         [&] { return curl.Check(true) && Holds(list("curl"), kWindow); }},
    };
    std::printf("ours and libcurl: %d rounds of %d posts a side\n", kRounds + 1, kWindow);
    std::fflush(stdout);
    bench::PrintRow("post the first 1,000 events of a meeting", sides, bench::RunRounds(sides, kRounds), {1.0});
    std::printf("  ms a post, 10th percentile / median / 90th / 99th of every round: ours %s; libcurl %s\n",
                oursLaps.Spread().c_str(), curlLaps.Spread().c_str());
    UrlTransfer::GlobalCleanup();
    return 0;
}
