// The host's road on a site served as a Debian host serves it: Apache with
// Debian's own PHP configuration and "Options Indexes", at each setting of
// "AllowOverride" that hosts use (the site's access rules are in force from
// AuthConfig on, and may never make the server answer 500). The main window
// creates a room from a site profile, enters it, starts and ends a recorded
// meeting, in script mode and in FTP mode; afterwards no folder of the site
// is listed by the server. A password meeting run the same way leads no
// outsider to its event folder, and the server's access log holds none of
// the secrets the program sent.
#include "MainFrmLiveFixture.h"
#include "MainFrmRoomsFixture.h"
#include "meeting/MeetingHost.h"
#include "net/FtpProfile.h"
#include "net/ScriptRequest.h"

#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <deque>
#include <regex>
#include <sstream>

namespace {

struct ApacheSetting {
    bool ftp;               // FTP mode, else script mode
    const char* overrides;  // what the server allows in ".htaccess"
};

std::string SettingName(const ::testing::TestParamInfo<ApacheSetting>& info)
{
    std::string name = std::string(info.param.ftp ? "ftp_" : "script_") + info.param.overrides;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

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

    // The window started as the host on a profile of the site, which creates
    // "room1" from it (the site's login questions answered with logins) and
    // enters it without a message; room_ is that room.
    void CreateRoomAsHost(std::deque<std::pair<std::string, std::string>> logins = {})
    {
        const bool ftp = GetParam().ftp;
        Build();
        frame->Show();
        frame->GetProfileDialog()->SetFullName("Ada Host");
        frame->Initialize(true);
        mainframetest::UseSiteProfile(*frame, site, ftp);
        {
            testsupport::MessageCapture log;
            mainframetest::FolderAnswers answer({"room1"});
            const bool asked = !logins.empty();
            answer.logins = std::move(logins);
            ASSERT_TRUE(frame->CreateRoom()) << site.HttpLog();
            EXPECT_TRUE(answer.logins.empty()) << "asked for the login";
            EXPECT_EQ(answer.loginAddresses.size(), asked ? 1u : 0u);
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
    }
    // The room entered again, as at the next start of the program: nothing asked.
    void EnterAgain()
    {
        room_->entered = false;
        {
            testsupport::MessageCapture quiet;
            mainframetest::FolderAnswers none({});
            ASSERT_TRUE(frame->EnterRoom(1));
            EXPECT_TRUE(none.loginAddresses.empty());
        }
        ASSERT_TRUE(room_->entered) << site.HttpLog();
    }
    // The deployment lets the host record, and every meeting is recorded.
    void RecordEveryMeeting()
    {
        host.hasDeployment = true;
        host.deployment.canRecord = true;
        wxCommandEvent always(wxEVT_MENU, 10085);
        Send(always);
    }
};

TEST_P(MainFrmApacheTest, TheHostCreatesEntersAndRunsAMeetingAndNoFolderIsListed)
{
    testsupport::ErrorCapture errors;
    ASSERT_NO_FATAL_FAILURE(CreateRoomAsHost());
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front()) << site.HttpLog();
    ASSERT_NO_FATAL_FAILURE(EnterAgain());

    // A recorded meeting from start to end.
    RecordEveryMeeting();
    NMeetingInfoDlg* meeting = AddMeeting("Weekly");
    {
        // No audio input here: one notice that the recording has no sound.
        DialogAnswers answers({Button(wxID_OK)});
        Menu(10055);
        EXPECT_EQ(answers.Left(), 0u);
    }
    ASSERT_TRUE(frame->IsMeetingRunning());
    EXPECT_EQ(Events(meeting),
              (std::vector<std::string>{"StartMeeting", "AddAttendee", "AllowDrawing", "AllowPresenting"}));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return ViewerWindowShown(); }))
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
                         SettingName);

// A password meeting driven through the program: started, a file and the
// attendee list, ended with its recording, exported and imported again.
// Nothing public names its event folder, which the password alone opens; the
// server's log holds no site code, meeting key, sharing key, meeting password
// or event folder. It holds where the server reads the site's access rules:
// under "AllowOverride None" the password file is served to whoever names it
// (the README says so).
class MainFrmApachePasswordTest : public MainFrmApacheTest {};

