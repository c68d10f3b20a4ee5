// The scripts of a live meeting's end and of the host's page, under the PHP
// built-in server and under Apache: the recording copied by nsave and every refusal, the host
// page's title, its stub written with the host script, and the host's
// viewer parameter files kept private.
#include "ScriptRequest.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <filesystem>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// Writes a file, making its folders first.
void Write(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(WriteBytes(path, bytes)) << path;
}

const char kEvents[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<eventlist><event time=\"1700000000\" "
                       "type=\"StartMeeting\" id=\"1\" from=\"42\"/></eventlist>";

std::string MeetingRecord(const std::string& status, const std::string& title)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<meeting version=\"2.0.31.0\" id=\"16\" status=\"" + status +
           "\" title=\"" + title + "\"/>";
}

class RecordingScriptsTest : public ::testing::TestWithParam<WebServer> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.Start(ScriptsOnly(GetParam()))) << site.Error();
        ASSERT_TRUE(site.MakeRoomFolder("room", "host1", "code1"));
        // The running meeting mt10: host script, event folder with its
        // list, media, audio pieces and the attendees' state.
        ASSERT_TRUE(site.WriteStub(Meeting("mt10")));
        Write(Path("mt10/nmhost.php"), MeetingHostScript("42"));
        Write(Path("mt10/nmeeting.xml"), MeetingRecord("started", "Plans &amp; Goals"));
        Write(Path("mt10/evt7/nevents.xml"), kEvents);
        Write(Path("mt10/evt7/nframes/0001k.swf"), "FWS");
        Write(Path("mt10/evt7/nmedia/0000000000000002.mp3"), "second");
        Write(Path("mt10/evt7/nmedia/0000000000000001.mp3"), "first-");
        Write(Path("mt10/evt7/nattendees/nstate_ab.json"), "{}");
        Write(Path("mt10/nregistrations/nreg_0123456789abcdef.xml"), "<registrationlist/>");
        // A fresh recording, a stopped meeting, a recording that has events, a link out.
        Write(Path("mt20/nmeeting.xml"), MeetingRecord("recorded", "Plans Recording"));
        Write(Path("mt30/nmeeting.xml"), MeetingRecord("stopped", "Other"));
        Write(Path("mt40/nmeeting.xml"), MeetingRecord("recorded", "Old Recording"));
        Write(Path("mt40/evt7/nevents.xml"), kEvents);
        Write(outside.File("mt50/nmeeting.xml"), MeetingRecord("recorded", "Elsewhere"));
        fs::create_symlink(outside.File("mt50"), Path("mt50"));
    }
    static std::string Meeting(const std::string& folder) { return "room/nmeetings/" + folder; }
    std::string Path(const std::string& relative) const { return site.Path("room/nmeetings/" + relative); }
    // The recording request, with the meeting's key unless the query names one.
    std::string Save(const std::string& query) const
    {
        const std::string key = query.find("key=") == std::string::npos ? std::string("&key=") + kTestMeetingKey : "";
        return site.Url(Meeting("mt10") + "/" + site.StubName() + "?s=nsave&" + query + key);
    }

    TestSite site;
    TempDir outside;
};

INSTANTIATE_TEST_SUITE_P(Servers, RecordingScriptsTest, ::testing::Values(WebServer::Php, WebServer::Apache),
                         [](const auto& info) { return std::string(WebServerName(info.param)); });

TEST_P(RecordingScriptsTest, OnlyTheHostMakesARecordingAndOnlyIntoAFreshOneBesideTheMeeting)
{
    const struct {
        const char* query;
        const char* reply;
    } cases[] = {
        {"evtdir=evt7&from=43&to=mt20", "ERROR: not authorized"},
        {"evtdir=evt7&from=&to=mt20", "ERROR: not authorized"},
        // The host's id is public: the meeting's key is the host's authority.
        {"evtdir=evt7&from=42&to=mt20&key=", "ERROR: not authorized"},
        {"evtdir=evt7&from=42&to=mt20&key=3141592653589793238462643383279502884198", "ERROR: not authorized"},
        // A folder of personal data is never the copy source.
        {"evtdir=nregistrations&from=42&to=mt20", "ERROR: invalid event folder"},
        {"evtdir=NRegistrations.&from=42&to=mt20", "ERROR: invalid event folder"},
        {"evtdir=nattendees&from=42&to=mt20", "ERROR: invalid event folder"},
        {"evtdir=evt7&from=42&to=mt30", "ERROR: recording not found"},
        {"evtdir=evt7&from=42&to=mt40", "ERROR: the recording is not empty"},
        {"evtdir=evt7&from=42&to=mt50", "ERROR: recording not found"},
        {"evtdir=evt7&from=42&to=mt10", "ERROR: invalid recording folder"},
        {"evtdir=evt7&from=42&to=../mt20", "ERROR: invalid recording folder"},
        {"evtdir=evt7&from=42&to=mt99", "ERROR: recording not found"},
        {"evtdir=..&from=42&to=mt20", "ERROR: invalid event folder"},
        {"evtdir=evt7%2F..&from=42&to=mt20", "ERROR: invalid event folder"},
        {"evtdir=evt8&from=42&to=mt20", "ERROR: event folder not found"},
    };
    for (const auto& c : cases) {
        const Reply r = Request(Save(c.query));
        EXPECT_EQ(r.body, c.reply) << c.query;
    }
    EXPECT_FALSE(fs::exists(Path("mt20/evt7"))) << "nothing was copied";
    EXPECT_FALSE(fs::exists(Path("mt20/nregistrations")));
    EXPECT_FALSE(fs::exists(outside.File("mt50/evt7")));

    fs::remove(KeyedFile(Path("mt10"), "nmhost.php"));
    EXPECT_EQ(Request(Save("evtdir=evt7&from=42&to=mt20")).body, "ERROR: no meeting is running");
}

