// The room list of the main window against a test site: rooms loaded from
// the settings, a room entered (site checks, title, controls), the failures
// of an entry, and removal keeping the entered room in step.
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "MainFrmRoomsFixture.h"
#include "net/UrlTransfer.h"
#include "platform/SettingsStore.h"
#include "room/NRoomDlg.h"
#include "room/RoomSiteFiles.h"
#include "room/RoomSiteFixture.h"
#include "support/ErrorCapture.h"
#include "support/TestSite.h"

namespace {

// The rooms fixture, its site helpers and the answering of message boxes.
using namespace mainframetest;

TEST_F(MainFrmRoomsTest, AStoredRoomIsListedEnteredAndRememberedAsTheLastRoom)
{
    PublishRoom("room1", 0x4d, "My Meeting Room");
    PublishRoom("room2", 0x4e, "Other Room");
    store_->Write("/MeetingRooms/LastRoom", 0x4eL);
    store_->Write("/MeetingRooms/0/RoomURL", "http://ignored");

    LoadAndSelect(0x4d);
    ASSERT_EQ(frame->GetRoom(1) != nullptr, true);
    EXPECT_EQ(frame->GetRoom(2), nullptr) << "the group \"0\" is no room";
    // Selected but not entered: the room's name, the title without it.
    frame->SetUpdateMask(NMainFrm::UPDATE_ROOM);
    frame->UpdateControls();
    EXPECT_EQ(frame->GetTitle(), "Dravo");
    EXPECT_FALSE(MenuEnabled(10019));
    EXPECT_FALSE(MenuEnabled(10045));
    EXPECT_TRUE(MenuEnabled(10029));

    testsupport::MessageCapture messages;
    ASSERT_TRUE(frame->EnterRoom(1));
    NRoomDlg* room = frame->GetRoom(-1);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->entered);
    EXPECT_FALSE(room->openPending);
    EXPECT_EQ(room->RoomID, 0x4d);
    EXPECT_EQ(frame->GetEnteredRoomIndex(), frame->FindRoomIndex(0x4d));
    EXPECT_FALSE(frame->GetUserID().empty()) << "entering makes the user id";
    for (const std::string& text : messages.texts)
        EXPECT_EQ(text.find("Couldn't"), std::string::npos) << text;

    EXPECT_EQ(frame->GetUpdateMask() & 0x41u, 0x41u);
    frame->UpdateControls();
    EXPECT_EQ(frame->GetTitle(), "Dravo - My Meeting Room");
    for (int id : {10019, 10045, 10042, 10075, 10029, 10025, 10020, 10015, 10047})
        EXPECT_TRUE(MenuEnabled(id)) << id;
    for (int id : {10010, 10006})
        EXPECT_TRUE(frame->GetToolBar()->GetToolEnabled(id)) << id;

    frame->SaveSettings();
    long last = 0;
    EXPECT_TRUE(store_->Read("/MeetingRooms/LastRoom", &last));
    EXPECT_EQ(last, 0x4d);
}

// The Room Address box takes a typed address (without its scheme) and Enter
// goes there as the Go button does.
TEST_F(MainFrmRoomsTest, ATypedAddressAndEnterEnterTheRoom)
{
    PublishRoom("room1", 0x4d, "Typed Room");
    PublishRoom("room2", 0x4e, "Other Room");
    LoadAndSelect(0x4e);
    auto* box = dynamic_cast<wxComboBox*>(frame->FindWindow(10096));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->HasFlag(wxCB_READONLY));
    const std::string address = site.Url("room1");
    box->ChangeValue(Wide(address.substr(address.find("://") + 3)));
    testsupport::MessageCapture messages;
    wxCommandEvent enter(wxEVT_TEXT_ENTER, 10096);
    enter.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(enter);
    NRoomDlg* room = frame->GetRoom(-1);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->RoomID, 0x4d);
    EXPECT_TRUE(room->entered);
}