TEST_P(MainFrmApachePasswordTest, APasswordMeetingStaysClosedAndNoSecretReachesTheLog)
{
    testsupport::ErrorCapture errors;
    ASSERT_NO_FATAL_FAILURE(CreateRoomAsHost());
    RecordEveryMeeting();

    const std::string password = "Sesame-42";
    NMeetingInfoDlg* meeting = AddMeeting("Private");
    meeting->loginMode = LoginNameAndPassword;
    meeting->AssignPassword(Wide(password));
    ASSERT_TRUE(meeting->SetPassword(wxString()));
    ASSERT_TRUE(meeting->Save());
    {
        DialogAnswers answers({Button(wxID_OK)});
        Menu(10055);
    }
    ASSERT_TRUE(frame->IsMeetingRunning()) << site.HttpLog();
    const std::string folder = Narrow(meeting->GetEventFolder());
    ASSERT_TRUE(std::regex_match(folder, std::regex("evt_[0-9a-f]{32}"))) << folder;
    EXPECT_EQ(Events(meeting),
              (std::vector<std::string>{"StartMeeting", "AddAttendee", "AllowDrawing", "AllowPresenting"}));
    const std::string hostKey = Narrow(meeting->GetHostKey());
    // The viewer's parameter file carries the password, and a server that
    // reads no access rules serves it to whoever names it.
    const std::string viewerParams = Narrow(frame->GetViewerParamsFile());
    ASSERT_FALSE(viewerParams.empty());
    std::smatch shareKey;
    const std::string hostScript = testsupport::ReadBytes(testsupport::KeyedFile(Folder(meeting), "nmhost.php"));
    ASSERT_TRUE(std::regex_search(hostScript, shareKey, std::regex("\\$shareKey='([0-9]+)'"))) << hostScript;
    const std::string notes = temp.File("notes.txt");
    ASSERT_TRUE(testsupport::WriteBytes(notes, "agenda"));
    {
        DialogAnswers dialogs({File(notes)});
        Menu(10030);
    }
    EXPECT_EQ(Count(Events(meeting), "SendDocument"), 1);
    frame->DownloadAttendeeList();
    EXPECT_EQ(Narrow(frame->GetAttendeeName(frame->GetUserID())), "Ada Host");

    // The outsider: every public file, page and listing of the room, the
    // session file included, names no event folder but the open "evt".
    const std::string meetingPath = "room1/" + Narrow(meeting->GetFolder());
    ASSERT_TRUE(Exists(Folder(meeting) + "/" + Narrow(frame->GetUserID()) + ".xml"));
    const std::string seen = EverythingPublic(site, "room1");
    EXPECT_EQ(seen.find(folder), std::string::npos);
    EXPECT_FALSE(std::regex_search(seen, std::regex("evt_?-?[0-9]+_?[0-9a-f]{8}")));
    // Neither the list nor a post reaches the meeting without the folder.
    const std::string post = site.Url(meetingPath + "/" + site.StubName() +
                                      "?s=npostevent&evtdir=evt&type=SendAnswer&from=99&id=1");
    EXPECT_NE(testsupport::Request(post, {"--data-binary", "<answer questionid=\"1\" choice=\"0\"/>"}).body, "OK");
    EXPECT_EQ(testsupport::Request(site.Url(meetingPath + "/evt/nevents.xml")).status, 404);
    // The password, and only it, opens the folder.
    const auto ask = [&](const std::string& given) {
        return testsupport::Request(site.Url(meetingPath + "/" + site.StubName() + "?s=npassword"),
                                    {"--data-urlencode", "password=" + given})
            .body;
    };
    EXPECT_EQ(ask(password), "OK\n" + folder);
    EXPECT_EQ(ask("Sesame-43"), "ERROR: wrong password");

    {
        DialogAnswers answers({Button(wxID_OK), Button(wxID_OK)});
        Menu(10057);
    }
    EXPECT_FALSE(frame->IsMeetingRunning());
    NMeetingInfoDlg* recording = Find("Private Recording");
    ASSERT_NE(recording, nullptr);
    // The recording's events lie where its record says.
    const std::vector<std::string> recorded = Events(recording);
    ASSERT_FALSE(recorded.empty()) << Narrow(recording->GetEventFolder());
    EXPECT_EQ(recorded.back(), "EndMeeting");
    EXPECT_EQ(EverythingPublic(site, "room1").find(Narrow(recording->GetEventFolder())), std::string::npos);
    // It keeps the meeting's password, by which it finds its folder again.
    EXPECT_TRUE(recording->NeedsPassword());
    {
        NMeetingInfoDlg reloaded(nullptr);
        reloaded.room = recording->room;
        reloaded.id = recording->id;
        reloaded.SetFolderFromId();
        ASSERT_TRUE(reloaded.Load());
        EXPECT_EQ(reloaded.GetEventFolder(), recording->GetEventFolder());
    }
    {
        // The offline copy, with the question whether to open it answered No.
        DialogAnswers answers({Button(wxID_NO)});
        ASSERT_TRUE(recording->ExportRecording(Wide(temp.File("private.html")))) << site.HttpLog();
    }
    EXPECT_TRUE(Exists(temp.File("private_files/evt/nevents.xml")));
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front()) << site.HttpLog();

    // The copy brought back to the site is as closed as the recording: a
    // random folder of its own that nothing public names.
    NMeetingInfoDlg imported(nullptr);
    imported.room = recording->room;
    {
        testsupport::MessageCapture told;
        ASSERT_TRUE(imported.Import(Wide(temp.File("private.html")))) << site.HttpLog();
        EXPECT_EQ(told.texts.size(), 1u) << "the host learns that the copy has a password of its own";
    }
    EXPECT_TRUE(imported.NeedsPassword());
    const std::string copyFolder = Narrow(imported.GetEventFolder());
    ASSERT_EQ(copyFolder.substr(0, 4), "evt_");
    EXPECT_NE(copyFolder, Narrow(recording->GetEventFolder()));
    EXPECT_EQ(Events(&imported), recorded);
    EXPECT_EQ(EverythingPublic(site, "room1").find(copyFolder), std::string::npos);
    const std::string importedPath = "room1/" + Narrow(imported.GetFolder());
    EXPECT_EQ(testsupport::Request(site.Url(importedPath + "/evt/nevents.xml")).status, 404);
    EXPECT_EQ(testsupport::Request(site.Url(importedPath + "/" + site.StubName() + "?s=npassword"),
                                   {"--data-urlencode", "password=" + password})
                  .body,
              "ERROR: wrong password");

    // The log: request lines, addresses and queries, and no secret in them.
    const std::string log = site.HttpLog();
    ASSERT_NE(log.find("s=npostevent"), std::string::npos) << log;
    const std::string siteCode = Narrow(room_->GetHostCode());
    std::vector<std::string> secrets = {hostKey, shareKey[1].str(), password, "=" + siteCode + "&", "=" + siteCode + " "};
    for (const std::string& name : SecretQueryNames()) secrets.push_back(name + "=");
    for (const std::string& secret : secrets) EXPECT_EQ(log.find(secret), std::string::npos) << secret << "\n" << log;
    // Nor do the program's requests name the viewer's parameter file or the
    // password file, whose name tells the password's sum (the outsider above
    // asked for every file of the room by name).
    std::istringstream lines(log);
    std::string scriptRequests;
    for (std::string line; std::getline(lines, line);)
        if (line.find("?s=") != std::string::npos) scriptRequests += line + "\n";
    for (const std::string& file : {viewerParams, Narrow(GetPasswordFileName(Wide(password)))})
        EXPECT_EQ(scriptRequests.find(file), std::string::npos) << file << "\n" << scriptRequests;
    // Nor does any request of the meeting, the export or the import name a
    // password meeting's event folder: only the password tells it.
    std::istringstream all(log);
    std::string naming;
    for (std::string line; std::getline(all, line);)
        if (std::regex_search(line, std::regex("evt_[0-9a-f]"))) naming += line + "\n";
    EXPECT_EQ(naming, "");
}

