// A three-hour meeting's event list (30,000 events: chat, slides, hands,
// labels) stored and fetched through the meeting on a test site (php -S with
// the real scripts). Anchors in the same run: for the store, curl posting the
// same bytes to the file service's mpost command; for the fetch, curl
// downloading the list plus xmllint --noout reading it. Prints the median of
// five runs of each and ours / anchor (goals: store <= 1.3, fetch <= 2).
// Run under a display (xvfb-run): the meeting is a dialog.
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
#include <functional>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kEvents = 30000;
constexpr int kRuns = 5;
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
    if (!bench::StartSiteBench(argc, argv, "quorvex/bench (Linux)", site,
                               {{kRoom, "host1", "code1"}}))
        return 1;
    testsupport::TestMeetingRoom room;
    room.site.SetSiteUrl(wxString::FromUTF8(site.Url(kRoom)));
    room.site.SetScriptLogin("host1", "code1");

    auto* meeting = new NMeetingInfoDlg(nullptr);
    meeting->room = &room;
    meeting->id = 1000;
    meeting->SetFolderFromId();
    FillMeeting(*meeting);
    const double store = Median("UploadEvents", [&] { return meeting->UploadEvents(); });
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
                              "?s=nftp&cmd=mpost&arg1=nmeetings%2Fmt3e8%2Fevt%2Fcopy.xml&arg2=&id=host1&code=code1";
    const double storeAnchor = Median("curl mpost", [&] {
        std::string reply;
        return testsupport::RunCommand({"curl", "-s", "-S", "--fail", "-F", "userfile=@" + copy, mpost}, &reply) == 0 &&
               reply.rfind("OK", 0) == 0;
    });

    const double fetch = Median("LoadEvents", [&] { return meeting->LoadEvents() && meeting->events.size() == kEvents; });
    const std::string listUrl = site.Url(std::string(kRoom) + "/nmeetings/mt3e8/evt/nevents.xml");
    const std::string fetched = dir.File("fetched.xml");
    const double fetchAnchor = Median("curl + xmllint", [&] {
        return testsupport::RunCommand({"curl", "-s", "-S", "--fail", "-o", fetched, listUrl}) == 0 &&
               testsupport::RunCommand({"xmllint", "--noout", fetched}) == 0;
    });

    std::printf("event list of %d events, %zu bytes (median of %d)\n", kEvents, bytes.size(), kRuns);
    std::printf("  UploadEvents            %8.3f s\n", store);
    std::printf("    of which the text      %8.3f s\n", text);
    std::printf("      of which the tree    %8.3f s\n", tree);
    std::printf("    of which UTF-8         %8.3f s\n", utf8);
    std::printf("    of which the upload    %8.3f s\n", upload);
    std::printf("  curl mpost (anchor)     %8.3f s\n", storeAnchor);
    std::printf("  ours / anchor           %8.2f  (goal <= 1.3)\n", store / storeAnchor);
    std::printf("  LoadEvents              %8.3f s\n", fetch);
    std::printf("  curl + xmllint (anchor) %8.3f s\n", fetchAnchor);
    std::printf("  ours / anchor           %8.2f  (goal <= 2)\n", fetch / fetchAnchor);
    meeting->Destroy();
    UrlTransfer::GlobalCleanup();
    site.Stop();
    wxEntryCleanup();
    return 0;
}