// A typed address that is not in the list opens nothing and says so, without
// a login written into it; the login has left the box by the time it speaks.
TEST_F(MainFrmRoomsTest, ATypedAddressThatIsNotListedSaysSo)
{
    PublishRoom("room1", 0x4d, "Listed Room");
    LoadAndSelect(0x4d);
    const std::string address = site.Url("elsewhere");
    auto* box = dynamic_cast<wxComboBox*>(frame->FindWindow(10096));
    ASSERT_NE(box, nullptr);
    const wxString typed = Wide("http://ann:pw-secret@" + address.substr(address.find("://") + 3));
    box->ChangeValue(typed);
    // What the box shows while the message is up.
    struct BoxAtError : testsupport::ErrorCapture {
        explicit BoxAtError(wxComboBox* box) : box(box) {}
        void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override
        {
            shown.push_back(Narrow(box->GetValue()));
            ErrorCapture::DoLogRecord(level, msg, info);
        }
        wxComboBox* box;
        std::vector<std::string> shown;
    } errors(box);
    EXPECT_FALSE(frame->OpenRoomAddress(typed, nullptr, 1));
    ASSERT_EQ(errors.shown.size(), 1u);
    EXPECT_EQ(errors.shown.front(), address);
    ASSERT_EQ(errors.errors.size(), 1u);
    const std::string message = Narrow(errors.errors.front());
    EXPECT_NE(message.find("is not in your Room Address list"), std::string::npos) << message;
    EXPECT_NE(message.find(address), std::string::npos) << message;
    EXPECT_EQ(message.find("pw-secret"), std::string::npos) << message;
    EXPECT_EQ(frame->GetRoom(1), nullptr) << "nothing was added";
}

TEST_F(MainFrmRoomsTest, AVisitorsRoomKeepsTheHostCommandsOff)
{
    PublishRoom("room1", 0x4d, "Visited");
    LoadAndSelect(0x4d);
    NRoomDlg* room = frame->GetRoom(-1);
    ASSERT_NE(room, nullptr);
    room->LoginAsHost = false;
    testsupport::MessageCapture messages;
    MessageBoxAnswers none({});
    ASSERT_TRUE(frame->EnterRoom(1));
    EXPECT_TRUE(room->entered);
    frame->UpdateControls();
    EXPECT_EQ(frame->GetTitle(), "Dravo - Visited");
    EXPECT_TRUE(MenuEnabled(10019));
    for (int id : {10029, 10025, 10020, 10015, 10045, 10042, 10075, 10016})
        EXPECT_FALSE(MenuEnabled(id)) << id;
    EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(10010));
}

// A room whose site on this computer is not running, stored by an earlier
// version with the login in its address: the address gives the login up, and
// one message box shows the whole checklist, never the password, and no
// second box over it. Only the local try-it site, at the port its run script
// kept, gets the command that starts it; a host's own web server on
// 127.0.0.1 does not.
TEST_F(MainFrmRoomsTest, ALocalSiteThatIsNotRunningIsNamedWithItsCommand)
{
    for (const bool localSite : {true, false}) {
        SCOPED_TRACE(localSite ? "the local site" : "a host's own server");
        const int port = testsupport::FreeLoopbackPort();
        const std::string closed = "127.0.0.1:" + std::to_string(port);
        testsupport::TempDir data;
        testsupport::EnvGuard env;
        env.Set("XDG_DATA_HOME", data.Path());
        if (localSite) {
            std::filesystem::create_directories(data.File("Olvessa/dravo"));
            ASSERT_TRUE(testsupport::WriteBytes(data.File("Olvessa/dravo/local-site.conf"),
                                                "login=host\npassword=x\nport=" + std::to_string(port) + "\n"));
        }
        StoreRoom("room1", 0x4d);
        store_->Write("/MeetingRooms/4d/RoomURL", Wide("http://ann:pw-secret@" + closed + "/room1"));
        LoadAndSelect(0x4d);
        NRoomDlg* room = frame->GetRoom(0);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(Narrow(room->RoomURL), "http://" + closed + "/room1");
        EXPECT_EQ(Narrow(room->Login), "ann");
        testsupport::ErrorCapture errors;
        MessageBoxAnswers answers({wxID_OK});
        EXPECT_TRUE(frame->EnterRoom(1));
        testsupport::PumpEvents();
        EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
        ASSERT_EQ(answers.questions.size(), 1u);
        const std::string& shown = answers.questions[0];
        for (const char* part : {"Couldn't connect to the site 'http://", "3. The program's proxy server settings",
                                 "Edit > Options > Network."})
            EXPECT_NE(shown.find(part), std::string::npos) << part << " in:\n" << shown;
        // The tests run from a build in the source checkout: its run script starts the local site.
        for (const char* part : {"is on this computer", "start it with the command /", "/scripts/run"})
            EXPECT_EQ(shown.find(part) != std::string::npos, localSite) << part << " in:\n" << shown;
        EXPECT_EQ(shown.find("pw-secret"), std::string::npos) << shown;
        EXPECT_FALSE(room->entered);
        frame->Destroy();
        testsupport::PumpEvents();
        store_->DeleteGroup("/MeetingRooms");
    }
}

