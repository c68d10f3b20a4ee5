// The room in the settings file (written, then read by a store that opens the
// file anew), the keys of older versions, and the local room file both ways.
#include "net/InitFile.h"
#include "options/NProfileDlg.h"
#include "options/OptionsHost.h"
#include "platform/SettingsStore.h"
#include "room/NRoomDlg.h"
#include "support/ErrorCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>

using namespace testsupport;

namespace {

// Tests compare UTF-8 std::string values, so a mismatch shows up readable in the gtest output.
std::string Narrow(const wxString& text) { return text.utf8_string(); }
wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }

// A deployment whose viewer end page is known.
class EndPageHost : public OptionsHost {
public:
    // The address equals the ViewerEndPage value in the migration test below. LoadSettings()
    // leaves the redirect off only because the two match, so change both together.
    EndPageHost() { init.endPage = "http://vendor/end.html"; }
    const InitFile* GetInitFile() const override { return &init; }
    void OpenHelp(const wxString&) override {}
    // Constructed before the constructor body runs, so the body can already assign endPage.
    // GetInitFile() hands out a pointer to this member, which is valid only while the host lives.
    InitFile init{wxString()};
};

// Gives each test its own settings file in a temporary folder. The dialogs are handed no store, so
// the fixture installs its own as the global wxConfigBase object.
class RoomSettings : public ::testing::Test {
protected:
    void SetUp() override { Open(); }
    void TearDown() override
    {
        // The global pointer does not own the store. It is cleared here because the store member
        // is destroyed after TearDown().
        wxConfigBase::Set(nullptr);
        // The migration test installs a host that is a local variable, so its pointer must not
        // remain for the next test.
        SetOptionsHost(nullptr);
    }
    // A store that reads the file from disk again.
    void Open()
    {
        // Detaches the old store first, since the assignment below deletes it while the global
        // pointer would still refer to it.
        wxConfigBase::Set(nullptr);
        // The new store is built before the assignment destroys the old one. Tests that write
        // through the store themselves therefore call Flush() before Open().
        store = std::make_unique<SettingsStore>("t", "t", Wide(dir.File("quorvex.conf")), wxString());
        wxConfigBase::Set(store.get());
    }
    std::string FileText() { return ReadBytes(dir.File("quorvex.conf")); }

    // Declared before the store: members are destroyed in reverse order, so the store goes while
    // its folder still exists.
    TempDir dir;
    std::unique_ptr<SettingsStore> store;
};

