// The host's road on a site served as a Debian host serves it: Apache with
// Debian's own PHP configuration and "Options Indexes", at each setting of
// "AllowOverride" that hosts use (the site's access rules are in force from
// AuthConfig on, and may never make the server answer 500). The main window
// creates a room from a site profile, enters it, starts and ends a recorded
// meeting, in script mode and in FTP mode; afterwards no folder of the site
// is listed by the server.
#include "MainFrmLiveFixture.h"
#include "MainFrmRoomsFixture.h"
#include "net/ScriptRequest.h"

#include <algorithm>

namespace {

struct ApacheSetting {
    bool ftp;               // FTP mode, else script mode
    const char* overrides;  // what the server allows in ".htaccess"
};

class MainFrmApacheTest : public MainFrmLiveTest, public ::testing::WithParamInterface<ApacheSetting> {
protected:
    testsupport::TestSiteOptions SiteOptions() const override
    {
        testsupport::TestSiteOptions options;
        options.server = testsupport::WebServer::Apache;
        options.allowOverride = GetParam().overrides;
        // In FTP mode the program deploys the scripts; in script mode the host
        // uploaded them (as scripts/prepare-site writes them) before.
        options.deploy = !GetParam().ftp;
        return options;
    }
};

TEST_P(MainFrmApacheTest, TheHostCreatesEntersAndRunsAMeetingAndNoFolderIsListed)
{
    const bool ftp = GetParam().ftp;
    Build();
    frame->Show();
    frame->GetProfileDialog()->SetFullName("Ada Host");
    frame->Initialize(true);
    mainframetest::UseSiteProfile(*frame, site, ftp);

    testsupport::ErrorCapture errors;
    {
        testsupport::MessageCapture log;
        mainframetest::FolderAnswers answer({"room1"});
        ASSERT_TRUE(frame->CreateRoom()) << site.HttpLog();
        EXPECT_TRUE(answer.messages.empty()) << answer.messages.front();
        for (const std::string& text : log.texts)
            EXPECT_EQ(text.find("Couldn't"), std::string::npos) << text << site.HttpLog();
    }
    room_ = frame->GetRoom(-1);
    ASSERT_NE(room_, nullptr);
    EXPECT_EQ(room_->ftpEnabled, ftp);
    ASSERT_TRUE(room_->entered) << site.HttpLog();
    EXPECT_FALSE(room_->openPending);
    EXPECT_TRUE(Exists(site.Path("room1/nmeetingroom.xml")));
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front()) << site.HttpLog();

    // The room entered again, as at the next start of the program.
    room_->entered = false;
    {
        testsupport::MessageCapture quiet;
        ASSERT_TRUE(frame->EnterRoom(1));
    }
    ASSERT_TRUE(room_->entered) << site.HttpLog();

    // A recorded meeting from start to end.
    host.hasDeployment = true;
    host.deployment.canRecord = true;
    wxCommandEvent always(wxEVT_MENU, 10085);
    Send(always);
    NMeetingInfoDlg* meeting = AddMeeting("Weekly");
    {
        // No audio input here: the audio devices, then "recorded without audio".
        DialogAnswers answers({Button(wxID_CANCEL), Button(wxID_OK)});
        Menu(10055);
        EXPECT_EQ(answers.Left(), 0u);
    }
    ASSERT_TRUE(frame->IsMeetingRunning());
    EXPECT_EQ(Events(meeting),
              (std::vector<std::string>{"StartMeeting", "AddAttendee", "AllowDrawing", "AllowPresenting"}));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return ViewerWindowShown(); }, std::chrono::seconds(20)))
        << "the host page did not open";
    Menu(10062);  // whiteboard
    EXPECT_EQ(Count(Events(meeting), "StartWhiteboard"), 1);
    {
        DialogAnswers answers({Button(wxID_OK), Button(wxID_OK)});
        Menu(10057);
        EXPECT_EQ(answers.Left(), 0u);
        ASSERT_FALSE(answers.asked.empty());
        EXPECT_EQ(answers.asked.back(), "Your recording has been saved as\n'Weekly Recording'");
    }
    EXPECT_FALSE(frame->IsMeetingRunning());
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front()) << site.HttpLog();
    NMeetingInfoDlg* recording = Find("Weekly Recording");
    ASSERT_NE(recording, nullptr);
    EXPECT_NE(Record(recording).find("status=\"recorded\""), std::string::npos);
    const std::string events = EventFolder(recording) + "/nevents.xml";
    ASSERT_TRUE(Exists(events));
    EXPECT_EQ(EventTypes(testsupport::ReadBytes(events)).back(), "EndMeeting");

    // Every folder of the site, asked for by its address: a default page or a
    // refusal, never a listing of what it holds.
    std::vector<std::string> folders = {""};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(site.Root()))
        if (entry.is_directory() && !entry.is_symlink())
            folders.push_back(std::filesystem::relative(entry.path(), site.Root()).string() + "/");
    for (const std::string& kind : {Narrow(SiteScriptVersion) + "/", std::string("room1/"),
                                    std::string("room1/nmeetings/"), std::string("room1/nslides/"),
                                    std::string("room1/nlogs/")})
        EXPECT_NE(std::find(folders.begin(), folders.end(), kind), folders.end()) << kind;
    const std::string recordingEvents =
        Narrow(recording->GetFolder()) + "/" + Narrow(recording->GetEventFolder()) + "/";
    EXPECT_NE(std::find(folders.begin(), folders.end(), "room1/" + recordingEvents), folders.end());
    for (const std::string& folder : folders) {
        const testsupport::Reply r = testsupport::Request(site.Url(folder));
        EXPECT_TRUE(r.status == 200 || r.status == 403) << folder << ": " << r.status;
        EXPECT_EQ(r.body.find("Index of"), std::string::npos) << folder << " is listed:\n" << r.body;
        EXPECT_EQ(r.body.find("nh" + std::string(kHostId)), std::string::npos) << folder;
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, MainFrmApacheTest,
                         ::testing::Values(ApacheSetting{false, "All"}, ApacheSetting{true, "All"},
                                           ApacheSetting{false, "None"}, ApacheSetting{false, "AuthConfig"},
                                           ApacheSetting{false, "AuthConfig FileInfo"}),
                         [](const ::testing::TestParamInfo<ApacheSetting>& info) {
                             std::string name = std::string(info.param.ftp ? "ftp_" : "script_") + info.param.overrides;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
