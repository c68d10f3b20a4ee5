// The room folder published on a test site running the real scripts, by FTP
// and through the file service: creation and update in the main window's
// order, the room files each flag writes, the removal of old rooms' own
// scripts, the attendee entry nlogin, and the room page rendered by headless
// Chromium with its style sheet (GUI: the room is a dialog).
#include "RoomSiteFixture.h"

#include "meeting/MeetingDialogIds.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/MeetingEventContent.h"
#include "meeting/NMeetingInfoDlg.h"
#include "meeting/PublishingTestSupport.h"
#include "net/ScriptRequest.h"
#include "room/NRoomDlg.h"
#include "room/RoomSiteFiles.h"
#include "room/RoomSiteRules.h"
#include "room/RoomTemplates.h"
#include "support/ErrorCapture.h"
#include "support/ScriptedSitePrompts.h"
#include "support/TestSupport.h"
#include "support/WxGuiTest.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

namespace fs = std::filesystem;
using namespace testsupport;
using namespace roomtest;

namespace {

auto* const gui = AddWxGuiEnvironment();

// Lines of a server log written after a mark.
std::string Since(const std::string& log, size_t mark) { return mark < log.size() ? log.substr(mark) : std::string(); }

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// True when a line of the FTP log holds the command and a path ending in pathEnd
// (the server logs absolute paths).
bool FtpLogHas(const std::string& log, const std::string& command, const std::string& pathEnd)
{
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("] " + command + " ");
        if (at == std::string::npos) continue;
        const std::string rest = line.substr(at + command.size() + 3);
        const std::string path = rest.substr(0, rest.find(' '));
        if (path.size() >= pathEnd.size() && path.compare(path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
            return true;
    }
    return false;
}

int ModeOf(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

class RoomPublish : public RoomSiteFixture {
protected:
    void StartIn(bool ftp)
    {
        StartSite(TestSiteOptions());
        UseMode(ftp);
    }
    // A fresh room in the mode, its folder not yet on the site.
    void UseMode(bool ftp)
    {
        fs::remove_all(site.Path(kRoom));
        room = std::make_unique<NRoomDlg>(nullptr);
        if (ftp) {
            UseFtp();
        } else {
            // Script-only sites carry the host's login as a host file of the site folder.
            ASSERT_TRUE(site.WriteHostFile("", kHostId, kHostCode));
            UseScripts();
        }
        room->roomname = "Board <Room>";
        room->hostname = "Ann Lee";
        room->hostcompany = "Acme";
        room->hostemail = "ann@example.org";
        room->bgcolor = 0x3366cc;
        room->fontcolor = 0x102030;
        room->fileperms = "775";
    }
    NMeetingInfoDlg* AddMeeting(const wxString& title)
    {
        NMeetingInfoDlg* meeting = NewRoomMeeting(*room);
        meeting->id = room->NewMeetingID();
        meeting->SetFolderFromId();
        meeting->SetMeetingTitle(title);
        meeting->publish = true;
        room->meetings.push_back(meeting);
        return meeting;
    }
    std::string RoomUrlWithSlash() const { return Narrow(room->RoomURL) + "/"; }
    // Room creation as the main window runs it.
    void CreateRoom()
    {
        ASSERT_TRUE(room->DeployScripts(false));
        ASSERT_TRUE(room->CreateRoomFolder(true));
        EXPECT_EQ(Narrow(room->site.GetSiteUrl()), site.Url()) << "left at the site folder";
        room->PointAtRoomFolder();
        ASSERT_TRUE(room->UpdateRoomFiles(0x19));
        ASSERT_TRUE(room->UploadMedia());
    }
    // The page as headless Chromium shows it in a window of the width, kept
    // among the test screenshots under the name.
    wxImage Render(const std::string& url, int width, int height, const std::string& name)
    {
        TempDir browser;
        const std::string shot = ScreenshotPath("attendee-pages", name);
        EXPECT_EQ(0, RunCommand({"mkdir", "-p", BinaryDir() + "/screenshots/attendee-pages"}));
        std::string output;
        RunCommand({"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    "--hide-scrollbars", "--user-data-dir=" + browser.File("profile"),
                    "--window-size=" + std::to_string(width) + "," + std::to_string(height), "--screenshot=" + shot,
                    url},
                   &output);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        wxImage picture;
        wxLogNull quiet;
        EXPECT_TRUE(FileExists(shot) && picture.LoadFile(Wide(shot), wxBITMAP_TYPE_PNG)) << name << ": " << output;
        return picture;
    }
    // How wide the site's page at path lays out in headless Chromium with a
    // viewport width CSS pixels wide (its document's scrollWidth; -1 when
    // the browser gave no measure). The page is shown in a frame of that
    // width, as the browser's own window keeps a larger minimum width.
    int ScrollWidth(const std::string& path, int width)
    {
        const std::string frame = "measure-" + std::to_string(width) + ".html";
        EXPECT_TRUE(WriteBytes(site.Path(frame),
                               "<!DOCTYPE html><html><body style=\"margin:0\"><iframe id=\"page\" src=\"" + path +
                                   "\" style=\"border:0;width:" + std::to_string(width) +
                                   "px;height:800px\"></iframe><script>"
                                   "document.getElementById('page').addEventListener('load', function () {"
                                   "document.body.setAttribute('data-width', this.contentWindow.innerWidth + ' ' +"
                                   " this.contentDocument.documentElement.scrollWidth); });</script></body></html>"));
        TempDir browser;
        std::string output;
        RunCommand({"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    "--user-data-dir=" + browser.File("profile"), "--window-size=800,900", "--dump-dom",
                    site.Url(frame)},
                   &output);
        std::smatch measured;
        if (!std::regex_search(output, measured, std::regex("data-width=\"([0-9]+) ([0-9]+)\""))) {
            ADD_FAILURE() << path << ": no measure from the browser: " << output;
            return -1;
        }
        EXPECT_EQ(std::stoi(measured[1]), width) << path << ": the viewport";
        return std::stoi(measured[2]);
    }
    std::string Get(const std::vector<std::string>& extra, const std::string& url)
    {
        std::vector<std::string> argv = {"curl", "-s", "-i", "--max-time", "60"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back(url);
        std::string output;
        RunCommand(argv, &output);
        return output;
    }

    publishingtest::TestMeetingHost host;
    ScriptedSitePrompts prompts;
};

TEST_F(RoomPublish, CreatedAndUpdatedRoomHoldsEveryFileInBothModes)
{
    StartSite(TestSiteOptions());
    for (bool ftp : {true, false}) {
        SCOPED_TRACE(ftp ? "FTP mode" : "script mode");
        UseMode(ftp);
        ErrorCapture errors;
        CreateRoom();
        EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.empty() ? wxString() : errors.errors[0]);

        EXPECT_EQ(ReadBytes(KeyedFile(RoomPath(""), "nh4711.php")), Narrow(roomrules::HostFileText(kHostCode)));
        EXPECT_EQ(ReadBytes(RoomPath("dravo.html")),
                  Narrow(FillViewPage(Wide(ReadBytes(SourceDir() + "/files/room/dravo.html")))));
        for (const char* script : {"nscript20310.php", "nlogin.php", "ngetversion.php"})
            EXPECT_TRUE(fs::is_regular_file(RoomPath(script))) << script;
        for (const char* folder : {"nlogs", "nslides", "nmeetings"}) {
            EXPECT_TRUE(fs::is_directory(RoomPath(folder))) << folder;
            EXPECT_EQ(ModeOf(RoomPath(folder)), 0775) << folder;
        }
        EXPECT_NE(ReadBytes(RoomPath("nmeetingroom.xml")).find("Board &lt;Room&gt;"), std::string::npos);
        EXPECT_EQ(ReadBytes(RoomPath("u77.vcf")), Narrow(room->GetVCard()));
        EXPECT_NE(ReadBytes(RoomPath("template.css")).find("background-color: #3366cc;"), std::string::npos);
        EXPECT_NE(ReadBytes(RoomPath("template.css")).find("color: #102030;"), std::string::npos);
        EXPECT_EQ(ReadBytes(RoomPath("index.html")), ReadBytes(RoomPath("index.htm")));
        EXPECT_NE(ReadBytes(RoomPath("index.html")).find("<h2>Board &lt;Room&gt;</h2>"), std::string::npos);
        EXPECT_GT(room->updatetime, 1700000000);
        EXPECT_NE(Get({}, site.Url("room1/ngetversion.php")).find("\r\n\r\n2.0.31.0"), std::string::npos);

        // The host's update, with one meeting to renew.
        const size_t ftpMark = site.FtpLog().size();
        const size_t httpMark = site.HttpLog().size();
        NMeetingInfoDlg* meeting = AddMeeting("Weekly");
        room->UpdateRoom(0x25);
        EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.empty() ? wxString() : errors.errors[0]);
        EXPECT_EQ(Narrow(room->site.GetSiteUrl()), RoomUrlWithSlash());
        const std::string ftpLog = Since(site.FtpLog(), ftpMark);
        const std::string httpLog = Since(site.HttpLog(), httpMark);
        EXPECT_FALSE(FtpLogHas(ftpLog, "MKD", "/room1")) << ftpLog;
        EXPECT_EQ(httpLog.find("cmd=mkdir"), std::string::npos) << httpLog;
        EXPECT_NE(httpLog.find("s=nnewroom"), std::string::npos);
        EXPECT_NE(httpLog.find("s=nnewmeeting"), std::string::npos);
        const std::string meetingFolder = RoomPath(Narrow(meeting->GetFolder()));
        EXPECT_TRUE(fs::is_regular_file(meetingFolder + "/nmeeting.xml"));
        EXPECT_TRUE(fs::is_regular_file(meetingFolder + "/index.html"));
        EXPECT_NE(ReadBytes(RoomPath("index.html")).find(">Weekly</a>"), std::string::npos);
        if (ftp) {
            // Forced redeployment in FTP mode; the script-mode site's stub was only checked.
            EXPECT_TRUE(FtpLogHas(ftpLog, "STOR", "/2.0.31.0/nscript.php")) << ftpLog;
        }
    }
}

TEST_F(RoomPublish, EachFlagWritesItsFilesAndTheRoomPageOnce)
{
    StartIn(false);
    CreateRoom();
    const std::vector<std::string> written = {"nmeetingroom.xml", "u77.vcf", "dravo.html", "template.css",
                                              "nmeetinglist.xml", "index.html", "index.htm"};
    struct Case {
        int flags;
        std::set<std::string> files;
        size_t pageUploads;
    } cases[] = {
        {0x01, {"nmeetingroom.xml", "u77.vcf", "dravo.html", "index.html", "index.htm"}, 1},
        {0x02, {"nmeetinglist.xml", "index.html", "index.htm"}, 1},
        {0x03, {"nmeetingroom.xml", "u77.vcf", "dravo.html", "nmeetinglist.xml", "index.html", "index.htm"}, 1},
        {0x10, {"template.css"}, 0},
        {0x04, {}, 0},
        {0x1F,
         {"nmeetingroom.xml", "u77.vcf", "dravo.html", "template.css", "nmeetinglist.xml", "index.html", "index.htm"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        for (const std::string& name : written) fs::remove(RoomPath(name));
        const size_t mark = site.HttpLog().size();
        ErrorCapture errors;
        EXPECT_TRUE(room->UpdateRoomFiles(c.flags));
        EXPECT_TRUE(errors.errors.empty());
        std::set<std::string> found;
        for (const std::string& name : written)
            if (fs::exists(RoomPath(name))) found.insert(name);
        EXPECT_EQ(found, c.files);
        EXPECT_EQ(Count(Since(site.HttpLog(), mark), "arg1=index.html&"), c.pageUploads);
    }

    // A banner whose size is unknown keeps the old style sheet, silently.
    fs::remove(RoomPath("template.css"));
    room->hasbanner = true;
    room->banner = "http://example.org/banner.png";
    ErrorCapture errors;
    EXPECT_TRUE(room->UpdateRoomFiles(0x10));
    EXPECT_TRUE(errors.errors.empty());
    EXPECT_FALSE(fs::exists(RoomPath("template.css")));
}

// A banner typed into its field as a local path, as the room's save and the
// room's creation publish it: the style sheet gets its address, its size and
// the room's colour, whatever size an earlier banner had.
TEST_F(RoomPublish, ABannerTypedAsAPathIsMeasuredAndTheStyleSheetRewritten)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    StartIn(false);
    CreateRoom();
    TempDir local;
    struct Case {
        const char* what;
        bool mediaFirst;  // the save sends the media first; the creation writes the files first
        int oldWidth, oldHeight;
        int width, height;
        bool onSite;  // sent earlier without its size: the field holds its address
    } cases[] = {
        {"room saved, no size yet", true, 0, 0, 40, 20, false},
        {"room saved, an earlier banner's size", true, 300, 90, 64, 16, false},
        {"room created", false, 0, 0, 48, 12, false},
        {"banner on the site, size unknown", true, 0, 0, 48, 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = local.File(std::to_string(c.width) + ".png");
        ASSERT_TRUE(wxImage(c.width, c.height).SaveFile(Wide(path), wxBITMAP_TYPE_PNG));
        fs::remove(RoomPath("template.css"));
        room->hasbanner = true;
        room->banner = c.onSite ? Wide(RoomUrlWithSlash() + "myheader.png") : Wide(path);
        room->headerwidth = c.oldWidth;
        room->headerheight = c.oldHeight;
        room->bgcolor = 0x112200 + c.width;
        ErrorCapture errors;
        if (c.mediaFirst) {
            ASSERT_TRUE(room->UploadMedia());
            ASSERT_TRUE(room->UpdateRoomFiles(0x15));
        } else {
            ASSERT_TRUE(room->UpdateRoomFiles(0x19));
            ASSERT_TRUE(room->UploadMedia());
        }
        EXPECT_TRUE(errors.errors.empty());
        const std::string sheet = ReadBytes(RoomPath("template.css"));
        EXPECT_NE(sheet.find("url(\"" + RoomUrlWithSlash() + "myheader.png\")"), std::string::npos) << sheet;
        EXPECT_NE(sheet.find("width: " + std::to_string(c.width) + "px;"), std::string::npos) << sheet;
        EXPECT_NE(sheet.find("height: " + std::to_string(c.height) + "px;"), std::string::npos) << sheet;
        EXPECT_NE(sheet.find(wxString::Format("background-color: #%06x;", 0x112200 + c.width).ToStdString()),
                  std::string::npos)
            << sheet;
        EXPECT_TRUE(fs::is_regular_file(RoomPath("myheader.png")));
        EXPECT_NE(ReadBytes(RoomPath("nmeetingroom.xml")).find("myheader.png"), std::string::npos);
    }
}

TEST_F(RoomPublish, OnlyAnFtpUpdateOfAnOlderSiteRemovesTheRoomsOwnScripts)
{
    struct Case {
        const char* what;
        bool ftp;
        const char* roomVersion;  // the room's own ngetversion answer; null: none
        bool removed;
    } cases[] = {
        {"FTP, older room", true, "2.0.30.9", true},
        {"FTP, current room", true, "2.0.31.0", false},
        {"FTP, room cannot tell", true, nullptr, true},
        {"script mode, older room", false, "2.0.30.9", false},
    };
    StartSite(TestSiteOptions());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseMode(c.ftp);
        ASSERT_TRUE(site.MakeRoomFolder(kRoom, kHostId, kHostCode));
        if (c.roomVersion) {
            ASSERT_TRUE(WriteBytes(RoomPath("ngetversion.php"), std::string("<?php echo '") + c.roomVersion + "';"));
        }
        const size_t mark = site.FtpLog().size();
        ErrorCapture errors;
        ASSERT_TRUE(room->CreateRoomFolder(false));
        EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.empty() ? wxString() : errors.errors[0]);
        const std::string log = Since(site.FtpLog(), mark);
        EXPECT_EQ(FtpLogHas(log, "DELE", "/room1/nlogin.php"), c.removed) << log;
        EXPECT_EQ(FtpLogHas(log, "DELE", "/room1/ngetversion.php"), c.removed) << log;
        // nnewroom writes the current ones again.
        EXPECT_EQ(ReadBytes(RoomPath("ngetversion.php")).find("2.0.31.0") != std::string::npos, true);
    }
}

TEST_F(RoomPublish, AnUpdateLeavesTheLoginOneHostFileUnderARandomName)
{
    // A room of an earlier version: its host file under the earlier name,
    // beside a random-named one of the login left by two writers.
    StartSite(TestSiteOptions());
    for (bool ftp : {true, false}) {
        SCOPED_TRACE(ftp ? "FTP mode" : "script mode");
        UseMode(ftp);
        ASSERT_TRUE(site.MakeRoomFolder(kRoom, kHostId, kHostCode));
        ASSERT_TRUE(WriteBytes(RoomPath("nh4711~0123456789abcdef0123456789abcdef.php"),
                               Narrow(roomrules::HostFileText("old code"))));
        const size_t mark = site.FtpLog().size();
        ErrorCapture errors;
        ASSERT_TRUE(room->CreateRoomFolder(false));
        EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.empty() ? wxString() : errors.errors[0]);
        std::vector<std::string> hostFiles;
        for (const auto& entry : fs::directory_iterator(RoomPath("")))
            if (entry.path().filename().string().rfind("nh4711", 0) == 0)
                hostFiles.push_back(entry.path().filename().string());
        ASSERT_EQ(hostFiles.size(), 1u);
        EXPECT_TRUE(std::regex_match(hostFiles[0], std::regex("nh4711~[0-9a-f]{32}\\.php"))) << hostFiles[0];
        EXPECT_EQ(ReadBytes(RoomPath(hostFiles[0])), Narrow(roomrules::HostFileText(kHostCode)));
        // The program names no host file by the earlier name over FTP.
        const std::string log = Since(site.FtpLog(), mark);
        EXPECT_FALSE(FtpLogHas(log, "STOR", "/room1/nh4711.php")) << log;
        EXPECT_EQ(ftp, FtpLogHas(log, "STOR", "/room1/" + hostFiles[0])) << log;
        fs::remove_all(RoomPath(""));
    }
}

TEST_F(RoomPublish, ARoomWithoutHostIdAndCodeGetsRandomDigitsAndItsHostFile)
{
    StartIn(true);
    room->HostID.clear();
    room->HostCode.clear();
    ErrorCapture errors;
    ASSERT_TRUE(room->CreateRoomFolder(true));
    EXPECT_TRUE(errors.errors.empty());
    const std::regex digits("[0-9]{2,10}");
    EXPECT_TRUE(std::regex_match(Narrow(room->HostID), digits)) << Narrow(room->HostID);
    EXPECT_TRUE(std::regex_match(Narrow(room->HostCode), digits)) << Narrow(room->HostCode);
    EXPECT_EQ(ReadBytes(KeyedFile(RoomPath(""), "nh" + Narrow(room->HostID) + ".php")),
              Narrow(roomrules::HostFileText(room->HostCode)));
    // The site took the new id and code: nnewroom wrote the room's scripts.
    EXPECT_TRUE(fs::is_regular_file(RoomPath("nlogin.php")));
}

TEST_F(RoomPublish, LoginLeadsToAKnownMeetingAndBackToTheRoomPageOtherwise)
{
    StartIn(false);
    CreateRoom();
    fs::create_directories(RoomPath("nmeetings/mt3e8"));
    ASSERT_TRUE(WriteBytes(RoomPath("nmeetings/mt3e8/nmeeting.xml"), "<meeting/>"));
    const std::string login = site.Url("room1/nlogin.php");
    struct Case {
        const char* what;
        std::vector<std::string> curl;
        std::string url;
        std::string expected;  // in the answer
        std::string absent;
    } cases[] = {
        {"known id", {}, login + "?id=1000", "Location: nmeetings/mt3e8/", "Invalid meeting ID"},
        {"unknown id", {}, login + "?id=1001", "<span class=\"message\">Invalid meeting ID</span>", "Location:"},
        {"line break in the id", {}, login + "?id=1000%0d%0aLocation:%20http://evil.example/",
         "<span class=\"message\">Invalid meeting ID</span>", "evil.example"},
        {"the form's own message, as text",
         {"--data-urlencode", "id=abc", "--data-urlencode", "errmessage=<b>No such meeting</b>"}, login,
         "<span class=\"message\">&lt;b&gt;No such meeting&lt;/b&gt;</span>", "<b>No"},
        {"the form with a known id", {"--data-urlencode", "id=1000"}, login, "Location: nmeetings/mt3e8/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string answer = Get(c.curl, c.url);
        EXPECT_NE(answer.find(c.expected), std::string::npos) << answer;
        if (!c.absent.empty()) {
            EXPECT_EQ(answer.find(c.absent), std::string::npos) << answer;
        }
    }
}

// Every page attendees read, published on the site as the host publishes it
// and shown by headless Chromium at a phone's and a desk's width: valid, no
// wider than the screen (the registration form's telephone and extension
// row included), in the room's colours with its banner, and the screenshots
// kept to look at.
TEST_F(RoomPublish, AttendeePagesReadOnAPhoneAndADeskInTheRoomsColours)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    publishingtest::LocalTimeZone zone(publishingtest::kCentralEurope);
    StartIn(false);
    TempDir local;
    const std::string bannerFile = local.File("banner.png");
    // Wider than a phone's screen, so that there it is shown narrowed.
    wxImage banner(600, 80);
    banner.SetRGB(wxRect(0, 0, 600, 80), 0xc0, 0x20, 0x20);
    ASSERT_TRUE(banner.SaveFile(Wide(bannerFile), wxBITMAP_TYPE_PNG));
    room->hasbanner = true;
    room->banner = Wide(bannerFile);
    room->bgcolor = 0xf0e8d0;
    room->description = "Our weekly meetings.\nAgenda: http://example.org/agenda";
    room->hostphone = "+49 30 1234567";
    CreateRoom();

    struct Meeting {
        const char* name;
        const char* title;
        int status;
        int login;
        int registration;
    } meetings[] = {
        {"meeting", "Weekly review", MeetingPending, LoginNameOnly, 0},
        {"registration", "Customer workshop", MeetingPending, LoginRegistration, 0},
        {"registration-closed", "Board meeting", MeetingPending, LoginRegistration, 1},
        {"recording", "Launch recording", MeetingRecorded, LoginNameOnly, 0},
    };
    std::vector<std::pair<std::string, std::string>> pages = {{"room", "room1/index.html"},
                                                              {"view", "room1/dravo.html"}};
    for (const Meeting& m : meetings) {
        NMeetingInfoDlg* meeting = AddMeeting(m.title);
        meeting->SetDescription("Quarterly figures and the plan for the next release.");
        meeting->scheduled = true;
        meeting->start = int64_t(1797580800) * 1000;  // 2026-12-18 08:00 UTC
        meeting->duration = 5400 * 1000;
        meeting->status = m.status;
        meeting->loginMode = m.login;
        meeting->registration = m.registration;
        ASSERT_TRUE(meeting->CreateOnSite());
        ASSERT_TRUE(meeting->Save());
        pages.emplace_back(m.name, "room1/" + Narrow(meeting->GetFolder()) + "/index.html");
    }
    ASSERT_TRUE(room->UpdateRoomFiles(0x02));

    // The room page's gap between the banner's foot and the room's name, per device.
    std::map<std::string, int> gaps;
    const wxColour background(0xf0, 0xe8, 0xd0);
    for (const auto& [name, path] : pages) {
        SCOPED_TRACE(name);
        std::vector<std::string> shown;
        if (name != "view")
            shown.push_back(name == "room" ? "Friday 18 December 2026, 09:00 UTC+01:00" : "09:00 UTC+01:00");
        EXPECT_EQ(publishingtest::CheckAttendeePage(site.Path(path), shown), "");
        for (const auto& [device, width, height, margin] :
             std::vector<std::tuple<std::string, int, int, int>>{{"phone", 390, 844, 16}, {"desk", 1280, 900, 32}}) {
            // Nothing wider than the screen: no sideways scrolling on a phone.
            EXPECT_LE(ScrollWidth(path, width), width) << device;
            const wxImage picture = Render(site.Url(path), width, height, name + "-" + device);
            if (!picture.IsOk()) continue;
            if (name == "view") continue;  // the viewer's page keeps the browser's colours
            // The room's colour at the foot of the page and its banner at the head.
            const int x = picture.GetWidth() - 3, y = picture.GetHeight() - 3;
            EXPECT_EQ(wxColour(picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y)),
                      wxColour(0xf0, 0xe8, 0xd0))
                << device;
            const int bx = margin + 150, by = margin + 30;
            EXPECT_EQ(wxColour(picture.GetRed(bx, by), picture.GetGreen(bx, by), picture.GetBlue(bx, by)),
                      wxColour(0xc0, 0x20, 0x20))
                << device;
            if (name != "room") continue;
            const auto colour = [&](int px, int py) {
                return wxColour(picture.GetRed(px, py), picture.GetGreen(px, py), picture.GetBlue(px, py));
            };
            int foot = by;
            while (foot + 1 < picture.GetHeight() && colour(bx, foot + 1) == wxColour(0xc0, 0x20, 0x20)) ++foot;
            int text = foot + 1;
            // A lambda may not capture a structured binding before C++20.
            const int edge = margin;
            const auto blankRow = [&](int py) {
                for (int px = edge; px < picture.GetWidth() - edge; ++px)
                    if (colour(px, py) != background) return false;
                return true;
            };
            while (text < picture.GetHeight() && blankRow(text)) ++text;
            gaps[device] = text - foot;
        }
    }
    // A narrowed banner leaves no empty band under it: the name follows as closely as on a desk.
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_NEAR(gaps["phone"], gaps["desk"], 3) << "phone " << gaps["phone"] << ", desk " << gaps["desk"];
}

