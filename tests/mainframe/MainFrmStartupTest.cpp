// The start-up of the main window: with a deployment, an empty site and an
// empty profile it offers the first room, fills the profile from the preset
// user, creates the room and its first meeting; the next start enters the
// last room, or the first when the last one is no longer listed. A messenger
// link that cannot be set up leaves the window running without it. A new
// full name during a meeting keeps the user id until the meeting has ended.
#include <filesystem>
#include <string>
#include <vector>

#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "MainFrmRoomsFixture.h"
#include "MainFrmSiteFixture.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/InitFile.h"
#include "options/NProfileDlg.h"
#include "options/OptionsHost.h"
#include "support/ErrorCapture.h"
#include "support/PhpServer.h"

// Reaches the window's meeting state the way a running meeting sets it.
class MainFrmLiveState {
public:
    static void SetMeetingRunning(NMainFrm& frame, bool running) { frame.meetingRunning = running; }
    static bool HasMessengerLink(const NMainFrm& frame) { return frame.skypeLink != nullptr; }
    static void MeetingEnded(NMainFrm& frame)
    {
        frame.meetingRunning = false;
        frame.ApplyDueUserID();
    }
};

namespace {

using namespace mainframetest;

// Answers every modal dialog through the function and records, in order, what
// each was: "question", "message", "profile", "entry", else its title.
struct RecordedAnswers {
    explicit RecordedAnswers(std::function<int(wxDialog*)> answer)
        : hook([this, answer](wxDialog* dialog) {
              if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
                  seen.push_back(box->GetMessageDialogStyle() & wxICON_QUESTION ? "question" : "message");
                  messages.push_back(Narrow(box->GetMessage()));
              } else if (dynamic_cast<NProfileDlg*>(dialog)) {
                  seen.push_back("profile");
              } else if (dynamic_cast<wxTextEntryDialog*>(dialog)) {
                  seen.push_back("entry");
              } else {
                  seen.push_back(Narrow(dialog->GetTitle()));
              }
              return answer(dialog);
          })
    {
    }

    std::vector<std::string> seen;
    std::vector<std::string> messages;
    DialogAnswers hook;
};

// A start that must ask nothing: any dialog fails the test.
void RunStartupAskingNothing(NMainFrm& frame)
{
    RecordedAnswers answers([](wxDialog* dialog) {
        ADD_FAILURE() << "unexpected dialog \"" << Narrow(dialog->GetTitle()) << "\"";
        return wxID_CANCEL;
    });
    frame.RunStartupTasks(false, false);
}

using MainFrmStartupTest = MainFrmRoomsTest;

TEST_F(MainFrmStartupTest, TheFirstStartCreatesRoomAndMeetingAndTheNextEntersTheLastRoom)
{
    testsupport::TestSiteOptions options;
    options.routed = true;
    options.deploy = true;
    site.Stop();
    ASSERT_TRUE(site.Start(options)) << site.Error();

    InitFile init(Wide(temp.File("dravo.xml")));
    init.userFullName = "Ann Example";
    init.userCompany = "Example Ltd";
    init.userEmail = "ann@example.org";
    host.hasDeployment = true;
    host.initFile = &init;
    Build();
    frame->GetProfileDialog()->SetEmail("own@example.org");
    UseSiteProfile(false);
    frame->Initialize(true);
    ASSERT_EQ(frame->GetRoom(-1), nullptr);

    testsupport::ErrorCapture errors;
    wxString profileName;
    wxString profileEmail;
    {
        RecordedAnswers answers([&](wxDialog* dialog) -> int {
            if (auto* profile = dynamic_cast<NProfileDlg*>(dialog)) {
                profileName = profile->GetFullName();
                profileEmail = profile->GetEmail();
            } else if (auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog)) {
                entry->SetValue("my room");
            }
            return wxID_OK;
        });
        frame->RunStartupTasks(false, false);
        EXPECT_EQ(answers.seen, (std::vector<std::string>{"question", "profile", "entry", "message"}));
        ASSERT_EQ(answers.messages.size(), 2u);
        EXPECT_EQ(answers.messages[0].rfind("You need to create a meeting room", 0), 0u) << answers.messages[0];
        EXPECT_EQ(answers.messages[1],
                  "Select 'Meeting Room Check' in the Tools menu\nto verify the meeting room is set up properly.");
    }
    // The preset user fills the empty fields only.
    EXPECT_EQ(profileName, "Ann Example");
    EXPECT_EQ(profileEmail, "own@example.org");
    EXPECT_EQ(frame->GetProfileDialog()->GetCompany(), "Example Ltd");
    // A new name made a user id.
    EXPECT_FALSE(frame->GetUserID().empty());

    NRoomDlg* room = frame->GetRoom(-1);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->entered);
    ASSERT_EQ(room->meetings.size(), 1u);
    NMeetingInfoDlg* meeting = frame->GetSelectedMeeting();
    ASSERT_NE(meeting, nullptr);
    EXPECT_EQ(meeting->GetMeetingTitle(), "My Meeting");
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
    const int id = room->RoomID;
    frame->Destroy();
    testsupport::PumpEvents();

    // The next start asks nothing and enters the last room, also when it is
    // not the first of the list (rooms are listed by the name of their
    // settings group: id 1 comes first).
    StoreRoom("elsewhere", 1);
    Build();
    frame->Initialize(true);
    ASSERT_EQ(frame->FindRoomIndex(1), 0);
    ASSERT_EQ(frame->FindRoomIndex(id), 1);
    RunStartupAskingNothing(*frame);
    room = frame->GetRoom(-1);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->RoomID, id);
    EXPECT_TRUE(room->entered);
}