INSTANTIATE_TEST_SUITE_P(Settings, MainFrmApachePasswordTest,
                         ::testing::Values(ApacheSetting{false, "All"}, ApacheSetting{true, "All"},
                                           ApacheSetting{false, "AuthConfig"}),
                         SettingName);

// The whole site behind Apache's basic authentication: room creation asks
// for the web server's login once, the profile and the room keep it
// obscured, and the room is entered and a recorded meeting runs with it.
class MainFrmApacheLoginTest : public MainFrmApacheTest {
protected:
    testsupport::TestSiteOptions SiteOptions() const override
    {
        testsupport::TestSiteOptions options = MainFrmApacheTest::SiteOptions();
        options.httpUser = "guest";
        options.httpPassword = "w3b pass";
        return options;
    }
};

TEST_P(MainFrmApacheLoginTest, TheLoginIsAskedOnceAndKeptObscured)
{
    testsupport::ErrorCapture errors;
    ASSERT_NO_FATAL_FAILURE(CreateRoomAsHost({{"guest", "w3b pass"}}));
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
    const FtpProfile* profile = frame->GetOptionsDialog()->GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(Narrow(profile->siteUser), "guest");
    EXPECT_EQ(Narrow(room_->Login), "guest");

    // At the next start the room is entered with what was kept.
    ASSERT_NO_FATAL_FAILURE(EnterAgain());
    RecordEveryMeeting();
    NMeetingInfoDlg* meeting = AddMeeting("Weekly");
    {
        DialogAnswers answers({Button(wxID_OK)});
        Menu(10055);
    }
    ASSERT_TRUE(frame->IsMeetingRunning());
    EXPECT_EQ(Events(meeting).front(), "StartMeeting");
    {
        DialogAnswers answers({Button(wxID_OK), Button(wxID_OK)});
        Menu(10057);
    }
    EXPECT_FALSE(frame->IsMeetingRunning());
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());

    // The password is in no settings file, log or published page in the clear.
    frame->SaveSettings();
    wxConfigBase::Get()->Flush();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(site.Root())) {
        if (!entry.is_regular_file())
            continue;
        EXPECT_EQ(testsupport::ReadBytes(entry.path().string()).find("w3b pass"), std::string::npos)
            << entry.path();
    }
}

