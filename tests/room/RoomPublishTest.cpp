// The room folder published on a test site running the real scripts, by FTP
// and through the file service: creation and update in the main window's
// order, the room files each flag writes, the removal of old rooms' own
// scripts, the attendee entry nlogin, and the room page rendered by headless
// Chromium with its style sheet (GUI: the room is a dialog).
#include "RoomSiteFixture.h"

#include "meeting/NMeetingInfoDlg.h"
#include "meeting/PublishingTestSupport.h"
#include "room/NRoomDlg.h"
#include "room/RoomSiteFiles.h"
#include "room/RoomSiteRules.h"
#include "support/ErrorCapture.h"
#include "support/ScriptedSitePrompts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <wx/image.h>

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

        EXPECT_EQ(ReadBytes(RoomPath("nh4711.php")), Narrow(roomrules::HostFileText(kHostCode)));
        EXPECT_EQ(ReadBytes(RoomPath("dravo.html")), ReadBytes(SourceDir() + "/files/room/dravo.html"));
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
    const std::vector<std::string> written = {"nmeetingroom.xml", "u77.vcf", "template.css",
                                              "nmeetinglist.xml", "index.html", "index.htm"};
    struct Case {
        int flags;
        std::set<std::string> files;
        size_t pageUploads;
    } cases[] = {
        {0x01, {"nmeetingroom.xml", "u77.vcf", "index.html", "index.htm"}, 1},
        {0x02, {"nmeetinglist.xml", "index.html", "index.htm"}, 1},
        {0x03, {"nmeetingroom.xml", "u77.vcf", "nmeetinglist.xml", "index.html", "index.htm"}, 1},
        {0x10, {"template.css"}, 0},
        {0x04, {}, 0},
        {0x1F, {"nmeetingroom.xml", "u77.vcf", "template.css", "nmeetinglist.xml", "index.html", "index.htm"}, 1},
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
    EXPECT_EQ(ReadBytes(RoomPath("nh" + Narrow(room->HostID) + ".php")),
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

}  // namespace
