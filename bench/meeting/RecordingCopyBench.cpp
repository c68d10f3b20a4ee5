// Copying a recording of 20,000 small files (about three hours of frames) off
// a test site and back, on the two servers a host may have: php -S with the
// real scripts, answering 8 requests at once, and Apache with Debian's mod_php
// (prefork), which serves in parallel as a host's server does. Export: the
// meeting's ExportRecording beside libcurl in this process fetching the same
// files through the file service as `curl --parallel` would from a URL list,
// 8 at once from the start (the anchor). Import:
// the meeting's Import of that copy into a second room beside libcurl posting the
// same files to the file service's mpost, likewise. Every round's result is
// checked file by file, for each side. Prints the median of interleaved rounds
// of each (CurlAnchors.h) and ours /
// the anchor (goal: at most 0.9). Ours shows its progress in the toolkit's
// dialog, as the program does. Run from the source folder under a display:
//   xvfb-run -a build/bench/meeting_recording_copy_bench [php|apache [export|import]]
#include "SiteBenchStart.h"
#include "app/ToolkitSitePrompts.h"
#include "CurlAnchors.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "util/TextUtil.h"
#include "support/TestMeetingRoom.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <wx/app.h>
#include <wx/init.h>

#include <chrono>
#include <cstring>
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

// Counted rounds of each row: a round moves 40,000 files, and both servers'
// rows must end within minutes on a loaded machine. No round only warms up:
// each run is 20,000 requests, of which the first few warm the server and the
// site's folders (written just before), a negligible share of the run's time.
// One turn of each order: an import round takes minutes (the file service
// checks the room's code for every file, one request of a client address at
// a time, listing every folder on the way for a host file, the movies'
// folder of up to 16,000 files among them). The rounds of either row lay
// within about 6 % (import) and 20 % (export) of their median, far less than
// the rows' distance from the goal.
constexpr int kRounds = 2;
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

// True when every file of the recording lies below folder with its own
// content (a refusal such as "ERROR ..." stored in its place fails too).
bool HoldsRecording(const std::string& folder, const std::vector<std::string>& files)
{
    for (const auto& file : files) {
        const std::string path = folder + "/" + file;
        if (testsupport::ReadBytes(path) != "piece of a recording: " + file) {
            std::fprintf(stderr, "%s is missing or wrong\n", path.c_str());
            return false;
        }
    }
    return true;
}

// The program's progress dialogs; its questions (the offer to open the copy)
// are answered No, as nobody is there to answer them, and shown on standard
// error, so that a run that fails on one names it.
class BenchPrompts : public ToolkitSitePrompts {
public:
    bool AskYesNo(const wxString& question, const wxString&) override
    {
        std::fprintf(stderr, "answered No: %s\n", question.utf8_string().c_str());
        return false;
    }
};

// The parallel anchor: curl with 8 transfers at once, all opened from the start
// (without --parallel-immediate it waits for its first connection to be made
// and reused before it opens more, and runs nearly one after the other).
std::vector<std::string> ParallelCurl(const std::string& configFile)
{
    return {"--no-progress-meter", "--parallel", "--parallel-immediate", "--parallel-max", "8", "-K", configFile};
}

