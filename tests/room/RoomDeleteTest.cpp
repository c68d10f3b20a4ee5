// Deleting a room's web site against a test site running the real scripts and
// a real FTP server: the room folder with its meetings, nested folders and
// files goes, its neighbours stay; Cancel in either dialog; folders that are
// not the room's own are refused (GUI: the room is a dialog).
#include "RoomSiteFixture.h"

#include "meeting/NMeetingInfoDlg.h"
#include "room/RoomSiteFiles.h"
#include "support/ErrorCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using namespace testsupport;
using namespace roomtest;

namespace {

auto* const gui = AddWxGuiEnvironment();

// Every file below a folder with its bytes, by relative path; not the
// scripts' own guess records (a refused request leaves one, a right code its
// proof), nor their lock.
std::map<std::string, std::string> Tree(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string relative = fs::relative(it->path(), folder).string();
        if (("/" + relative).find("/.nguard_") != std::string::npos) continue;
        files[relative] = it->is_regular_file() ? ReadBytes(it->path().string()) : "<folder>";
    }
    return files;
}

// Cancels the progress display whose opening message begins with the text,
// after as many updates as given.
class CancellingPrompts : public RecordingPrompts {
public:
    CancellingPrompts(std::string opening, int after) : opening_(std::move(opening)), after_(after) {}
    std::unique_ptr<SiteProgress> OpenProgress(const wxString& title, const wxString& message, int range) override
    {
        openings.push_back(Narrow(title) + ": " + Narrow(message));
        const bool chosen = Narrow(message).rfind(opening_, 0) == 0;
        return std::make_unique<RecordingProgress>(range, chosen ? after_ : -1);
    }

private:
    std::string opening_;
    int after_;
};

class RoomDeletion : public RoomSiteFixture {
protected:
    // The room folder with meetings, nested folders and files, and its
    // neighbours: another room, the version folder and the stub.
    void PlaceRooms(bool ftp)
    {
        StartSite(testsupport::TestSiteOptions());
        ASSERT_TRUE(site.MakeRoomFolder(kRoom, kHostId, kHostCode));
        ASSERT_TRUE(site.MakeRoomFolder("room2", "99", "other-code"));
        for (const char* file : {"nmeetingroom.xml", "index.html", "nlogs/log1.txt", "nslides/deck/a/b/slide1.jpg",
                                 "nslides/deck/slide.xml", "nmeetings/mt3e8/nmeeting.xml",
                                 "nmeetings/mt3e8/evt12/nevents/nevents.xml", "nmeetings/mt3e9/index.html"}) {
            fs::create_directories(fs::path(RoomPath(file)).parent_path());
            ASSERT_TRUE(WriteBytes(RoomPath(file), std::string("content of ") + file));
        }
        ASSERT_TRUE(WriteBytes(site.Path("room2/nmeetingroom.xml"), "the other room"));
        if (ftp)
            UseFtp();
        else
            UseScripts();
        room->roomname = "Board";
        for (int id : {0x3e8, 0x3e9}) {
            NMeetingInfoDlg* meeting = NewRoomMeeting(*room);
            meeting->id = id;
            meeting->SetFolder(wxString::Format("nmeetings/mt%x", id));
            room->meetings.push_back(meeting);
        }
        neighbours = Tree(site.Path("room2"));
        versionFolder = Tree(site.Path(site.Settings().version));
        ASSERT_FALSE(versionFolder.empty());
    }
    void ExpectNeighboursKept()
    {
        EXPECT_EQ(Tree(site.Path("room2")), neighbours);
        EXPECT_EQ(Tree(site.Path(site.Settings().version)), versionFolder);
        EXPECT_TRUE(fs::exists(site.Path(site.StubName())));
    }

    std::map<std::string, std::string> neighbours;
    std::map<std::string, std::string> versionFolder;
};

class RoomDeletionInMode : public RoomDeletion, public ::testing::WithParamInterface<bool> {};

TEST_P(RoomDeletionInMode, TheRoomFolderGoesItsNeighboursStay)
{
    const bool ftp = GetParam();
    PlaceRooms(ftp);
    RecordingPrompts prompts;
    ErrorCapture errors;
    const size_t logMark = site.HttpLog().size();
    ASSERT_TRUE(room->DeleteRoomSite());
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors[0]);
    EXPECT_FALSE(fs::exists(site.Path(kRoom)));
    ExpectNeighboursKept();
    EXPECT_EQ(Narrow(room->site.GetSiteUrl()), Narrow(room->RoomURL) + "/") << "the connection is back at the room";
    ASSERT_FALSE(prompts.openings.empty());
    EXPECT_EQ(prompts.openings.back(), "Progress: Deleting 'Board'..." + std::string(20, ' '));
    const std::string requests = site.HttpLog().substr(logMark);
    if (ftp) {
        ASSERT_GE(prompts.openings.size(), 2u);
        EXPECT_EQ(prompts.openings[prompts.openings.size() - 2], "Progress: Calculating sizes...");
    } else {
        // No walk sizes or empties the room folder: the site folder's file
        // service removes it whole.
        EXPECT_EQ(std::count(prompts.openings.begin(), prompts.openings.end(), "Progress: Calculating sizes..."), 0);
        EXPECT_EQ(requests.find("arg1=.&"), std::string::npos) << requests;
        EXPECT_EQ(requests.find("arg1=.%2F&"), std::string::npos) << requests;
        EXPECT_NE(requests.find("/" + site.StubName() + "?s=nftp&cmd=rmdir&arg1=" + kRoom + "&"), std::string::npos)
            << requests;
    }
}

