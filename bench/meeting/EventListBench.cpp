// A three-hour meeting's event list (30,000 events: chat, slides, hands,
// labels) stored and fetched through the meeting on a test site (php -S with
// the real scripts, or with the argument "apache" Apache with Debian's
// mod_php). Anchors in the same run, in this process: for the store,
// libcurl posting the same bytes to the file service's mpost command; for the
// fetch, libcurl downloading the list plus libxml2 parsing it; each reply
// checked (a refusal at HTTP 200 included). Prints the median of interleaved rounds
// (CurlAnchors.h) and ours / anchor (goals: store <= 1.3, fetch <= 2), and
// what the store's parts take.
// Run under a display (xvfb-run): the meeting is a dialog.
#include "CurlAnchors.h"
#include "XmlAnchor.h"
#include "SiteBenchStart.h"
#include "meeting/EventListFile.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/MeetingEventContent.h"
#include "meeting/MeetingRoom.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/SiteConnection.h"
#include "xml/XmlDocument.h"
#include "net/UrlTransfer.h"
#include "support/TestMeetingRoom.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <wx/app.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kEvents = 30000;
constexpr int kRuns = 5;
// The fetch takes a fraction of a second a side and libxml2's share of it
// moves with the machine's load: many rounds steady its median.
constexpr int kFetchRounds = 40;
// The store's sides take a tenth of a second or less: as many rounds.
constexpr int kStoreRounds = 40;
const char kRoom[] = "room";

double Median(const char* what, const std::function<bool()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        if (!run()) {
            std::fprintf(stderr, "%s failed\n", what);
            std::exit(1);
        }
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[kRuns / 2];
}

void FillMeeting(NMeetingInfoDlg& meeting)
{
    meeting.events.clear();
    auto add = [&](std::unique_ptr<MeetingEvent> event, int64_t time) {
        event->time = time;
        event->senderId = "u" + std::to_string(time % 40);
        event->senderName = wxString::Format("Attendee %d", int(time % 40));
        event->presentFlags = EventHasSenderId | EventHasSenderName;
        meeting.events.push_back(std::move(event));
    };
    add(std::make_unique<StartMeetingEvent>(), 0);
    for (int i = 1; i < kEvents - 1; ++i) {
        const int64_t time = int64_t(i) * 10800 / kEvents;
        switch (i % 4) {
        case 0:
            add(std::make_unique<SendMessageEvent>(wxString::Format("Question %d about the figures & the plan", i)),
                time);
            break;
        case 1:
            add(std::make_unique<SendSlideEvent>(wxString::Format("http://example.org/p/s%d.jpg", i % 60), 60,
                                                 "5f3", nullptr),
                time);
            break;
        case 2: add(std::make_unique<RaiseHandEvent>(), time); break;
        default: add(std::make_unique<UnraiseHandEvent>(), time); break;
        }
    }
    add(std::make_unique<EndMeetingEvent>(), 10800);
    meeting.eventsStart = 1'700'000'000;
}

}  // namespace

int main(int argc, char** argv)
{
    testsupport::TestSite site;
    const bool apache = argc > 1 && std::strcmp(argv[1], "apache") == 0;
    // The toolkit is not shown the argument, which it would refuse.
    if (!bench::StartBenchToolkit(1, argv, "quorvex/bench (Linux)") ||
        !bench::StartBenchSite(site, {{kRoom, "host1", "code1"}}, 1,
                               apache ? testsupport::WebServer::Apache : testsupport::WebServer::Php))
        return 1;
    bench::CountedServer() = site.PhpPid();
    testsupport::TestMeetingRoom room;
    room.site.SetSiteUrl(wxString::FromUTF8(site.Url(kRoom)));
    room.site.SetScriptLogin("host1", "code1");

    auto* meeting = new NMeetingInfoDlg(nullptr);
    meeting->room = &room;
    meeting->id = 1000;
    meeting->SetFolderFromId();
    FillMeeting(*meeting);
    // Of which: building the tree alone, and the text.
    const double tree = Median("tree", [&] {
        XmlDocument document;
        XmlNode root = document.GetRoot();
        EventListFile file(wxString(), nullptr, meeting);
        return file.Write(root);
    });
    const double text = Median("text", [&] {
        EventListFile file(wxString(), nullptr, meeting);
        return file.Save() && !file.GetLastText().empty();
    });
    // The upload of the same bytes alone, and their conversion to UTF-8.
    EventListFile saved(wxString(), nullptr, meeting);
    saved.Save();
    const double utf8 = Median("utf8", [&] { return saved.GetLastText().utf8_str().length() > 0; });
    const wxScopedCharBuffer savedBytes = saved.GetLastText().utf8_str();
    const double upload = Median("upload", [&] {
        return meeting->UploadFile(savedBytes.data(), savedBytes.length(), "evt/nevents.xml", wxString());
    });
    const std::string listPath = site.Path(std::string(kRoom) + "/nmeetings/mt3e8/evt/nevents.xml");
    const std::string bytes = testsupport::ReadBytes(listPath);
    testsupport::TempDir dir;
    const std::string copy = dir.File("nevents.xml");
    testsupport::WriteBytes(copy, bytes);

    const std::string mpost = site.Url(std::string(kRoom) + "/" + site.StubName()) +
                              "?s=nftp&cmd=mpost&arg1=nmeetings%2Fmt3e8%2Fevt%2Fcopy.xml&arg2=&id=host1";
    bench::CurlRequests curlPost;
    // Both sides send the body at once: without "Expect:" the command would
    // first wait a second for a "100 Continue" that PHP's built-in server
    // never sends (our client sends none), and the row would time that wait.
    curlPost.Add({"-H", "Expect:", "-F", "userfile=@" + copy, "-F", "code=code1"}, mpost);
    const std::string copyPath = site.Path(std::string(kRoom) + "/nmeetings/mt3e8/evt/copy.xml");
    const std::vector<bench::Side> storeSides = {
        {"UploadEvents", [&] { return meeting->UploadEvents(); }, nullptr,
         [&] { return testsupport::ReadBytes(listPath) == bytes; }},
        {"libcurl mpost", [&] { return curlPost.Run(); }, [&] { std::remove(copyPath.c_str()); },
         [&] { return curlPost.Check(true) && testsupport::ReadBytes(copyPath) == bytes; }},
    };
    std::printf("event list of %d events, %zu bytes; of the store (median of %d): the text %.3f s (the tree "
                "%.3f s), UTF-8 %.3f s, the upload %.3f s\n",
                kEvents, bytes.size(), kRuns, text, tree, utf8, upload);
    bench::PrintRow("store the event list", storeSides, bench::RunRounds(storeSides, kStoreRounds), {1.3});

    const std::string listUrl = site.Url(std::string(kRoom) + "/nmeetings/mt3e8/evt/nevents.xml");
    const std::string fetched = dir.File("fetched.xml");
    bench::CurlRequests curlGet;
    curlGet.Add({"-o", fetched}, listUrl);
    const std::vector<bench::Side> fetchSides = {
        {"LoadEvents", [&] { return meeting->LoadEvents(); }, nullptr,
         [&] { return meeting->events.size() == kEvents; }},
        {"libcurl + libxml2", [&] { return curlGet.Run() && bench::XmlWellFormed({fetched}); },
         [&] { std::remove(fetched.c_str()); }, [&] { return curlGet.Check(); }},
    };
    bench::PrintRow("fetch the event list", fetchSides, bench::RunRounds(fetchSides, kFetchRounds), {2.0});
    meeting->Destroy();
    UrlTransfer::GlobalCleanup();
    site.Stop();
    wxEntryCleanup();
    return 0;
}