// A login written into the room address box is the room's login, as the
// site wizard takes one: the room enters with it, asks nothing and keeps it;
// the address stays without it.
TEST_P(MainFrmApacheLoginTest, ALoginTypedIntoTheAddressBoxIsUsed)
{
    ASSERT_NO_FATAL_FAILURE(CreateRoomAsHost({{"guest", "w3b pass"}}));
    room_->entered = false;
    room_->Password = "old pass";
    room_->GetSite().GetHttp().SetLogin("guest", "old pass");
    const std::string address = Narrow(room_->RoomURL);
    ASSERT_EQ(address.rfind("http://", 0), 0u) << address;
    testsupport::ErrorCapture errors;
    mainframetest::FolderAnswers none({});
    EXPECT_TRUE(frame->OpenRoomAddress(Wide("http://guest:w3b%20pass@" + address.substr(7)), nullptr, 1));
    EXPECT_TRUE(none.loginAddresses.empty()) << "asked for the login";
    EXPECT_TRUE(room_->entered) << site.HttpLog();
    EXPECT_EQ(Narrow(room_->Password), "w3b pass");
    EXPECT_EQ(Narrow(room_->RoomURL), address);
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
}

INSTANTIATE_TEST_SUITE_P(Settings, MainFrmApacheLoginTest,
                         ::testing::Values(ApacheSetting{false, "All"}, ApacheSetting{true, "All"}), SettingName);