// The local site of scripts/run: the folder scripts/prepare-site writes,
// served by php -S, and the configuration with its profile and password that
// scripts/run gives the program. The first start offers a room, takes the
// offered profile without asking for a site, publishes the room there and
// keeps the site's password (32 characters), so that the next start enters
// the room and reaches the site without a question or an error.
class LocalSiteHost : public OptionsHost {
public:
    const InitFile* init = nullptr;
    const InitFile* GetInitFile() const override { return init; }
    void OpenHelp(const wxString&) override {}
};

TEST_F(MainFrmStartupTest, TheFirstStartPublishesItsRoomOnTheLocalSite)
{
    const std::string root = temp.File("local-site");
    std::string password;
    ASSERT_EQ(testsupport::RunCommand({"bash", "-c", ". \"$0/scripts/lib.sh\"; qv_local_site_password",
                                       testsupport::SourceDir()},
                                      &password),
              0);
    ASSERT_EQ(password.size(), 32u) << password;
    std::string output;
    ASSERT_EQ(testsupport::RunCommand({"sh", "-c", "printf '%s\\n' \"$1\" | \"$0\" \"$2\" host",
                                       testsupport::SourceDir() + "/scripts/prepare-site", password, root},
                                      &output),
              0)
        << output;
    testsupport::PhpServer local(root);
    ASSERT_TRUE(local.Start());
    const std::string config = temp.File("init.xml");
    ASSERT_EQ(testsupport::RunCommand({"bash", "-c", ". \"$0/scripts/lib.sh\"; qv_local_site_config host \"$1\" \"$2\" > \"$3\"",
                                       testsupport::SourceDir(), password, local.Url(""), config},
                                      &output),
              0)
        << output;
    InitFile init(Wide(config));
    ASSERT_TRUE(init.Load());
    ASSERT_EQ(init.profiles.size(), 1u);
    LocalSiteHost options;
    options.init = &init;
    SetOptionsHost(&options);
    host.hasDeployment = true;
    host.initFile = &init;
    Build();
    frame->Initialize(true);

    testsupport::ErrorCapture errors;
    {
        RecordedAnswers answers([&](wxDialog* dialog) -> int {
            if (auto* profile = dynamic_cast<NProfileDlg*>(dialog))
                profile->SetFullName("Ann Example");
            else if (auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog))
                entry->SetValue("first room");
            return wxID_OK;
        });
        frame->RunStartupTasks(false, false);
        EXPECT_EQ(answers.seen, (std::vector<std::string>{"question", "profile", "entry"}));
    }
    SetOptionsHost(nullptr);
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
    NRoomDlg* room = frame->GetRoom(-1);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->entered);
    EXPECT_EQ(Narrow(room->RoomURL).rfind(local.Url(""), 0), 0u) << Narrow(room->RoomURL);
    const std::string folder = root + "/" + Narrow(room->RoomURL).substr(local.Url("").size());
    for (const char* file : {"/nmeetingroom.xml", "/index.html", "/nlogin.php"})
        EXPECT_TRUE(testsupport::FileExists(folder + file)) << folder << file;
    EXPECT_EQ(room->meetings.size(), 1u);
    const int id = room->RoomID;
    frame->Destroy();
    testsupport::PumpEvents();

    Build();
    frame->Initialize(true);
    RunStartupAskingNothing(*frame);
    room = frame->GetRoom(-1);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->RoomID, id);
    EXPECT_TRUE(room->entered);
    EXPECT_EQ(Narrow(room->FTPPassword), password);
    EXPECT_EQ(room->meetings.size(), 1u);
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
}

