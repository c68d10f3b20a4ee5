// The room's site work against a test site (php -S with the real scripts and
// pyftpdlib on loopback), each beside an anchor on the same tree:
//  - DeleteRoomSite of a room of 5,000 files in script mode, beside libcurl
//    in this process sending the requests ours sent in a run of its own (its
//    check that the folder is the room's, then the file service's rmdir
//    rounds, 500 entries and doubling) (goal: at most 1.0);
//  - the same over FTP, beside a Python ftplib recursive delete on the same
//    FTP server (goal: at most 1.3);
//  - DeployScripts with force over FTP, beside libcurl in this process
//    sending the same files as `curl -T --ftp-create-dirs` (goal: at most 1.3).
// Prints the median of interleaved rounds of each (CurlAnchors.h; ftplib's
// time from its connection) and ours /
// anchor. Run under a
// display (xvfb-run) from the build's bin folder's parent or anywhere: it
// works in the program folder the build makes (files/scripts, dravo.swf).
// A row's name (or part of one) as argument runs only the matching rows.
#include "CurlAnchors.h"
#include "SiteReplay.h"
#include "meeting/MeetingHost.h"
#include "net/SiteConnection.h"
#include "net/SitePrompts.h"
#include "net/UrlTransfer.h"
#include "room/NRoomDlg.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/init.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 5000;
const char kRoom[] = "room1";
const char kHostId[] = "4711";
const char kHostCode[] = "90210";

const char kScriptRow[] = "delete a room of 5000 files, script mode";
const char kFtpRow[] = "delete a room of 5000 files, FTP";
const char kDeployRow[] = "deploy the scripts and the viewer over FTP";

// A room as the site keeps it after some use: most files are one recording's
// screen-sharing movies and audio pieces, the rest slides, logs and pages.
void MakeRoom(const testsupport::TestSite& site)
{
    const std::string room = site.Path(kRoom);
    const std::pair<const char*, int> parts[] = {
        {"nmeetings/mt3e8/evt1/nframes", 3500}, {"nmeetings/mt3e8/evt1/nmedia", 700}, {"nmeetings/mt3e9", 100},
        {"nslides/deck1", 300},                  {"nslides/deck2", 300},              {"nlogs", 96},
    };
    int made = 0;
    for (const auto& [sub, count] : parts) {
        fs::create_directories(room + "/" + sub);
        for (int i = 0; i < count; ++i, ++made)
            testsupport::WriteBytes(room + "/" + sub + "/" + std::to_string(i) + ".dat", "piece of the room");
    }
    for (const char* page : {"index.html", "index.htm", "nmeetingroom.xml", "template.css"}) {
        testsupport::WriteBytes(room + "/" + page, "page");
        ++made;
    }
    if (made != kFiles) std::fprintf(stderr, "the room holds %d files, not %d\n", made, kFiles);
    site.MakeRoomFolder(kRoom, kHostId, kHostCode);
}

// A room object of the test site, in FTP or script mode, its connection at the room folder.
std::unique_ptr<NRoomDlg> MakeRoomObject(const testsupport::TestSite& site, bool ftp)
{
    auto room = std::make_unique<NRoomDlg>(nullptr);
    room->ftpEnabled = ftp;
    room->RoomURL = wxString::FromUTF8(site.Url(kRoom));
    room->roomname = "Bench";
    if (ftp) {
        room->FTPServer = wxString::Format("127.0.0.1:%d", site.FtpPort());
        room->FTPLogin = wxString::FromUTF8(site.Settings().ftpUser);
        room->FTPPassword = wxString::FromUTF8(site.Settings().ftpPassword);
        room->FTPFolder = wxString("/") + kRoom;
        room->HostID = kHostId;
        room->HostCode = kHostCode;
    } else {
        room->FTPLogin = kHostId;
        room->FTPPassword = kHostCode;
    }
    room->site.SetSiteUrl(room->RoomURL + "/");
    room->site.SetScriptLogin(room->GetHostID(), room->GetHostCode());
    return room;
}

// Prints the seconds from its connection to its end: Python's own start takes
// longer than the work on this tree and varies more.
const char kFtplibDelete[] = R"(
import ftplib, sys, time
host, port, user, password, folder = sys.argv[1:6]
begin = time.perf_counter()
ftp = ftplib.FTP()
ftp.connect(host, int(port))
ftp.login(user, password)
def remove(path):
    for name, facts in ftp.mlsd(path):
        if name in ('.', '..'):
            continue
        if facts['type'] == 'dir':
            remove(path + '/' + name)
        else:
            ftp.delete(path + '/' + name)
    ftp.rmd(path)
remove(folder)
ftp.quit()
print(time.perf_counter() - begin)
)";

}  // namespace

