// The event script on its own, driven with curl as any client could, under
// PHP's built-in server and under Apache: what it refuses, how it extends
// lists it did not write, and many writers at once.
#include "EventTestText.h"
#include "net/ScriptRequest.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testsupport;

namespace {

// Posts body (read from a file, sent as it is) to url, with the secrets of
// its query in the body as the program sends them; the reply body.
std::string PostEvent(const std::string& url, const std::string& body)
{
    // The body goes through a file, which also lets the body of more than 1 MiB in the refusal
    // test through: Linux does not accept a single argument of that length.
    TempDir dir;
    WriteBytes(dir.File("body"), body);
    std::string reply;
    // The explicit content type replaces curl's form default, under which PHP would parse the body
    // as form fields. With -g curl takes brackets and braces in the URL literally. curl's exit
    // code is not looked at, so a failed transfer shows only as a reply that differs from the
    // expected one.
    RunCurl({"curl", "-s", "-g", "-H", "Content-Type: application/octet-stream", "--data-binary",
                "@" + dir.File("body"), url},
               &reply);
    return reply;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int CountOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

const std::string kKey = std::string("&key=") + kTestMeetingKey;

// Each test of this fixture runs once per web server, with a site of its own.
class EventScriptTest : public ::testing::TestWithParam<WebServer> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.Start(ScriptsOnly(GetParam()))) << site.Error();
        // Both folders get the stub, but only mt1 gets a host script below. That leaves mt2 as the
        // folder where the script finds no meeting running.
        for (const char* meeting : {"mt1", "mt2"}) ASSERT_TRUE(site.WriteStub(meeting));
        // Makes 42 the host and 43 the presenter. Other sender ids in these tests stand for plain
        // attendees or strangers.
        ASSERT_TRUE(WriteBytes(site.Path("mt1/nmhost.php"), MeetingHostScript("42", "$presenters='43';")));
    }

    // The query is appended straight after an ampersand, so callers pass it without a leading one.
    std::string Url(const std::string& query, const std::string& meeting = "mt1") const
    {
        return site.Url(meeting + "/" + site.StubName() + "?s=npostevent&" + query);
    }
    std::string List(const std::string& folder = "evt") const { return ReadBytes(site.Path("mt1/" + folder + "/nevents.xml")); }

    TestSite site;
};

INSTANTIATE_TEST_SUITE_P(Servers, EventScriptTest, ::testing::Values(WebServer::Php, WebServer::Apache),
                         [](const auto& info) { return std::string(WebServerName(info.param)); });

