// Publishing a meeting on a test site running the real site scripts: save
// then load, the files a save leaves in the meeting folder, the event list
// fetched and stored, the deployment switches and the failures that must
// leave the live files alone.
#include "meeting/MeetingEventBodiless.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "PublishingTestSupport.h"
#include "support/ErrorCapture.h"
#include "support/ScriptedSitePrompts.h"
#include "support/TestMeetingRoom.h"
#include "support/TestMeetingSite.h"
#include "support/TestSite.h"
#include "support/WxGuiTest.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/time.h>
#include <wx/timer.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace fs = std::filesystem;
using namespace testsupport;
using publishingtest::TestMeetingHost;

namespace {

auto* const gui = AddWxGuiEnvironment();

const char kRoom[] = "room";

std::string Narrow(const wxString& text) { return text.utf8_string(); }
wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }

class PublishingSiteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UrlTransfer::GlobalInit("quorvex-test"); }
    static void TearDownTestSuite() { UrlTransfer::GlobalCleanup(); }

    void SetUp() override
    {
        ASSERT_TRUE(ServeMeetingRoom(site, room, kRoom, "host1", "code-1"));
        room.publishing.meetingTemplate = Wide(SourceDir() + "/res/meeting_template.html");
        room.publishing.registrationTemplate = Wide(SourceDir() + "/res/registration_template.html");
        room.publishing.host.fullName = "Ann";
        previous_ = wxConfigBase::Set(
            new wxFileConfig("t", "t", Wide(dir.File("settings.ini")), wxString(), wxCONFIG_USE_LOCAL_FILE));
        meeting = NewMeeting();
        meeting->SetMeetingTitle("Weekly & <b>review</b>");
        meeting->SetDescription("Two\nlines");
        meeting->scheduled = true;
        meeting->start = 4'102'444'800'000LL;  // 2100
        meeting->duration = 5'400'000;
        meeting->telephoneOn = true;
        meeting->SetPhone("+1 555 0100");
        meeting->SetAccessCode("4711#");
        meeting->voipOn = true;
        meeting->SetVoIPService("sip");
        meeting->SetVoIPUserID("ann@sip");
        meeting->webcast = true;
        meeting->SetHostID("42");
    }
    void TearDown() override
    {
        meeting.reset();
        delete wxConfigBase::Set(previous_);
    }

    std::unique_ptr<NMeetingInfoDlg> NewMeeting(int id = 0x3e8)
    {
        auto m = std::make_unique<NMeetingInfoDlg>(nullptr);
        m->room = &room;
        m->id = id;
        m->SetFolderFromId();
        return m;
    }
    std::string MeetingPath(const std::string& relative = {}) const
    {
        const std::string folder = std::string(kRoom) + "/nmeetings/mt3e8";
        return site.Path(relative.empty() ? folder : folder + "/" + relative);
    }
    // Every file below the meeting folder, relative to it.
    std::set<std::string> MeetingFiles() const
    {
        std::set<std::string> files;
        if (!fs::exists(MeetingPath())) return files;
        for (const auto& entry : fs::recursive_directory_iterator(MeetingPath()))
            if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), MeetingPath()).string());
        return files;
    }
    void AddEvent(std::unique_ptr<MeetingEvent> event, int64_t time)
    {
        event->time = time;
        meeting->events.push_back(std::move(event));
    }

    TempDir dir;
    TestSite site;
    TestMeetingRoom room;
    TestMeetingHost host;
    ScriptedSitePrompts prompts;
    std::unique_ptr<NMeetingInfoDlg> meeting;

private:
    wxConfigBase* previous_ = nullptr;
};

