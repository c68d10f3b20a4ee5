// The room against a test site running the real scripts: the room document and
// its meetings loaded as host (folder listing, broken folders offered for
// deletion) and as visitor (meeting list), and the site queries with the
// replies the room accepts.
#include "meeting/MeetingFile.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "room/NRoomDlg.h"
#include "room/RoomSiteFiles.h"
#include "support/ErrorCapture.h"
#include "support/ScriptedSitePrompts.h"
#include "support/TestSite.h"
#include "support/WxGuiTest.h"

#include <gtest/gtest.h>
#include <wx/config.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// Runs the room's loading and its queries over HTTP against a local test site. The fixture starts
// the site, writes a host file and points the room's connection at the folder with the matching
// login; a test then places documents there and calls LoadFromSite, where bit 1 asks for the room
// document and bit 4 for the meetings. LoginAsHost decides whether meetings come from the folder
// listing or from the published list. Prompts and error captures have to exist before the load
// they observe. The query tests use the real scripts first, then small scripts answering with
// fixed replies.
auto* const gui = AddWxGuiEnvironment();

const char kRoom[] = "room";
// The host file on the site and the login of the room's connection both use this pair; the scripts
// refuse a login that differs from the host file.
const char kRoomId[] = "host1";
const char kRoomCode[] = "code-1";

std::string Narrow(const wxString& text) { return text.utf8_string(); }
wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }

class RoomSiteTest : public ::testing::Test {
protected:
    // The transfer library is set up once for the suite, before the first request, and released
    // after the last test.
    static void SetUpTestSuite() { UrlTransfer::GlobalInit("quorvex-test"); }
    static void TearDownTestSuite() { UrlTransfer::GlobalCleanup(); }

    void SetUp() override
    {
        TestSite::Options options;
        options.ftp = false;
        options.routed = true;  // a meeting's record can fail on the way
        ASSERT_TRUE(site.Start(options)) << site.Error();
        // These three are process-wide, not part of the room, so they are set again for each test;
        // RepliesOfTheQueries, for one, leaves CombinedScriptMode off.
        SitePhpExtension = "php";
        SiteScriptVersion = Wide(site.Settings().version);
        CombinedScriptMode = true;
        ASSERT_TRUE(site.WriteStub(kRoom));
        ASSERT_TRUE(site.WriteHostFile(kRoom, kRoomId, kRoomCode));
        room = std::make_unique<NRoomDlg>(nullptr);
        // The connection's address ends in a slash, while RoomURL below names the same folder
        // without one.
        room->site.SetSiteUrl(Wide(site.Url(std::string(kRoom) + "/")));
        room->site.SetScriptLogin(kRoomId, kRoomCode);
        room->RoomURL = Wide(site.Url(kRoom));
    }

    std::string RoomPath(const std::string& relative) const { return site.Path(std::string(kRoom) + "/" + relative); }