TEST_P(EventScriptTest, RefusesWhatItMustNotStore)
{
    // An accepted post first, so that the list exists and the refusals below are compared with
    // real content instead of a missing file.
    ASSERT_EQ("OK", PostEvent(Url("evtdir=evt&type=StartMeeting&from=42&id=1" + kKey), ""));
    const std::string before = List();
    // One byte more than 1 MiB (1024 * 1024 + 1). It is all blanks, so it is no valid event
    // either; the expected reply shows that the size is what gets reported.
    const std::string big(1048577, ' ');
    // The senders 420 and 4 share digits with the host's 42, so comparing ids by prefix or
    // substring would let them in. Sender 99 may send messages without a key, which is why his bad
    // bodies are answered as invalid and not as unauthorized.
    const struct {
        std::string query;
        std::string body;
        std::string reply;
        std::string meeting = "mt1";
    } cases[] = {
        {"evtdir=evt&type=SendMessage&from=42&id=1", "<message>hi</message>", "ERROR: no meeting is running", "mt2"},
        {"evtdir=evt&type=StartMeeting&from=99&id=1", "", "ERROR: not authorized"},
        {"evtdir=evt&type=SendSlide&from=99&id=1", "<slide/>", "ERROR: not authorized"},
        {"evtdir=evt&type=AllowPresenting&from=4&to=99&id=1", "", "ERROR: not authorized"},
        {"evtdir=evt&type=SetView&from=420&id=1", "<setView scale=\"1\"/>", "ERROR: not authorized"},
        {"evtdir=evt&type=SendMessage&from=&id=1", "<message>hi</message>", "ERROR: not authorized"},
        {"evtdir=evt&type=SendMessage&id=1", "<message>hi</message>", "ERROR: not authorized"},
        {"evtdir=evt&type=SendMessage&from=99&id=1", "<message>hi", "ERROR: invalid event body"},
        {"evtdir=evt&type=SendMessage&from=99&id=1", "<message/><message/>", "ERROR: invalid event body"},
        {"evtdir=evt&type=SendMessage&from=99&id=1", "just text", "ERROR: invalid event body"},
        {"evtdir=evt&type=SendMessage&from=99&id=1",
         "<!DOCTYPE m [<!ENTITY e \"x\">]><message>&e;</message>", "ERROR: invalid event body"},
        {"evtdir=evt&type=SendMessage&from=99&id=1", "<message>\xFF</message>", "ERROR: invalid event body"},
        {"evtdir=evt&type=SendMessage&from=99&id=1", big, "ERROR: event too large"},
        {"evtdir=..&type=SendMessage&from=99&id=1", "", "ERROR: invalid name"},
        {"evtdir=.&type=SendMessage&from=99&id=1", "", "ERROR: invalid name"},
        {"evtdir=evt/../x&type=SendMessage&from=99&id=1", "", "ERROR: invalid name"},
        {"evtdir=/tmp&type=SendMessage&from=99&id=1", "", "ERROR: invalid name"},
        {"evtdir=evt%0A&type=SendMessage&from=99&id=1", "", "ERROR: invalid name"},
        {"evtdir=&type=SendMessage&from=99&id=1", "", "ERROR: invalid name"},
        {"evtdir=evt&type=Send%26Message&from=99&id=1", "", "ERROR: invalid type"},
        {"evtdir=evt&type=SendMessage&from=99&id=1x", "", "ERROR: invalid id"},
        {"evtdir=evt&type=SendMessage&from=99&id=1&fromName=a%01b", "", "ERROR: invalid fromName"},
        {"evtdir=evt&type=SendMessage&from=99%FF&id=1", "", "ERROR: invalid from"},
    };
    for (const auto& c : cases) {
        const std::string reply = PostEvent(Url(c.query, c.meeting), c.body);
        // Cutting the body to 60 characters keeps the oversized one out of a failure message.
        EXPECT_EQ(c.reply, reply) << c.query << " " << c.body.substr(0, 60);
    }
    // One comparison after the loop covers all the cases: a single stored event or changed byte
    // would show here.
    EXPECT_EQ(before, List());
    // The refused post must not even create the event folder.
    EXPECT_FALSE(FileExists(site.Path("mt2/evt")));

    // An event folder that is a link leading out of the site is not written through.
    TempDir outside;
    // The name "out" is well formed, so only resolving the link can reveal that the folder lies
    // elsewhere.
    std::filesystem::create_symlink(outside.Path(), site.Path("mt1/out"));
    EXPECT_EQ("ERROR: path leads out of the site folder",
              PostEvent(Url("evtdir=out&type=SendMessage&from=42&id=1" + kKey), "<message>hi</message>"));
    // The same link without the key gets the reply for a folder with no meeting, not the one that
    // tells about the path.
    EXPECT_EQ("ERROR: no meeting is running",
              PostEvent(Url("evtdir=out&type=SendMessage&from=99&id=1"), "<message>hi</message>"));
    EXPECT_FALSE(FileExists(outside.File("nevents.xml")));
    // Where the dotted names of the table could have ended up: "evt/../x" below mt1 resolves to
    // mt1/x.
    EXPECT_FALSE(FileExists(site.Path("x")));
    EXPECT_FALSE(FileExists(site.Path("mt1/x")));
}

