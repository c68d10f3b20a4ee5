// Deleting a recording of 20,000 files from a test site (php -S with the real
// scripts): the meeting's DeleteFromSite beside libcurl in this process sending
// the requests ours sent in a run of its own (the file service's rmdir rounds
// that remove the same tree) on one connection (the anchor), with rm -rf as
// the floor. Prints the median of interleaved
// rounds of each (CurlAnchors.h) and ours / anchor (goal:
// at most 1.2). Run under a display (xvfb-run): the meeting is a dialog.
#include "SiteBenchStart.h"
#include "CurlAnchors.h"
#include "SiteReplay.h"
#include "meeting/MeetingRoom.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <wx/app.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 20000;
const char kRoom[] = "room";
const char kFolder[] = "nmeetings/mt3e8";

class BenchRoom : public MeetingRoom {
public:
    int GetRoomId() const override { return 1; }
    bool IsLoginAsHost() const override { return true; }
    long long GetUploadLimit() const override { return 0; }
    SiteConnection& GetSite() override { return site; }
    wxString GetRoomURL() const override { return url; }
    wxString GetLogin() const override { return {}; }
    wxString GetPassword() const override { return {}; }
    int NewMeetingID() override { return 1000; }
    wxString GetDefaultPage() const override { return {}; }
    wxString GetPhpExt() const override { return "php"; }
    wxString GetFilePermissions() const override { return {}; }
    wxString GetScriptFileName(const wxString& name) const override { return name + ".php"; }

    wxString url;
    SiteConnection site;
};

// A recording as the site keeps it: most files are screen-sharing movies,
// the rest audio pieces, events and attendee records.
void MakeRecording(const std::string& folder)
{
    const std::pair<const char*, int> parts[] = {
        {"evt/nframes", 16000}, {"evt/nmedia", 3000}, {"evt/nattendees", 900}, {"evt/nevents", 1},
        {"evt/nslides", 49},    {"nregistrations", 50},
    };
    for (const auto& [sub, count] : parts) {
        fs::create_directories(folder + "/" + sub);
        for (int i = 0; i < count; ++i)
            testsupport::WriteBytes(folder + "/" + sub + "/" + std::to_string(i) + ".dat", "piece");
    }
    testsupport::WriteBytes(folder + "/nmeeting.xml", "<meeting id=\"1000\"/>");
}

}  // namespace

int main(int argc, char** argv)
{
    testsupport::TestSite site;
    if (!bench::StartSiteBench(argc, argv, "Olvessa Dravo/bench (Linux)", site,
                               {{kRoom, "host1", "code1"}}))
        return 1;
    BenchRoom room;
    room.url = wxString::FromUTF8(site.Url(kRoom));
    room.site.SetSiteUrl(room.url);
    room.site.SetScriptLogin("host1", "code1");
    const std::string folder = site.Path(std::string(kRoom) + "/" + kFolder);
    const auto prepare = [&] { MakeRecording(folder); };

    const auto deleteRecording = [&] {
        auto meeting = new NMeetingInfoDlg(nullptr);
        meeting->room = &room;
        meeting->id = 1000;
        meeting->status = MeetingRecorded;
        meeting->SetFolderFromId();
        const bool deleted = meeting->DeleteFromSite(nullptr, 0) && !fs::exists(folder);
        meeting->Destroy();
        return deleted;
    };
    // The anchor sends the requests that ours sent in a run of its own (the
    // file service's rmdir rounds, 500 entries and each batch twice the last
    // on a quick server) on one connection; the code goes in the body, as
    // ours sends it.
    prepare();
    const size_t mark = site.HttpLog().size();
    if (!deleteRecording()) {
        std::fprintf(stderr, "DeleteFromSite failed\n");
        return 1;
    }
    bench::CurlRequests rmdirList;
    if (!bench::LoggedRequests(site, mark, kRoom, 1, rmdirList, {{"id", "host1"}, {"code", "code1"}})) return 1;
    const size_t rounds = rmdirList.Count();
    const std::vector<bench::Side> sides = {
        {"DeleteFromSite", deleteRecording, prepare},
        {"libcurl, ours' " + std::to_string(rounds) + " requests", [&] { return rmdirList.Run(); }, prepare,
         [&] { return rmdirList.Check() && !fs::exists(folder); }},
        {"rm -rf (floor)", [&] { return testsupport::RunCommand({"rm", "-rf", folder}) == 0; }, prepare},
    };
    const std::string title = "delete a recording of " + std::to_string(kFiles) + " files";
    // The file system's work dominates and moves with the machine's load:
    // twice the usual rounds.
    bench::PrintRow(title.c_str(), sides, bench::RunRounds(sides, 18), {1.2});
    UrlTransfer::GlobalCleanup();
    site.Stop();
    wxEntryCleanup();
    return 0;
}