// The rows named by row ("export", "import", or both when empty) on a site
// under server; false when the site or the recording could not be set up.
// The import always sends ours' copy, so an import alone exports it first,
// untimed.
bool RunServer(testsupport::WebServer server, const std::vector<std::string>& files, const std::string& row)
{
    testsupport::TestSite site;
    if (!bench::StartBenchSite(site, {{kRoom, "host1", "code1"}, {kOtherRoom, "host2", "code2"}}, 8, server))
        return false;
    const char* serverName = server == testsupport::WebServer::Apache ? "Apache, mod_php" : "php -S";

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
        meeting->Destroy();
        return false;
    }
    MakeRecording(site.Path(std::string(kRoom) + "/" + kFolder), files);
    testsupport::WriteBytes(site.Path(std::string(kRoom) + "/dravo.html"), "<html>view</html>");

    testsupport::TempDir local;
    const std::string page = local.File("week.html");
    const std::string copy = local.File("week_files");
    const std::string anchorCopy = local.File("anchor");
    // The anchor fetches the same files through the same script.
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
                 << (withLogin ? "&id=host1" : "") << "\"\n";
            if (withLogin) list << "data = \"code=code1\"\n";
            list << "output = \"" << anchorCopy << "/" << file << "\"\n";
        }
    }
    const std::vector<bench::Side> exportSides = {
        {"ExportRecording", [&] { return meeting->ExportRecording(wxString::FromUTF8(page)); },
         [&] { fs::remove_all(copy); }, [&] { return HoldsRecording(copy + "/evt", files); }},
        {"libcurl, 8 at once", [&] { return bench::Curl(ParallelCurl(fetchList)); },
         [&] { fs::remove_all(anchorCopy); }, [&] { return HoldsRecording(anchorCopy, files); }},
    };
    char title[160];
    if (row != "import") {
        std::snprintf(title, sizeof title, "export a recording of %zu files, %s", files.size(), serverName);
        bench::PrintRow(title, exportSides, bench::RunRounds(exportSides, kRounds, bench::WarmUp::kNone), {0.9});
    } else if (!meeting->ExportRecording(wxString::FromUTF8(page)) || !HoldsRecording(copy + "/evt", files)) {
        std::fprintf(stderr, "the recording could not be exported for the import\n");
        meeting->Destroy();
        return false;
    }
    if (row == "export") {
        meeting->Destroy();
        site.Stop();
        return true;
    }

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
                 << "&id=host2\"\n";
            list << "form = \"code=code2\"\n";
            list << "form = \"userfile=@" << copy << "/evt/" << file << "\"\n";
            list << "output = \"/dev/null\"\n";
        }
    }
    const auto clearImported = [&] { fs::remove_all(imported); };
    const auto importedWhole = [&] { return HoldsRecording(imported + "/evt", files); };
    const std::vector<bench::Side> importSides = {
        {"Import", [&] {
             auto copyMeeting = new NMeetingInfoDlg(nullptr);
             copyMeeting->room = &otherRoom;
             otherRoom.ids.clear();
             const bool done = copyMeeting->Import(wxString::FromUTF8(page));
             copyMeeting->Destroy();
             return done;
         }, clearImported, importedWhole},
        {"libcurl, 8 at once", [&] { return bench::Curl(ParallelCurl(postList)); }, clearImported,
         importedWhole},
    };
    std::snprintf(title, sizeof title, "import a recording of %zu files, %s", files.size(), serverName);
    bench::PrintRow(title, importSides, bench::RunRounds(importSides, kRounds, bench::WarmUp::kNone), {0.9});
    meeting->Destroy();
    site.Stop();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // The argument is ours, not the toolkit's.
    if (!bench::StartBenchToolkit(1, argv, "Olvessa Dravo/bench (Linux)")) return 1;
    BenchPrompts prompts;
    SetSitePrompts(&prompts);
    const std::vector<std::string> files = RecordingFiles();
    // A server's name (or part of it) as argument runs only its rows; a row's
    // name after it only that row.
    const std::string row = argc > 2 ? argv[2] : "";
    if (!row.empty() && row != "export" && row != "import") {
        std::fprintf(stderr, "no row named %s (export, import)\n", row.c_str());
        return 1;
    }
    bool ran = true;
    for (const auto server : {testsupport::WebServer::Php, testsupport::WebServer::Apache})
        if (argc < 2 || std::strstr(testsupport::WebServerName(server), argv[1]))
            ran = RunServer(server, files, row) && ran;
    SetSitePrompts(nullptr);
    UrlTransfer::GlobalCleanup();
    wxEntryCleanup();
    return ran ? 0 : 1;
}
