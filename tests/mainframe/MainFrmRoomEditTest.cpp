// The room commands of the main window against a test site: the properties
// dialog and what its OK republishes, Update Meeting Room, the room file
// taking a room to another home, the room's page and check, the login of a
// password-protected site, and the single-room deployment.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/imagjpeg.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

#include "MainFrmRoomsFixture.h"
#include "room/NLoginDlg.h"
#include "room/NRoomCheckDlg.h"
#include "support/ErrorCapture.h"
#include "support/LoginAnswer.h"
#include "support/WxGuiTest.h"

namespace {

// The rooms fixture, its site helpers and the answering of message boxes.
using namespace mainframetest;

// Answers every modal dialog through the function and keeps the titles and,
// for message boxes, the messages of the dialogs it saw.
class DialogAnswers : public wxModalDialogHook {
public:
    explicit DialogAnswers(std::function<int(wxDialog*)> answer) : answer_(std::move(answer)) { Register(); }
    ~DialogAnswers() override { Unregister(); }

    std::vector<std::string> titles;
    std::vector<std::string> messages;

protected:
    int Enter(wxDialog* dialog) override
    {
        titles.push_back(Narrow(dialog->GetTitle()));
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            messages.push_back(Narrow(box->GetMessage()));
        return answer_(dialog);
    }
    void Exit(wxDialog*) override {}

private:
    std::function<int(wxDialog*)> answer_;
};

int Unexpected(wxDialog* dialog)
{
    ADD_FAILURE() << "unexpected dialog \"" << Narrow(dialog->GetTitle()) << "\"";
    return wxID_CANCEL;
}

class MainFrmRoomEditTest : public MainFrmRoomsTest {
protected:
    // room1 published, listed, selected and entered as its host.
    void EnterPublishedRoom()
    {
        PublishRoom("room1", 0x4d, "My Meeting Room");
        LoadAndSelect(0x4d);
        testsupport::MessageCapture messages;
        ASSERT_TRUE(frame->EnterRoom(1));
        ASSERT_TRUE(frame->GetRoom(-1)->entered);
    }
    void Command(int id, const wxString& text = wxString())
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetString(text);
        Send(command);
    }
    bool OnSite(const std::string& path) const { return std::filesystem::exists(site.Path(path)); }
    std::string SiteText(const std::string& path) const { return testsupport::ReadBytes(site.Path(path)); }
};

TEST_F(MainFrmRoomEditTest, PropertiesRepublishWhatChangedAndCancelKeepsPendingUpdates)
{
    EnterPublishedRoom();
    NRoomDlg* room = frame->GetRoom(-1);
    std::filesystem::remove(site.Path("room1/index.html"));

    // The Edit button queues the command; Cancel publishes nothing and drops
    // no pending control update.
    frame->SetUpdateMask(NMainFrm::UPDATE_SHARING_OFF);
    {
        DialogAnswers answers([&](wxDialog* dialog) -> int {
            EXPECT_EQ(dialog, room);
            return wxID_CANCEL;
        });
        wxCommandEvent edit(wxEVT_BUTTON, 10104);
        Send(edit);
        EXPECT_TRUE(answers.titles.empty()) << "queued, not shown at once";
        testsupport::PumpEvents();
        EXPECT_EQ(answers.titles.size(), 1u);
    }
    EXPECT_EQ(frame->GetUpdateMask(), unsigned(NMainFrm::UPDATE_SHARING_OFF));
    EXPECT_FALSE(OnSite("room1/index.html"));

    // A new description: the room document carries it, the page is written again.
    {
        DialogAnswers answers([&](wxDialog*) {
            room->description = "Talks on Tuesdays";
            return wxID_OK;
        });
        testsupport::ErrorCapture errors;
        Command(10029);
        EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
        EXPECT_EQ(answers.titles.size(), 1u);
    }
    EXPECT_NE(SiteText("room1/nmeetingroom.xml").find("Talks on Tuesdays"), std::string::npos);
    EXPECT_TRUE(OnSite("room1/index.html"));
    EXPECT_EQ(frame->GetUpdateMask() & 0x441u, 0x441u) << "the pending update is kept beside the room's";

    // A new logo: uploaded as the room's logo and named by its site address.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    wxImage picture(120, 40);
    picture.SetRGB(wxRect(0, 0, 120, 40), 200, 30, 30);
    const std::string logo = temp.File("logo.jpg");
    ASSERT_TRUE(picture.SaveFile(Wide(logo), wxBITMAP_TYPE_JPEG));
    {
        DialogAnswers answers([&](wxDialog*) {
            room->haslogo = true;
            room->logo = Wide(logo);
            return wxID_OK;
        });
        testsupport::ErrorCapture errors;
        Command(10029);
        EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
    }
    EXPECT_TRUE(OnSite("room1/mylogo.jpg"));
    EXPECT_EQ(Narrow(room->logo), site.Url("room1/mylogo.jpg"));

    // A logo that cannot be read: one box says the room was not saved and why.
    std::filesystem::remove(logo);
    ASSERT_TRUE(testsupport::WriteBytes(logo, "no picture"));
    {
        DialogAnswers answers([&](wxDialog*) {
            room->logo = Wide(logo);
            return wxID_OK;
        });
        testsupport::ErrorCapture errors;
        Command(10029);
        std::string all;
        for (const wxString& error : errors.errors)
            all += Narrow(error) + " | ";
        ASSERT_EQ(errors.errors.size(), 1u) << all;
        EXPECT_TRUE(errors.errors[0].StartsWith("Couldn't save meeting room.\n")) << all;
        EXPECT_TRUE(errors.errors[0].Contains(Wide(logo))) << all;
    }
}