// The web server's password changed while the room was open: Refresh of the
// meetings, the registrations, the presentations and the meeting logs asks
// for the login and goes on with it.
// A cancelled question is asked once and said as a refused login, never
// passed over in silence. The login entered becomes the site profile's.
class MainFrmApacheRefreshTest : public MainFrmApacheLoginTest {
protected:
    // How many listings of a folder of the room (the end of its path) the
    // server answered with status.
    int Listings(const std::string& folder, const std::string& status) const
    {
        const std::string log = site.HttpLog();
        int count = 0;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            const std::string end = " " + status;
            if (line.find("cmd=listdir&arg1=") != std::string::npos && line.find(folder + "&") != std::string::npos &&
                line.size() > end.size() &&
                line.compare(line.size() - end.size(), end.size(), end) == 0)
                ++count;
        }
        return count;
    }
};

TEST_P(MainFrmApacheRefreshTest, RefreshAsksForARefusedLoginAndGoesOn)
{
    testsupport::ErrorCapture errors;
    ASSERT_NO_FATAL_FAILURE(CreateRoomAsHost({{"guest", "w3b pass"}}));
    AddMeeting("Weekly");
    // The registrations are those of the meeting chosen on their page.
    auto* registrationMeeting = dynamic_cast<wxChoice*>(frame->FindWindow(10046));
    ASSERT_NE(registrationMeeting, nullptr);
    registrationMeeting->Set(std::vector<wxString>{"Weekly"});
    registrationMeeting->SetSelection(0);
    const auto staleLogin = [&] { room_->GetSite().GetHttp().SetLogin("guest", "old pass"); };
    // The login entered again becomes the profile's, as the program's host
    // passes it on: the profile's own was stale too.
    struct FrameHost : MeetingHost {
        explicit FrameHost(NMainFrm* frame) : frame(frame) { SetMeetingHost(this); }
        ~FrameHost() override { SetMeetingHost(nullptr); }
        wxString GetUserID() const override { return frame->GetUserID(); }
        wxString GetProfileFullName() const override { return "Ada Host"; }
        wxWindow* GetParentWindow() const override { return frame; }
        void KeepSiteLogin(const wxString& roomUrl, const wxString& user, const wxString& password,
                           bool remember) override
        {
            frame->KeepSiteLogin(roomUrl, user, password, remember);
        }
        NMainFrm* frame;
    } frameHost(frame.get());
    FtpProfile* profile = frame->GetOptionsDialog()->FindProfileOfRoom(room_->RoomURL);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile, frame->GetOptionsDialog()->GetCurrentProfile());
    // Each page's Refresh, and what shows that it went on after the question:
    // the meetings read again, or the page's folder listed.
    const struct {
        const char* page;
        wxEventType type;
        int id;
        const char* folder;  // the listed folder; none for the meetings
    } refreshes[] = {
        {"Meetings", wxEVT_BUTTON, 10105, nullptr},
        {"Registrations", wxEVT_MENU, 10094, "nregistrations"},
        {"Presentations", wxEVT_MENU, 10102, "nslides"},
        {"Meeting logs", wxEVT_MENU, 10018, "nlogs"},
    };
    for (const auto& r : refreshes) {
        SCOPED_TRACE(r.page);
        staleLogin();
        if (!r.folder)
            room_->ClearMeetings();
        profile->sitePassword = "old pass";
        const int listed = r.folder ? Listings(r.folder, "200") : 0;
        const auto wentOn = [&] { return r.folder ? Listings(r.folder, "200") > listed : Find("Weekly") != nullptr; };
        {
            testsupport::MessageCapture log;
            mainframetest::FolderAnswers answer({});
            answer.logins = {{"guest", "w3b pass"}};
            wxCommandEvent refresh(r.type, r.id);
            Send(refresh);
            EXPECT_TRUE(answer.logins.empty()) << "not asked";
            EXPECT_EQ(answer.loginAddresses.size(), 1u);
            EXPECT_TRUE(log.texts.empty()) << log.texts.front();
        }
        EXPECT_TRUE(testsupport::PumpUntil(wentOn))
            << site.HttpLog();
        EXPECT_EQ(Narrow(room_->Password), "w3b pass");
        EXPECT_EQ(Narrow(profile->sitePassword), "w3b pass");

        // Cancelled: asked once, and the refused login named.
        staleLogin();
        testsupport::MessageCapture log;
        mainframetest::FolderAnswers answer({});
        answer.loginCancels = 1;
        wxCommandEvent refresh(r.type, r.id);
        Send(refresh);
        EXPECT_EQ(answer.loginCancels, 0) << "not asked";
        EXPECT_EQ(answer.loginAddresses.size(), 1u);
        ASSERT_EQ(log.texts.size(), 1u);
        EXPECT_NE(log.texts.front().find("refused the login"), std::string::npos) << log.texts.front();
        EXPECT_EQ(log.texts.front().find("old pass"), std::string::npos);
    }
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
}