// Each failure leaves the room not entered and says why in one error, which
// no second one pushes under the details; where nothing else was said, that
// the room cannot be opened.
TEST_F(MainFrmRoomsTest, FailedEntriesReportAndLeaveTheRoomNotEntered)
{
    struct Case {
        const char* name;
        void (*prepare)(testsupport::TestSite&);
        std::deque<int> answers;
        std::vector<std::string> errors;  // beginnings, in order
        bool removed;
    };
    const Case cases[] = {
        {"missing folder, kept", [](testsupport::TestSite& s) { std::filesystem::remove_all(s.Path("room1")); },
         {wxID_NO}, {"Couldn't open the meeting room"}, false},
        {"missing folder, removed", [](testsupport::TestSite& s) { std::filesystem::remove_all(s.Path("room1")); },
         {wxID_YES}, {"Couldn't open the meeting room"}, true},
        {"room id 0",
         [](testsupport::TestSite& s) {
             NRoomDlg room(nullptr);
             room.RoomID = 0;
             MeetingRoomFile document(wxString(), nullptr, false, &room);
             ASSERT_TRUE(document.Save());
             ASSERT_TRUE(testsupport::WriteBytes(s.Path("room1/nmeetingroom.xml"), Narrow(document.GetLastText())));
         },
         {}, {"Invalid meeting room."}, false},
        {"server error", [](testsupport::TestSite& s) { ASSERT_TRUE(s.FailPaths("ngetversion")); },
         {}, {"The site '"}, false},
        {"version text of 17 characters",
         [](testsupport::TestSite& s) { WriteVersionScript(s, "room1", "2.0.31.0.0.0.0.00"); },
         {}, {"Couldn' get room version"}, false},
        {"host file missing in script mode",
         [](testsupport::TestSite& s) { ASSERT_EQ(std::remove(testsupport::KeyedFile(s.Path("room1"), "nh4711.php").c_str()), 0); },
         {}, {"The site '"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PublishRoom("room1", 0x4d, "My Meeting Room");
        c.prepare(site);
        LoadAndSelect(0x4d);
        testsupport::ErrorCapture errors;
        {
            MessageBoxAnswers answers(c.answers);
            EXPECT_TRUE(frame->EnterRoom(1));
        }
        testsupport::PumpEvents();
        std::vector<std::string> seen;
        for (const wxString& e : errors.errors) seen.push_back(Narrow(e));
        ASSERT_EQ(seen.size(), c.errors.size()) << (seen.empty() ? "" : seen.front());
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i].rfind(c.errors[i], 0), 0u) << seen[i];
        EXPECT_EQ(frame->GetEnteredRoomIndex(), -1);
        EXPECT_EQ(frame->GetRoom(0) == nullptr, c.removed);
        EXPECT_EQ(HasGroup(0x4d), !c.removed);
        if (!c.removed) {
            EXPECT_TRUE(frame->GetRoom(0)->openPending);
            EXPECT_FALSE(frame->GetRoom(0)->entered);
        }
        frame->Destroy();
        testsupport::PumpEvents();
        store_->DeleteGroup("/MeetingRooms");
        std::filesystem::remove_all(site.Path("room1"));
        ASSERT_TRUE(site.ClearRoutes());
    }
}

