// A three-hour meeting's event list (30,000 events: chat, slides, hands,
// labels) stored and fetched through the meeting on a test site (php -S with
// the real scripts, or with the argument "apache" Apache with Debian's
// mod_php). Anchors in the same run, in this process: for the store, libxml2
// building the same document from the same events (xmlNewChild, xmlNewProp)
// and writing it to memory, and libcurl posting those bytes to the file
// service's mpost command, as ours builds, writes and uploads the list; for
// the fetch, libcurl downloading the list plus libxml2 parsing it. Each reply
// is checked (a refusal at HTTP 200 included), and each round the list the
// anchor stored must hold the same elements, attributes and texts as ours. Prints the median of interleaved rounds
// (CurlAnchors.h) and ours / anchor (goals: store <= 1.3, fetch <= 2), and
// what the store's parts take. The fetch runs twice, on the heap as the
// process starts and after the store's rows, whose garbage (a tree of every
// event, the anchor's documents) a long-running program has too: a ratio
// that held only on a fresh heap would not be what a host meets.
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

#include <malloc.h>

#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <wx/app.h>
#include <wx/init.h>

#include <algorithm>
#include <charconv>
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

// The anchor's side of the store's text: the list of the meeting's events
// built with libxml2 from the same fields ours writes (the header values the
// event carries, then its stored body) and written to memory, indented with
// tabs and without a declaration as ours is. Empty for an event whose stored
// body this anchor does not know, which ends the benchmark.
std::string AnchorList(const NMeetingInfoDlg& meeting)
{
    const auto x = [](const char* text) { return reinterpret_cast<const xmlChar*>(text); };
    const auto number = [](int64_t value, char (&buffer)[24]) {
        *std::to_chars(buffer, buffer + sizeof buffer - 1, value).ptr = 0;
        return reinterpret_cast<const xmlChar*>(buffer);
    };
    char digits[24];
    xmlDocPtr document = xmlNewDoc(x("1.0"));
    xmlNodePtr list = xmlNewDocNode(document, nullptr, x("eventlist"), nullptr);
    xmlDocSetRootElement(document, list);
    bool known = true;
    for (const std::unique_ptr<MeetingEvent>& event : meeting.events) {
        xmlNodePtr node = xmlNewChild(list, nullptr, x("event"), nullptr);
        xmlNewProp(node, x("time"), number(event->time + meeting.eventsStart, digits));
        const wxString type = event->GetType();
        xmlNewProp(node, x("type"), x(type.utf8_str()));
        xmlNewProp(node, x("id"), number(event->eventId, digits));
        const uint32_t flags = event->presentFlags;
        if (flags & EventHasUserAgent) xmlNewProp(node, x("useragent"), x(event->userAgent.utf8_str()));
        if (flags & EventHasSenderId) xmlNewProp(node, x("from"), x(event->senderId.utf8_str()));
        if (flags & EventHasSenderName) xmlNewProp(node, x("fromname"), x(event->senderName.utf8_str()));
        if (flags & EventHasShowLabel) xmlNewProp(node, x("showLabel"), x(event->showLabel ? "true" : "false"));
        if (flags & EventHasLabel) xmlNewProp(node, x("label"), x(event->label.utf8_str()));
        if (const auto* message = dynamic_cast<const SendMessageEvent*>(event.get())) {
            xmlNodePtr body = xmlNewChild(node, nullptr, x("message"), nullptr);
            if (!message->text.empty()) xmlNodeAddContent(body, x(message->text.utf8_str()));
        } else if (const auto* slide = dynamic_cast<const SendSlideEvent*>(event.get())) {
            xmlNodePtr body = xmlNewChild(node, nullptr, x("slide"), nullptr);
            xmlNewProp(body, x("slideurl"), x(slide->slideUrl.utf8_str()));
            xmlNewProp(body, x("presentationid"), x(slide->presentationId.utf8_str()));
            xmlNewProp(body, x("count"), number(slide->slideCount, digits));
            xmlNewProp(body, x("title"), x(slide->title.utf8_str()));
        } else if (type != "StartMeeting" && type != "EndMeeting" && type != "RaiseHand" && type != "UnraiseHand") {
            std::fprintf(stderr, "the anchor writes no %s events\n", static_cast<const char*>(type.utf8_str()));
            known = false;
            break;
        }
    }
    xmlTreeIndentString = "\t";
    std::string text;
    if (known) {
        const auto append = [](void* out, const char* data, int length) {
            static_cast<std::string*>(out)->append(data, size_t(length));
            return length;
        };
        xmlSaveCtxtPtr save = xmlSaveToIO(append, nullptr, &text, "UTF-8", XML_SAVE_FORMAT | XML_SAVE_NO_DECL);
        known = save && xmlSaveDoc(save, document) >= 0;
        known = save && xmlSaveClose(save) >= 0 && known;
    }
    xmlFreeDoc(document);
    return known ? text : std::string();
}

}  // namespace