// Answers the dialogs of a recording's copies and properties: the site's
// login dialog from a queue (or cancelled), the properties dialog filled as
// its opening fills it and closed, Yes to a deletion question, No to the
// question whether to open an export or to resume.
class CopyAnswers : public wxModalDialogHook {
public:
    CopyAnswers() { Register(); }
    ~CopyAnswers() override { Unregister(); }
    std::deque<std::pair<std::string, std::string>> logins;  // empty: the login dialog is cancelled
    int loginsAsked = 0;
    std::vector<std::string> questions;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* login = dynamic_cast<NLoginDlg*>(dialog)) {
            ++loginsAsked;
            // The stored user is offered, over a window the user sees.
            EXPECT_EQ(Narrow(login->user), "guest");
            wxWindow* parent = login->GetParent();
            EXPECT_TRUE(parent && parent->IsShownOnScreen());
            if (parent) {
                const wxRect box = login->GetScreenRect();
                EXPECT_TRUE(parent->GetScreenRect().Contains(box.GetPosition() + box.GetSize() / 2))
                    << box.x << "," << box.y;
            }
            if (logins.empty())
                return wxID_CANCEL;
            login->user = Wide(logins.front().first);
            login->password = Wide(logins.front().second);
            logins.pop_front();
            return wxID_OK;
        }
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            questions.push_back(Narrow(box->GetMessage()));
            return questions.back().find("Are you sure") == 0 ? wxID_YES : wxID_NO;
        }
        if (auto* properties = dynamic_cast<NMeetingInfoDlg*>(dialog)) {
            // The toolkit fills a dialog's pages more than once as it shows it.
            properties->InitDialog();
            properties->InitDialog();
            return wxID_CANCEL;
        }
        ADD_FAILURE() << "unexpected dialog \"" << Narrow(dialog->GetTitle()) << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// The web server's password changed while the room was open: an export, an