    // A meeting folder holding a valid nmeeting.xml.
    void PlaceMeeting(int id, const std::string& title, bool publish)
    {
        // The record is made by the program's own writer, so it stays valid when the format
        // changes.
        NMeetingInfoDlg meeting(nullptr);
        meeting.id = id;
        meeting.publish = publish;
        meeting.SetMeetingTitle(Wide(title));
        MeetingFile file(wxString(), nullptr, &meeting);
        ASSERT_TRUE(file.Save());
        // Folder names carry the id in hex: meeting 1000 lives in nmeetings/mt3e8.
        const std::string folder = RoomPath(Narrow(wxString::Format("nmeetings/mt%x", id)));
        fs::create_directories(folder);
        ASSERT_TRUE(WriteBytes(folder + "/nmeeting.xml", Narrow(file.GetLastText())));
    }
    // Lays out a room with three good meetings, 1000, 1002 and the unpublished 1004, beside the
    // cases a load has to cope with. It must run before the load.
    void PlaceFixture()
    {
        NRoomDlg source(nullptr);
        source.roomname = "Board & <room>";
        source.hostname = "Ann";
        source.RoomID = 77;
        MeetingRoomFile document(wxString(), nullptr, false, &source);
        ASSERT_TRUE(document.Save());
        ASSERT_TRUE(WriteBytes(RoomPath("nmeetingroom.xml"), Narrow(document.GetLastText())));
        PlaceMeeting(0x3e8, "Weekly", true);
        PlaceMeeting(0x3ea, "Review", true);
        PlaceMeeting(0x3ec, "Private", false);
        fs::create_directories(RoomPath("nmeetings/mt3e9"));
        // Cut off in the middle of a tag, so the record of 1001 is there but cannot be parsed.
        ASSERT_TRUE(WriteBytes(RoomPath("nmeetings/mt3e9/nmeeting.xml"), "<meet"));
        // A plain file among the meeting folders, which the host's listing must pass over without
        // a question.
        ASSERT_TRUE(WriteBytes(RoomPath("nmeetings/notes.txt"), "not a meeting"));
        // The list names 1003, which has no folder on the site, and leaves out the private 1004,
        // so a visitor's result differs from the host's.
        ASSERT_TRUE(WriteBytes(RoomPath("nmeetinglist.xml"),
                               "<?xml version=\"1.0\"?><meetinglist><meeting id=\"1000\"/><meeting id=\"1003\"/>"
                               "<meeting id=\"1002\"/></meetinglist>"));
    }
    std::vector<int> MeetingIds() const
    {
        std::vector<int> ids;
        for (const NMeetingInfoDlg* m : room->meetings) ids.push_back(m->id);
        // Sorted because these tests check which meetings were loaded, not the order they arrived
        // in.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // A script of the room folder that answers with the given bytes.
    void PlaceReply(const std::string& script, const std::string& reply)
    {
        // The reply lies in a file of its own and is sent by readfile, so quotes and CR LF reach
        // the room unchanged with no escaping in the PHP source.
        ASSERT_TRUE(WriteBytes(RoomPath(script + ".txt"), reply));
        ASSERT_TRUE(WriteBytes(RoomPath(script + ".php"),
                               "<?php header('Content-Type: text/plain'); readfile(__DIR__ . '/" + script + ".txt');"));
    }

    TestSite site;
    std::unique_ptr<NRoomDlg> room;
};

TEST_F(RoomSiteTest, HostLoadsRoomAndMeetingsAndDeletesABrokenFolderWhenAsked)
{
    PlaceFixture();
    // One yes, for the one broken folder.
    ScriptedSitePrompts prompts({true});
    ErrorCapture errors;
    ASSERT_TRUE(room->LoadFromSite(1 | 4));
    EXPECT_EQ(Narrow(room->roomname), "Board & <room>");
    EXPECT_EQ(room->RoomID, 77);
    // A host also gets the unpublished meeting 1004 (0x3ec), which the visitor's list lacks.
    EXPECT_EQ(MeetingIds(), (std::vector<int>{0x3e8, 0x3ea, 0x3ec}));
    for (const NMeetingInfoDlg* m : room->meetings) EXPECT_EQ(m->room, room.get());
    // Must stop the test on a mismatch, since the next line reads the first question.
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_NE(prompts.questions[0].find("'nmeetings/mt3e9' is invalid"), std::string::npos) << prompts.questions[0];
    EXPECT_FALSE(fs::exists(RoomPath("nmeetings/mt3e9")));
    EXPECT_TRUE(fs::exists(RoomPath("nmeetings/mt3e8/nmeeting.xml")));
    // The message is built only if the check fails, so errors[0] is read only when there is an
    // entry.
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors[0]);
    EXPECT_FALSE(prompts.opened.empty()) << "no progress shown";
}

TEST_F(RoomSiteTest, HostKeepsTheBrokenFolderOnNoAndReloadsFromScratch)
{
    PlaceFixture();
    // One no for each of the two loads: a folder that was kept is offered again the next time.
    ScriptedSitePrompts prompts({false, false});
    ASSERT_TRUE(room->LoadFromSite(4));
    EXPECT_EQ(room->meetings.size(), 3u);
    ASSERT_TRUE(room->LoadFromSite(4));
    EXPECT_EQ(room->meetings.size(), 3u) << "a reload replaces the meetings";
    EXPECT_TRUE(fs::exists(RoomPath("nmeetings/mt3e9/nmeeting.xml")));
    EXPECT_EQ(Narrow(room->roomname), "My Meeting Room") << "bit 4 alone leaves the room document";
}