TEST_F(MainFrmRoomEditTest, AVisitorsRoomHasNoPropertiesAndNoUpdate)
{
    EnterPublishedRoom();
    frame->GetRoom(-1)->LoginAsHost = false;
    DialogAnswers none(Unexpected);
    Command(10029);
    Command(10020);
    testsupport::PumpEvents();
    EXPECT_TRUE(none.titles.empty());
}

TEST_F(MainFrmRoomEditTest, UpdateMeetingRoomRepublishesOnlyWhenConfirmed)
{
    EnterPublishedRoom();
    for (int answer : {wxID_CANCEL, wxID_OK}) {
        SCOPED_TRACE(answer == wxID_OK ? "OK" : "Cancel");
        std::filesystem::remove(site.Path("room1/index.html"));
        {
            MessageBoxAnswers answers({answer});
            testsupport::ErrorCapture errors;
            Command(10020);
            ASSERT_EQ(answers.questions.size(), 1u);
            EXPECT_EQ(answers.questions[0], "Do you want to update the meeting room?");
            EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
        }
        EXPECT_EQ(OnSite("room1/index.html"), answer == wxID_OK);
        EXPECT_TRUE(frame->GetRoom(-1)->entered);
    }
}

TEST_F(MainFrmRoomEditTest, ARoomFileTakesTheRoomToAnotherHome)
{
    EnterPublishedRoom();
    const std::string chosen = temp.File("moved");
    {
        DialogAnswers answers([&](wxDialog* dialog) -> int {
            auto* files = dynamic_cast<wxFileDialog*>(dialog);
            if (!files)
                return Unexpected(dialog);
            EXPECT_EQ(files->GetMessage(), "Save As");
            EXPECT_EQ(files->GetFilename(), "room1");
            files->SetPath(Wide(chosen));
            return wxID_OK;
        });
        Command(10015);
        EXPECT_EQ(answers.titles.size(), 1u);
    }
    const std::string file = chosen + ".nrm";
    ASSERT_TRUE(testsupport::FileExists(file)) << "the room file gets its extension";
    frame->Destroy();
    testsupport::PumpEvents();

    // Another home: no rooms, the file opened by an external command.
    UseNewHome("second");
    Build();
    frame->Show();
    frame->Initialize(true);
    ASSERT_EQ(frame->GetRoom(0), nullptr);
    const auto open = [&](const std::string& path) {
        std::remove(host.responseFile.utf8_str());
        frame->SetCommand("open", Wide(path));
        testsupport::PumpEvents();
        testsupport::PumpEvents();
        return Response();
    };
    {
        testsupport::MessageCapture messages;
        DialogAnswers none(Unexpected);
        EXPECT_EQ(open(file), "OK");
    }
    NRoomDlg* room = frame->GetRoom(-1);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(Narrow(room->RoomURL), site.Url("room1"));
    EXPECT_TRUE(room->entered);
    EXPECT_EQ(frame->GetEnteredRoomIndex(), 0);
    EXPECT_TRUE(HasGroup(0x4d));

    // The same room again: asked first; No keeps the listed room and its settings.
    {
        MessageBoxAnswers answers({wxID_NO});
        EXPECT_EQ(open(file), "ERROR");
        ASSERT_EQ(answers.questions.size(), 1u);
        EXPECT_NE(answers.questions[0].find("is already in your list"), std::string::npos);
    }
    EXPECT_EQ(frame->GetRoom(0), room);
    EXPECT_EQ(frame->GetRoom(1), nullptr);
    EXPECT_TRUE(HasGroup(0x4d));
    // Yes: the file's room takes the entry's place and is entered.
    {
        testsupport::MessageCapture messages;
        MessageBoxAnswers answers({wxID_YES});
        EXPECT_EQ(open(file), "OK");
        EXPECT_EQ(answers.questions.size(), 1u);
    }
    ASSERT_NE(frame->GetRoom(0), nullptr);
    EXPECT_NE(frame->GetRoom(0), room);
    EXPECT_EQ(frame->GetRoom(1), nullptr);
    EXPECT_TRUE(frame->GetRoom(0)->entered);
    EXPECT_EQ(frame->GetEnteredRoomIndex(), 0);
    EXPECT_TRUE(HasGroup(0x4d));

    // A file without a room: an error, nothing added.
    const std::string empty = temp.File("empty.nrm");
    ASSERT_TRUE(testsupport::WriteBytes(empty, "<?xml version=\"1.0\"?>\n<other/>\n"));
    {
        testsupport::ErrorCapture errors;
        EXPECT_EQ(open(empty), "ERROR");
        ASSERT_FALSE(errors.errors.empty());
        EXPECT_EQ(Narrow(errors.errors.front()).rfind("Couldn't open the room file", 0), 0u);
    }
    EXPECT_EQ(frame->GetRoom(1), nullptr);
}