// What the program reads back from the site stays as it was written before
// the pages changed: the room document, the meeting list, the meeting file
// and its event list, byte for byte but for the server time and the port.
TEST_F(RoomPublish, TheFilesTheProgramReadsBackKeepTheirForm)
{
    StartIn(false);
    CreateRoom();
    room->description = "Weekly & <b>more</b>";
    room->RoomID = 0x1234;
    NMeetingInfoDlg* meeting = AddMeeting("Weekly & <review>");
    meeting->id = 0x3e8;
    meeting->SetFolderFromId();
    meeting->SetDescription("Two\nlines");
    meeting->scheduled = true;
    meeting->start = int64_t(1797580800) * 1000;
    meeting->duration = 5400 * 1000;
    meeting->SetHostID("42");
    AddMeeting("Hidden")->publish = false;
    room->meetings.back()->id = 0x3e9;
    room->meetings.back()->SetFolderFromId();
    ASSERT_TRUE(meeting->CreateOnSite());
    auto start = std::make_unique<StartMeetingEvent>();
    start->time = 0;
    start->eventId = 11;
    meeting->events.push_back(std::move(start));
    auto end = std::make_unique<EndMeetingEvent>();
    end->time = 900;
    end->eventId = 12;
    meeting->events.push_back(std::move(end));
    meeting->eventsStart = 1000;
    meeting->eventsChanged = true;
    ASSERT_TRUE(meeting->Save());
    ASSERT_TRUE(room->UpdateRoomFiles(0x03));

    const std::string fixtures = SourceDir() + "/tests/room/fixtures/read-back/";
    for (const auto& [file, fixture] : std::vector<std::pair<std::string, std::string>>{
             {"nmeetingroom.xml", "nmeetingroom.xml"},
             {"nmeetinglist.xml", "nmeetinglist.xml"},
             {"nmeetings/mt3e8/nmeeting.xml", "nmeeting.xml"},
             {"nmeetings/mt3e8/evt/nevents.xml", "nevents.xml"}}) {
        SCOPED_TRACE(file);
        std::string text = ReadBytes(RoomPath(file));
        text = std::regex_replace(text, std::regex("updatetime=\"[0-9]+\""), "updatetime=\"TIME\"");
        text = std::regex_replace(text, std::regex("http://127\\.0\\.0\\.1:[0-9]+/"), "http://SITE/");
        EXPECT_EQ(text, ReadBytes(fixtures + fixture));
    }
}

