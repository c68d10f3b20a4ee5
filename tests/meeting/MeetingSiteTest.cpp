// The meeting's operations on a test site running the real site scripts:
// creating the folder, registering the host, uploads, passwords, the session
// file and deleting, each checked in the document root; the replies the
// program accepts; what the meeting scripts refuse.
#include "meeting/NMeetingInfoDlg.h"
#include "meeting/SessionFile.h"
#include "net/SiteConnection.h"
#include "net/ScriptRequest.h"
#include "net/UrlTransfer.h"
#include "support/ProgramLogFile.h"
#include "support/ScriptedSitePrompts.h"
#include "support/TestMeetingRoom.h"
#include "support/TestMeetingSite.h"
#include "support/TestSite.h"
#include "support/WxGuiTest.h"
#include "util/TextUtil.h"
#include "PublishingTestSupport.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>

#include <filesystem>
#include <memory>
#include <regex>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

auto* const gui = AddWxGuiEnvironment();

const char kRoom[] = "room";
const char kRoomId[] = "host1";
const char kRoomCode[] = "code-1";

std::string Narrow(const wxString& text) { return text.utf8_string(); }
wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }

// A password meeting's event folder as the program makes it: random, with
// nothing of the password in it.
bool IsRandomEventFolder(const std::string& name) { return std::regex_match(name, std::regex("evt_[0-9a-f]{32}")); }

class MeetingSiteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UrlTransfer::GlobalInit("quorvex-test"); }
    static void TearDownTestSuite() { UrlTransfer::GlobalCleanup(); }

    void SetUp() override
    {
        ASSERT_TRUE(ServeMeetingRoom(site, room, kRoom, kRoomId, kRoomCode, Server()));
        previous_ = wxConfigBase::Set(new wxFileConfig("t", "t", Wide(settingsFile()), wxString(),
                                                       wxCONFIG_USE_LOCAL_FILE));
        meeting = std::make_unique<NMeetingInfoDlg>(nullptr);
        meeting->room = &room;
        meeting->SetMeetingTitle("Weekly");
        meeting->AssignNewId();
        meeting->SetFolderFromId();
    }
    void TearDown() override
    {
        meeting.reset();
        delete wxConfigBase::Set(previous_);
    }

    // The web server of the site: PHP's built-in one unless a test says.
    virtual WebServer Server() const { return WebServer::Php; }
    std::string settingsFile() const { return dir.File("settings.ini"); }
    // The meeting folder in the document root, with an optional part below it.
    std::string MeetingPath(const std::string& relative = {}) const
    {
        const std::string folder = std::string(kRoom) + "/" + Narrow(meeting->GetFolder());
        return site.Path(relative.empty() ? folder : folder + "/" + relative);
    }
    // GET of a URL below the document root; the reply text.
    std::string Fetch(const std::string& relative)
    {
        UrlTransfer http;
        http.logErrors = false;
        http.Get(Wide(site.Url(relative)), false);
        size_t count = 0;
        const char* data = http.GetResponseData(count);
        return data ? std::string(data, count) : std::string();
    }

    // The event folder the site's password check gives for the password, as
    // an attendee's viewer asks it; empty when it refuses.
    std::string AskFolder(const std::string& password)
    {
        UrlTransfer http;
        http.logErrors = false;
        const std::string url = site.Url(std::string(kRoom) + "/" + Narrow(meeting->GetFolder()) + "/" +
                                         site.StubName() + "?s=npassword");
        if (!http.PostFields(Wide(url), "password=" + Narrow(EncodeUrlText(Wide(password))), false)) return "";
        size_t count = 0;
        const char* data = http.GetResponseData(count);
        const std::string reply = data ? std::string(data, count) : std::string();
        return reply.rfind("OK\n", 0) == 0 ? reply.substr(3) : "";
    }

    TempDir dir;
    TestSite site;
    TestMeetingRoom room;
    ScriptedSitePrompts prompts;
    std::unique_ptr<NMeetingInfoDlg> meeting;

private:
    wxConfigBase* previous_ = nullptr;
};