// import (of an imported password meeting's copy too), deleting registrations
// and opening a recording's properties ask for the login once and go on with it; with the question cancelled, the
// refused login is the headline. A failed export, refused or with the server
// stopped, leaves no copy folder behind.
TEST_P(MainFrmApacheRefreshTest, CopiesDeletionAndPropertiesAskForARefusedLogin)
{
    ASSERT_NO_FATAL_FAILURE(CreateRoomAsHost({{"guest", "w3b pass"}}));
    // A recording on the site, and a registration of it.
    NMeetingInfoDlg* recording = AddMeeting("Weekly Recording");
    recording->status = MeetingRecorded;
    ASSERT_TRUE(recording->Save());
    const std::string events =
        "<eventlist>\n\t<event time=\"1\" type=\"StartMeeting\" id=\"2\"/>\n\t<event time=\"9\" "
        "type=\"EndMeeting\" id=\"3\"/>\n</eventlist>\n";
    std::filesystem::create_directories(EventFolder(recording));
    ASSERT_TRUE(testsupport::WriteBytes(EventFolder(recording) + "/nevents.xml", events));
    const std::string registrations = Folder(recording) + "/nregistrations";
    const auto staleLogin = [&] { room_->GetSite().GetHttp().SetLogin("guest", "old pass"); };
    const auto registered = [&] {
        size_t count = 0;
        if (std::filesystem::exists(registrations))
            for (const auto& entry : std::filesystem::directory_iterator(registrations))
                if (entry.path().extension() == ".xml") {
                    const std::string list = testsupport::ReadBytes(entry.path().string());
                    for (size_t at = list.find("ann@c-domain.org"); at != std::string::npos;
                         at = list.find("ann@c-domain.org", at + 1))
                        ++count;
                }
        return count;
    };
    NMeetingInfoDlg imported(frame.get());
    imported.room = room_;
    int copies = 0;
    // A password recording's copy brought back: its event folder is named
    // only by its password file, which the web login guards like any file.
    NMeetingInfoDlg* secret = AddMeeting("Secret Recording");
    secret->loginMode = LoginNameAndPassword;
    secret->AssignPassword("Sesame-42");
    ASSERT_TRUE(secret->SetPassword(wxString()));
    secret->status = MeetingRecorded;
    ASSERT_TRUE(secret->Save());
    std::filesystem::create_directories(EventFolder(secret));
    ASSERT_TRUE(testsupport::WriteBytes(EventFolder(secret) + "/nevents.xml", events));
    NMeetingInfoDlg passwordCopy(frame.get()), copyOfCopy(frame.get());
    passwordCopy.room = copyOfCopy.room = room_;
    {
        testsupport::MessageCapture told;
        CopyAnswers answers;
        ASSERT_TRUE(secret->ExportRecording(Wide(temp.File("secret.html")))) << site.HttpLog();
        ASSERT_TRUE(passwordCopy.Import(Wide(temp.File("secret.html")))) << site.HttpLog();
        ASSERT_TRUE(passwordCopy.NeedsPassword());
    }
    // As the next entry of the room reads it: its folder not asked for yet.
    NMeetingInfoDlg listedCopy(frame.get());
    listedCopy.room = room_;
    listedCopy.id = passwordCopy.id;
    listedCopy.SetFolderFromId();
    ASSERT_TRUE(listedCopy.Load());
    int passwordCopies = 0;

    const struct {
        const char* what;
        std::function<bool()> run;
        std::function<bool()> wentOn;
    } steps[] = {
        {"export",
         [&] {
             ++copies;
             return recording->ExportRecording(Wide(temp.File("copy" + std::to_string(copies) + ".html")));
         },
         [&] { return Exists(temp.File("copy" + std::to_string(copies) + "_files/evt/nevents.xml")); }},
        {"import", [&] { return imported.Import(Wide(temp.File("copy1.html"))); },
         [&] { return imported.id != 0 && Exists(Folder(&imported) + "/nmeeting.xml"); }},
        {"export of an imported password copy",
         [&] {
             ++passwordCopies;
             return listedCopy.ExportRecording(
                 Wide(temp.File("secret-copy" + std::to_string(passwordCopies) + ".html")));
         },
         [&] { return Exists(temp.File("secret-copy" + std::to_string(passwordCopies) + "_files/evt/nevents.xml")); }},
        {"import of an imported password copy",
         [&] { return copyOfCopy.Import(Wide(temp.File("secret-copy1.html"))); },
         [&] { return copyOfCopy.id != 0 && Exists(EventFolder(&copyOfCopy) + "/nevents.xml"); }},
        {"properties",
         [&] {
             recording->events.clear();
             Select(recording);
             wxCommandEvent properties(wxEVT_MENU, 10035);
             Send(properties);
             return !recording->events.empty();
         },
         [&] { return recording->events.size() == 2; }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        {
            staleLogin();
            testsupport::ErrorCapture errors;
            CopyAnswers answers;
            answers.logins = {{"guest", "w3b pass"}};
            EXPECT_TRUE(step.run()) << (errors.errors.empty() ? "" : Narrow(errors.errors.front()));
            EXPECT_EQ(answers.loginsAsked, 1);
            EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
            EXPECT_TRUE(step.wentOn()) << site.HttpLog();
            EXPECT_EQ(Narrow(room_->Password), "w3b pass");
        }
        // Cancelled: asked once, and the refused login leads the one message.
        staleLogin();
        testsupport::ErrorCapture errors;
        CopyAnswers answers;
        EXPECT_FALSE(step.run());
        EXPECT_EQ(answers.loginsAsked, 1);
        ASSERT_EQ(errors.errors.size(), 1u);
        const std::string message = Narrow(errors.errors.front());
        EXPECT_EQ(message.find("The site"), 0u) << message;
        EXPECT_NE(message.find("refused the login"), std::string::npos) << message;
        EXPECT_EQ(message.find("old pass"), std::string::npos);
        room_->GetSite().GetHttp().SetLogin("guest", "w3b pass");
    }
    // A copy brought back is told apart from its source in the list.
    EXPECT_EQ(Narrow(imported.GetMeetingTitle()), "Weekly Recording 1");
    // Nothing of the refused exports stays, but their one message.
    EXPECT_FALSE(Exists(temp.File("copy2_files")));
    EXPECT_FALSE(Exists(temp.File("secret-copy2_files")));

    // Deleting a registration, posted as a visitor does (through the web login).
    const std::string form =
        site.Url("room1/" + Narrow(recording->GetFolder()) + "/" + site.StubName() + "?s=nregister");
    for (const char* name : {"fullname=Ann", "fullname=Ann Two"})
        ASSERT_EQ(testsupport::Request(form, {"-u", "guest:w3b pass", "--data-urlencode", name, "--data-urlencode",
                                              "email=ann@c-domain.org"})
                      .status,
                  200);
    ASSERT_EQ(registered(), 2u) << site.HttpLog();
    auto* registrationMeeting = dynamic_cast<wxChoice*>(frame->FindWindow(10046));
    ASSERT_NE(registrationMeeting, nullptr);
    registrationMeeting->Set(std::vector<wxString>{"Weekly Recording"});
    registrationMeeting->SetSelection(0);
    auto* list = dynamic_cast<wxListCtrl*>(frame->FindWindow(10110));
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "deletion" : "deletion cancelled");
        {
            CopyAnswers none;
            wxCommandEvent refresh(wxEVT_MENU, 10094);
            Send(refresh);
        }
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->GetItemCount(), 0);
        list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        staleLogin();
        testsupport::ErrorCapture errors;
        CopyAnswers answers;
        if (answered)
            answers.logins = {{"guest", "w3b pass"}};
        const size_t before = registered();
        frame->DeleteSelectedRegistrations();
        EXPECT_EQ(answers.loginsAsked, 1);
        if (answered) {
            EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
            EXPECT_EQ(registered(), before - 1);
        } else {
            ASSERT_EQ(errors.errors.size(), 1u);
            EXPECT_NE(Narrow(errors.errors.front()).find("refused the login"), std::string::npos);
            EXPECT_EQ(registered(), before);
        }
        room_->GetSite().GetHttp().SetLogin("guest", "w3b pass");
    }

    // A refresh that fails keeps the list it had and says why.
    {
        CopyAnswers none;
        wxCommandEvent refresh(wxEVT_MENU, 10094);
        Send(refresh);
    }
    const int shown = list->GetItemCount();
    ASSERT_GT(shown, 0);
    {
        staleLogin();
        testsupport::ErrorCapture errors;
        CopyAnswers answers;
        wxCommandEvent refresh(wxEVT_MENU, 10094);
        Send(refresh);
        EXPECT_EQ(answers.loginsAsked, 1);
        EXPECT_EQ(list->GetItemCount(), shown);
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_NE(Narrow(errors.errors.front()).find("refused the login"), std::string::npos);
        room_->GetSite().GetHttp().SetLogin("guest", "w3b pass");
    }

    // The server stopped: the export names the connection and leaves nothing.
    site.Stop();
    testsupport::ErrorCapture errors;
    CopyAnswers answers;
    EXPECT_FALSE(recording->ExportRecording(Wide(temp.File("stopped.html"))));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(Narrow(errors.errors.front()).find("Couldn't connect to the site"), 0u) << Narrow(errors.errors.front());
    EXPECT_FALSE(Exists(temp.File("stopped_files")));
    EXPECT_FALSE(Exists(temp.File("stopped.html")));
}

INSTANTIATE_TEST_SUITE_P(Settings, MainFrmApacheRefreshTest, ::testing::Values(ApacheSetting{false, "All"}),
                         SettingName);

}  // namespace