// Rooms are listed by the name of their settings group: id 1 comes first.
TEST_F(MainFrmStartupTest, ALastRoomThatIsNotListedEntersTheFirst)
{
    PublishRoom("first", 1, "First Room");
    PublishRoom("second", 2, "Second Room");
    host.hasDeployment = true;
    for (long last : {0x99L, 0L}) {
        SCOPED_TRACE(last);
        store_->Write("/MeetingRooms/LastRoom", last);
        Build();
        frame->Initialize(true);
        ASSERT_EQ(frame->FindRoomIndex(1), 0);
        testsupport::ErrorCapture errors;
        RunStartupAskingNothing(*frame);
        NRoomDlg* room = frame->GetRoom(-1);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->RoomID, 1);
        EXPECT_TRUE(room->entered);
        EXPECT_FALSE(frame->GetRoom(1)->entered);
        EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
        frame->Destroy();
        testsupport::PumpEvents();
    }
}

// The messenger link needs a private folder for its socket; a file in its
// place makes the link fail. That is reported once, and the window runs on
// without the link: its title set, its rooms listed, the last room entered.
TEST_F(MainFrmStartupTest, AMessengerLinkThatCannotBeSetUpIsLeftOut)
{
    const std::string runtime = temp.File("run");
    std::filesystem::create_directories(runtime);
    ASSERT_TRUE(testsupport::WriteBytes(runtime + "/dravo_ipc", "not a folder"));
    env_.Set("XDG_RUNTIME_DIR", runtime);
    PublishRoom("room1", 0x4d, "My Meeting Room");
    host.hasDeployment = true;
    Build();
    testsupport::ErrorCapture errors;
    frame->Initialize(true);
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(Narrow(errors.errors[0]), "Couldn't initialize Skype API.");
    EXPECT_FALSE(MainFrmLiveState::HasMessengerLink(*frame));
    EXPECT_EQ(frame->GetTitle(), "Dravo");
    EXPECT_EQ(frame->FindRoomIndex(0x4d), 0);

    frame->RunStartupTasks(false, false);
    NRoomDlg* room = frame->GetRoom(-1);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->entered);
    EXPECT_EQ(errors.errors.size(), 1u);
}

TEST_F(MainFrmStartupTest, CancelOrNoDeploymentCreatesNoRoom)
{
    struct Case {
        const char* name;
        bool deployment;
        int answer;  // to the question
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"no deployment", false, wxID_OK, {}},
        {"question cancelled", true, wxID_CANCEL, {"question"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.hasDeployment = c.deployment;
        Build();
        UseSiteProfile(false);
        frame->Initialize(true);
        RecordedAnswers answers([&](wxDialog*) { return c.answer; });
        frame->RunStartupTasks(false, false);
        EXPECT_EQ(answers.seen, c.seen);
        EXPECT_EQ(frame->GetRoom(-1), nullptr);
        EXPECT_TRUE(frame->GetProfileDialog()->GetFullName().empty());
        frame->Destroy();
        testsupport::PumpEvents();
    }
}

TEST_F(MainFrmStartupTest, ANewNameDuringAMeetingKeepsTheUserIdUntilItEnds)
{
    Build();
    frame->SetUserID("1234");
    auto rename = [&](const char* name) {
        RecordedAnswers answers([&](wxDialog* dialog) {
            dynamic_cast<NProfileDlg*>(dialog)->SetFullName(name);
            return wxID_OK;
        });
        return frame->EnsureProfile();
    };
    MainFrmLiveState::SetMeetingRunning(*frame, true);
    ASSERT_TRUE(rename("Bea"));
    EXPECT_EQ(frame->GetUserID(), "1234");
    MainFrmLiveState::MeetingEnded(*frame);
    const wxString after = frame->GetUserID();
    EXPECT_NE(after, "1234");
    EXPECT_FALSE(after.empty());
    // Without a meeting the id changes at once; an unchanged name keeps it.
    ASSERT_TRUE(rename("Cleo"));
    EXPECT_NE(frame->GetUserID(), after);
    const wxString third = frame->GetUserID();
    ASSERT_TRUE(rename("Cleo"));
    EXPECT_EQ(frame->GetUserID(), third);
}

}  // namespace