// Saves a room, searches the raw file, then loads the room through a newly opened store, so the
// values can only come from disk.
TEST_F(RoomSettings, EveryKeyComesBackAndNoPasswordIsPlain)
{
    {
        NRoomDlg room(nullptr);
        room.RoomID = 6699;
        room.RoomURL = "http://h/meet/room1";
        room.EditFTP = false;
        room.FTPServer = "ftp.h";
        room.FTPFolder = "/www/meet/room1";
        room.FTPLogin = "ann";
        room.FTPPassword = "ftp-Secret1";
        room.UsePasv = false;
        room.PhpExt = "php5";
        room.LoginAsHost = false;
        room.Login = "web";
        room.Password = "web-Secret2";
        room.HostID = "h42";
        room.HostCode = "code-Secret3";
        // Saving has to pick the room's group by itself and leave the caller's path as it was, so
        // the path is set to an unrelated one first.
        store->SetPath("/Elsewhere");
        ASSERT_TRUE(room.SaveSettings());
        EXPECT_EQ(Narrow(store->GetPath()), "/Elsewhere");
    }
    const std::string text = FileText();
    // The group name is the room id in lower-case hexadecimal: 6699 = 1*4096 + 10*256 + 2*16 + 11,
    // which is 1a2b.
    EXPECT_NE(text.find("[MeetingRooms/1a2b]"), std::string::npos) << text;
    // Loading the same three values back further down shows that they are stored in a reversible
    // form and not simply dropped.
    for (const char* secret : {"ftp-Secret1", "web-Secret2", "code-Secret3"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in clear:\n" << text;

    Open();
    // Unlike SaveSettings(), loading works on the store's current path, so the room's group must
    // be selected first.
    store->SetPath("/MeetingRooms/1a2b");
    NRoomDlg room(nullptr);
    ASSERT_TRUE(room.LoadSettings());
    EXPECT_EQ(room.RoomID, 6699);
    EXPECT_EQ(Narrow(room.RoomURL), "http://h/meet/room1");
    EXPECT_FALSE(room.EditFTP);
    EXPECT_EQ(Narrow(room.FTPServer), "ftp.h");
    EXPECT_EQ(Narrow(room.FTPFolder), "/www/meet/room1");
    EXPECT_EQ(Narrow(room.FTPLogin), "ann");
    EXPECT_EQ(Narrow(room.FTPPassword), "ftp-Secret1");
    EXPECT_FALSE(room.UsePasv);
    EXPECT_EQ(Narrow(room.PhpExt), "php5");
    EXPECT_FALSE(room.LoginAsHost);
    EXPECT_EQ(Narrow(room.Login), "web");
    EXPECT_EQ(Narrow(room.Password), "web-Secret2");
    EXPECT_EQ(Narrow(room.HostID), "h42");
    EXPECT_EQ(Narrow(room.HostCode), "code-Secret3");

    room.DeleteSettings();
    // Reopening shows that the deletion reached the file and not just the store in memory.
    Open();
    EXPECT_FALSE(store->HasGroup("/MeetingRooms/1a2b"));
}

TEST_F(RoomSettings, RefusalsAndPlainPasswordsOfOlderVersions)
{
    NRoomDlg room(nullptr);
    // Room id 0 stands for no room, and saving refuses it.
    room.RoomID = 0;
    EXPECT_FALSE(room.SaveSettings());
    // This path is no room group, so loading reports false.
    store->SetPath("/Other");
    EXPECT_FALSE(room.LoadSettings());

    // Only the two passwords are written, with no id entry. The group name ff gives the id: 15*16
    // + 15 = 255.
    store->SetPath("/MeetingRooms/ff");
    store->Write("FTPPassword", "plain-ftp");
    store->Write("Password", "plain-web");
    store->Flush();
    NRoomDlg old(nullptr);
    ASSERT_TRUE(old.LoadSettings());
    EXPECT_EQ(old.RoomID, 255) << "the id comes from the group name";
    EXPECT_EQ(Narrow(old.FTPPassword), "plain-ftp");
    EXPECT_EQ(Narrow(old.Password), "plain-web");
    // Moves away from the group, so that saving has to find it again from id 255 and replace the
    // plain values there.
    store->SetPath("/");
    ASSERT_TRUE(old.SaveSettings());
    // Both old passwords start with "plain-", so one search covers the two.
    EXPECT_EQ(FileText().find("plain-"), std::string::npos) << FileText();
}

// Writes the old key names, loads once, and expects the values in the new fields and the old
// entries gone from the file.
TEST_F(RoomSettings, KeysOfOlderVersionsMoveIntoTheRecord)
{
    EndPageHost host;
    // Must be installed before LoadSettings(), which compares the stored end page with the
    // deployment's.
    SetOptionsHost(&host);
    struct Key {
        const char* name;
        const char* value;
    } keys[] = {
        {"MeetingRoomPage", "Default"}, {"MeetingPage", "/t/m.html"}, {"RegistrationPage", "/t/r.html"},
        {"DirPermissions", "755"}, {"TemplateHasHeader", "1"}, {"TemplateHeader", "/h.png"},
        {"TemplateBackColor", "255"}, {"HasPict", "1"}, {"RoomPict", "/p.jpg"}, {"ViewerHasLogo", "1"},
        {"ViewerLogo", "/l.gif"}, {"ViewerCanSendAll", "0"}, {"ViewerCanSeeAll", "0"}, {"ViewerHasMusic", "1"},
        {"ViewerMusicFile", "/m.mp3"}, {"ViewerHasEndPage", "1"}, {"ViewerEndPage", "http://vendor/end.html"},
        {"TemplateBgColor", "7"}, {"ViewerBackground", "Sky"}, {"TemplateFontColor", "65280"},
        {"TemplateFont", "Verdana"},
    };
    // Group 10 is hexadecimal too, so this is room 16.
    store->SetPath("/MeetingRooms/10");
    for (const Key& k : keys) store->Write(k.name, k.value);
    store->Flush();
    Open();
    store->SetPath("/MeetingRooms/10");
    NRoomDlg room(nullptr);
    ASSERT_TRUE(room.LoadSettings());
    // The old word "Default" turns into an empty path, which also means the default template.
    EXPECT_EQ(Narrow(room.roompage), "");
    EXPECT_EQ(Narrow(room.meetingpage), "/t/m.html");
    EXPECT_EQ(Narrow(room.regispage), "/t/r.html");
    EXPECT_EQ(Narrow(room.fileperms), "755");
    EXPECT_TRUE(room.hasbanner);
    EXPECT_EQ(Narrow(room.banner), "/h.png");
    // The table holds two old background colours, TemplateBackColor 255 and TemplateBgColor 7; the
    // first one wins.
    EXPECT_EQ(room.bgcolor, 255);
    EXPECT_TRUE(room.haspict);
    EXPECT_EQ(Narrow(room.pict), "/p.jpg");
    EXPECT_TRUE(room.haslogo);
    EXPECT_EQ(Narrow(room.logo), "/l.gif");
    EXPECT_FALSE(room.sendall);
    EXPECT_FALSE(room.seeall);
    EXPECT_TRUE(room.hasmusic);
    EXPECT_EQ(Narrow(room.music), "/m.mp3");
    EXPECT_FALSE(room.redirect) << "the deployment's own end page is no redirect";
    EXPECT_EQ(Narrow(room.redirecturl), "");
    EXPECT_EQ(Narrow(room.viewerbg), "Sky");
    EXPECT_EQ(room.fontcolor, 65280);
    EXPECT_EQ(Narrow(room.font), "Verdana");
    // Opened once more, so that the check sees what the file holds after the move.
    Open();
    store->SetPath("/MeetingRooms/10");
    for (const Key& k : keys) EXPECT_FALSE(store->HasEntry(k.name)) << k.name << " stayed";

    // Another end page stays; the numeric background form of the oldest versions is dropped.
    store->Write("ViewerHasEndPage", "1");
    store->Write("ViewerEndPage", "http://elsewhere/");
    store->Write("ViewerHasBackground", "1");
    // Together with ViewerHasBackground this number is the oldest form; the name "Sky" above was
    // the later one and was kept.
    store->Write("ViewerBackground", "3");
    NRoomDlg other(nullptr);
    // Preset to a value of its own, so that an empty result proves loading cleared the field
    // instead of leaving it alone.
    other.viewerbg = "Preset";
    ASSERT_TRUE(other.LoadSettings());
    EXPECT_TRUE(other.redirect);
    EXPECT_EQ(Narrow(other.redirecturl), "http://elsewhere/");
    EXPECT_EQ(Narrow(other.viewerbg), "");
    EXPECT_FALSE(store->HasEntry("ViewerHasBackground"));
    // Starts as "x" to tell an entry that is present but empty from a read that changed nothing.
    wxString background = "x";
    EXPECT_TRUE(store->Read("ViewerBackground", &background));
    EXPECT_EQ(Narrow(background), "");
}

TEST_F(RoomSettings, ProfileBecomesTheHostFields)
{
    const char* keys[][2] = {{"FullName", "Ann Lee"}, {"Title", "Chief"},       {"Company", "Q & Co"},
                             {"Email", "ann@q.org"}, {"Phone", "+1 555"},      {"IPPhoneName", "sip"},
                             {"IPPhoneID", "ann.lee"}};
    store->SetPath("/Profile");
    for (const auto& key : keys) store->Write(key[0], key[1]);
    // The path is moved off /Profile, so the values must be found without the caller selecting
    // their group.
    store->SetPath("/");
    NProfileDlg profile(nullptr, wxID_ANY, "Profile");
    NRoomDlg room(nullptr);
    // Set to the opposite of the profile's value, so the final comparison passes only if
    // CopyProfile() copied the flag.
    room.hostpict = !profile.HasPicture();
    room.CopyProfile(profile);
    // Same order as the rows of keys, because the loop below pairs the two by index.
    const wxString fields[] = {room.hostname, room.hosttitle, room.hostcompany, room.hostemail,
                               room.hostphone, room.hostiphone, room.hostiphoneid};
    for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(Narrow(fields[i]), keys[i][1]) << keys[i][0];
    EXPECT_EQ(room.hostpict, profile.HasPicture());
}

class RoomFile : public ::testing::Test {
protected:
    // Reads one attribute of the saved file with xmllint, so the check does not depend on the
    // program's own reader.
    std::string Attribute(const std::string& name)
    {
        const std::string command = "xmllint --xpath 'string(/roominfo/@" + name + ")' " + path + " > " + out;
        // EXPECT and not ASSERT, because ASSERT macros can only be used in functions that return
        // void.
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::string value = ReadBytes(out);
        // Exactly one line end is removed: the login in the test below ends in "\r\n" itself and
        // must keep it.
        if (!value.empty() && value.back() == '\n') value.pop_back();  // xmllint's own line end
        return value;
    }
    // Must stay ahead of path and out, whose initialisers use it.
    TempDir dir;
    std::string path = dir.File("room.nrm");
    std::string out = dir.File("value.txt");
};

TEST_F(RoomFile, ValuesComeBackAsTypedAndThePasswordIsObscured)
{
    NRoomDlg a(nullptr);
    a.RoomID = 6699;
    a.RoomURL = "https://h/meet/r&d?x=\"1\"";
    a.FTPServer = "ftp.h";
    // An XML parser turns a literal line break in an attribute into a space, so this value
    // survives only if the break is written as a character reference.
    a.FTPFolder = "/www/<meet>\n/r1";
    a.FTPLogin = "ann & \"bob\"\r\n";
    a.FTPPassword = "pw&<\"x";
    a.UsePasv = false;
    a.PhpExt = "php5";
    a.defaultPage = "index.htm";
    ASSERT_TRUE(a.SaveRoomFile(Wide(path)));
    const std::string text = ReadBytes(path);
    ASSERT_EQ(std::system(("xmllint --noout " + path).c_str()), 0) << text;
    // The equals sign matters: without it the search would also match ftppassworde, which is
    // expected.
    EXPECT_EQ(text.find("ftppassword="), std::string::npos) << text;
    // Catches the escaped form as well, since "pw&amp;" still contains "pw&".
    EXPECT_EQ(text.find("pw&"), std::string::npos) << text;
    EXPECT_NE(text.find("ftppassworde="), std::string::npos) << text;
    // Another XML reader sees the same values.
    EXPECT_EQ(Attribute("ftplogin"), "ann & \"bob\"\r\n");
    EXPECT_EQ(Attribute("ftpfolder"), "/www/<meet>\n/r1");
    EXPECT_EQ(Attribute("usepasv"), "false");

    NRoomDlg b(nullptr);
    ASSERT_TRUE(b.LoadRoomFile(Wide(path)));
    EXPECT_EQ(b.RoomID, 6699);
    for (auto field : {&NRoomDlg::RoomURL, &NRoomDlg::FTPServer, &NRoomDlg::FTPFolder, &NRoomDlg::FTPLogin,
                       &NRoomDlg::FTPPassword, &NRoomDlg::PhpExt, &NRoomDlg::defaultPage})
        EXPECT_EQ(Narrow(b.*field), Narrow(a.*field));
    EXPECT_FALSE(b.UsePasv);
    // The room's address has no final slash, and the site address gets one added.
    EXPECT_EQ(Narrow(b.site.GetSiteUrl()), Narrow(a.RoomURL) + "/");

    // Empty extension and page are left out.
    a.PhpExt.clear();
    a.defaultPage.clear();
    ASSERT_TRUE(a.SaveRoomFile(Wide(path)));
    EXPECT_EQ(ReadBytes(path).find("phpext"), std::string::npos);
    EXPECT_EQ(ReadBytes(path).find("defpage"), std::string::npos);
}

TEST_F(RoomFile, PlainPasswordWinsAndUnsafeValuesAreRefused)
{
    // Holds both password forms to show that the plain one takes precedence, and spells the flag
    // "Yes" where the program writes words like "false".
    ASSERT_TRUE(WriteBytes(path, "<roominfo id=\"5\" url=\"http://h/r/\" ftppassword=\"plain\" "
                                 "ftppassworde=\"00112233\" usepasv=\"Yes\"/>"));
    NRoomDlg room(nullptr);
    ASSERT_TRUE(room.LoadRoomFile(Wide(path)));
    EXPECT_EQ(Narrow(room.FTPPassword), "plain");
    EXPECT_TRUE(room.UsePasv);
    // An address that already ends in a slash does not get a second one.
    EXPECT_EQ(Narrow(room.site.GetSiteUrl()), "http://h/r/");

    struct Case {
        // Each row makes one attribute unacceptable; the second text must appear in the single
        // error reported for it.
        const char* attributes;
        const char* why;
    } refused[] = {
        {"phpext=\"php;rm\"", "php;rm"},
        {"phpext=\"phpphpphp5\"", "phpphpphp5"},
        {"defpage=\"../index.php\"", "../index.php"},
        {"defpage=\"a/b.html\"", "a/b.html"},
        {"url=\"file:///etc/\"", "file:///etc/"},
        {"url=\"javascript:x\"", "javascript:x"},
        {"id=\"12ab\"", "room id"},
    };
    for (const Case& c : refused) {
        // The valid ftplogin comes first, so a loader that applied attributes before checking them
        // all would replace "old" with "new".
        ASSERT_TRUE(WriteBytes(path, std::string("<roominfo ftplogin=\"new\" ") + c.attributes + "/>"));
        NRoomDlg r(nullptr);
        r.FTPLogin = "old";
        ErrorCapture errors;
        EXPECT_FALSE(r.LoadRoomFile(Wide(path))) << c.attributes;
        EXPECT_EQ(Narrow(r.FTPLogin), "old") << "a refused file changes nothing";
        ASSERT_EQ(errors.errors.size(), 1u) << c.attributes;
        EXPECT_NE(Narrow(errors.errors[0]).find(c.why), std::string::npos) << Narrow(errors.errors[0]);
    }

    // An empty extension or page means the default one (found by the room
    // files' fuzz target: an empty page was written back as none, which read
    // back as the default); a missing file is false.
    ASSERT_TRUE(WriteBytes(path, "<roominfo phpext=\"\" defpage=\"\"/>"));
    NRoomDlg plain(nullptr);
    // Both fields start with non-default values, so the defaults seen afterwards must come from
    // the empty attributes.
    plain.PhpExt = "php5";
    plain.SetDefaultPage("home.htm");
    ASSERT_TRUE(plain.LoadRoomFile(Wide(path)));
    EXPECT_EQ(Narrow(plain.PhpExt), "php");
    EXPECT_EQ(Narrow(plain.GetDefaultPage()), "index.html");
    EXPECT_FALSE(plain.LoadRoomFile(Wide(dir.File("missing.nrm"))));
}

}  // namespace