// A room holds many meeting records and only the one being edited needs its
// dialog: loading, publishing and deleting records make no window, and the
// record opened after all that shows its own fields.
TEST_F(RoomPublish, MeetingRecordsMakeNoWindowUntilOneIsOpened)
{
    StartIn(false);
    CreateRoom();
    constexpr int kMeetings = 12;
    for (int i = 0; i < kMeetings; ++i) AddMeeting(wxString::Format("Meeting %d", i));
    room->UpdateRoom(0x04);

    const size_t windows = wxTopLevelWindows.size();
    ASSERT_TRUE(room->LoadFromSite(4));
    ASSERT_EQ(room->meetings.size(), size_t(kMeetings));
    EXPECT_EQ(wxTopLevelWindows.size(), windows) << "no window per loaded record";

    // Published and deleted without a window.
    NMeetingInfoDlg* renamed = room->meetings[0];
    renamed->SetMeetingTitle("Renamed & <kept>");
    NMeetingInfoDlg* removed = room->meetings[1];
    const std::string removedFolder = RoomPath(Narrow(removed->GetFolder()));
    ErrorCapture errors;
    room->UpdateRoom(0x04);
    ASSERT_TRUE(removed->DeleteFromSite(nullptr, 0));
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.empty() ? wxString() : errors.errors[0]);
    EXPECT_NE(ReadBytes(RoomPath(Narrow(renamed->GetFolder()) + "/nmeeting.xml")).find("Renamed &amp; &lt;kept&gt;"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(removedFolder));
    room->meetings.erase(room->meetings.begin() + 1);
    EXPECT_FALSE(removed->HasWindow());
    removed->Destroy();  // a record without a window goes at once
    EXPECT_EQ(wxTopLevelWindows.size(), windows);
    for (const NMeetingInfoDlg* meeting : room->meetings) EXPECT_FALSE(meeting->HasWindow());

    // The record opened last shows its own fields in a window of its own.
    NMeetingInfoDlg* opened = room->meetings[0];
    ASSERT_TRUE(opened->TransferDataToWindow());
    EXPECT_TRUE(opened->HasWindow());
    EXPECT_EQ(wxTopLevelWindows.size(), windows + 1);
    auto* title = dynamic_cast<wxTextCtrl*>(opened->FindWindow(ID_MEETING_TITLE_FIELD));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Narrow(title->GetValue()), "Renamed & <kept>");
    auto* number = dynamic_cast<wxTextCtrl*>(opened->FindWindow(ID_MEETING_ID_FIELD));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(Narrow(number->GetValue()), std::to_string(opened->id));
    room->ClearMeetings();
    EXPECT_EQ(wxTopLevelWindows.size(), windows);
}