// A site that holds the scripts of an earlier build of this version (an
// entry that gives no digests, a script of other bytes) gets this build's
// scripts when a room in FTP mode is entered; in script mode the entry says
// so once and the room opens.
TEST_F(MainFrmRoomsTest, AnEarlierBuildsScriptsAreBroughtUpToDateOnEntry)
{
    const std::string version = site.Path(site.Settings().version);
    for (const bool ftp : {false, true}) {
        SCOPED_TRACE(ftp ? "FTP" : "script mode");
        PublishRoom("room1", 0x4d, "Room");
        if (ftp) StoreRoom("room1", 0x4d, true);
        ASSERT_TRUE(std::filesystem::copy_file(testsupport::SourceDir() + "/tests/room/fixtures/nscript-earlier-build.php",
                                               version + "/nscript.php",
                                               std::filesystem::copy_options::overwrite_existing));
        const std::string earlier = "<?php echo 'ERROR: an earlier build';";
        ASSERT_TRUE(testsupport::WriteBytes(version + "/npostevent.php", earlier));
        LoadAndSelect(0x4d);
        testsupport::MessageCapture messages;
        {
            MessageBoxAnswers none({});
            ASSERT_TRUE(frame->EnterRoom(1));
        }
        testsupport::PumpEvents();
        EXPECT_TRUE(frame->GetRoom(-1) && frame->GetRoom(-1)->entered);
        const std::string shipped = testsupport::SourceDir() + "/files/scripts/";
        if (ftp) {
            for (const char* script : {"nscript.php", "npostevent.php"})
                EXPECT_EQ(testsupport::ReadBytes(version + "/" + script), testsupport::ReadBytes(shipped + script))
                    << script;
            for (const std::string& text : messages.texts) EXPECT_EQ(text.find("scripts"), std::string::npos) << text;
        } else {
            EXPECT_EQ(testsupport::ReadBytes(version + "/npostevent.php"), earlier);
            ASSERT_FALSE(messages.texts.empty());
            EXPECT_EQ(messages.texts[0].rfind("The meeting scripts in the directory 2.0.31.0/ on the server are from "
                                              "another build of this version.",
                                              0),
                      0u)
                << messages.texts[0];
        }
        frame->Destroy();
        testsupport::PumpEvents();
        store_->DeleteGroup("/MeetingRooms");
        std::filesystem::remove_all(site.Path("room1"));
    }
}

TEST_F(MainFrmRoomsTest, RemovingAnEntryBeforeTheEnteredRoomKeepsItEntered)
{
    PublishRoom("room1", 0x4d, "First");
    PublishRoom("room2", 0x4e, "Second");
    LoadAndSelect(0x4e);
    testsupport::MessageCapture messages;
    ASSERT_TRUE(frame->EnterRoom(1));
    const int entered = frame->GetEnteredRoomIndex();
    ASSERT_GE(entered, 0);
    NRoomDlg* second = frame->GetRoom(entered);

    // Removing the other entry: the entered room keeps its record and stays entered.
    frame->SelectRoom(1 - entered);
    frame->RemoveRoomFromList();
    EXPECT_FALSE(HasGroup(0x4d));
    EXPECT_TRUE(HasGroup(0x4e));
    EXPECT_EQ(frame->GetEnteredRoomIndex(), 0);
    EXPECT_EQ(frame->GetRoom(0), second);
    EXPECT_EQ(frame->GetRoom(-1), nullptr) << "nothing is selected after a removal";
    EXPECT_EQ(frame->GetTitle(), "Dravo");

    // Removing the entered room leaves none entered; the list is empty.
    frame->SelectRoom(0);
    frame->RemoveRoomFromList();
    EXPECT_EQ(frame->GetEnteredRoomIndex(), -1);
    EXPECT_EQ(frame->GetRoom(0), nullptr);
    EXPECT_FALSE(HasGroup(0x4e));
}

}  // namespace

namespace {

// Deleting the site removes the entry and its settings only when the site's
// folder went; a refused deletion keeps both, and with them the keys to
// what is left on the site.
TEST_F(MainFrmRoomsTest, DeletingTheWebsiteRemovesTheEntryOnlyWhenTheFolderWent)
{
    struct Case {
        const char* name;
        bool ownFolder;  // false: the folder lost the room's marks, the deletion refuses it
        bool removed;
    };
    for (const Case& c : {Case{"own folder", true, true}, Case{"foreign folder", false, false}}) {
        SCOPED_TRACE(c.name);
        PublishRoom("room1", 0x4d, "My Meeting Room");
        PublishRoom("room2", 0x4e, "Other Room");
        LoadAndSelect(0x4d);
        testsupport::MessageCapture messages;
        ASSERT_TRUE(frame->EnterRoom(1));
        ASSERT_TRUE(frame->GetRoom(-1)->entered);
        if (!c.ownFolder) {
            std::filesystem::remove(site.Path("room1/nmeetingroom.xml"));
            std::filesystem::remove(testsupport::KeyedFile(site.Path("room1"), "nh4711.php"));
        }
        {
            testsupport::ErrorCapture errors;
            MessageBoxAnswers answers({wxID_YES});
            frame->DeleteRoomWebsite();
            EXPECT_EQ(errors.errors.empty(), c.removed);
        }
        EXPECT_EQ(std::filesystem::exists(site.Path("room1")), !c.removed);
        EXPECT_TRUE(std::filesystem::exists(site.Path("room2/nmeetingroom.xml")));
        EXPECT_TRUE(std::filesystem::exists(site.Path(site.Settings().version)));
        EXPECT_EQ(HasGroup(0x4d), !c.removed);
        EXPECT_EQ(frame->FindRoomIndex(0x4d) == -1, c.removed);
        EXPECT_EQ(frame->FindRoomIndex(0x4e) == -1, false);
        // The address box lets go of a deleted room, and Go waits for an address.
        auto* box = dynamic_cast<wxComboBox*>(frame->FindWindow(10096));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetValue().empty(), c.removed) << Narrow(box->GetValue());
        EXPECT_EQ(frame->FindWindow(10003)->IsEnabled(), !c.removed);
        if (c.removed) {
            // Typing an address: the box's text event.
            box->ChangeValue("http://example.invalid/other");
            wxCommandEvent typed(wxEVT_TEXT, 10096);
            typed.SetEventObject(box);
            box->GetEventHandler()->ProcessEvent(typed);
            EXPECT_TRUE(frame->FindWindow(10003)->IsEnabled());
        }
        frame->Destroy();
        testsupport::PumpEvents();
        store_->DeleteGroup("/MeetingRooms");
        std::filesystem::remove_all(site.Path("room1"));
        std::filesystem::remove_all(site.Path("room2"));
    }
}

}  // namespace