TEST_F(PublishingSiteTest, SaveThenLoadGivesTheSameMeeting)
{
    ForbidDialogs noDialogs;
    ASSERT_TRUE(meeting->Save());
    EXPECT_EQ(MeetingFiles(), (std::set<std::string>{"nparams.inf", "index.html", "nmeeting.xml"}));
    const std::string page = ReadBytes(MeetingPath("index.html"));
    EXPECT_NE(page.find("Weekly &amp; &lt;b&gt;review&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(ReadBytes(MeetingPath("nparams.inf")).find("BaseDir=" + site.Url(kRoom) + "/nmeetings/mt3e8/"),
              std::string::npos);

    auto loaded = NewMeeting();
    ASSERT_TRUE(loaded->Load());
    EXPECT_EQ(loaded->GetMeetingTitle(), meeting->GetMeetingTitle());
    EXPECT_EQ(loaded->GetDescription(), meeting->GetDescription());
    EXPECT_EQ(loaded->start, meeting->start);
    EXPECT_EQ(loaded->duration, meeting->duration);
    EXPECT_EQ(loaded->telephoneOn, true);
    EXPECT_EQ(loaded->GetPhone(), meeting->GetPhone());
    EXPECT_EQ(loaded->GetAccessCode(), meeting->GetAccessCode());
    EXPECT_EQ(loaded->voipOn, true);
    EXPECT_EQ(loaded->GetVoIPService(), "sip");
    EXPECT_EQ(loaded->GetVoIPUserID(), "ann@sip");
    EXPECT_EQ(loaded->webcast, true);
    EXPECT_EQ(loaded->GetHostID(), "42");
    EXPECT_EQ(loaded->loginMode, LoginNameOnly);
    EXPECT_EQ(loaded->GetEventFolder(), "evt");
    EXPECT_FALSE(loaded->startTimer) << "2100 is too far ahead for a timer";

    // A meeting an hour ahead arms its start timer when loaded; a recording does not.
    const int64_t soon = (wxGetUTCTimeMillis().GetValue() / 1000 + 3600) * 1000;
    meeting->start = soon;
    ASSERT_TRUE(meeting->Save());
    auto scheduled = NewMeeting();
    ASSERT_TRUE(scheduled->Load());
    ASSERT_TRUE(scheduled->startTimer);
    EXPECT_GT(scheduled->startTimer->GetInterval(), 3'590'000);
    meeting->status = MeetingRecorded;
    ASSERT_TRUE(meeting->Save());
    auto recording = NewMeeting();
    ASSERT_TRUE(recording->Load());
    EXPECT_FALSE(recording->startTimer);
    meeting->status = MeetingPending;
    meeting->start = 4'102'444'800'000LL;

    // The event list goes up only when the events changed.
    AddEvent(std::make_unique<StartMeetingEvent>(), 0);
    AddEvent(std::make_unique<EndMeetingEvent>(), 900);
    meeting->eventsStart = 1000;
    meeting->eventsChanged = true;
    ASSERT_TRUE(meeting->Save());
    EXPECT_FALSE(meeting->eventsChanged);
    EXPECT_EQ(MeetingFiles(), (std::set<std::string>{"nparams.inf", "index.html", "nmeeting.xml", "evt/index.html",
                                                      "evt/nevents.xml"}));
    ASSERT_TRUE(loaded->LoadEvents());
    ASSERT_EQ(loaded->events.size(), 2u);
    EXPECT_EQ(loaded->eventsStart, 1000);
    EXPECT_EQ(loaded->eventsLength, 900);
    EXPECT_EQ(loaded->events[1]->time, 900);
    EXPECT_EQ(Narrow(loaded->events[1]->label), "[EndMeeting]");
}

TEST_F(PublishingSiteTest, DeploymentSwitchesAndPasswords)
{
    ForbidDialogs noDialogs;
    // The meeting folder's stub reaches the site's password check, through
    // which a loaded meeting finds its event folder.
    ASSERT_TRUE(meeting->CreateOnSite());
    meeting->loginMode = LoginRegistrationAndPassword;
    meeting->AssignPassword("pw");
    ASSERT_TRUE(meeting->Save());
    EXPECT_NE(ReadBytes(MeetingPath("index.html")).find("name=\"fullname\""), std::string::npos)
        << "registration page";

    const struct {
        const char* what;
        bool canAudio, canRegister, canVoip;
        int login;
        bool webcast, voip;
    } cases[] = {
        {"no initialisation file", true, true, true, LoginRegistrationAndPassword, true, true},
        {"everything allowed", true, true, true, LoginRegistrationAndPassword, true, true},
        {"no audio", false, true, true, LoginRegistrationAndPassword, false, true},
        {"no registration", true, false, true, LoginNameAndPassword, true, true},
        {"no VoIP", true, true, false, LoginRegistrationAndPassword, true, false},
    };
    bool first = true;
    for (const auto& c : cases) {
        host.init.reset();
        if (!first) {
            InitFile& init = host.UseInitFile();
            init.canAudio = c.canAudio;
            init.canRegister = c.canRegister;
            init.canVoip = c.canVoip;
        }
        first = false;
        auto loaded = NewMeeting();
        ASSERT_TRUE(loaded->Load()) << c.what;
        EXPECT_EQ(loaded->loginMode, c.login) << c.what;
        EXPECT_EQ(loaded->webcast, c.webcast) << c.what;
        EXPECT_EQ(loaded->voipOn, c.voip) << c.what;
    }

    // Without registration the next save publishes the meeting page, still
    // behind the password and its event folder.
    ASSERT_TRUE(meeting->SetPassword(""));  // stores "pw" in the settings
    ASSERT_EQ(meeting->GetEventFolder().Left(4), "evt_");
    host.UseInitFile().canRegister = false;
    auto cleared = NewMeeting();
    ASSERT_TRUE(cleared->Load());
    EXPECT_EQ(cleared->GetPassword(), "pw");
    EXPECT_EQ(cleared->GetEventFolder(), meeting->GetEventFolder());
    ASSERT_TRUE(cleared->Save());
    EXPECT_EQ(ReadBytes(MeetingPath("index.html")).find("name=\"fullname\""), std::string::npos);
    auto reread = NewMeeting();
    ASSERT_TRUE(reread->Load());
    EXPECT_EQ(reread->loginMode, LoginNameAndPassword);
    EXPECT_EQ(reread->GetEventFolder(), meeting->GetEventFolder());
    // Registration alone becomes the open meeting.
    meeting->loginMode = LoginRegistration;
    ASSERT_TRUE(meeting->Save());
    auto open = NewMeeting();
    ASSERT_TRUE(open->Load());
    EXPECT_EQ(open->loginMode, LoginNameOnly);
    host.init.reset();

    // Login mode 1 with a stored password: the password and its event folder.
    meeting->loginMode = LoginNameAndPassword;
    ASSERT_TRUE(meeting->Save());
    auto withPassword = NewMeeting();
    ASSERT_TRUE(withPassword->Load());
    EXPECT_EQ(withPassword->GetPassword(), "pw");
    EXPECT_EQ(withPassword->GetEventFolder(), meeting->GetEventFolder());
    // Mode 0 keeps the password it holds; only the site names a folder for
    // it, and it names none: no folder, never one derived from the password.
    meeting->loginMode = LoginNameOnly;
    ASSERT_TRUE(meeting->Save());
    auto plain = NewMeeting();
    plain->AssignPassword("held");
    ASSERT_TRUE(plain->Load());
    EXPECT_EQ(plain->GetPassword(), "held");
    ErrorCapture errors;
    EXPECT_EQ(plain->GetEventFolder(), "");
    EXPECT_EQ(errors.errors.size(), 1u);
}

// A room loads every meeting it holds. A password stored on this computer
// that the site no longer takes (changed on another one) must not be tried
// at each load: every try counts as a wrong guess against the host's own
// address, and enough of them lock him out of his site.
TEST_F(PublishingSiteTest, LoadingAPasswordMeetingAsksTheSiteOnlyWhenItsFolderIsUsed)
{
    meeting->loginMode = LoginNameAndPassword;
    meeting->AssignPassword("before");
    ASSERT_TRUE(meeting->CreateOnSite());
    ASSERT_TRUE(meeting->Save());
    ASSERT_TRUE(meeting->SetPassword(""));
    // The host changes the password on another computer, with settings of its own.
    wxFileConfig elsewhere("t", "t", Wide(dir.File("elsewhere.ini")), wxString(), wxCONFIG_USE_LOCAL_FILE);
    const auto onOtherComputer = [&](const std::function<void()>& step) {
        wxConfigBase* here = wxConfigBase::Set(&elsewhere);
        step();
        wxConfigBase::Set(here);
    };
    wxString folder;
    onOtherComputer([&] {
        auto changed = NewMeeting();
        ASSERT_TRUE(changed->Load());
        changed->AssignPassword("now");
        ASSERT_TRUE(changed->SetPassword("before"));
        folder = changed->GetEventFolder();
    });
    ASSERT_EQ(folder.Left(4), "evt_");
    for (int load = 0; load < 12; ++load) {
        auto loaded = NewMeeting();
        ASSERT_TRUE(loaded->Load()) << load;
        EXPECT_EQ(loaded->GetPassword(), "before");
    }
    auto stale = NewMeeting();
    ASSERT_TRUE(stale->Load());
    {
        ErrorCapture errors;
        EXPECT_EQ(stale->GetEventFolder(), "") << "the site refused: no folder, never a derived name";
        EXPECT_EQ(errors.errors.size(), 1u);
    }

    // The right password still passes: the loads counted nothing against the host.
    onOtherComputer([&] {
        auto current = NewMeeting();
        ASSERT_TRUE(current->Load());
        EXPECT_EQ(current->GetEventFolder(), folder);
    });
}

TEST_F(PublishingSiteTest, FailuresLeaveTheLiveFiles)
{
    ASSERT_TRUE(meeting->Save());
    const std::string livePage = ReadBytes(MeetingPath("index.html"));
    const std::string liveFile = ReadBytes(MeetingPath("nmeeting.xml"));

    // A template that cannot be built: nothing after the parameters is uploaded.
    {
        ErrorCapture errors;
        room.publishing.meetingTemplate = Wide(dir.File("missing.html"));
        meeting->SetMeetingTitle("Changed");
        EXPECT_FALSE(meeting->Save());
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_TRUE(errors.errors[0].StartsWith("Couldn't open file")) << Narrow(errors.errors[0]);
        EXPECT_EQ(ReadBytes(MeetingPath("index.html")), livePage);
        EXPECT_EQ(ReadBytes(MeetingPath("nmeeting.xml")), liveFile);
        room.publishing.meetingTemplate = Wide(SourceDir() + "/res/meeting_template.html");
    }

    // Events stored, then a failed fetch: the events stay, a save keeps the list.
    AddEvent(std::make_unique<StartMeetingEvent>(), 0);
    AddEvent(std::make_unique<RaiseHandEvent>(), 30);
    meeting->eventsChanged = true;
    ASSERT_TRUE(meeting->Save());
    const std::string liveList = ReadBytes(MeetingPath("evt/nevents.xml"));
    ASSERT_NE(liveList.find("RaiseHand"), std::string::npos);
    meeting->SetEventFolder("evt999");
    {
        ErrorCapture errors;
        EXPECT_FALSE(meeting->LoadEvents());
        EXPECT_FALSE(meeting->ReportEventsFailure()) << "a list not made yet is no failure";
        EXPECT_TRUE(errors.errors.empty());
    }
    EXPECT_EQ(meeting->events.size(), 2u);
    meeting->SetEventFolder("evt");
    // A list that stays cut is read a few times, then said once as damaged.
    {
        ASSERT_TRUE(WriteBytes(MeetingPath("evt/nevents.xml"), liveList.substr(0, liveList.rfind("</eventlist>"))));
        ErrorCapture errors;
        EXPECT_FALSE(meeting->LoadEvents());
        EXPECT_EQ(meeting->events.size(), 2u);
        EXPECT_TRUE(meeting->ReportEventsFailure());
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_NE(errors.errors[0].Find("damaged list"), wxNOT_FOUND) << Narrow(errors.errors[0]);
        EXPECT_EQ(errors.errors[0].Find("evt"), wxNOT_FOUND) << "the event folder is a secret";
        ASSERT_TRUE(WriteBytes(MeetingPath("evt/nevents.xml"), liveList));
    }
    ASSERT_TRUE(meeting->LoadEvents());
    EXPECT_EQ(meeting->events.size(), 2u);

    // The event upload fails: one message, the site's answer and then the
    // file; the meeting file unchanged, the flag kept for the next save.
    {
        ErrorCapture errors;
        const std::string before = ReadBytes(MeetingPath("nmeeting.xml"));
        meeting->SetMeetingTitle("Changed again");
        meeting->SetEventFolder("../../outside");
        meeting->eventsChanged = true;
        EXPECT_FALSE(meeting->Save());
        ASSERT_EQ(errors.errors.size(), 1u);
        const wxString& message = errors.errors[0];
        EXPECT_TRUE(message.StartsWith("The ")) << Narrow(message);
        EXPECT_TRUE(message.EndsWith("\nCouldn't upload '../../outside/nevents.xml'.")) << Narrow(message);
        EXPECT_TRUE(meeting->eventsChanged);
        EXPECT_EQ(ReadBytes(MeetingPath("nmeeting.xml")), before);
    }

    // A room whose site refuses uploads: the first file fails and nothing else goes.
    {
        ErrorCapture errors;
        room.site.SetScriptLogin("host1", "wrong");
        EXPECT_FALSE(meeting->Save());
        ASSERT_EQ(errors.errors.size(), 1u);
        // The cause comes first, naming the file's address; then the file.
        const wxString& message = errors.errors[0];
        EXPECT_TRUE(message.StartsWith("The meeting scripts on the site '")) << Narrow(message);
        EXPECT_NE(message.Find(meeting->GetFolder() + "/nparams.inf' refused the request: the room's code"),
                  wxNOT_FOUND)
            << Narrow(message);
        EXPECT_TRUE(message.EndsWith("\nCouldn't upload 'nparams.inf'.")) << Narrow(message);
    }

    // Nothing to load.
    auto missing = NewMeeting(0x3e9);
    EXPECT_FALSE(missing->Load());
}

// The list of a running meeting is read while the event script appends to it,
// under PHP's built-in server (posts served by a second server with several
// workers, so that they run beside the reads) and under Apache: every read
// gives the list as it stood at some moment, never a part of it, a guess or
// an error.
TEST_F(PublishingSiteTest, ALiveListReadsWholeWhileEventsArrive)
{
    ForbidDialogs noDialogs;
    const std::string meetingFolder = std::string(kRoom) + "/nmeetings/mt3e8/";
    const auto readWhilePosting = [&](const TestSite& server, const std::string& postSite) {
        ASSERT_TRUE(meeting->CreateOnSite());
        ASSERT_TRUE(WriteBytes(server.Path(meetingFolder + "nmhost.php"), MeetingHostScript("42", "$eventFolder='evt';")));
        meeting->SetEventFolder("evt");
        const std::string post = postSite + meetingFolder + server.StubName() + "?s=npostevent&evtdir=evt&from=42&id=";
        const std::string key = std::string("key=") + kTestMeetingKey;
        ASSERT_EQ(0, RunCommand({"curl", "-s", "-g", "-F", key, post + "-1&type=StartMeeting"}));

        // Messages long enough that a read meets an append half done.
        const int kClients = 3, kPosts = 150;
        std::vector<std::unique_ptr<ChildProcess>> clients;
        for (int c = 0; c < kClients; ++c) {
            std::vector<std::string> argv = {"curl", "-s", "-g", "-F", key, "--form-string",
                                             "body=<message>" + std::string(2000, char('a' + c)) + "</message>"};
            for (int p = 0; p < kPosts; ++p) argv.push_back(post + std::to_string(c * 1000 + p) + "&type=SendMessage");
            clients.push_back(std::make_unique<ChildProcess>());
            ASSERT_TRUE(clients.back()->Start(argv));
        }
        const auto posting = [&] {
            for (auto& client : clients)
                if (client->Running()) return true;
            return false;
        };
        ErrorCapture errors;
        size_t seen = 0;
        int reads = 0;
        while (posting()) {
            ASSERT_TRUE(meeting->LoadEvents()) << "read " << reads;
            ++reads;
            ASSERT_GE(meeting->events.size(), seen) << "read " << reads;
            seen = meeting->events.size();
            ASSERT_EQ(Narrow(meeting->events.front()->GetType()), "StartMeeting");
            for (size_t i = 1; i < seen; ++i)
                ASSERT_EQ(Narrow(meeting->events[i]->GetType()), "SendMessage") << "read " << reads << ", event " << i;
        }
        std::string replies;
        for (int p = 0; p < kPosts; ++p) replies += "OK";
        // Each client has ended (it was waited for above): its replies say the rest.
        for (auto& client : clients) EXPECT_EQ(client->Output(), replies);
        EXPECT_TRUE(errors.errors.empty());
        ASSERT_TRUE(meeting->LoadEvents());
        EXPECT_EQ(meeting->events.size(), size_t(1 + kClients * kPosts));
    };
    {
        SCOPED_TRACE("php -S");
        const int port = FreeLoopbackPort();
        ChildProcess writers;
        ASSERT_TRUE(writers.Start({"php", "-S", "127.0.0.1:" + std::to_string(port), "-t", site.Root()}, site.Root(),
                                  {"PHP_CLI_SERVER_WORKERS=4"}));
        ASSERT_TRUE(WaitForPort(port));
        readWhilePosting(site, "http://127.0.0.1:" + std::to_string(port) + "/");
    }
    {
        SCOPED_TRACE("Apache");
        TestSite apache;
        ASSERT_TRUE(apache.Start(ScriptsOnly(WebServer::Apache))) << apache.Error();
        ASSERT_TRUE(apache.WriteStub(kRoom));
        ASSERT_TRUE(apache.WriteHostFile(kRoom, "host1", "code-1"));
        room.site.SetSiteUrl(Wide(apache.Url(kRoom)));
        meeting = NewMeeting();
        meeting->SetHostID("42");
        readWhilePosting(apache, apache.Url());
    }
}

}  // namespace