TEST_P(RecordingScriptsTest, TheRecordingGetsTheEventsTheMediaAndOneAudioFile)
{
    const Reply r = Request(Save("evtdir=evt7&from=42&to=mt20"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "OK");
    EXPECT_EQ(ReadBytes(Path("mt20/evt7/nevents.xml")), kEvents);
    EXPECT_EQ(ReadBytes(Path("mt20/evt7/nframes/0001k.swf")), "FWS");
    // The pieces joined in name order, not copied one by one.
    EXPECT_EQ(ReadBytes(Path("mt20/evt7/naudio.mp3")), "first-second");
    EXPECT_FALSE(fs::exists(Path("mt20/evt7/nmedia/0000000000000001.mp3")));
    EXPECT_FALSE(fs::exists(Path("mt20/evt7/nattendees"))) << "the attendees' state stays behind";
    // A second save into the same recording is refused.
    EXPECT_EQ(Request(Save("evtdir=evt7&from=42&to=mt20")).body, "ERROR: the recording is not empty");
}

TEST_P(RecordingScriptsTest, TheHostPageIsNamedByMeetingAndHostAndItsParametersStayPrivate)
{
    // The host script's registration writes the page's stub.
    const std::string stub = Path("mt10/nhost.php");
    fs::remove(KeyedFile(Path("mt10"), "nmhost.php"));
    const Reply set = Request(site.Url("room/" + site.StubName() +
                                       "?s=nsethost&dir=nmeetings/mt10/&hostId=42&keyCode=" +
                                       kTestMeetingKey + "&id=host1&code=code1"));
    ASSERT_EQ(set.body, "OK");
    ASSERT_TRUE(fs::exists(stub));

    Write(Path("mt10/var0123456789abcdef0123456789abcdef.inf"),
               "BaseDir=x/&MyID=42&MyName=Ada&Password=secret&FrameCount=10");
    const Reply page = Request(site.Url(Meeting("mt10") + "/nhost.php?vars=var0123456789abcdef0123456789abcdef.inf"));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<title>Plans &amp; Goals - 42</title>"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("viewer is not included"), std::string::npos);
    EXPECT_EQ(page.body.find("secret"), std::string::npos);
    // The program names the file after "#", which reaches no server: the
    // page names the host of the running meeting.
    const Reply named = Request(site.Url(Meeting("mt10") + "/nhost.php"));
    EXPECT_EQ(named.status, 200);
    EXPECT_NE(named.body.find("<title>Plans &amp; Goals - 42</title>"), std::string::npos) << named.body;
    for (const char* vars : {"../nmhost.php", "nparams.inf", "var12.txt", "varzz.inf"})
        EXPECT_EQ(Request(site.Url(Meeting("mt10") + "/nhost.php?vars=" + vars)).status, 404) << vars;

    // The file service neither serves nor lists the parameter file.
    const std::string nftp = site.Url(site.StubName() + "?s=nftp&");
    EXPECT_EQ(Request(nftp + "cmd=get&arg1=room/nmeetings/mt10/var0123456789abcdef0123456789abcdef.inf").status, 404);
    const Reply list = Request(nftp + "cmd=listdir&arg1=room/nmeetings/mt10&arg2=&arg3=0");
    EXPECT_EQ(list.body.find("var0123"), std::string::npos) << list.body;
    EXPECT_NE(list.body.find("nmeeting.xml"), std::string::npos) << list.body;
}

}  // namespace
