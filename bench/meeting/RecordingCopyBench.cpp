// Copying a recording of 20,000 small files (about three hours of frames) off
// a test site (php -S with the real scripts, answering 8 requests at once as a
// host's server does) and back. Export: the meeting's ExportRecording beside
// one curl process fetching the same files through the file service from a
// URL list, one after the other and 8 at once (the anchors). Import: the
// meeting's Import of that copy into a second room beside curl posting the
// same files to the file service's mpost, likewise. Prints the median of
// interleaved rounds of each (the curl command's start taken off, see
// CurlAnchors.h) and ours / each anchor (goal: at most 1.0 of the parallel
// one). Run under a display (xvfb-run): the meeting is a dialog.
#include "SiteBenchStart.h"
#include "CurlAnchors.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "util/TextUtil.h"
#include "support/TestMeetingRoom.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testsupport::TestMeetingRoom;

namespace {

const char kRoom[] = "room";
const char kOtherRoom[] = "room2";
const char kFolder[] = "nmeetings/mt3e8";
const char kEvents[] = "evt4711";  // a password-protected recording's event folder

// The files of a recording, relative to its event folder: mostly
// screen-sharing movies, then audio pieces, attendee records and the events.
std::vector<std::string> RecordingFiles()
{
    std::vector<std::string> files;
    const std::pair<const char*, int> parts[] = {{"nframes", 16000}, {"nmedia", 3000}, {"nattendees", 999}};
    for (const auto& [sub, count] : parts)
        for (int i = 0; i < count; ++i) files.push_back(std::string(sub) + "/" + std::to_string(i) + ".swf");
    files.push_back("nevents.xml");
    return files;
}

// The site's copy of the recording and the meeting's settings.
void MakeRecording(const std::string& folder, const std::vector<std::string>& files)
{
    for (const auto& file : files) {
        const fs::path path = folder + "/" + kEvents + "/" + file;
        fs::create_directories(path.parent_path());
        testsupport::WriteBytes(path.string(), "piece of a recording: " + file);
    }
}

std::string Encode(const std::string& text)
{
    return EncodeUrlText(wxString::FromUTF8(text)).utf8_string();
}

}  // namespace

int main(int argc, char** argv)
{
    testsupport::TestSite site;
    if (!bench::StartSiteBench(argc, argv, "Olvessa Dravo/bench (Linux)", site,
                               {{kRoom, "host1", "code1"}, {kOtherRoom, "host2", "code2"}}, 8))
        return 1;
    // The program's own files (viewer, templates) are found in its folder.
    wxSetWorkingDirectory(wxString::FromUTF8(testsupport::RuntimeDir()));

    TestMeetingRoom room, otherRoom;
    room.site.SetSiteUrl(wxString::FromUTF8(site.Url(kRoom)));
    room.site.SetScriptLogin("host1", "code1");
    otherRoom.site.SetSiteUrl(wxString::FromUTF8(site.Url(kOtherRoom)));
    otherRoom.site.SetScriptLogin("host2", "code2");

    auto* meeting = new NMeetingInfoDlg(nullptr);
    meeting->room = &room;
    meeting->id = 0x3e8;
    meeting->SetFolderFromId();
    meeting->SetMeetingTitle("Three hours");
    meeting->status = MeetingRecorded;
    meeting->SetEventFolder(kEvents);
    if (!meeting->CreateOnSite() || !meeting->Save()) {
        std::fprintf(stderr, "the recording could not be published\n");
        return 1;
    }
    const std::vector<std::string> files = RecordingFiles();
    MakeRecording(site.Path(std::string(kRoom) + "/" + kFolder), files);
    testsupport::WriteBytes(site.Path(std::string(kRoom) + "/dravo.html"), "<html>view</html>");

    testsupport::TempDir local;
    const std::string page = local.File("week.html");
    const std::string copy = local.File("week_files");
    // The anchors fetch the same files through the same script.
    const std::string stub = site.Url(std::string(kRoom) + "/" + site.StubName());
    const std::string fetchList = local.File("fetch.cfg");
    {
        std::ofstream list(fetchList);
        list << "create-dirs\n";
        for (const auto& file : files) {
            const std::string remote = std::string(kFolder) + "/" + kEvents + "/" + file;
            // Attendee records are private: the file service serves them only
            // with the room's id and code, as it does to ours.
            const bool withLogin = IsPrivateSitePath(wxString::FromUTF8(remote));
            list << "url = \"" << stub << "?s=nftp&cmd=get&arg1=" << Encode(remote)
                 << (withLogin ? "&id=host1&code=code1" : "") << "\"\n";
            list << "output = \"" << local.File("anchor/" + file) << "\"\n";
        }
    }
    const auto clearAnchor = [&] { fs::remove_all(local.File("anchor")); };
    const std::vector<bench::Side> exportSides = {
        {"ExportRecording", [&] { return meeting->ExportRecording(wxString::FromUTF8(page)); },
         [&] { fs::remove_all(copy); }},
        {"curl get list, one process", [&] { return bench::Curl({"-K", fetchList}); }, clearAnchor, true},
        {"curl --parallel --parallel-max 8",
         [&] { return bench::Curl({"--no-progress-meter", "--parallel", "--parallel-max", "8", "-K", fetchList}); },
         clearAnchor, true},
    };
    char title[120];
    std::snprintf(title, sizeof title, "export a recording of %zu files", files.size());
    bench::PrintRow(title, exportSides, bench::RunRounds(exportSides), {0, 1.0});

    const std::string imported = site.Path(std::string(kOtherRoom) + "/" + kFolder);
    const std::string otherStub = site.Url(std::string(kOtherRoom) + "/" + site.StubName());
    const std::string postList = local.File("post.cfg");
    {
        std::ofstream list(postList);
        bool first = true;
        for (const auto& file : files) {
            if (!first) list << "next\n";
            first = false;
            const std::string remote = std::string(kFolder) + "/evt/" + file;
            list << "url = \"" << otherStub << "?s=nftp&cmd=mpost&arg1=" << Encode(remote)
                 << "&id=host2&code=code2\"\n";
            list << "form = \"userfile=@" << copy << "/evt/" << file << "\"\n";
            list << "output = \"/dev/null\"\n";
        }
    }
    const auto clearImported = [&] { fs::remove_all(imported); };
    const std::vector<bench::Side> importSides = {
        {"Import", [&] {
             auto copyMeeting = new NMeetingInfoDlg(nullptr);
             copyMeeting->room = &otherRoom;
             otherRoom.ids.clear();
             const bool done = copyMeeting->Import(wxString::FromUTF8(page));
             copyMeeting->Destroy();
             return done;
         }, clearImported},
        {"curl mpost list, one process", [&] { return bench::Curl({"-K", postList}); }, clearImported, true},
        {"curl --parallel --parallel-max 8",
         [&] { return bench::Curl({"--no-progress-meter", "--parallel", "--parallel-max", "8", "-K", postList}); },
         clearImported, true},
    };
    std::snprintf(title, sizeof title, "import a recording of %zu files", files.size());
    bench::PrintRow(title, importSides, bench::RunRounds(importSides), {0, 1.0});
    meeting->Destroy();
    UrlTransfer::GlobalCleanup();
    site.Stop();
    wxEntryCleanup();
    return 0;
}