TEST_F(MainFrmRoomEditTest, APresetRoomNameRefusesRoomFiles)
{
    host.hasDeployment = true;
    host.deployment.roomName = "fixed";
    EnterPublishedRoom();
    for (int id : {10013, 10015}) {
        SCOPED_TRACE(id);
        MessageBoxAnswers answers({wxID_OK});
        Command(id, id == 10013 ? Wide(temp.File("any.nrm")) : wxString());
        ASSERT_EQ(answers.questions.size(), 1u);
        EXPECT_EQ(answers.questions[0], "This function is not supported.");
    }
    EXPECT_EQ(Response(), "(none)");
}

// One room at most: the commands that add one are off and refuse.
TEST_F(MainFrmRoomEditTest, ASingleRoomDeploymentAddsNoSecondRoom)
{
    host.hasDeployment = true;
    host.deployment.singleRoom = true;
    EnterPublishedRoom();
    frame->SetUpdateMask(NMainFrm::UPDATE_TITLE | NMainFrm::UPDATE_ROOM);
    frame->UpdateControls();
    EXPECT_FALSE(MenuEnabled(10011));
    EXPECT_FALSE(MenuEnabled(10013));
    EXPECT_TRUE(MenuEnabled(10029));
    EXPECT_EQ(frame->GetTitle(), "Dravo - My Meeting Room");
    for (int id : {10011, 10013}) {
        SCOPED_TRACE(id);
        MessageBoxAnswers answers({wxID_OK});
        Command(id);
        ASSERT_EQ(answers.questions.size(), 1u);
        EXPECT_EQ(answers.questions[0], "You can only have one meeting room.");
    }
    EXPECT_EQ(frame->GetRoom(1), nullptr);
}

TEST_F(MainFrmRoomEditTest, TheRoomPageOpensInTheBrowserAndTheCheckGetsItsDialog)
{
    // A recording browser first on PATH.
    const std::string opened = temp.File("opened.txt");
    const std::string fake = temp.File("bin/xdg-open");
    ASSERT_EQ(mkdir(temp.File("bin").c_str(), 0700), 0);
    ASSERT_TRUE(testsupport::WriteArgumentRecorder(fake, opened, true));
    testsupport::EnvGuard env;
    env.Set("PATH", temp.File("bin") + ":" + getenv("PATH"));

    EnterPublishedRoom();
    Command(10019);
    EXPECT_EQ(testsupport::WaitForRecord(opened, {}, testsupport::PumpOnce), site.Url("room1/index.html") + "\n");

    DialogAnswers check([](wxDialog* dialog) {
        EXPECT_NE(dynamic_cast<NRoomCheckDlg*>(dialog), nullptr);
        return wxID_CANCEL;
    });
    Command(10047);
    EXPECT_EQ(check.titles, std::vector<std::string>{"Meeting Room Check"});
}

