// The room record without a site: defaults, ids, names and addresses, the
// readers of the site queries' replies and the room's documents.
#include "meeting/NMeetingInfoDlg.h"
#include "room/NRoomDlg.h"
#include "room/RoomRules.h"
#include "room/RoomSiteFiles.h"
#include "support/TestSupport.h"
#include "support/WxGuiTest.h"

#include <gtest/gtest.h>

#include <set>

#include <cstdlib>

using namespace testsupport;

namespace {

// Exercises the room record in memory, with no site behind it. Rooms are built with a null parent
// and read through their fields and getters, while the free functions in roomrules are called
// directly with tables of input and expected output. The document cases bind a MeetingRoomFile or
// MeetingListFile to a room, call Save and pick up the text with GetLastText; the round trip then
// writes that text to a temporary file and loads it into a second room. The GUI environment is
// registered during static initialisation, before any test builds a room or a meeting.
auto* const gui = AddWxGuiEnvironment();

std::string Narrow(const wxString& text) { return text.utf8_string(); }

TEST(RoomRecord, NewRoomHasTheDefaults)
{
    NRoomDlg room(nullptr);
    EXPECT_EQ(Narrow(room.roomname), "My Meeting Room");
    EXPECT_EQ(Narrow(room.font), "Arial");
    EXPECT_EQ(room.bgcolor, 0xFFFFFF);
    EXPECT_EQ(room.fontcolor, 0);
    EXPECT_EQ(Narrow(room.GetDefaultPage()), "index.html");
    EXPECT_EQ(Narrow(room.GetPhpExt()), "php");
    for (bool on : {room.LoginAsHost, room.EditFTP, room.UsePasv, room.seeall, room.sendall, room.ftpEnabled,
                    room.saveEnabled})
        EXPECT_TRUE(on);
    for (bool off : {room.entered, room.openPending, room.hasbanner, room.haslogo, room.redirect, room.haspict,
                     room.hasmusic, room.hostpict})
        EXPECT_FALSE(off);
    EXPECT_GT(room.RoomID, 0);
    // The clock's id changes every two milliseconds; ten rooms made in a row
    // still get ten ids.
    std::set<int> ids{room.RoomID};
    for (int i = 0; i < 9; ++i) {
        NRoomDlg next(nullptr);
        EXPECT_GT(next.RoomID, 0);
        // The set drops duplicates, so its size reaches 10 only when the first room and these nine
        // all differ.
        ids.insert(next.RoomID);
    }
    EXPECT_EQ(ids.size(), 10u) << "rooms made one after the other share an id";
}

TEST(RoomRecord, MeetingIdsAreFreeAndAFullRoomGivesNone)
{
    // A fixed seed makes draws that use std::rand repeat from run to run.
    std::srand(7);
    // All ids but 4321 taken: the one free id is found; then none is left.
    std::vector<int> ids;
    // The range holds 9000 ids and 8999 of them go in. A single random draw would hit the free one
    // with a chance of 1 in 9000, so the pick has to find it reliably.
    for (int id = 1000; id <= 9999; ++id)
        if (id != 4321) ids.push_back(id);
    // This brings the list to 9000 entries, as many as the range has ids. Judging fullness by the
    // length of the list would wrongly give 0 here although 4321 is still free.
    ids.push_back(12);  // ids outside the range count for nothing
    EXPECT_EQ(roomrules::PickMeetingId(ids), 4321);
    ids.push_back(4321);
    // 0 lies outside 1000 to 9999, so a caller can tell "no id left" from a real id.
    EXPECT_EQ(roomrules::PickMeetingId(ids), 0);

    // The room draws around the ids of its meetings.
    NRoomDlg room(nullptr);
    for (int id : {1000, 1001}) {
        auto* meeting = new NMeetingInfoDlg(nullptr);
        meeting->id = id;
        room.meetings.push_back(meeting);
    }
    // The drawn ids are not added to the room, so 1000 and 1001 stay the taken ones throughout and
    // 1002 is the lowest id a draw may give.
    for (int i = 0; i < 200; ++i) {
        const int id = room.NewMeetingID();
        EXPECT_TRUE(id >= 1002 && id <= 9999) << id;
    }
}

TEST(RoomRecord, HostIdAndCodeFollowTheMode)
{
    // A new room is in FTP mode, where the id and code come from HostID and HostCode, still empty
    // here. The login fields take their place once ftpEnabled is off. The host file name is "nh",
    // the id and ".php": an empty id gives nh.php and "login" gives nhlogin.php. It keeps .php
    // even with PhpExt set to php4, whereas the script name follows PhpExt.
    NRoomDlg room(nullptr);
    room.FTPLogin = "login";
    room.FTPPassword = "secret";
    room.PhpExt = "php4";
    EXPECT_EQ(Narrow(room.GetHostID()), "");
    EXPECT_EQ(Narrow(room.GetHostCode()), "");
    EXPECT_EQ(Narrow(room.GetHostFileName()), "nh.php");
    room.ftpEnabled = false;
    EXPECT_EQ(Narrow(room.GetHostID()), "login");
    EXPECT_EQ(Narrow(room.GetHostCode()), "secret");
    EXPECT_EQ(Narrow(room.GetHostFileName()), "nhlogin.php");
    EXPECT_EQ(Narrow(room.GetScriptFileName("ngetversion")), "ngetversion.php4");
    room.fileperms = "777";
    EXPECT_EQ(Narrow(room.GetFilePermissions()), "777");
    // The word "Default" stands for no permissions of its own and is handed out as an empty text.
    room.fileperms = "Default";
    EXPECT_EQ(Narrow(room.GetFilePermissions()), "");
}

TEST(RoomRules, AddressesAndNames)
{
    // The site address is the room address without its last folder, whether or not a slash ends
    // it. A text with no parent folder gives an empty address.
    struct Case {
        const char* roomUrl;
        const char* siteUrl;
    } cases[] = {
        {"http://h/meet/room1/", "http://h/meet/"},
        {"http://h/meet/room1", "http://h/meet/"},
        {"room1", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Narrow(roomrules::SiteUrlOf(c.roomUrl)), c.siteUrl) << c.roomUrl;

    const wxString room = "http://h/meet/room1";
    EXPECT_EQ(Narrow(roomrules::MediaUrl(room, "/home/u/logo.gif", "mylogo")), "http://h/meet/room1/mylogo.gif");
    EXPECT_EQ(Narrow(roomrules::MediaUrl(room, "https://x/l.png", "mylogo")), "https://x/l.png");
    EXPECT_EQ(Narrow(roomrules::MediaUrl(room, "www.x.org/l.png", "mylogo")), "www.x.org/l.png");
    EXPECT_EQ(Narrow(roomrules::MediaUrl(room, "", "mylogo")), "");
    EXPECT_EQ(Narrow(roomrules::MediaUrl(room, "/home/u/tune", "mymusic")), "http://h/meet/room1/mymusic.");

    // An empty extension falls back to php, and a name that already carries one keeps it whatever
    // the room's extension is.
    EXPECT_EQ(Narrow(roomrules::ScriptFileName("ngetversion", "")), "ngetversion.php");
    EXPECT_EQ(Narrow(roomrules::ScriptFileName("x/ninclude.php", "php4")), "x/ninclude.php");
}

TEST(RoomRules, PhpLimitReplies)
{
    // K, M and G are powers of 1024, so 8M is 8 * 1048576 = 8388608, and a bare number counts
    // bytes. 3000M is 3145728000, past the range of a 32-bit int, hence int64_t. Blanks around the
    // number and unit are accepted; an unknown unit, an empty value, a negative number or one too
    // large for 64 bits is not.
    struct Case {
        const char* reply;
        int64_t upload;
        int64_t post;
    } cases[] = {
        {"OK\nupload_max_filesize=8M\npost_max_size=16M\n", 8388608, 16777216},
        {"OK\r\nupload_max_filesize=8M\r\npost_max_size=16M\r\n", 8388608, 16777216},
        {"OK\nupload_max_filesize=8K\npost_max_size=2048\n", 8192, 2048},
        {"OK\nupload_max_filesize=1G\npost_max_size=3000M\n", 1073741824LL, 3000LL * 1048576},
        {"OK\nupload_max_filesize= 2 M \n", 2097152, -1},
        {"OK\nupload_max_filesize=8X\npost_max_size=\nfoo=1=2\n", -1, -1},
        {"OK\nupload_max_filesize=-8M\npost_max_size=99999999999999G\n", -1, -1},
    };
    for (const Case& c : cases) {
        // No readable limit is negative, so a -1 afterwards shows that the reply gave no usable
        // value.
        int64_t upload = -1, post = -1;
        roomrules::ParsePhpLimits(c.reply, upload, post);
        EXPECT_EQ(upload, c.upload) << c.reply;
        EXPECT_EQ(post, c.post) << c.reply;
    }
}

TEST(RoomRules, VersionTimeAndListingReplies)
{
    struct VersionCase {
        const char* reply;
        const char* version;
    } versions[] = {
        {"2.0.31.4", "2.0.31.4"}, {"2.0.31", "2.0.31.0"}, {"", "0.0.0.0"}, {"junk", "0.0.0.0"},
    };
    for (const VersionCase& c : versions)
        EXPECT_EQ(Narrow(roomrules::ParseSiteVersion(c.reply).GetText()), c.version) << c.reply;

    // A trailing line break is tolerated; a reply that is not a number gives 0.
    EXPECT_EQ(roomrules::ParseServerTime("1765000000"), 1765000000L);
    EXPECT_EQ(roomrules::ParseServerTime("1765000000\n"), 1765000000L);
    EXPECT_EQ(roomrules::ParseServerTime("Parse error"), 0L);
    EXPECT_EQ(roomrules::ParseServerTime(""), 0L);

    // Entries come bare or with the folder prefix, a size and a time, and both forms give the same
    // folder. The name must be "mt" followed by hex digits: mtx1, amt12 and a lone mt are refused.
    // In the last row the blank belongs to the file name, so cutting at the first blank would
    // mistake the file for folder mt1.
    struct EntryCase {
        const char* entry;
        const char* folder;
    } entries[] = {
        {"mt4d2/", "nmeetings/mt4d2"},
        {"mt4d3", "nmeetings/mt4d3"},
        {"nmeetings/mt4d2/ 0 1765000000", "nmeetings/mt4d2"},
        {"nmeetings/mtx1/ 0 1765000000", ""},
        {"nmeetings/amt12/ 0 1", ""},
        {"nmeetings/mt/ 0 1", ""},
        {"nmeetings/mt1 2.txt 5 1", ""},
    };
    for (const EntryCase& c : entries)
        EXPECT_EQ(Narrow(roomrules::MeetingFolderOfEntry(c.entry)), c.folder) << c.entry;
}

// The room document written and read back into a fresh room.
class RoomDocument : public ::testing::Test {
protected:
    // Writes the room's document and reads it into target through a local file.
    void RoundTrip(NRoomDlg& source, NRoomDlg& target)
    {
        MeetingRoomFile writer(wxString(), nullptr, false, &source);
        ASSERT_TRUE(writer.Save());
        text = Narrow(writer.GetLastText());
        // The written document gets a file of its own, apart from the in.xml that ReadInto makes,
        // because the round-trip test hands room.xml to xmllint afterwards.
        ASSERT_TRUE(WriteBytes(dir.File("room.xml"), text));
        ReadInto(target, text);
    }
    // The ASSERT macros need a function returning void, and a failure in one ends this helper but
    // not the test that called it.
    void ReadInto(NRoomDlg& target, const std::string& document)
    {
        ASSERT_TRUE(WriteBytes(dir.File("in.xml"), document));
        MeetingRoomFile reader(wxString::FromUTF8(dir.File("in.xml")), nullptr, false, &target);
        ASSERT_TRUE(reader.Load());
    }
    TempDir dir;
    std::string text;
};

TEST_F(RoomDocument, EveryAttributeComesBack)
{
    // The values differ from the defaults of a new room, such as sendall and seeall being off, so
    // an attribute lost on the way shows up in b. The quotes, ampersands and angle brackets test
    // the escaping, and the description tests that a line break survives.
    NRoomDlg a(nullptr), b(nullptr);
    a.RoomID = 6699;
    // Needed for the media below: local paths are written as addresses under this one.
    a.RoomURL = "http://h/meet/room1";
    a.updatetime = 1765000000;
    a.roomname = "R&D <\"room\"> 'one'";
    a.hostname = "Ann & Bob";
    a.hosttitle = "Chief";
    a.hostcompany = "Q<x>";
    a.hostemail = "a@b.c";
    a.hostphone = "+1 2";
    a.hostiphone = "sip";
    a.hostiphoneid = "ann";
    a.hostpict = true;
    a.roompage = "/t/room.html";
    a.meetingpage = "/t/meeting.html";
    a.regispage = "/t/reg.html";
    a.hasbanner = true;
    a.banner = "/home/u/head.png";
    a.bgcolor = 0x123456;
    a.haspict = true;
    a.pict = "http://img/p.jpg";
    a.fileperms = "755";
    a.sendall = false;
    a.seeall = false;
    a.hasmusic = true;
    a.music = "/m/tune.mp3";
    a.haslogo = true;
    a.logo = "/l/logo.gif";
    a.redirect = true;
    a.redirecturl = "http://bye/";
    a.viewerbg = "Blue";
    a.headerwidth = 640;
    a.headerheight = 80;
    a.fontcolor = 0xFF00;
    a.font = "Verdana";
    a.description = "line one\nline & two";
    RoundTrip(a, b);
    // A second opinion from an outside parser, since our own reader could accept a fault that our
    // writer makes. It needs xmllint on the PATH.
    EXPECT_EQ(std::system(("xmllint --noout " + dir.File("room.xml")).c_str()), 0) << text;

    EXPECT_EQ(b.RoomID, 6699);
    EXPECT_EQ(b.updatetime, 1765000000);
    // Pointers to members let one loop compare the same field in both rooms. The banner, music and
    // logo are checked apart because they come back changed.
    for (auto field : {&NRoomDlg::roomname, &NRoomDlg::hostname, &NRoomDlg::hosttitle, &NRoomDlg::hostcompany,
                       &NRoomDlg::hostemail, &NRoomDlg::hostphone, &NRoomDlg::hostiphone, &NRoomDlg::hostiphoneid,
                       &NRoomDlg::roompage, &NRoomDlg::meetingpage, &NRoomDlg::regispage, &NRoomDlg::fileperms,
                       &NRoomDlg::redirecturl, &NRoomDlg::viewerbg, &NRoomDlg::font, &NRoomDlg::description})
        EXPECT_EQ(Narrow(b.*field), Narrow(a.*field));
    for (auto flag : {&NRoomDlg::hostpict, &NRoomDlg::hasbanner, &NRoomDlg::haspict, &NRoomDlg::sendall,
                      &NRoomDlg::seeall, &NRoomDlg::hasmusic, &NRoomDlg::haslogo, &NRoomDlg::redirect})
        EXPECT_EQ(b.*flag, a.*flag);
    // Local media are written as their addresses on the site.
    EXPECT_EQ(Narrow(b.banner), "http://h/meet/room1/myheader.png");
    EXPECT_EQ(Narrow(b.pict), "http://img/p.jpg");
    EXPECT_EQ(Narrow(b.music), "http://h/meet/room1/mymusic.mp3");
    EXPECT_EQ(Narrow(b.logo), "http://h/meet/room1/mylogo.gif");
    EXPECT_EQ(b.bgcolor, 0x123456);
    EXPECT_EQ(b.fontcolor, 0xFF00);
    EXPECT_EQ(b.headerwidth, 640);
    EXPECT_EQ(b.headerheight, 80);
}

TEST_F(RoomDocument, OlderFormsAndPrecedence)
{
    NRoomDlg room(nullptr);
    // Set beforehand so that the "false" in the document has to switch it off.
    room.hostpict = true;
    // When both colours are present tempbgcolor wins over bgcolor, both being decimal. The page
    // name "Default" is read as empty, the names may stand in child elements instead of
    // attributes, and unknown attributes and elements are skipped.
    ReadInto(room,
             "<?xml version=\"1.0\"?><meetingroom version=\"1.0.0.0\" bgcolor=\"255\" tempbgcolor=\"65280\" "
             "roompage=\"Default\" hostpict=\"false\" unknown=\"x\" hoststatus=\"away &amp; back\">"
             "<roomname>Old &amp; room</roomname><hostname>Old host</hostname><other/></meetingroom>");
    EXPECT_EQ(room.bgcolor, 65280);
    EXPECT_EQ(Narrow(room.roompage), "");
    EXPECT_FALSE(room.hostpict);
    EXPECT_EQ(Narrow(room.roomname), "Old & room");
    EXPECT_EQ(Narrow(room.hostname), "Old host");
    EXPECT_EQ(Narrow(room.hoststatus), "away & back");

    struct BoolCase {
        const char* value;
        bool expected;
    } bools[] = {{"1", true}, {"True", true}, {"yes", true}, {"0", false}, {"false", false}, {"", false}};
    for (const BoolCase& c : bools) {
        NRoomDlg r(nullptr);
        ReadInto(r, std::string("<meetingroom hostpict=\"") + c.value + "\"/>");
        EXPECT_EQ(r.hostpict, c.expected) << c.value;
    }

    // No meetingroom element: a successful load that changes nothing.
    NRoomDlg untouched(nullptr);
    ReadInto(untouched, "<other roomname=\"x\"/>");
    EXPECT_EQ(Narrow(untouched.roomname), "My Meeting Room");
}

TEST(MeetingList, ListsOnlyPublishedMeetingsInOrder)
{
    NRoomDlg room(nullptr);
    // In decimal the ids are 1235, 1234 and 1000, which is how the list writes them. The larger id
    // comes first on purpose: the list has to keep the order of room.meetings, not sort by number.
    for (auto [id, publish] : {std::pair{0x4d3, true}, {0x4d2, false}, {0x3e8, true}}) {
        auto* meeting = new NMeetingInfoDlg(nullptr);
        meeting->id = id;
        meeting->publish = publish;
        room.meetings.push_back(meeting);
    }
    MeetingListFile list(wxString(), nullptr, false, &room);
    ASSERT_TRUE(list.Save());
    const std::string text = Narrow(list.GetLastText());
    const size_t first = text.find("<meeting id=\"1235\"");
    const size_t second = text.find("<meeting id=\"1000\"");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_EQ(text.find("1234"), std::string::npos) << text;
    EXPECT_NE(text.find("<meetinglist"), std::string::npos);
}

TEST(MeetingOrder, ByTitleWithCase)
{
    // Capital A sorts before small a, so titles differing in case alone are unequal and still have
    // a fixed order. Swapping the arguments flips the sign.
    NMeetingInfoDlg a(nullptr), b(nullptr);
    a.SetMeetingTitle("Alpha");
    b.SetMeetingTitle("alpha");
    EXPECT_EQ(CompareListedMeetings(a, b), -1);
    EXPECT_EQ(CompareListedMeetings(b, a), 1);
    EXPECT_EQ(CompareListedMeetings(a, a), 0);
}

}  // namespace
