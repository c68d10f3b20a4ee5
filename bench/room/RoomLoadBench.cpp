// Loading the meetings of a room of 300 meetings from a test site (php -S with
// the real scripts): the host's LoadFromSite(4) (listing, then each meeting's
// nmeeting.xml) beside one curl process fetching the same 300 files (the
// anchor). Prints the best of three runs of each and ours / anchor (goal: at
// most 1.5). Run under a display (xvfb-run): the room and meetings are dialogs.
#include "SiteBenchStart.h"
#include "BestOfRuns.h"
#include "meeting/MeetingFile.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "room/NRoomDlg.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <wx/app.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kMeetings = 300;
constexpr int kRuns = 3;
const char kRoom[] = "room";

}  // namespace

int main(int argc, char** argv)
{
    testsupport::TestSite site;
    if (!bench::StartSiteBench(argc, argv, "quorvex-bench", site,
                               {{kRoom, "host1", "code1"}}))
        return 1;

    std::vector<std::string> urls;
    for (int i = 0; i < kMeetings; ++i) {
        NMeetingInfoDlg meeting(nullptr);
        meeting.id = 1000 + i;
        meeting.SetMeetingTitle(wxString::Format("Meeting %d", i));
        meeting.SetDescription("Quarterly review\nwith the whole team");
        MeetingFile file(wxString(), nullptr, &meeting);
        file.Save();
        const std::string relative = std::string(kRoom) + "/nmeetings/mt" + wxString::Format("%x", 1000 + i).utf8_string();
        fs::create_directories(site.Path(relative));
        testsupport::WriteBytes(site.Path(relative + "/nmeeting.xml"), file.GetLastText().utf8_string());
        urls.push_back(site.Url(relative + "/nmeeting.xml"));
    }

    auto* room = new NRoomDlg(nullptr);
    room->RoomURL = wxString::FromUTF8(site.Url(kRoom));
    room->site.SetSiteUrl(room->RoomURL + "/");
    room->site.SetScriptLogin("host1", "code1");
    const double ours = bench::BestOfRuns(kRuns, "LoadFromSite(4)", nullptr, [&] {
        return room->LoadFromSite(4) && room->meetings.size() == size_t(kMeetings);
    });
    room->Destroy();

    std::vector<std::string> curl{"curl", "-s", "-S", "--fail"};
    curl.insert(curl.end(), urls.begin(), urls.end());
    const double anchor = bench::BestOfRuns(kRuns, "curl", nullptr, [&] {
        std::string out;
        return testsupport::RunCommand(curl, &out) == 0 &&
               std::count(out.begin(), out.end(), '\n') >= kMeetings;
    });

    std::printf("load the meetings of a room of %d meetings (best of %d)\n", kMeetings, kRuns);
    std::printf("  LoadFromSite(4)          %8.3f s\n", ours);
    std::printf("  curl, one process (anchor) %6.3f s\n", anchor);
    std::printf("  ours / anchor            %8.2f  (goal <= 1.5)\n", ours / anchor);
    UrlTransfer::GlobalCleanup();
    wxEntryCleanup();
    return 0;
}