// Cancel in the counting dialog (FTP mode) or in the deletion's display, at
// its first step or later: false, nothing shown, the meetings gone (they go
// first), the room folder there. Script mode removes the folder in batches of
// 500 entries, so its room holds more: Cancel after the first batch finds the
// folder half emptied but there.
TEST_P(RoomDeletionInMode, CancelInEitherDialog)
{
    const bool ftp = GetParam();
    struct Case {
        const char* dialog;
        int after;
        bool ftp;
    } cases[] = {{"Calculating sizes", 0, true}, {"Calculating sizes", 1, true}, {"Deleting 'Board'", 1, true},
                 {"Deleting 'Board'", 0, false}, {"Deleting 'Board'", 1, false}};
    for (const Case& c : cases) {
        if (c.ftp != ftp) continue;
        SCOPED_TRACE(std::string(c.dialog) + " after " + std::to_string(c.after));
        room = std::make_unique<NRoomDlg>(nullptr);
        PlaceRooms(ftp);
        if (!ftp) {
            fs::create_directories(RoomPath("nslides/many"));
            for (int i = 0; i < 700; ++i)
                ASSERT_TRUE(WriteBytes(RoomPath("nslides/many/" + std::to_string(i) + ".jpg"), "slide"));
        }
        CancellingPrompts prompts(c.dialog, c.after);
        ErrorCapture errors;
        EXPECT_FALSE(room->DeleteRoomSite());
        EXPECT_TRUE(errors.errors.empty()) << "Cancel shows nothing";
        EXPECT_TRUE(fs::exists(KeyedFile(RoomPath(""), std::string("nh") + kHostId + ".php"))) << "the room folder stays";
        EXPECT_FALSE(fs::exists(RoomPath("nmeetings/mt3e8"))) << "meetings go before the counting";
        if (!ftp) {
            EXPECT_EQ(fs::exists(RoomPath("nmeetingroom.xml")), c.after == 0) << "a batch goes before the Cancel";
            EXPECT_EQ(Narrow(room->site.GetSiteUrl()), Narrow(room->RoomURL) + "/") << "the connection is back";
        }
        ExpectNeighboursKept();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, RoomDeletionInMode, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Ftp" : "Scripts"; });

TEST_F(RoomDeletion, RefusesFoldersThatAreNotTheRooms)
{
    struct Case {
        const char* what;
        bool ftp;
        const char* ftpFolder;  // FTP mode
        const char* connected;  // script mode: the folder the connection points at
        const char* roomUrl;    // relative to the site; "" the site itself
    } cases[] = {
        {"FTP: the home folder", true, "/", nullptr, "room1"},
        {"FTP: an empty folder", true, "", nullptr, "room1"},
        {"FTP: dot", true, ".", nullptr, "room1"},
        {"FTP: another room", true, "/room2", nullptr, "room1"},
        {"FTP: a trailing part of a name", true, "/xroom1", nullptr, "room1"},
        {"FTP: an address without a room folder", true, "/room1", nullptr, ""},
        {"FTP: a folder of that name that is no room", true, "/stuff/room1", nullptr, "room1"},
        {"scripts: the site folder", false, nullptr, "", "room1"},
        {"scripts: another room", false, nullptr, "room2/", "room1"},
        {"scripts: an address without a room folder", false, nullptr, "", ""},
        {"scripts: a folder of that name that is no room", false, nullptr, "stuff/room1/", "room1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room = std::make_unique<NRoomDlg>(nullptr);
        PlaceRooms(c.ftp);
        fs::create_directories(site.Path("stuff/room1"));
        ASSERT_TRUE(WriteBytes(site.Path("stuff/room1/notes.txt"), "not a room"));
        ASSERT_TRUE(site.WriteStub("stuff/room1"));
        room->RoomURL = Wide(site.Url(c.roomUrl));
        if (c.ftp) {
            room->FTPFolder = Wide(c.ftpFolder);
        } else {
            room->site.SetSiteUrl(Wide(site.Url(c.connected)));
        }
        const auto before = Tree(site.Root());
        RecordingPrompts prompts;
        ErrorCapture errors;
        EXPECT_FALSE(room->DeleteRoomSite());
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_EQ(Narrow(errors.errors[0]).rfind("Couldn't delete the web site of the room 'Board': '", 0), 0u)
            << Narrow(errors.errors[0]);
        EXPECT_NE(Narrow(errors.errors[0]).find("' is not the room's folder."), std::string::npos);
        EXPECT_EQ(Tree(site.Root()), before) << "nothing deleted";
    }
}

}  // namespace