TEST_F(MeetingSiteTest, LifeCycleFromCreationToDeletion)
{
    ForbidDialogs noDialogs;
    ASSERT_EQ(meeting->id, 1000);
    ASSERT_TRUE(meeting->CreateOnSite());
    EXPECT_TRUE(fs::is_regular_file(MeetingPath("index.html")));
    EXPECT_TRUE(fs::is_regular_file(MeetingPath("dravo.php")));
    // The new folder's stub reaches the deployed scripts.
    EXPECT_EQ(Fetch(std::string(kRoom) + "/nmeetings/mt3e8/" + site.StubName()).rfind("OK\n2.0.31.0/\n", 0), 0u);
    EXPECT_NE(Fetch(std::string(kRoom) + "/nmeetings/mt3e8/dravo.php").find("data=\"../../../2.0.31.0/dravo.swf\""),
              std::string::npos);
    ASSERT_TRUE(meeting->CreateOnSite()) << "renewing an existing folder";

    EXPECT_TRUE(meeting->GetHostKey().empty());
    ASSERT_TRUE(meeting->SetHost("42"));
    // The record keeps the key it registered: the host's secret for the live
    // requests; the sharing key is another one.
    const std::regex hostScript(R"(<\?php \$hostId='42'; \$keyCode='([0-9]{40})'; \$shareKey='([0-9]{40})'; \$eventFolder='evt'; \?>)");
    const std::string hostText = ReadBytes(KeyedFile(MeetingPath(), "nmhost.php"));
    std::smatch key;
    ASSERT_TRUE(std::regex_match(hostText, key, hostScript)) << hostText;
    EXPECT_EQ(key[1].str(), Narrow(meeting->GetHostKey()));
    EXPECT_NE(key[1].str(), key[2].str());
    // The session file, open on the site, hands out the sharing key only.
    ASSERT_TRUE(meeting->WriteSessionFile("42", false));
    const std::string sessionText = ReadBytes(MeetingPath("42.xml"));
    EXPECT_NE(std::string::npos, sessionText.find("share=" + key[2].str())) << sessionText;
    EXPECT_EQ(std::string::npos, sessionText.find(key[1].str())) << sessionText;
    ASSERT_TRUE(meeting->DeleteSessionFile("42"));
    const wxString firstKey = meeting->GetHostKey();
    meeting->loginMode = LoginRegistration;
    ASSERT_TRUE(meeting->SetHost("42"));
    EXPECT_NE(ReadBytes(KeyedFile(MeetingPath(), "nmhost.php")).find("$registration='1';"), std::string::npos);
    EXPECT_NE(firstKey, meeting->GetHostKey()) << "every start has a key of its own";
    meeting->loginMode = LoginRegistrationAndPassword;
    ASSERT_TRUE(meeting->SetHost("42"));
    EXPECT_EQ(ReadBytes(KeyedFile(MeetingPath(), "nmhost.php")).find("registration"), std::string::npos);
    ASSERT_TRUE(meeting->DeleteHostScript());
    EXPECT_FALSE(fs::exists(KeyedFile(MeetingPath(), "nmhost.php")));

    ASSERT_TRUE(meeting->UploadFile("abc", 3, "notes.txt", "evt/nmedia"));
    EXPECT_EQ(ReadBytes(MeetingPath("evt/nmedia/notes.txt")), "abc");

    // The end of a meeting: the live folders, then the event folder, on the
    // main window's display from step 9.
    for (const char* live : {"evt/nevents", "evt/nframes", "evt/ndocuments"}) {
        fs::create_directories(MeetingPath(live));
        ASSERT_TRUE(WriteBytes(MeetingPath(std::string(live) + "/1"), "x"));
    }
    RecordingProgress endDisplay(20);
    ASSERT_TRUE(meeting->DeleteSiteFolders(&endDisplay, 9));
    EXPECT_EQ(endDisplay.values, (std::vector<int>{9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_FALSE(fs::exists(MeetingPath("evt")));
    EXPECT_TRUE(fs::exists(MeetingPath("dravo.php")));

    ASSERT_TRUE(meeting->WriteSessionFile("1234", true));
    SessionFile session("nmeetings/mt3e8/1234.xml", &room.site);
    ASSERT_TRUE(fs::is_regular_file(MeetingPath("1234.xml")));
    session.SetPath(Wide(MeetingPath("1234.xml")));
    session.SetSite(nullptr, false);
    ASSERT_TRUE(session.Load());
    EXPECT_EQ(Narrow(session.meetingDir), site.Url(kRoom) + "/nmeetings/mt3e8");
    EXPECT_EQ(Narrow(session.meetingId), "1000");
    EXPECT_TRUE(std::regex_match(Narrow(session.eventScript),
                                 std::regex(std::regex_replace(site.StubName(), std::regex("\\."), "\\.") +
                                            "\\?s=npostevent&share=[0-9]{40}")))
        << Narrow(session.eventScript);
    EXPECT_TRUE(session.recording);
    ASSERT_TRUE(meeting->DeleteSessionFile("1234"));
    EXPECT_FALSE(fs::exists(MeetingPath("1234.xml")));

    fs::create_directories(MeetingPath("nregistrations"));
    WriteBytes(MeetingPath("nregistrations/r1.xml"), "x");
    fs::create_directories(MeetingPath("evt/nframes"));
    WriteBytes(MeetingPath("evt/nframes/1.swf"), "x");
    prompts.cancelOpenedAfter = -1;
    ASSERT_TRUE(meeting->DeleteFromSite(nullptr, 0));
    EXPECT_FALSE(fs::exists(MeetingPath()));
    EXPECT_TRUE(fs::is_directory(site.Path(std::string(kRoom) + "/nmeetings")));
}

// The meeting's view page is an attendee page like the others: valid, readable
// on a phone, and saying that the viewer is not included, in the language of
// the room's own view page once the program has published that.
TEST_F(MeetingSiteTest, TheViewPageSaysTheViewerIsNotIncludedInTheRoomsLanguage)
{
    ForbidDialogs noDialogs;
    ASSERT_TRUE(meeting->CreateOnSite());
    const std::string view = std::string(kRoom) + "/nmeetings/mt3e8/dravo.php";
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::WriteBytes(dir.File("view.html"), Fetch(view)));
    EXPECT_EQ(publishingtest::CheckAttendeePage(dir.File("view.html")), "");

    ASSERT_TRUE(testsupport::WriteBytes(
        site.Path(std::string(kRoom) + "/dravo.html"),
        "<!DOCTYPE html>\n<html lang=\"de\"><head><title>Besprechung</title></head><body>\n"
        "<p class=\"notice\">Die Besprechungsansicht &amp; ihr Film sind nicht enthalten.</p></body></html>\n"));
    const std::string german = Fetch(view);
    EXPECT_NE(german.find("<html lang=\"de\">"), std::string::npos) << german;
    EXPECT_NE(german.find("Die Besprechungsansicht &amp; ihr Film sind nicht enthalten."), std::string::npos) << german;
}

TEST_F(MeetingSiteTest, DocumentsAreCheckedAgainstTheUploadLimit)
{
    ForbidDialogs noDialogs;
    ASSERT_TRUE(meeting->CreateOnSite());
    const std::string local = dir.File("slides.pdf");
    WriteBytes(local, std::string(4096, 'd'));
    struct Case {
        long long limit;
        const char* name;
        bool uploaded;
    };
    const Case cases[] = {{4097, "below.pdf", true}, {4096, "at.pdf", false}, {4095, "above.pdf", false},
                          {0, "nolimit.pdf", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        prompts.opened.clear();
        wxString remote;
        long long size = -1;
        EXPECT_EQ(meeting->UploadDocument(Wide(local), c.name, remote, size, c.limit), c.uploaded);
        EXPECT_EQ(fs::exists(MeetingPath(std::string("evt/ndocuments/") + c.name)), c.uploaded);
        if (c.uploaded) {
            EXPECT_EQ(Narrow(remote), std::string("evt/ndocuments/") + c.name);
            EXPECT_EQ(size, 4096);
            ASSERT_EQ(prompts.opened.size(), 1u);
        } else {
            EXPECT_TRUE(prompts.opened.empty()) << "nothing is sent";
        }
    }
    wxString remote;
    long long size = 0;
    ASSERT_TRUE(meeting->UploadDocument(Wide(local), wxString(), remote, size, 0));
    EXPECT_TRUE(std::regex_match(Narrow(remote), std::regex(R"(evt/ndocuments/[0-9]{1,5}\.pdf)"))) << Narrow(remote);
    EXPECT_EQ(ReadBytes(MeetingPath(Narrow(remote))), std::string(4096, 'd'));
}

TEST_F(MeetingSiteTest, DeleteCancelledIsNotReportedAsDone)
{
    ASSERT_TRUE(meeting->CreateOnSite());
    fs::create_directories(MeetingPath("evt/nevents"));
    struct Case {
        int cancelAfter;
        bool folderLeft;
    };
    // Cancel at the first update: nothing is removed. Cancel in the middle of
    // the live folders: the folder is still there.
    for (const Case& c : {Case{0, true}, Case{3, true}}) {
        prompts.cancelOpenedAfter = c.cancelAfter;
        EXPECT_FALSE(meeting->DeleteFromSite(nullptr, 0));
        EXPECT_TRUE(meeting->WasDeleteCancelled());
        EXPECT_EQ(fs::exists(MeetingPath(site.StubName())), c.folderLeft);
    }
    EXPECT_TRUE(fs::exists(MeetingPath("evt"))) << "cancelled before the event folder went";
    prompts.cancelOpenedAfter = -1;
    testsupport::RecordingProgress gauge(100);
    ASSERT_TRUE(meeting->DeleteFromSite(&gauge, 20));
    EXPECT_FALSE(meeting->WasDeleteCancelled());
    EXPECT_EQ(gauge.values, (std::vector<int>{20, 30, 31, 32}));
    EXPECT_FALSE(fs::exists(MeetingPath()));
}

TEST_F(MeetingSiteTest, PasswordsOfAPendingMeetingAndARecording)
{
    for (int status : {int(MeetingPending), int(MeetingRecorded)}) {
        SCOPED_TRACE(status);
        meeting->status = status;
        meeting->SetEventFolder("evt");
        ASSERT_TRUE(meeting->CreateOnSite());
        fs::create_directories(MeetingPath("evt/nevents"));
        WriteBytes(MeetingPath("evt/nevents/nevents.xml"), "<eventlist/>");
        const std::string recorded = status == MeetingRecorded ? "evt/nevents/nevents.xml" : "";

        // A file an earlier version wrote for the same password goes: the
        // new one is the only one left.
        WriteBytes(MeetingPath(Narrow(GetOldPasswordFileName("Sesame-42"))), "dir=evt_old");
        meeting->AssignPassword("Sesame-42");
        ASSERT_TRUE(meeting->SetPassword(wxString()));
        const std::string first = Narrow(meeting->GetEventFolder());
        EXPECT_TRUE(IsRandomEventFolder(first)) << first;
        EXPECT_EQ(Narrow(GetPasswordFileName("Sesame-42")), "pas3350.php");
        EXPECT_FALSE(fs::exists(MeetingPath("pas3350.inf")));
        const std::string firstFile = ReadBytes(KeyedFile(MeetingPath(), "pas3350.php"));
        EXPECT_EQ(firstFile.rfind("<?php /*\ndir=" + first + "\nsalt=", 0), 0u) << firstFile;
        EXPECT_EQ(firstFile.find("Sesame"), std::string::npos) << "never in the clear";
        // Run by a direct request, it answers as a missing file does.
        const Reply direct = Request(site.Url(std::string(kRoom) + "/" + Narrow(meeting->GetFolder()) + "/pas3350.php"));
        EXPECT_EQ(404, direct.status);
        EXPECT_EQ(direct.body.find("evt"), std::string::npos) << direct.body;
        EXPECT_EQ(ReadBytes(settingsFile()).find("Sesame"), std::string::npos) << "never in the clear";
        EXPECT_EQ(AskFolder("Sesame-42"), first);
        if (!recorded.empty()) {
            EXPECT_TRUE(fs::exists(MeetingPath(first + "/nevents/nevents.xml")));
        }

        // "ab" and "ca" share a sum: the file that both name stays and leads
        // only the new password to a new folder.
        // A change removes the previous password's file of either form.
        WriteBytes(MeetingPath("pas3350.inf"), "dir=evt_old");
        meeting->AssignPassword("ab");
        ASSERT_TRUE(meeting->SetPassword("Sesame-42"));
        EXPECT_FALSE(fs::exists(KeyedFile(MeetingPath(), "pas3350.php")));
        EXPECT_FALSE(fs::exists(MeetingPath("pas3350.inf")));
        const std::string abFolder = Narrow(meeting->GetEventFolder());
        meeting->AssignPassword("ca");
        ASSERT_TRUE(meeting->SetPassword("ab"));
        const std::string caFolder = Narrow(meeting->GetEventFolder());
        EXPECT_TRUE(IsRandomEventFolder(caFolder)) << caFolder;
        EXPECT_NE(caFolder, abFolder);
        EXPECT_NE(ReadBytes(KeyedFile(MeetingPath(), "pas293.php")).find("\ndir=" + caFolder + "\n"), std::string::npos);
        EXPECT_EQ(AskFolder("ca"), caFolder);
        EXPECT_EQ(AskFolder("ab"), "") << "a password of the same sum finds nothing";
        if (!recorded.empty()) {
            EXPECT_TRUE(fs::exists(MeetingPath(caFolder + "/nevents/nevents.xml")));
        }

        // A password the settings cannot hold is not reported as kept.
        {
            LogCapture log;
            meeting->AssignPassword(std::string(128, 'x'));
            EXPECT_FALSE(meeting->SetPassword("ca"));
            meeting->AssignPassword("ca");
            ASSERT_TRUE(meeting->SetPassword(std::string(128, 'x')));
        }

        auto reloaded = std::make_unique<NMeetingInfoDlg>(nullptr);
        reloaded->room = &room;
        reloaded->id = meeting->id;
        reloaded->LoadPassword();
        EXPECT_EQ(Narrow(reloaded->GetPassword()), "ca");
        reloaded->SetFolderFromId();
        EXPECT_TRUE(reloaded->FindEventFolder());
        EXPECT_EQ(reloaded->GetEventFolder(), meeting->GetEventFolder()) << "a loaded meeting finds its folder";

        WriteBytes(MeetingPath("pas293.inf"), "dir=evt_old");
        ASSERT_TRUE(meeting->RemovePassword("ca"));
        EXPECT_FALSE(fs::exists(KeyedFile(MeetingPath(), "pas293.php")));
        EXPECT_FALSE(fs::exists(MeetingPath("pas293.inf")));
        EXPECT_EQ(Narrow(meeting->GetEventFolder()), "evt");
        if (!recorded.empty()) {
            EXPECT_TRUE(fs::exists(MeetingPath(recorded)));
        }
        reloaded->AssignPassword("kept");
        reloaded->LoadPassword();
        EXPECT_EQ(Narrow(reloaded->GetPassword()), "kept") << "the settings entry is gone";
        prompts.cancelOpenedAfter = -1;
        ASSERT_TRUE(meeting->DeleteFromSite(nullptr, 0));
    }
}

// Cases that run under PHP's built-in server and under Apache with mod_php.
class MeetingSiteServersTest : public MeetingSiteTest, public ::testing::WithParamInterface<WebServer> {
protected:
    WebServer Server() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Servers, MeetingSiteServersTest, ::testing::Values(WebServer::Php, WebServer::Apache),
                         [](const auto& info) { return std::string(WebServerName(info.param)); });

// A meeting given its password before folders were random had a folder
// named after the password, which anyone could find by trying passwords: once
// the host's program opens the meeting (the site's password check moves it),
// it lies under a random name with its recording and chat, and the old name
// leads nowhere. The session file of a
// password meeting names no folder, while the one of an open meeting names
// "evt" as before.
TEST_P(MeetingSiteServersTest, OlderPasswordFoldersAndTheSessionFile)
{
    ASSERT_TRUE(meeting->CreateOnSite());
    const std::string legacy = Narrow(GetEventFolderName("Sesame-42"));
    const std::string meetingUrl = std::string(kRoom) + "/" + Narrow(meeting->GetFolder()) + "/";
    WriteBytes(MeetingPath(Narrow(GetOldPasswordFileName("Sesame-42"))), "dir=" + legacy);
    fs::create_directories(MeetingPath(legacy + "/nevents"));
    WriteBytes(MeetingPath(legacy + "/nevents.xml"), "<eventlist><event type=\"SendMessage\"/></eventlist>");
    WriteBytes(MeetingPath(legacy + "/nevents/nevents.xml"), "<eventlist/>");
    WriteBytes(MeetingPath(legacy + "/index.html"), "");
    ASSERT_EQ(200, Request(site.Url(meetingUrl + legacy + "/nevents.xml"), {"-I"}).status) << "findable before";

    meeting->AssignPassword("Sesame-42");
    EXPECT_TRUE(meeting->FindEventFolder());
    const std::string moved = Narrow(meeting->GetEventFolder());
    EXPECT_TRUE(IsRandomEventFolder(moved)) << moved;
    EXPECT_EQ(AskFolder("Sesame-42"), moved);
    EXPECT_EQ(AskFolder("Sesame-41"), "");
    EXPECT_EQ(ReadBytes(MeetingPath(moved + "/nevents.xml")), "<eventlist><event type=\"SendMessage\"/></eventlist>");
    EXPECT_TRUE(fs::exists(MeetingPath(moved + "/nevents/nevents.xml")));
    EXPECT_FALSE(fs::exists(MeetingPath(Narrow(GetOldPasswordFileName("Sesame-42")))));
    EXPECT_NE(ReadBytes(KeyedFile(MeetingPath(), "pas3350.php")).find("\ndir=" + moved + "\n"), std::string::npos);
    // Every way of asking for the old name answers as for a name that never was.
    const std::string never = "evt3350_" + std::string(32, '0');
    ASSERT_EQ(never.size(), legacy.size());
    for (const char* tail : {"/nevents.xml", "/", "/nevents/nevents.xml"})
        for (const char* how : {"-I", "-X GET"}) {
            SCOPED_TRACE(std::string(tail) + " " + how);
            const Reply missing = Request(site.Url(meetingUrl + never + tail), {how});
            const Reply old = Request(site.Url(meetingUrl + legacy + tail), {how});
            const std::regex date("Date: [^\r\n]*\r\n");
            EXPECT_EQ(old.status, missing.status);
            EXPECT_EQ(std::regex_replace(old.body, date, ""),
                      std::regex_replace(std::regex_replace(missing.body, date, ""), std::regex(never), legacy));
        }
    EXPECT_EQ(404, Request(site.Url(meetingUrl + legacy + "/nevents.xml")).status);
    const auto getsize = [&](const std::string& folder) {
        return Request(site.Url(site.StubName() + "?s=nftp&cmd=getsize&arg1=" + meetingUrl + folder + "/nevents.xml"));
    };
    EXPECT_EQ(getsize(never).body, getsize(legacy).body);
    EXPECT_EQ(getsize(moved).body, "OK\n" + std::to_string(fs::file_size(MeetingPath(moved + "/nevents.xml"))));
    // A meeting opened again keeps its random folder.
    EXPECT_TRUE(meeting->FindEventFolder());
    EXPECT_EQ(Narrow(meeting->GetEventFolder()), moved);
    // The password changes: the folder follows it, and none is left behind.
    meeting->AssignPassword("Sesame-43");
    ASSERT_TRUE(meeting->SetPassword("Sesame-42"));
    const std::string changed = Narrow(meeting->GetEventFolder());
    EXPECT_NE(changed, moved);
    EXPECT_FALSE(fs::exists(MeetingPath(moved)));
    EXPECT_TRUE(fs::exists(MeetingPath(changed + "/nevents/nevents.xml")));
    meeting->AssignPassword("Sesame-42");
    ASSERT_TRUE(meeting->SetPassword("Sesame-43"));

    ASSERT_TRUE(meeting->SetHost("42"));
    ASSERT_TRUE(meeting->WriteSessionFile("42", false));
    const std::string sessionText = ReadBytes(MeetingPath("42.xml"));
    EXPECT_EQ(sessionText.find(legacy), std::string::npos) << sessionText;
    EXPECT_NE(sessionText.find("sessionDir=\"\""), std::string::npos) << sessionText;

    meeting->AssignPassword("");
    EXPECT_TRUE(meeting->FindEventFolder());
    EXPECT_EQ(Narrow(meeting->GetEventFolder()), "evt");
    ASSERT_TRUE(meeting->WriteSessionFile("42", false));
    EXPECT_NE(ReadBytes(MeetingPath("42.xml")).find("sessionDir=\"evt\""), std::string::npos);
}

// A meeting that has run since before folders were random keeps the folder
// its attendees were sent to while it runs, however often the host's program
// joins it again; the folder moves once the meeting has ended.
TEST_P(MeetingSiteServersTest, ARunningMeetingKeepsItsDerivedFolderUntilItEnds)
{
    ASSERT_TRUE(meeting->CreateOnSite());
    const std::string legacy = Narrow(GetEventFolderName("Sesame-42"));
    WriteBytes(MeetingPath(Narrow(GetOldPasswordFileName("Sesame-42"))), "dir=" + legacy);
    fs::create_directories(MeetingPath(legacy + "/nevents"));
    WriteBytes(MeetingPath(legacy + "/nevents.xml"), "<eventlist/>");
    // The earlier program registered the host with that folder.
    meeting->SetEventFolder(Wide(legacy));
    ASSERT_TRUE(meeting->SetHost("42"));

    meeting->AssignPassword("Sesame-42");
    meeting->status = MeetingStarted;
    for (int rejoin = 0; rejoin < 2; ++rejoin) {
        SCOPED_TRACE(rejoin);
        ASSERT_TRUE(meeting->FindEventFolder());
        EXPECT_EQ(Narrow(meeting->GetEventFolder()), legacy);
        EXPECT_TRUE(fs::exists(MeetingPath(legacy + "/nevents.xml")));
    }

    ASSERT_TRUE(meeting->DeleteHostScript());
    meeting->status = MeetingStopped;
    ASSERT_TRUE(meeting->FindEventFolder());
    const std::string moved = Narrow(meeting->GetEventFolder());
    EXPECT_TRUE(IsRandomEventFolder(moved)) << moved;
    EXPECT_FALSE(fs::exists(MeetingPath(legacy)));
    EXPECT_TRUE(fs::exists(MeetingPath(moved + "/nevents.xml")));
}

// The presenter of a password meeting reads a session file without the
// folder: the site gives it to him for the meeting's password, never for the
// file's sharing key, which anyone may read.
TEST_F(MeetingSiteTest, APresenterGivesThePasswordForAPasswordMeetingsFolder)
{
    ASSERT_TRUE(meeting->CreateOnSite());
    meeting->AssignPassword("Sesame-42");
    ASSERT_TRUE(meeting->SetPassword(wxString()));
    const wxString folder = meeting->GetEventFolder();
    ASSERT_TRUE(meeting->SetHost("42"));
    ASSERT_TRUE(meeting->WriteSessionFile("42", false));
    SessionFile session(JoinPath(meeting->GetFolder(), "42.xml"), &room.site);
    ASSERT_TRUE(session.Load());
    EXPECT_TRUE(session.sessionDir.empty());

    UrlTransfer http;
    http.logErrors = false;
    EXPECT_EQ(AskSessionEventFolder(http, session, "Sesame-42"), folder);
    EXPECT_EQ(AskSessionEventFolder(http, session, "Sesame-43"), "");
    EXPECT_EQ(AskSessionEventFolder(http, session, ""), "");
    session.eventScript = "nupload.php";
    EXPECT_EQ(AskSessionEventFolder(http, session, "Sesame-42"), "") << "no password check beside the script";
}

TEST_F(MeetingSiteTest, AFailedPasswordUploadKeepsTheOldPassword)
{
    ASSERT_TRUE(meeting->CreateOnSite());
    meeting->AssignPassword("old-one");
    ASSERT_TRUE(meeting->SetPassword(wxString()));
    const std::string oldFile = KeyedFile(MeetingPath(), Narrow(GetPasswordFileName("old-one")));
    ASSERT_TRUE(fs::exists(oldFile));
    const wxString oldFolder = meeting->GetEventFolder();

    room.site.SetScriptLogin(kRoomId, "wrong code");
    meeting->AssignPassword("new-one");
    {
        LogCapture log;
        EXPECT_FALSE(meeting->SetPassword("old-one"));
    }
    EXPECT_TRUE(fs::exists(oldFile));
    EXPECT_EQ(meeting->GetEventFolder(), oldFolder);

    room.site.SetScriptLogin(kRoomId, kRoomCode);
    room.loginAsHost = false;
    EXPECT_FALSE(meeting->SetPassword("old-one"));
    EXPECT_TRUE(fs::exists(oldFile));
    meeting->AssignPassword("same");
    EXPECT_TRUE(meeting->SetPassword("same")) << "an unchanged password sends nothing";
}

// A stand-in for the room's stub that answers every request with reply.txt.
class ScriptReplyTest : public MeetingSiteTest {
protected:
    void SetUp() override
    {
        MeetingSiteTest::SetUp();
        fs::create_directories(site.Path("fake"));
        ASSERT_TRUE(WriteBytes(site.Path("fake/" + site.StubName()),
                               "<?php echo file_get_contents(__DIR__ . '/reply.txt');"));
        room.site.SetSiteUrl(Wide(site.Url("fake")));
    }
    void Reply(const std::string& text) { WriteBytes(site.Path("fake/reply.txt"), text); }
};

TEST_F(ScriptReplyTest, CreationAcceptsOkAtTheStartAndHostDataOnlyExactlyOk)
{
    struct Case {
        const char* reply;
        bool created;
        bool hostSet;
    };
    const Case cases[] = {
        {"OK", true, true},
        {"OK\nfolder made", true, false},
        {"xOK", false, false},
        {"ERROR: not authorized", false, false},
        {"OK ", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        Reply(c.reply);
        ProgramLogFile programLog;
        {
            LogCapture log;
            EXPECT_EQ(meeting->CreateOnSite(), c.created);
            if (!c.created) {
                // One message: the site's answer or refusal, then what could not be done.
                ASSERT_EQ(log.Errors().size(), 1u);
                const std::string& message = log.Errors()[0];
                EXPECT_EQ(message.rfind("The ", 0), 0u) << message;
                EXPECT_EQ(message.substr(message.rfind('\n') + 1), "Couldn't create the meeting's folder on the site.");
                EXPECT_NE(programLog.Text().find("returns an invalid response:\n" + std::string(c.reply)),
                          std::string::npos);
                // The room's code never reaches the log.
                EXPECT_EQ(programLog.Text().find(kRoomCode), std::string::npos) << programLog.Text();
            }
        }
        LogCapture log;
        EXPECT_EQ(meeting->SetHost("42"), c.hostSet);
    }
}

TEST_F(ScriptReplyTest, AFailedConnectionIsReportedWithoutTheRoomCode)
{
    room.site.SetSiteUrl(Wide("http://127.0.0.1:" + std::to_string(FreeLoopbackPort()) + "/room"));
    ScriptedSitePrompts declineResume({false});
    ProgramLogFile programLog;
    LogCapture log;
    EXPECT_FALSE(meeting->CreateOnSite());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0].rfind("Couldn't connect to the site '", 0), 0u) << log.Errors()[0];
    EXPECT_EQ(log.Errors()[0].find(kRoomCode), std::string::npos) << log.Errors()[0];
    EXPECT_EQ(programLog.Text().find(kRoomCode), std::string::npos) << programLog.Text();
    ASSERT_EQ(declineResume.questions.size(), 1u);
}

TEST_F(MeetingSiteTest, MeetingScriptsRefuseWhatTheyMustNotWrite)
{
    const std::string stub = std::string(kRoom) + "/" + site.StubName();
    const std::string good = "&id=" + std::string(kRoomId) + "&code=" + kRoomCode;
    struct Case {
        const char* name;
        std::string query;
    };
    const Case cases[] = {
        {"wrong code", "s=nnewmeeting&version=2.0.31.0&dir=nmeetings/mt1&ext=php&id=host1&code=bad"},
        {"no code", "s=nnewmeeting&version=2.0.31.0&dir=nmeetings/mt1&ext=php"},
        {"outside nmeetings", "s=nnewmeeting&version=2.0.31.0&dir=other/mt1&ext=php" + good},
        {"climbing out", "s=nnewmeeting&version=2.0.31.0&dir=nmeetings/../../mt1&ext=php" + good},
        {"not a meeting name", "s=nnewmeeting&version=2.0.31.0&dir=nmeetings/x1&ext=php" + good},
        {"extension with a dot", "s=nnewmeeting&version=2.0.31.0&dir=nmeetings/mt1&ext=php.x" + good},
        {"extension with a quote", "s=nnewmeeting&version=2.0.31.0&dir=nmeetings/mt1&ext=p%27hp" + good},
        {"long extension", "s=nnewmeeting&version=2.0.31.0&dir=nmeetings/mt1&ext=abcdefghi" + good},
        {"bad version", "s=nnewmeeting&version=2.0%27.1.0&dir=nmeetings/mt1&ext=php" + good},
        {"script as default page", "s=nnewmeeting&version=2.0.31.0&dir=nmeetings/mt1&ext=php&index=i.php" + good},
        {"host: wrong code", "s=nsethost&dir=nmeetings/mt1/&hostId=42&keyCode=1&id=host1&code=bad"},
        {"host: outside nmeetings", "s=nsethost&dir=../&hostId=42&keyCode=1" + good},
        {"host: quote in host id", "s=nsethost&dir=nmeetings/mt1/&hostId=4%272&keyCode=1" + good},
        {"host: key code not digits", "s=nsethost&dir=nmeetings/mt1/&hostId=42&keyCode=1a" + good},
        {"host: bad extension", "s=nsethost&dir=nmeetings/mt1/&hostId=42&keyCode=1&ext=a.b" + good},
    };
    // nsethost needs an existing meeting folder.
    fs::create_directories(site.Path(std::string(kRoom) + "/nmeetings/mt1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Fetch(stub + "?" + c.query).rfind("ERROR", 0), 0u);
    }
    EXPECT_FALSE(fs::exists(KeyedFile(site.Path(std::string(kRoom) + "/nmeetings/mt1"), "nmhost.php")));
    EXPECT_FALSE(fs::exists(site.Path(std::string(kRoom) + "/nmeetings/mt1/dravo.php")));
    EXPECT_FALSE(fs::exists(site.Path(std::string(kRoom) + "/other")));
    EXPECT_FALSE(fs::exists(site.Path("mt1")));
    EXPECT_EQ(Fetch(stub + "?s=nnewmeeting&version=2.0.31.0&dir=nmeetings/mt1&ext=php" + good), "OK");
}

}  // namespace
