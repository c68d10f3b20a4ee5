// The events of a three-hour meeting (20,000 posts: chat lines, slides, the
// whiteboard and view changes) posted one by one to the event script of a
// test site under php -S, as a live meeting posts them. Prints:
// After a warm-up of 500 posts into another event folder:
// - the mean post of the first and of the last 1,000 posts, and their ratio
//   (the list grows to 20,000 events; goal: at most 1.5);
// - the first 1,000 posts into a new event list beside one curl process
//   posting the same events to the same script, each of its replies
//   checked as ours are, in interleaved rounds (the curl command's start
//   taken off, see CurlAnchors.h), and their ratio
//   (goal: at most 1.0).
#include "CurlAnchors.h"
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
#include <memory>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPosts = 20000;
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

// One curl process posting the same events as the events from..to-1 of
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
        requests.Add({"-H", "Content-Type: application/octet-stream", "--data-binary", "@" + file},
                     script + "&evtdir=" + folder + "&type=" + wxString(event->GetType()).utf8_string() +
                         "&from=42&id=" + std::to_string(event->eventId) + "&key=" + testsupport::kTestMeetingKey +
                         "&" + std::to_string(i));
    }
}

}  // namespace

int main()
{
    UrlTransfer::GlobalInit("quorvex-bench");
    testsupport::TestSite site;
    if (!site.Start(false) || !site.WriteStub("mt1") ||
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

    std::vector<double> ms;
    ms.reserve(kPosts);
    for (int i = 0; i < kPosts; ++i) {
        auto event = MeetingEventAt(i);
        const auto start = Clock::now();
        const bool ok = event->Send("", "", "");
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!ok) {
            std::fprintf(stderr, "post %d failed: %s\n", i, event->GetLastReply().utf8_string().c_str());
            return 1;
        }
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
        {"curl, same posts, one process",
         [&] { return curl.Run(); }, [&] { std::filesystem::remove_all(site.Path("mt1/curl")); }, {"curl"},
         // Every post answered "OK", as ours checks each of its posts.
         [&] { return curl.Check(true) && testsupport::FileExists(site.Path("mt1/curl/nevents.xml")); }},
    };
    const bench::RowFigures figures = bench::RunRounds(sides);

    const size_t listBytes = testsupport::ReadBytes(site.Path("mt1/evt/nevents.xml")).size();
    const double first = Mean(ms, 0, kWindow);
    const double last = Mean(ms, kPosts - kWindow, kWindow);
    std::printf("%d posts, final list %zu bytes\n", kPosts, listBytes);
    std::printf("mean post, first %d: %.3f ms; last %d: %.3f ms; last/first %.2f (goal <= 1.5)\n", kWindow, first,
                kWindow, last, last / first);
    bench::PrintRow("post the first 1,000 events of a meeting", sides, figures, {1.0});
    return 0;
}