#include <wx/textdlg.h>

#include "options/OptionsDlg.h"
#include "net/FtpProfile.h"

namespace {

TEST(RoomFolderName, ReplacementsThenOnlyPlainNames)
{
    const struct {
        const char* typed;
        const char* folder;  // "" refused
    } cases[] = {
        {"my room", "my_room"},
        {"a/b@c?d&e\\f=g", "a_b_c_d_e_f_g"},
        {"it's \"x\"", "its_x"},
        {"Room-7_b", "Room-7_b"},
        {".", ""},
        {"..", ""},
        {"a.b", ""},
        {"50%", ""},
        {"#x", ""},
        {"tab\there", ""},
        {"caf\xc3\xa9", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Narrow(NMainFrm::CleanRoomFolderName(Wide(c.typed))), c.folder) << c.typed;
    EXPECT_EQ(NMainFrm::CleanRoomFolderName(wxString(64, 'a')).length(), 64u);
    EXPECT_TRUE(NMainFrm::CleanRoomFolderName(wxString(65, 'a')).empty());
}

class MainFrmCreateRoomTest : public MainFrmRoomsTest {};

TEST_F(MainFrmCreateRoomTest, ANewRoomIsPublishedAddedAndEntered)
{
    Build();
    frame->Initialize(true);
    UseSiteProfile(false);
    testsupport::MessageCapture log;
    {
        FolderAnswers answers({"..", "my room"});
        ASSERT_TRUE(frame->CreateRoom());
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_NE(answers.messages[0].find("'..'"), std::string::npos) << answers.messages[0];
    }
    for (const std::string& text : log.texts)
        EXPECT_EQ(text.find("Couldn't"), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::exists(site.Path("my_room/nmeetingroom.xml")));
    NRoomDlg* room = frame->GetRoom(-1);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(Narrow(room->RoomURL), site.Url("my_room"));
    EXPECT_TRUE(room->entered);
    EXPECT_FALSE(room->openPending);
    EXPECT_TRUE(HasGroup(room->RoomID));
    frame->UpdateControls();
    EXPECT_EQ(frame->GetTitle(), "Dravo - My Meeting Room");

    // The same folder again is refused, and nothing is added.
    {
        FolderAnswers answers({"my_room"});
        EXPECT_FALSE(frame->CreateRoom());
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.messages[0], "Folder 'my_room' already exists on the server.");
    }
    EXPECT_EQ(frame->GetRoom(1), nullptr);
}

// A site out of reach is said in one box, the network's, with its cause.
TEST_F(MainFrmCreateRoomTest, ASiteOutOfReachIsSaidOnce)
{
    Build();
    frame->Initialize(true);
    UseSiteProfile(false);
    site.Stop();
    testsupport::MessageCapture log;
    testsupport::ErrorCapture errors;
    FolderAnswers answers({"my room"});
    EXPECT_FALSE(frame->CreateRoom());
    std::string all;
    for (const wxString& error : errors.errors)
        all += Narrow(error) + " | ";
    EXPECT_TRUE(errors.errors.empty()) << all;
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_NE(answers.messages[0].find("network connection"), std::string::npos) << answers.messages[0];
    EXPECT_EQ(frame->GetRoom(0), nullptr);
}

}  // namespace