// Deletion is offered only for a record the site answers as missing or
// broken; records the site fails to hand over stay there, reported once.
TEST_F(RoomSiteTest, AFailingSiteNeverOffersToDeleteItsMeetings)
{
    PlaceFixture();
    // An empty folder: the site answers that its record is missing, which counts as broken and is
    // offered for deletion like mt3e9.
    fs::create_directories(RoomPath("nmeetings/mt3eb"));
    // Requests for these two records now fail on the site although the files are intact. Offering
    // them for deletion would risk losing good meetings over a passing fault.
    ASSERT_TRUE(site.FailPaths("mt3ea/nmeeting.xml"));
    ASSERT_TRUE(site.FailPaths("mt3ec/nmeeting.xml"));
    ScriptedSitePrompts prompts({false, false});
    ErrorCapture errors;
    // Records that could not be fetched do not fail the load as a whole; what could be read is
    // kept.
    ASSERT_TRUE(room->LoadFromSite(4));
    EXPECT_EQ(MeetingIds(), (std::vector<int>{0x3e8}));
    ASSERT_EQ(prompts.questions.size(), 2u) << "the broken and the empty folder";
    EXPECT_NE(prompts.questions[0].find("'nmeetings/mt3e9' is invalid"), std::string::npos) << prompts.questions[0];
    EXPECT_NE(prompts.questions[1].find("'nmeetings/mt3eb' is invalid"), std::string::npos) << prompts.questions[1];
    // Both failures share one message that joins the folder names with a comma. A result of 0 from
    // rfind with start position 0 means the text begins with the phrase.
    ASSERT_EQ(errors.errors.size(), 1u);
    const std::string error = Narrow(errors.errors[0]);
    EXPECT_EQ(error.rfind("Couldn't load the meetings 'nmeetings/mt3ea,nmeetings/mt3ec' from the site.", 0), 0u)
        << error;
    // The HTTP status has to appear in the message so that the user sees the cause.
    EXPECT_NE(error.find("500"), std::string::npos) << error;
    for (const char* kept : {"nmeetings/mt3ea/nmeeting.xml", "nmeetings/mt3ec/nmeeting.xml"})
        EXPECT_TRUE(fs::exists(RoomPath(kept))) << kept;

    // With the site answering again, the same load brings back all three meetings, which shows
    // nothing was lost. The broken and the empty folder are asked about once more, hence two
    // answers.
    ASSERT_TRUE(site.ClearRoutes());
    ScriptedSitePrompts again({false, false});
    ErrorCapture none;
    ASSERT_TRUE(room->LoadFromSite(4));
    EXPECT_EQ(MeetingIds(), (std::vector<int>{0x3e8, 0x3ea, 0x3ec}));
    EXPECT_TRUE(none.errors.empty());
}

TEST_F(RoomSiteTest, VisitorLoadsThePublishedList)
{
    PlaceFixture();
    ScriptedSitePrompts prompts;
    // A visitor reads nmeetinglist.xml instead of the folder listing, so the broken 1001 is never
    // looked at and no deletion is offered.
    room->LoginAsHost = false;
    ASSERT_TRUE(room->LoadFromSite(1 | 4));
    EXPECT_EQ(MeetingIds(), (std::vector<int>{0x3e8, 0x3ea})) << "the missing meeting 1003 is left out";
    EXPECT_TRUE(prompts.questions.empty());

    // Without the list the load still succeeds, and the meetings of the previous load are cleared
    // rather than kept.
    fs::remove(RoomPath("nmeetinglist.xml"));
    EXPECT_TRUE(room->LoadFromSite(4)) << "a visitor's missing list is no failure";
    EXPECT_TRUE(room->meetings.empty());
}

TEST_F(RoomSiteTest, MissingRoomDocumentOrListingFails)
{
    ScriptedSitePrompts prompts;
    // No fixture is placed, so the room document is missing. The failed load must leave the name
    // as it was.
    room->roomname = "Kept";
    EXPECT_FALSE(room->LoadFromSite(1 | 4));
    EXPECT_EQ(Narrow(room->roomname), "Kept");
    // Created after the first failure, so that the count below covers the second load alone.
    ErrorCapture errors;
    room->site.SetScriptLogin(kRoomId, "wrong");
    room->site.SetSiteUrl(Wide(site.Url("nowhere/")));
    EXPECT_FALSE(room->LoadFromSite(4));
    ASSERT_EQ(errors.errors.size(), 1u);
    // The cause first (the folder is not on the site), then what failed.
    const std::string shown = Narrow(errors.errors[0]);
    EXPECT_NE(shown.find("was not found on the site"), std::string::npos) << shown;
    // Takes the text after the last line break. If there is none, npos + 1 wraps to 0 and the
    // whole message is compared.
    EXPECT_EQ(shown.substr(shown.rfind('\n') + 1), "Couldn't list directory 'nmeetings'") << shown;
}