// A room update the site refuses, for the room and for its meetings: each
// says once why, then what could not be done (its last line).
TEST_F(RoomPublish, ARefusedUpdateSaysOnceWhyAndWhat)
{
    StartIn(false);
    CreateRoom();
    AddMeeting("Refused");
    room->LoginAsHost = true;
    room->FTPPassword = "wrong";  // the room's code on a script-only site
    const struct {
        int flags;
        const char* what;
    } cases[] = {
        {0x04, "Couldn't create the meeting's folder on the site."},
        {0x01, "Couldn't upload 'room1/nh"},  // the room's host file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        ErrorCapture errors;
        room->UpdateRoom(c.flags);
        ASSERT_EQ(errors.errors.size(), 1u);
        const wxString& message = errors.errors[0];
        EXPECT_TRUE(message.StartsWith("The meeting scripts on the site '")) << Narrow(message);
        EXPECT_TRUE(message.AfterLast('\n').StartsWith(c.what)) << Narrow(message);
    }
    room->ClearMeetings();
}

TEST_F(RoomPublish, RoomPageRendersInTheRoomsBackgroundColour)
{
    StartIn(false);
    CreateRoom();
    TempDir browser;
    const std::string shot = browser.File("shot.png");
    std::string output;
    RunCommand({"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                "--user-data-dir=" + browser.File("profile"), "--window-size=800,600", "--screenshot=" + shot,
                site.Url("room1/index.html")},
               &output);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage picture;
    ASSERT_TRUE(FileExists(shot)) << output;
    ASSERT_TRUE(picture.LoadFile(Wide(shot), wxBITMAP_TYPE_PNG)) << output;
    const int x = picture.GetWidth() - 5, y = picture.GetHeight() - 5;
    EXPECT_EQ(int(picture.GetRed(x, y)), 0x33);
    EXPECT_EQ(int(picture.GetGreen(x, y)), 0x66);
    EXPECT_EQ(int(picture.GetBlue(x, y)), 0xcc);
}