// A password-protected room site: the version request is answered 401 until
// the login is right.
TEST_F(MainFrmRoomEditTest, APasswordProtectedSiteAsksForTheLogin)
{
    using Login = testsupport::LoginAnswer;
    struct Case {
        const char* name;
        std::vector<Login> logins;
        bool entered;
        const char* storedLogin;
    };
    const Case cases[] = {
        {"cancelled", {{nullptr, nullptr, false}}, false, ""},
        {"wrong, then right, not remembered", {{"ann", "guess", false}, {"ann", "s3cret", false}}, true, ""},
        {"right and remembered", {{"ann", "s3cret", true}}, true, "ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PublishRoom("room1", 0x4d, "My Meeting Room");
        ASSERT_TRUE(testsupport::WriteBytes(
            site.Path("room1/ngetversion.php"),
            "<?php if (($_SERVER['PHP_AUTH_USER'] ?? '') !== 'ann' || ($_SERVER['PHP_AUTH_PW'] ?? '') !== 's3cret') {"
            " header('WWW-Authenticate: Basic realm=\"room\"'); http_response_code(401); echo 'locked'; exit; }"
            " header('Content-Type: text/plain'); echo '" +
                site.Settings().version + "';"));
        LoadAndSelect(0x4d);
        size_t asked = 0;
        DialogAnswers answers([&](wxDialog* dialog) -> int {
            auto* login = dynamic_cast<NLoginDlg*>(dialog);
            if (!login || asked >= c.logins.size())
                return Unexpected(dialog);
            EXPECT_EQ(Narrow(login->addressLabel->GetLabel()), site.Url("room1"));
            return testsupport::AnswerLogin(*login, c.logins[asked++]);
        });
        testsupport::ErrorCapture errors;
        EXPECT_TRUE(frame->EnterRoom(1));
        testsupport::PumpEvents();
        EXPECT_EQ(asked, c.logins.size());
        NRoomDlg* room = frame->GetRoom(0);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->entered, c.entered);
        if (!c.entered) {
            // The cause is the one message: none after it pushes it under the details.
            ASSERT_EQ(errors.errors.size(), 1u);
            EXPECT_NE(Narrow(errors.errors[0]).find("refused the login"), std::string::npos)
                << Narrow(errors.errors[0]);
        } else {
            EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
        }
        // A login to remember is stored as it is entered, before anything
        // else is saved; one not to remember never reaches the settings.
        wxString stored;
        store_->Read("/MeetingRooms/4d/Login", &stored);
        EXPECT_EQ(Narrow(stored), c.storedLogin);
        frame->SaveSettings();
        room->SaveSettings();
        store_->Read("/MeetingRooms/4d/Login", &stored);
        EXPECT_EQ(Narrow(stored), c.storedLogin);
        frame->Destroy();
        testsupport::PumpEvents();
        store_->DeleteGroup("/MeetingRooms");
        std::filesystem::remove_all(site.Path("room1"));
    }
}

}  // namespace