TEST_F(RoomSiteTest, QueriesThroughTheRealScripts)
{
    long time = 0;
    ASSERT_TRUE(room->GetServerTime(time));
    // Rules out the 0 that an unreadable reply would give.
    EXPECT_GT(time, 1700000000L);
    wxString address;
    ASSERT_TRUE(room->GetIPAddress(address));
    // The test and the site share one machine, so the site sees the loopback address. The room
    // also keeps it in myIP.
    EXPECT_EQ(Narrow(address), "127.0.0.1");
    EXPECT_EQ(Narrow(room->myIP), "127.0.0.1");
    wxString reply;
    ASSERT_TRUE(room->CheckPhp(reply));
    EXPECT_EQ(Narrow(reply).rfind("OK\n", 0), 0u) << Narrow(reply);
    EXPECT_GT(room->upload_max_filesize, 0);
    EXPECT_GT(room->post_max_size, 0);

    // The site checks the room's login against the host file it never serves.
    const struct {
        bool ftp;  // the login is HostID and HostCode, else FTPLogin and FTPPassword
        const char* id;
        const char* code;
        bool ok;
    } cases[] = {
        {true, kRoomId, kRoomCode, true},
        {true, kRoomId, "code-2", false},
        {false, kRoomId, kRoomCode, true},
        {false, "nobody", kRoomCode, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + "/" + c.code);
        room->ftpEnabled = c.ftp;
        // Both login pairs get the same values, so each row works whichever pair its mode reads.
        // The connection still holds the good login from SetUp, so the refusals show that the
        // probe uses the room's fields.
        room->HostID = room->FTPLogin = c.id;
        room->HostCode = room->FTPPassword = c.code;
        wxString probe = "before";
        EXPECT_EQ(room->ProbeHostFile(probe), c.ok);
        // A refusal's reply names its cause, which room entry reports.
        EXPECT_EQ(Narrow(probe), c.ok ? "OK" : "ERROR: not authorized");
    }
}

TEST_F(RoomSiteTest, RepliesOfTheQueries)
{
    CombinedScriptMode = false;  // the room folder's own scripts answer
    struct CheckCase {
        const char* reply;
        int64_t upload;
        int64_t post;
    } checks[] = {
        {"OK\nupload_max_filesize=8M\npost_max_size=16M\n", 8388608, 16777216},
        {"OK\r\nupload_max_filesize=8K\r\npost_max_size=1G\r\n", 8192, 1073741824LL},
        {"OK\nupload_max_filesize=3000M\n", 3000LL << 20, 5},
        {"ERROR\nupload_max_filesize=8M\n", 5, 5},
    };
    for (const CheckCase& c : checks) {
        PlaceReply("ncheck", c.reply);
        // 5 marks a limit as untouched: it stays for a line the reply lacks, and for both limits
        // when the first line is not OK. The call succeeds even then and hands the reply over for
        // the caller to judge.
        room->upload_max_filesize = room->post_max_size = 5;
        wxString reply;
        ASSERT_TRUE(room->CheckPhp(reply));
        EXPECT_EQ(Narrow(reply), c.reply);
        EXPECT_EQ(room->upload_max_filesize, c.upload) << c.reply;
        EXPECT_EQ(room->post_max_size, c.post) << c.reply;
    }
    struct VersionCase {
        const char* reply;
        const char* version;
    } versions[] = {{"2.0.31.4", "2.0.31.4"}, {"2.1.7", "2.1.7.0"}, {"", "0.0.0.0"}};
    for (const VersionCase& c : versions) {
        PlaceReply("ngetversion", c.reply);
        wxString reply;
        ASSERT_TRUE(room->GetSiteVersion(reply));
        EXPECT_EQ(Narrow(room->siteVersion.GetText()), c.version) << c.reply;
    }
    // A missing script makes the query fail, unlike the empty reply above, which succeeds with
    // version 0.0.0.0.
    fs::remove(RoomPath("ngetversion.php"));
    wxString reply;
    EXPECT_FALSE(room->GetSiteVersion(reply));
    EXPECT_EQ(Narrow(room->siteVersion.GetText()), "0.0.0.0");

    struct TimeCase {
        const char* reply;
        long seconds;
    } times[] = {{"1765000000", 1765000000L}, {"Warning: x", 0}};
    for (const TimeCase& c : times) {
        PlaceReply("ngettime", c.reply);
        // Starting from -1 shows that the 0 for an unreadable reply is set by the query, which
        // still reports success.
        long seconds = -1;
        ASSERT_TRUE(room->GetServerTime(seconds));
        EXPECT_EQ(seconds, c.seconds) << c.reply;
    }
}

}  // namespace