// A meeting given its password by an earlier version keeps the event folder
// named after the password, which anyone finds by trying passwords. The host's
// update of the room (nnewroom, with no meeting opened) moves it to a random
// name with its recording: every way of asking for the old name then answers
// as for a name that never was, and the program finds, plays and runs the
// meeting there. A running meeting's folder stays until the meeting ends.
class OlderPasswordFolders : public RoomPublish,
                             public ::testing::WithParamInterface<std::pair<WebServer, const char*>> {};

TEST_P(OlderPasswordFolders, MoveToRandomNamesWhenTheRoomIsUpdated)
{
    TestSiteOptions options;
    options.server = GetParam().first;
    options.allowOverride = GetParam().second;
    StartSite(options);
    UseMode(false);
    CreateRoom();
    ErrorCapture errors;
    // As an earlier version left them: "Old" recorded with a chat line, its
    // folder and the ".inf" named after its password, and the folder of a
    // password it had before; "Live" running in its derived folder; "Copy"
    // a copy of an older meeting, which kept the derived folder under a
    // password file of today's form.
    NMeetingInfoDlg* old = AddMeeting("Old");
    NMeetingInfoDlg* live = AddMeeting("Live");
    NMeetingInfoDlg* copy = AddMeeting("Copy");
    room->UpdateRoom(0x04);
    for (const char* kind : {"StartMeeting", "SendMessage", "EndMeeting"}) {
        std::unique_ptr<MeetingEvent> event;
        if (std::string(kind) == "SendMessage")
            event = std::make_unique<SendMessageEvent>("kept & <read>");
        else if (std::string(kind) == "StartMeeting")
            event = std::make_unique<StartMeetingEvent>();
        else
            event = std::make_unique<EndMeetingEvent>();
        event->eventId = int(old->events.size()) + 1;
        old->events.push_back(std::move(event));
    }
    old->eventsChanged = true;
    old->status = MeetingRecorded;
    ASSERT_TRUE(old->Save());
    const std::string oldFolder = RoomPath(Narrow(old->GetFolder())) + "/";
    const std::string liveFolder = RoomPath(Narrow(live->GetFolder())) + "/";
    const std::string legacy = Narrow(GetEventFolderName("Sesame-42"));
    const std::string before = Narrow(GetEventFolderName("Sesame-41"));
    const std::string running = Narrow(GetEventFolderName("Running-1"));
    fs::rename(oldFolder + "evt", oldFolder + legacy);
    ASSERT_TRUE(WriteBytes(oldFolder + Narrow(GetOldPasswordFileName("Sesame-42")), "dir=" + legacy));
    fs::create_directories(oldFolder + before);
    ASSERT_TRUE(WriteBytes(oldFolder + before + "/nevents.xml", "<eventlist>\n</eventlist>\n"));
    fs::create_directories(liveFolder + running);
    ASSERT_TRUE(WriteBytes(liveFolder + running + "/nevents.xml", "<eventlist>\n</eventlist>\n"));
    ASSERT_TRUE(WriteBytes(liveFolder + Narrow(GetOldPasswordFileName("Running-1")), "dir=" + running));
    const std::string hostScript = "<?php $hostId='42'; $keyCode='" + std::string(40, '7') + "'; $eventFolder='" +
                                   running + "'; ?>";
    ASSERT_TRUE(WriteBytes(liveFolder + "nmhost.php", hostScript));
    const std::string copyFolder = RoomPath(Narrow(copy->GetFolder())) + "/";
    const std::string copied = Narrow(GetEventFolderName("Copied-7"));
    fs::create_directories(copyFolder + copied);
    ASSERT_TRUE(WriteBytes(copyFolder + copied + "/nevents.xml", "<eventlist>\n</eventlist>\n"));
    ASSERT_TRUE(WriteBytes(copyFolder + Narrow(GetPasswordFileName("Copied-7")),
                           Narrow(MakePasswordFileText("Copied-7", Wide(copied)))));
    const std::string oldUrl = std::string(kRoom) + "/" + Narrow(old->GetFolder()) + "/";
    const std::string liveUrl = std::string(kRoom) + "/" + Narrow(live->GetFolder()) + "/";
    ASSERT_EQ(200, Request(site.Url(oldUrl + legacy + "/nevents.xml"), {"-I"}).status) << "findable before";

    const size_t mark = site.HttpLog().size();
    ASSERT_TRUE(room->UpdateRoom(0x01));
    const std::string log = Since(site.HttpLog(), mark);
    EXPECT_NE(log.find("s=nnewroom"), std::string::npos) << log;
    EXPECT_EQ(log.find("s=npassword"), std::string::npos) << "no meeting was opened\n" << log;

    // Each old name answers as a name of the same length that never was.
    const auto answersAsMissing = [&](const std::string& url, const std::string& folder) {
        const std::string never = folder.substr(0, folder.find('_') + 1) + std::string(32, '0');
        const std::regex date("Date: [^\r\n]*\r\n");
        for (const char* tail : {"/", "/nevents.xml", "/nevents/nevents.xml", "/index.html"})
            for (const std::vector<std::string>& how : {std::vector<std::string>{"-I"}, {"-X", "GET"}}) {
                SCOPED_TRACE(folder + tail + " " + how[0]);
                const Reply missing = Request(site.Url(url + never + tail), how);
                const Reply asked = Request(site.Url(url + folder + tail), how);
                // PHP's own server answers a missing folder with the page of the folder above.
                if (std::string(tail) != "/") {
                    EXPECT_EQ(404, asked.status);
                }
                EXPECT_EQ(asked.status, missing.status);
                EXPECT_EQ(std::regex_replace(asked.body, date, ""),
                          std::regex_replace(std::regex_replace(missing.body, date, ""), std::regex(never), folder));
            }
        const auto getsize = [&](const std::string& name) {
            return Request(site.Url(site.StubName() + "?s=nftp&cmd=getsize&arg1=" + url + name + "/nevents.xml")).body;
        };
        EXPECT_EQ(getsize(folder), getsize(never)) << folder;
    };
    answersAsMissing(oldUrl, legacy);
    answersAsMissing(oldUrl, before);
    answersAsMissing(std::string(kRoom) + "/" + Narrow(copy->GetFolder()) + "/", copied);
    copy->AssignPassword("Copied-7");
    ASSERT_TRUE(copy->FindEventFolder());
    EXPECT_TRUE(fs::exists(copyFolder + Narrow(copy->GetEventFolder()) + "/nevents.xml"));
    EXPECT_EQ(200, Request(site.Url(liveUrl + running + "/nevents.xml"), {"-I"}).status)
        << "the attendees of a running meeting keep their folder";

    // The password file leads to the new folder, which holds the recording.
    const std::string file = ReadBytes(KeyedFile(oldFolder, Narrow(GetPasswordFileName("Sesame-42"))));
    std::smatch lines;
    ASSERT_TRUE(std::regex_search(file, lines, std::regex("\ndir=(evt_[0-9a-f]{32})\nsalt=([0-9a-f]{32})\n"))) << file;
    const std::string moved = lines[1];
    EXPECT_FALSE(fs::exists(oldFolder + Narrow(GetOldPasswordFileName("Sesame-42"))));
    EXPECT_EQ(ModeOf(KeyedFile(oldFolder, Narrow(GetPasswordFileName("Sesame-42")))), 0775) << "the room's permission";
    EXPECT_FALSE(fs::exists(oldFolder + legacy));
    EXPECT_FALSE(fs::exists(oldFolder + before));
    EXPECT_EQ(ReadBytes(oldFolder + moved + "/nevents.xml").find("kept &amp; &lt;read&gt;") != std::string::npos,
              true);

    // The program opens the meeting: the site tells the new folder (and gives
    // the file a salt of its own now that it has the password).
    old->AssignPassword("Sesame-42");
    ASSERT_TRUE(old->FindEventFolder());
    EXPECT_EQ(Narrow(old->GetEventFolder()), moved);
    const std::string renewed = ReadBytes(KeyedFile(oldFolder, Narrow(GetPasswordFileName("Sesame-42"))));
    EXPECT_NE(renewed.find("\ndir=" + moved + "\n"), std::string::npos) << renewed;
    EXPECT_EQ(renewed.find("\nsalt=" + lines[2].str() + "\n"), std::string::npos) << renewed;
    EXPECT_EQ(ModeOf(KeyedFile(oldFolder, Narrow(GetPasswordFileName("Sesame-42")))), 0775) << "kept";
    // It plays the recording...
    old->events.clear();
    ASSERT_TRUE(old->LoadEvents());
    ASSERT_EQ(old->events.size(), 3u);
    auto* chat = dynamic_cast<SendMessageEvent*>(old->events[1].get());
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(Narrow(chat->text), "kept & <read>");
    // ...and runs the meeting there: an attendee gives the password and joins.
    ASSERT_TRUE(old->SetHost("42"));
    EXPECT_NE(ReadBytes(KeyedFile(oldFolder, "nmhost.php")).find("$eventFolder='" + moved + "'"), std::string::npos);
    const std::string stub = site.Url(oldUrl + site.StubName());
    EXPECT_EQ(Request(stub + "?s=npassword", {"--data-urlencode", "password=Sesame-42"}).body, "OK\n" + moved);
    EXPECT_EQ(Request(stub + "?s=npostevent&evtdir=" + moved + "&type=AddAttendee&from=77&id=1",
                      {"--data-binary", "<attendeeinfo fullname=\"Ann\"/>"})
                  .body,
              "OK");
    EXPECT_NE(ReadBytes(oldFolder + moved + "/nevents.xml").find("AddAttendee"), std::string::npos);
    answersAsMissing(oldUrl, legacy);

    // The running meeting ends: the next update moves its folder too.
    fs::remove(KeyedFile(liveFolder, "nmhost.php"));
    ASSERT_TRUE(room->UpdateRoom(0x01));
    answersAsMissing(liveUrl, running);
    live->AssignPassword("Running-1");
    ASSERT_TRUE(live->FindEventFolder());
    EXPECT_TRUE(std::regex_match(Narrow(live->GetEventFolder()), std::regex("evt_[0-9a-f]{32}")));
    EXPECT_TRUE(fs::exists(liveFolder + Narrow(live->GetEventFolder()) + "/nevents.xml"));
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.empty() ? wxString() : errors.errors[0]);
}