int main(int argc, char** argv)
{
    // The allocator keeps what is freed for the whole run: no trimming of the
    // heap's top, no mappings of their own for large blocks (up to the most
    // it allows). Otherwise a side whose freed memory sat at the top would
    // give it back after each run and fault it in again the next (the
    // anchor's parse took 0.44-0.68 s so, and 0.09-0.11 s once the store's
    // rows had left garbage above it), while one that keeps its memory
    // would not: each side, after its warm-up round, runs on memory it had.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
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
    // The list on the site for the fetch, which first runs before any more
    // garbage is made.
    if (!meeting->UploadEvents()) {
        std::fprintf(stderr, "the event list was not stored\n");
        return 1;
    }
    const std::string listUrl = site.Url(std::string(kRoom) + "/nmeetings/mt3e8/evt/nevents.xml");
    const std::string listPath = site.Path(std::string(kRoom) + "/nmeetings/mt3e8/evt/nevents.xml");
    // The list as stored: what each fetch must give, and each store leave.
    const std::string bytes = testsupport::ReadBytes(listPath);
    testsupport::TempDir dir;
    const std::string fetched = dir.File("fetched.xml");
    bench::CurlRequests curlGet;
    curlGet.Add({"-o", fetched}, listUrl);
    const std::vector<bench::Side> fetchSides = {
        {"LoadEvents", [&] { return meeting->LoadEvents(); }, [&] { meeting->events.clear(); },
         [&] {
             // Every event read back: the list written from what was read is
             // the list fetched.
             EventListFile file(wxString(), nullptr, meeting);
             if (meeting->events.size() == kEvents && file.Save() &&
                 file.GetLastText().utf8_string() == bytes)
                 return true;
             std::fprintf(stderr, "LoadEvents did not read the list's %d events as stored\n", kEvents);
             return false;
         }},
        {"libcurl + libxml2", [&] { return curlGet.Run() && bench::XmlWellFormed({fetched}); },
         [&] { std::remove(fetched.c_str()); },
         [&] { return curlGet.Check() && testsupport::ReadBytes(fetched) == bytes; }},
    };
    const bench::RowFigures fetchedBefore = bench::RunRounds(fetchSides, kFetchRounds);
    bench::PrintRow("fetch the event list before the store's rows", fetchSides, fetchedBefore, {2.0});

    // Of the store: building the tree alone, and the text.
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
    if (testsupport::ReadBytes(listPath) != bytes) {
        std::fprintf(stderr, "the list uploaded alone is not the list UploadEvents stored\n");
        return 1;
    }
    // What both sides' lists must hold, read from ours.
    const std::string canonical = bench::XmlCanonical(bytes);
    if (canonical.empty()) {
        std::fprintf(stderr, "our event list is not well-formed XML\n");
        return 1;
    }

    const std::string mpost = site.Url(std::string(kRoom) + "/" + site.StubName()) +
                              "?s=nftp&cmd=mpost&arg1=nmeetings%2Fmt3e8%2Fevt%2Fcopy.xml&arg2=&id=host1";
    // Both sides send the body at once: without "Expect:" libcurl would
    // first wait a second for a "100 Continue" that PHP's built-in server
    // never sends (our client sends none), and the row would time that wait.
    bench::MemoryFormPost anchorPost(mpost, "userfile", "nevents.xml", {{"code", "code1"}});
    const std::string copyPath = site.Path(std::string(kRoom) + "/nmeetings/mt3e8/evt/copy.xml");
    const double anchorText = Median("anchor text", [&] { return !AnchorList(*meeting).empty(); });
    const std::vector<bench::Side> storeSides = {
        {"UploadEvents", [&] { return meeting->UploadEvents(); }, [&] { std::remove(listPath.c_str()); },
         [&] { return testsupport::ReadBytes(listPath) == bytes; }},
        {"libxml2 + libcurl mpost",
         [&] {
             const std::string list = AnchorList(*meeting);
             return !list.empty() && anchorPost.Run(list.data(), list.size());
         },
         [&] { std::remove(copyPath.c_str()); },
         [&] {
             if (!anchorPost.Check()) return false;
             if (bench::XmlCanonical(testsupport::ReadBytes(copyPath)) == canonical) return true;
             std::fprintf(stderr, "the anchor's list does not hold the events ours holds\n");
             return false;
         }},
    };
    const std::string anchorBytes = AnchorList(*meeting);
    std::printf("event list of %d events, %zu bytes (the anchor's %zu, %s); of the store (median of %d): the "
                "text %.3f s (the tree %.3f s), UTF-8 %.3f s, the upload %.3f s; the anchor's text %.3f s\n",
                kEvents, bytes.size(), anchorBytes.size(), anchorBytes == bytes ? "the same bytes" : "the same events",
                kRuns, text, tree, utf8, upload, anchorText);
    bench::PrintRow("store the event list", storeSides, bench::RunRounds(storeSides, kStoreRounds), {1.3});

    const bench::RowFigures fetchedAfter = bench::RunRounds(fetchSides, kFetchRounds);
    bench::PrintRow("fetch the event list after the store's rows", fetchSides, fetchedAfter, {2.0});
    // How far each side moved with the heap the store left.
    std::printf("  after / before the store's rows: %s %.2f, %s %.2f\n", fetchSides[0].name.c_str(),
                bench::Median(fetchedAfter.seconds[0]) / bench::Median(fetchedBefore.seconds[0]),
                fetchSides[1].name.c_str(),
                bench::Median(fetchedAfter.seconds[1]) / bench::Median(fetchedBefore.seconds[1]));
    meeting->Destroy();
    UrlTransfer::GlobalCleanup();
    site.Stop();
    wxEntryCleanup();
    return 0;
}