int main(int argc, char** argv)
{
    const auto runs = [&](const char* row) { return argc < 2 || std::strstr(row, argv[1]); };
    // The toolkit gets no arguments: it would refuse a row's name.
    int toolkitArgc = 1;
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display (run under xvfb-run)\n");
        return 1;
    }
    // The program folder: files/scripts and dravo.swf.
    if (!wxSetWorkingDirectory(wxString::FromUTF8(testsupport::RuntimeDir()))) {
        std::fprintf(stderr, "no program folder %s\n", testsupport::RuntimeDir().c_str());
        return 1;
    }
    UrlTransfer::GlobalInit("Olvessa Dravo/bench (Linux)");
    testsupport::TestSite site;
    if (!site.Start(true)) {
        std::fprintf(stderr, "site did not start: %s\n", site.Error().c_str());
        return 1;
    }
    SitePhpExtension = "php";
    SiteScriptVersion = wxString::FromUTF8(site.Settings().version);
    CombinedScriptMode = true;
    const std::string roomFolder = site.Path(kRoom);
    const auto prepare = [&] { MakeRoom(site); };
    const auto gone = [&] { return !fs::exists(roomFolder); };
    // The room object that deletes: the program holds its rooms before the
    // user deletes one, so it is made with the tree, outside the timed run.
    std::unique_ptr<NRoomDlg> deleter;
    const auto prepareRoom = [&](bool ftp) {
        return [&, ftp] {
            MakeRoom(site);
            deleter = MakeRoomObject(site, ftp);
        };
    };

    if (runs(kScriptRow)) {
        // The anchor sends the requests that ours sent in a run of its own (the
        // check that the folder is the room's, then the rmdir rounds, each batch
        // twice the last on a quick server) on one handle, keeping its connection
        // where the server allows; the id and code go in the body, as ours sends them.
        prepareRoom(false)();
        const size_t mark = site.HttpLog().size();
        if (!deleter->DeleteRoomSite() || !gone()) {
            std::fprintf(stderr, "DeleteRoomSite failed\n");
            return 1;
        }
        bench::CurlRequests rmdirList;
        if (!bench::LoggedRequests(site, mark, kRoom, 2, rmdirList, {{"id", kHostId}, {"code", kHostCode}})) return 1;
        const size_t rmdirRounds = rmdirList.Count();
        const std::vector<bench::Side> scriptSides = {
            {"DeleteRoomSite (script mode)", [&] { return deleter->DeleteRoomSite() && gone(); }, prepareRoom(false)},
            {"libcurl, ours' " + std::to_string(rmdirRounds) + " requests",
             [&] { return rmdirList.Run(); }, prepare, [&] { return rmdirList.Check() && gone(); }},
        };
        // Both sides' requests run in php -S: its processor time counts with this
        // process's (the FTP rows' servers and ftplib are processes of their own).
        bench::CountedServer() = site.PhpPid();
        // A round takes about 0.1 s, nearly all of it php -S unlinking the
        // same files for either side (the client's work is under 1% of it):
        // the spread of the machine's load decides each round, so enough
        // rounds that the medians hold still.
        bench::PrintRow(kScriptRow, scriptSides, bench::RunRounds(scriptSides, 60), {1.0});
        bench::CountedServer() = -1;
    }

    if (runs(kFtpRow)) {
        const bench::ScratchFile ftplibTime;
        const std::vector<bench::Side> ftpSides = {
            {"DeleteRoomSite (FTP)", [&] { return deleter->DeleteRoomSite() && gone(); }, prepareRoom(true)},
            {"ftplib recursive delete",
             [&] {
                 return bench::RunCommand({"python3", "-c", kFtplibDelete, "127.0.0.1", std::to_string(site.FtpPort()),
                                           site.Settings().ftpUser, site.Settings().ftpPassword,
                                           std::string("/") + kRoom},
                                          ftplibTime.Path()) &&
                        gone();
             },
             prepare, nullptr, [&] { return std::atof(ftplibTime.Read().c_str()); }},
        };
        bench::PrintRow(kFtpRow, ftpSides, bench::RunRounds(ftpSides), {1.3});
    }

    deleter.reset();

    if (runs(kDeployRow)) {
        // Deployment: every file of files/scripts, the viewer and the stub. A
        // round of either side counts only when each of them arrived whole (curl's
        // exit code tells of its last transfer only).
        std::vector<std::string> curlArgs = {"--ftp-create-dirs", "--user",
                                             site.Settings().ftpUser + ":" + site.Settings().ftpPassword};
        std::vector<std::pair<std::string, std::string>> shipped;  // the program's file, the site's
        // The folder's notes for developers stay home, as DeployScripts leaves them.
        const fs::path scripts = testsupport::RuntimeDir() + "/files/scripts";
        for (const auto& entry : fs::recursive_directory_iterator(scripts)) {
            if (!entry.is_regular_file() || entry.path().filename() == "README.md") continue;
            const std::string relative = entry.path().lexically_relative(scripts).string();
            shipped.emplace_back(entry.path().string(), site.Settings().version + "/" + relative);
        }
        shipped.emplace_back(testsupport::RuntimeDir() + "/dravo.swf", site.Settings().version + "/dravo.swf");
        for (auto& [local, remote] : shipped) {
            curlArgs.insert(curlArgs.end(), {"-T", local, site.FtpUrl() + "/" + remote});
            remote = site.Path(remote);
        }
        const std::string stubFile = site.Path("stub-source.php");
        testsupport::WriteBytes(stubFile, "<?php $ext='.php'; ?>");
        curlArgs.insert(curlArgs.end(), {"-T", stubFile, site.FtpUrl() + "/" + site.StubName()});
        MakeRoom(site);
        auto deployer = MakeRoomObject(site, true);
        const auto clearVersion = [&] { fs::remove_all(site.Path(site.Settings().version)); };
        const auto deployed = [&] {
            for (const auto& [local, remote] : shipped) {
                std::error_code error;
                if (fs::file_size(remote, error) != fs::file_size(local)) {
                    std::fprintf(stderr, "%s did not arrive whole\n", remote.c_str());
                    return false;
                }
            }
            return true;
        };
        const std::vector<bench::Side> deploySides = {
            {"DeployScripts", [&] { return deployer->DeployScripts(true); }, clearVersion, deployed},
            {"libcurl -T, one connection", [&] { return bench::Curl(curlArgs); }, clearVersion, deployed},
        };
        // A round takes a few hundredths of a second: many rounds.
        bench::PrintRow(kDeployRow, deploySides, bench::RunRounds(deploySides, 60),
                        {1.3});

        deployer.reset();
    }
    UrlTransfer::GlobalCleanup();
    site.Stop();
    wxEntryCleanup();
    return 0;
}