TEST_P(EventScriptTest, ExtendsListsItDidNotWriteAndLeavesDamagedOnesAlone)
{
    namespace fs = std::filesystem;
    fs::create_directories(site.Path("mt1/saved"));
    fs::create_directories(site.Path("mt1/edited"));
    fs::create_directories(site.Path("mt1/cut"));
    // As the program saves an empty list, and an edited one with trailing blanks.
    WriteBytes(site.Path("mt1/saved/nevents.xml"), "<eventlist/>\n");
    const std::string edited = "<eventlist>\n\t<event time=\"1\" type=\"StartMeeting\" id=\"2\"/>\n</eventlist>  \n\n";
    WriteBytes(site.Path("mt1/edited/nevents.xml"), edited);
    // Breaks off inside the second event's tag, so there is no closing eventlist tag to insert
    // before.
    const std::string cut = "<eventlist>\n\t<event time=\"1\" type=\"StartMeeting\" id=\"2\"/>\n\t<event ti";
    WriteBytes(site.Path("mt1/cut/nevents.xml"), cut);

    for (const char* folder : {"saved", "edited"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ("OK", PostEvent(Url(std::string("evtdir=") + folder + "&type=SendMessage&from=43&id=5" + kKey),
                                  "<message>a &amp; b</message>"));
        const std::string list = List(folder);
        std::string lint;
        EXPECT_TRUE(eventtest::XmllintAccepts(list, &lint)) << lint << list;
        EXPECT_EQ(1, CountOf(list, "<message>a &amp; b</message>")) << list;
        // The closing tag has 12 characters and the line feed makes 13, so the last match must
        // start 13 from the end. The blanks that followed the edited list are therefore gone.
        EXPECT_EQ(list.size() - 13, list.rfind("</eventlist>\n")) << list;
    }
    // Everything before the old closing tag must still open the file byte for byte, so the script
    // adds to the list and does not reformat it.
    EXPECT_EQ(0u, List("edited").find(edited.substr(0, edited.find("</eventlist>"))));

    EXPECT_EQ("ERROR: the event list is damaged",
              PostEvent(Url("evtdir=cut&type=SendMessage&from=43&id=5" + kKey), "<message/>"));
    EXPECT_EQ(cut, List("cut"));
}

TEST_P(EventScriptTest, ManyWritersAtOnceLoseNothing)
{
    // Under PHP's built-in server a second server on the same site with
    // several workers, so that posts really run side by side; Apache has its own.
    const int port = FreeLoopbackPort();
    ChildProcess server;
    std::string base = site.Url("");
    // Without the worker setting PHP's built-in server handles one request at a time, and the
    // posts would queue up instead of competing for the list.
    if (GetParam() == WebServer::Php) {
        ASSERT_TRUE(server.Start({"php", "-S", "127.0.0.1:" + std::to_string(port), "-t", site.Root()}, site.Root(),
                                 {"PHP_CLI_SERVER_WORKERS=8"}));
        ASSERT_TRUE(WaitForPort(port));
        base = "http://127.0.0.1:" + std::to_string(port) + "/";
    }
    // This goes through the site's first server; both serve the same folder. The id -1 lies
    // outside the clients' ids, so it cannot disturb the counts at the end.
    ASSERT_EQ("OK", PostEvent(Url("evtdir=evt&type=StartMeeting&from=42&id=-1" + kKey), ""));
    // Each client posts as an attendee of his own, from an address of his own.
    const auto url = [&](int client) {
        // Client 3 posts as attendee 93. None of these ids is the host's or the presenter's, so
        // the posts need no key.
        return base + "mt1/" + site.StubName() + "?s=npostevent&evtdir=evt&type=SendMessage&from=9" +
               std::to_string(client) + "&id=";
    };
    const int kClients = 8, kPosts = 25;
    std::vector<std::unique_ptr<ChildProcess>> clients;
    TempDir dir;
    WriteBytes(dir.File("body"), "<message>same length text</message>");
    for (int c = 0; c < kClients; ++c) {
        std::vector<std::string> argv = {"curl", "-s", "-g", "--interface", "127.0.0." + std::to_string(10 + c),
                                         "--data-binary", "@" + dir.File("body")};
        // One curl process sends its 25 posts one after another, so the competition is between
        // clients. Ids stay distinct as long as a client makes at most 1000 posts: client 3, post
        // 7 is 3007.
        for (int p = 0; p < kPosts; ++p) argv.push_back(url(c) + std::to_string(c * 1000 + p));
        clients.push_back(std::make_unique<ChildProcess>());
        // Nothing waits here, so all clients are started before the first one is waited for.
        ASSERT_TRUE(clients.back()->Start(argv));
    }
    for (auto& client : clients) {
        EXPECT_EQ(0, client->Wait(std::chrono::seconds(120)));
        // curl writes the replies without a separator, so 25 successes read as "OK" 25 times in a
        // row, and one error text anywhere breaks the match.
        std::string replies;
        for (int p = 0; p < kPosts; ++p) replies += "OK";
        EXPECT_EQ(replies, client->Output());
    }
    const std::string list = List();
    std::string lint;
    ASSERT_TRUE(eventtest::XmllintAccepts(list, &lint)) << lint;
    EXPECT_EQ(kClients * kPosts, CountOf(list, "<message>same length text</message>"));
    // The total alone could hide one lost and one doubled event, so each id is checked by itself.
    // The quotes keep id 3 from matching 3000.
    for (int c = 0; c < kClients; ++c)
        for (int p = 0; p < kPosts; ++p)
            EXPECT_EQ(1, CountOf(list, "id=\"" + std::to_string(c * 1000 + p) + "\"")) << c << " " << p;
}

}  // namespace