namespace {

std::string Added(const std::string& now, size_t before) { return now.size() > before ? now.substr(before) : ""; }

// The lines of a server log that post something other than a read: requests
// that carry the room's code are posted so that it stays out of the address,
// reads of the file service (the login check, listings, files and their
// sizes) among them.
std::string WritingPosts(const std::string& log)
{
    static const char* const reads[] = {"cmd=login", "cmd=listdir", "cmd=get&", "cmd=getsize&"};
    std::istringstream lines(log);
    std::string line, posts;
    while (std::getline(lines, line))
        if (line.find("POST") != std::string::npos &&
            std::none_of(std::begin(reads), std::end(reads),
                         [&](const char* read) { return line.find(read) != std::string::npos; }))
            posts += line + "\n";
    return posts;
}

// The whole life of a room, in FTP mode from an empty document root (the
// program deploys the scripts) and in script mode: created, listed by a
// fresh window and entered without uploads, edited, updated, its site deleted.
TEST_F(MainFrmRoomEditTest, ARoomIsCreatedReopenedEditedUpdatedAndDeleted)
{
    struct Mode {
        const char* name;
        bool ftp;
    };
    for (const Mode mode : {Mode{"FTP", true}, Mode{"scripts", false}}) {
        SCOPED_TRACE(mode.name);
        testsupport::TestSiteOptions options;
        options.routed = true;
        options.deploy = !mode.ftp;
        site.Stop();
        ASSERT_TRUE(site.Start(options)) << site.Error();
        Build();
        frame->Initialize(true);
        UseSiteProfile(mode.ftp);
        testsupport::ErrorCapture errors;
        {
            DialogAnswers answers([](wxDialog* dialog) -> int {
                auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
                if (!entry)
                    return Unexpected(dialog);
                entry->SetValue("my room");
                return wxID_OK;
            });
            ASSERT_TRUE(frame->CreateRoom());
        }
        // The scripts (deployed by the program in FTP mode) and the stub.
        EXPECT_TRUE(OnSite(site.Settings().version + "/ngetversion.php"));
        EXPECT_TRUE(OnSite(site.StubName()));
        for (const char* file : {"nmeetingroom.xml", "index.html"})
            EXPECT_TRUE(OnSite(std::string("my_room/") + file)) << file;
        NRoomDlg* room = frame->GetRoom(-1);
        ASSERT_NE(room, nullptr);
        EXPECT_TRUE(std::filesystem::exists(testsupport::KeyedFile(site.Path("my_room"), Narrow(room->GetHostFileName()))));
        frame->UpdateControls();
        EXPECT_EQ(frame->GetTitle(), "Dravo - My Meeting Room");
        const int id = room->RoomID;
        frame->Destroy();
        testsupport::PumpEvents();

        // A fresh window lists the room; entering it writes nothing on the site.
        LoadAndSelect(id);
        const size_t ftpBefore = site.FtpLog().size();
        const size_t httpBefore = site.HttpLog().size();
        ASSERT_TRUE(frame->EnterRoom(1));
        room = frame->GetRoom(-1);
        EXPECT_TRUE(room->entered);
        EXPECT_EQ(Added(site.FtpLog(), ftpBefore).find("STOR"), std::string::npos) << Added(site.FtpLog(), ftpBefore);
        EXPECT_EQ(WritingPosts(Added(site.HttpLog(), httpBefore)), "") << Added(site.HttpLog(), httpBefore);
        frame->UpdateControls();
        EXPECT_EQ(frame->GetTitle(), "Dravo - My Meeting Room");

        {
            DialogAnswers answers([&](wxDialog*) {
                room->description = "Talks on Tuesdays";
                return wxID_OK;
            });
            Command(10029);
        }
        EXPECT_NE(SiteText("my_room/nmeetingroom.xml").find("Talks on Tuesdays"), std::string::npos);

        std::filesystem::remove(site.Path("my_room/index.html"));
        {
            MessageBoxAnswers answers({wxID_OK});
            Command(10020);
        }
        EXPECT_TRUE(OnSite("my_room/index.html"));

        {
            MessageBoxAnswers answers({wxID_YES});
            frame->DeleteRoomWebsite();
        }
        EXPECT_FALSE(OnSite("my_room"));
        EXPECT_TRUE(OnSite(site.Settings().version));
        EXPECT_EQ(frame->FindRoomIndex(id), -1);
        EXPECT_FALSE(HasGroup(id));
        EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());

        frame->Destroy();
        testsupport::PumpEvents();
        store_->DeleteGroup("/MeetingRooms");
    }
}

}  // namespace

#include <wx/bmpbuttn.h>

namespace {

// The meetings page of an entered room as its host and as a visitor sees it.
TEST_F(MainFrmRoomEditTest, TheMeetingsPageAsHostAndAsVisitor)
{
    for (const bool asHost : {true, false}) {
        SCOPED_TRACE(asHost ? "host" : "visitor");
        PublishRoom("room1", 0x4d, "My Meeting Room");
        LoadAndSelect(0x4d);
        frame->GetRoom(-1)->LoginAsHost = asHost;
        {
            testsupport::MessageCapture messages;
            ASSERT_TRUE(frame->EnterRoom(1));
        }
        frame->SetSize(wxSize(760, 520));
        frame->Show();
        frame->UpdateControls();
        EXPECT_EQ(frame->GetTitle(), "Dravo - My Meeting Room");
        auto* combo = wxDynamicCast(frame->FindWindow(10096), wxComboBox);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(Narrow(combo->GetValue()), site.Url("room1"));
        // Only the host edits the room; either may view its page or drop it from the list.
        EXPECT_EQ(frame->FindWindow(10104)->IsEnabled(), asHost);
        for (int id : {10106, 10097})
            EXPECT_TRUE(frame->FindWindow(id)->IsEnabled()) << id;
        testsupport::SaveScreenshot(frame.get(), "mainframe", asHost ? "meetings-host" : "meetings-visitor");
        frame->Destroy();
        testsupport::PumpEvents();
        store_->DeleteGroup("/MeetingRooms");
    }
}

}  // namespace