// Attendees giving the password and the host's updates side by side: one
// request moves the folder (or, for a meeting that never ran, names its new
// folder), every other one finds it under its new name, and nothing is moved
// twice or left behind.
TEST_P(OlderPasswordFolders, OneOfTheRequestsSideBySideMovesTheFolder)
{
    TestSiteOptions options;
    options.server = GetParam().first;
    options.allowOverride = GetParam().second;
    options.workers = 8;
    StartSite(options);
    UseMode(false);
    CreateRoom();
    NMeetingInfoDlg* meeting = AddMeeting("Old");
    room->UpdateRoom(0x04);
    const std::string folder = RoomPath(Narrow(meeting->GetFolder())) + "/";
    const std::string legacy = Narrow(GetEventFolderName("Sesame-42"));
    const std::string stub = site.Url(std::string(kRoom) + "/" + Narrow(meeting->GetFolder()) + "/" + site.StubName());
    const std::string update = site.Url(site.StubName() + "?s=nnewroom&version=" + site.Settings().version +
                                        "&dir=" + kRoom + "&ext=php&id=" + kHostId + "&code=" + kHostCode);
    for (int round = 0; round < 6; ++round) {
        const bool ran = round % 2 == 0;
        SCOPED_TRACE(round);
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind("evt", 0) == 0) fs::remove_all(entry.path());
        fs::remove(KeyedFile(folder, Narrow(GetPasswordFileName("Sesame-42"))));
        if (ran) {
            fs::create_directories(folder + legacy);
            ASSERT_TRUE(WriteBytes(folder + legacy + "/nevents.xml", "<eventlist>\n</eventlist>\n"));
        }
        ASSERT_TRUE(WriteBytes(folder + Narrow(GetOldPasswordFileName("Sesame-42")), "dir=" + legacy));

        std::vector<std::string> replies(8);
        std::vector<std::thread> requests;
        for (size_t i = 0; i < replies.size(); ++i)
            requests.emplace_back([&, i] {
                replies[i] = i % 4 == 3 ? Request(update).body
                                        : Request(stub + "?s=npassword", {"--data-urlencode", "password=Sesame-42"}).body;
            });
        for (std::thread& request : requests) request.join();

        std::set<std::string> folders;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind("evt", 0) == 0) folders.insert(entry.path().filename().string());
        ASSERT_EQ(folders.size(), ran ? 1u : 0u) << "moved once";
        const std::string moved = replies[0].substr(std::min<size_t>(3, replies[0].size()));
        EXPECT_TRUE(std::regex_match(moved, std::regex("evt_[0-9a-f]{32}"))) << moved;
        EXPECT_EQ(fs::exists(folder + moved + "/nevents.xml"), ran);
        for (size_t i = 0; i < replies.size(); ++i) EXPECT_EQ(replies[i], i % 4 == 3 ? "OK" : "OK\n" + moved) << i;
        EXPECT_NE(ReadBytes(KeyedFile(folder, Narrow(GetPasswordFileName("Sesame-42")))).find("\ndir=" + moved + "\n"),
                  std::string::npos);
        EXPECT_FALSE(fs::exists(folder + Narrow(GetOldPasswordFileName("Sesame-42"))));
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, OlderPasswordFolders,
                         ::testing::Values(std::make_pair(WebServer::Php, "All"),
                                           std::make_pair(WebServer::Apache, "None"),
                                           std::make_pair(WebServer::Apache, "All")),
                         [](const auto& info) {
                             return std::string(WebServerName(info.param.first)) + "_" + info.param.second;
                         });

}  // namespace
