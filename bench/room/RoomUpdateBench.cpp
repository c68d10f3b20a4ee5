// The host's refresh of every meeting of a room of 300 meetings on a test site
// (php -S with the real scripts): UpdateRoom(0x04), which renews each
// meeting's folder and publishes its files, beside libcurl in this process sending
// the same requests, read back from the server's log, with the same bodies (the
// anchor). Prints the median of interleaved rounds of each (CurlAnchors.h) and
// ours / anchor (goal: at most 1.0). Run under a display (xvfb-run): the room
// and meetings are dialogs.
#include "CurlAnchors.h"
#include "SiteReplay.h"

#include "meeting/NMeetingInfoDlg.h"
#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "room/NRoomDlg.h"
#include "room/RoomSiteFiles.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <sys/stat.h>
#include <utime.h>

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kMeetings = 300;
const char kRoom[] = "room";
const char kHostId[] = "host1";
const char kHostCode[] = "code1";

}  // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display (run under xvfb-run)\n");
        return 1;
    }
    // The program folder: the page templates are read from res/.
    wxSetWorkingDirectory(wxString::FromUTF8(testsupport::RuntimeDir()));
    UrlTransfer::GlobalInit("quorvex-bench");
    testsupport::TestSite site;
    if (!site.Start(false) || !site.MakeRoomFolder(kRoom, kHostId, kHostCode)) {
        std::fprintf(stderr, "site did not start: %s\n", site.Error().c_str());
        return 1;
    }
    bench::CountedServer() = site.PhpPid();
    SitePhpExtension = "php";
    SiteScriptVersion = wxString::FromUTF8(site.Settings().version);
    CombinedScriptMode = true;

    auto* room = new NRoomDlg(nullptr);
    room->ftpEnabled = false;
    room->FTPLogin = kHostId;
    room->FTPPassword = kHostCode;
    room->RoomURL = wxString::FromUTF8(site.Url(kRoom));
    room->PointAtRoomFolder();
    for (int i = 0; i < kMeetings; ++i) {
        NMeetingInfoDlg* meeting = NewRoomMeeting(*room);
        meeting->id = 1000 + i;
        meeting->SetFolderFromId();
        meeting->SetMeetingTitle(wxString::Format("Meeting %d", i));
        meeting->SetDescription("Quarterly review\nwith the whole team");
        meeting->publish = true;
        room->meetings.push_back(meeting);
    }

    // One run of ours gives the requests that the anchor sends, with the room's
    // id and code in their bodies as ours sends them (the log keeps no bodies;
    // without the code the scripts would refuse each request at once).
    std::vector<std::string> meetingFiles;
    for (int i = 0; i < kMeetings; ++i)
        meetingFiles.push_back(site.Path(std::string(kRoom) + "/nmeetings/mt" +
                                         wxString::Format("%x", 1000 + i).utf8_string() + "/nmeeting.xml"));
    const size_t mark = site.HttpLog().size();
    if (!room->UpdateRoom(0x04)) {
        std::fprintf(stderr, "UpdateRoom failed\n");
        return 1;
    }
    bench::CurlRequests curl;
    if (!bench::LoggedRequests(site, mark, kRoom, size_t(2 * kMeetings), curl, {{"id", kHostId}, {"code", kHostCode}}))
        return 1;
    // Each side must write every meeting's file anew: a side whose requests
    // the scripts refused would otherwise pass with the files of an earlier
    // run. The files stay (the anchor uploads them), dated back to 1970 before
    // a run.
    const auto dateBack = [&] {
        const utimbuf longAgo{0, 0};
        for (const std::string& file : meetingFiles) utime(file.c_str(), &longAgo);
    };
    const auto allWritten = [&] {
        for (const std::string& file : meetingFiles) {
            struct stat info {};
            if (stat(file.c_str(), &info) != 0 || info.st_mtime == 0) {
                std::fprintf(stderr, "%s was not written\n", file.c_str());
                return false;
            }
        }
        return true;
    };
    const std::vector<bench::Side> sides = {
        {"UpdateRoom(0x04)", [&] { return room->UpdateRoom(0x04); }, dateBack, allWritten},
        {"libcurl, one connection", [&] { return curl.Run(); }, dateBack,
         [&] { return curl.Check() && allWritten(); }},
    };
    char title[120];
    std::snprintf(title, sizeof title, "refresh every meeting of a room of %d meetings, %zu requests", kMeetings,
                  curl.Count());
    bench::PrintRow(title, sides, bench::RunRounds(sides), {1.0});
    room->Destroy();
    UrlTransfer::GlobalCleanup();
    wxEntryCleanup();
    return 0;
}
