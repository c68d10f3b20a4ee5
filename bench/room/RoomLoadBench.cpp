// Loading the meetings of a room of 300 meetings from a test site (php -S with
// the real scripts): the host's LoadFromSite(4) (listing, then each meeting's
// nmeeting.xml, read into a meeting) beside libcurl in this process sending
// the same requests on one connection, read back from the server's log, and
// libxml2 reading each meeting file as it arrives into a tree whose elements,
// attributes and texts it walks (the anchor); each meeting file must read as
// a meeting on both sides. Prints the median of interleaved rounds of each
// (CurlAnchors.h) and ours / anchor (goal: at most 1.0).
// Run under a display (xvfb-run): the room and meetings are dialogs.
#include "SiteBenchStart.h"
#include "CurlAnchors.h"
#include "SiteReplay.h"
#include "XmlAnchor.h"
#include "meeting/MeetingFile.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "room/NRoomDlg.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <wx/app.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kMeetings = 300;
const char kRoom[] = "room";

}  // namespace

int main(int argc, char** argv)
{
    testsupport::TestSite site;
    if (!bench::StartSiteBench(argc, argv, "quorvex-bench", site,
                               {{kRoom, "host1", "code1"}}))
        return 1;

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
    }

    auto* room = new NRoomDlg(nullptr);
    room->RoomURL = wxString::FromUTF8(site.Url(kRoom));
    room->site.SetSiteUrl(room->RoomURL + "/");
    room->site.SetScriptLogin("host1", "code1");
    // One run of ours gives the requests that the anchor sends: the listing
    // and each meeting's file.
    const size_t mark = site.HttpLog().size();
    if (!room->LoadFromSite(4)) return 1;
    // The listing carries the room's code in its body, as ours sends it.
    // Each meeting file goes to a file in memory (tmpfs: ours keeps its
    // replies in memory, and a disk's file system may flush a file rewritten
    // in place), which libxml2 reads.
    char meetingPath[] = "/dev/shm/quorvex-bench-XXXXXX";
    const int meetingFd = mkstemp(meetingPath);
    if (meetingFd < 0) {
        std::fprintf(stderr, "no file in /dev/shm\n");
        return 1;
    }
    close(meetingFd);
    const struct Unlinked {
        std::string path;
        const std::string& Path() const { return path; }
        ~Unlinked() { unlink(path.c_str()); }
    } meetingFile{meetingPath};
    bench::CurlRequests curl;
    if (!bench::LoggedRequests(site, mark, kRoom, size_t(kMeetings) + 1, curl, {{"id", "host1"}, {"code", "code1"}},
                               [&](size_t n) { return n > 0 ? meetingFile.Path() : std::string(); }))
        return 1;
    size_t texts = 0;
    const auto readMeeting = [&](size_t n) {
        if (n == 0) return true;
        texts = 0;
        return bench::XmlRead(meetingFile.Path(), "meeting", texts);
    };
    const std::vector<bench::Side> sides = {
        {"LoadFromSite(4)",
         [&] { return room->LoadFromSite(4) && room->meetings.size() == size_t(kMeetings); }, nullptr},
        {"libcurl + libxml2, same requests, one connection", [&] { return curl.Run(readMeeting); }, nullptr,
         [&] { return curl.Check() && texts > 0; }},
    };
    // A round takes about 0.15 s: enough rounds that the medians hold still.
    bench::PrintRow("load the meetings of a room of 300 meetings", sides, bench::RunRounds(sides, 30), {1.0});
    room->Destroy();
    UrlTransfer::GlobalCleanup();
    wxEntryCleanup();
    return 0;
}
