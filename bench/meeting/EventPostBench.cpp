// The events of a three-hour meeting (20,000 posts: chat lines, slides, the
// whiteboard and view changes) posted one by one to the event script of a
// test site under php -S, as a live meeting posts them. Prints:
// After a warm-up of 500 posts into another event folder:
// - the mean post of the first and of the last 1,000 posts, and their ratio
//   (the list grows to 20,000 events; goal: at most 1.5);
// - the mean of all posts beside the anchor, curl posting the same chat body
//   1,000 times in one process to a PHP script that only answers "OK" on the
//   same server (the median of three such runs), and their ratio (goal: at
//   most 1.5).
#include "meeting/MeetingEvent.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/MeetingEventContent.h"
#include "meeting/MeetingEventDrawing.h"
#include "net/UrlTransfer.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPosts = 20000;
constexpr int kWindow = 1000;
constexpr int kAnchorPosts = 1000;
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

// The anchor: one curl process posting the chat body kAnchorPosts times to a
// script that only answers "OK"; the mean post in ms, or -1 when it failed.
double AnchorPost(const testsupport::TestSite& site)
{
    testsupport::TempDir dir;
    testsupport::WriteBytes(dir.File("body"),
                            "<message>Message 1: could you go back to the chart on the previous slide, please?"
                            "</message>\n");
    std::vector<std::string> argv = {"curl", "-s", "-H", "Content-Type: application/octet-stream", "--data-binary",
                                     "@" + dir.File("body")};
    for (int i = 0; i < kAnchorPosts; ++i)
        argv.push_back(site.Url("ok.php?evtdir=evt&type=SendMessage&from=42&id=" + std::to_string(i)));
    std::string out;
    const auto start = Clock::now();
    const int code = testsupport::RunCommand(argv, &out);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kAnchorPosts;
    return code == 0 && out.size() == size_t(kAnchorPosts) * 2 ? ms : -1;
}

double Median3(double a, double b, double c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

}  // namespace

int main()
{
    UrlTransfer::GlobalInit("quorvex-bench");
    testsupport::TestSite site;
    if (!site.Start(false) || !site.WriteStub("mt1") ||
        !testsupport::WriteBytes(site.Path("mt1/nmhost.php"), testsupport::MeetingHostScript("42")) ||
        !testsupport::WriteBytes(site.Path("ok.php"), "<?php echo 'OK';\n")) {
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

    const double anchor = Median3(AnchorPost(site), AnchorPost(site), AnchorPost(site));
    if (anchor <= 0) {
        std::fprintf(stderr, "anchor failed\n");
        return 1;
    }

    const size_t listBytes = testsupport::ReadBytes(site.Path("mt1/evt/nevents.xml")).size();
    const double first = Mean(ms, 0, kWindow);
    const double last = Mean(ms, kPosts - kWindow, kWindow);
    const double all = Mean(ms, 0, kPosts);
    std::printf("%d posts, final list %zu bytes\n", kPosts, listBytes);
    std::printf("mean post, first %d: %.3f ms; last %d: %.3f ms; last/first %.2f (goal <= 1.5)\n", kWindow, first,
                kWindow, last, last / first);
    std::printf("mean post, all: %.3f ms; anchor (curl to a script answering OK): %.3f ms; ours/anchor %.2f "
                "(goal <= 1.5)\n",
                all, anchor, all / anchor);
    return 0;
}
