// Many addresses of one subscriber flooding a running meeting, as an outsider
// with a /48 of IPv6 and two /24s of IPv4 would: the test runs the site and
// every client in a network namespace of its own whose loopback carries 400
// addresses of one /48, under PHP's built-in server and under Apache with
// mod_php. The flood takes no more than one client's part at each level of
// its networks: a newcomer still joins, and joined attendees still answer,
// raise their hand and chat.
#include "ScriptRequest.h"
#include "support/OwnNetwork.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

const char kMeeting[] = "room/nmeetings/mt1";
const std::string kKey = std::string("&key=") + kTestMeetingKey;
const int kAddresses = 400;

// An address of the flooding subscriber's /48 in its /64 number i (400 of
// them lie in two /56s), and a client of another subscriber.
std::string FloodAddress6(int i)
{
    char text[40];
    std::snprintf(text, sizeof text, "fd5e:ed00:a000:%x::1", i);
    return text;
}
const char kOtherSubscriber[] = "fd5e:ed00:b000::7";

int CountOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::vector<std::string> NamespaceAddresses()
{
    std::vector<std::string> addresses = {kOtherSubscriber};
    for (int i = 0; i < kAddresses; ++i) addresses.push_back(FloodAddress6(i));
    return addresses;
}

class MeetingFloodTest : public ::testing::TestWithParam<WebServer> {
protected:
    void SetUp() override
    {
        ASSERT_EQ("", network_.Error());
        ASSERT_TRUE(StartNamespaceSite(site, GetParam(), 8, kMeeting)) << site.Error();
        ASSERT_TRUE(WriteBytes(site.Path(std::string(kMeeting) + "/nmhost.php"),
                               MeetingHostScript("42", "$eventFolder='evt';")));
        fs::create_directories(site.Path(std::string(kMeeting) + "/evt"));
        ASSERT_TRUE(WriteBytes(site.Path(std::string(kMeeting) + "/evt/nevents.xml"), "<eventlist>\n</eventlist>\n"));
    }
    void TearDown() override { site.Stop(); }

    // The event script's address for the query, reached over IPv6 from an IPv6 client.
    std::string Script(const std::string& script, const std::string& query, const std::string& from) const
    {
        std::string url = site.Url(std::string(kMeeting) + "/" + site.StubName() + "?s=" + script + "&evtdir=evt&" + query);
        if (from.find(':') != std::string::npos) url = std::regex_replace(url, std::regex("127\\.0\\.0\\.1"), "[::1]");
        return url;
    }

    // One post from that address as the client of that name (its user agent); the reply.
    std::string Post(const std::string& from, const std::string& agent, const std::string& query,
                     const std::string& body = "") const
    {
        TempDir dir;
        WriteBytes(dir.File("body"), body);
        return Request(Script("npostevent", query, from),
                       {"--interface", from, "-A", agent, "-H", "Content-Type: application/octet-stream",
                        "--data-binary", "@" + dir.File("body")})
            .body;
    }

    // Every address posts the body under each of the queries ("<a>" in a
    // query stands for the address's number), the addresses side by side; how
    // many posts got each reply ("failed" for a transfer that failed).
    std::map<std::string, int> Flood(const std::vector<std::string>& addresses, const std::vector<std::string>& queries,
                                     const std::string& body) const
    {
        TempDir dir;
        WriteBytes(dir.File("body"), body);
        std::string config;
        for (size_t a = 0; a < addresses.size(); ++a) {
            if (a) config += "next\n";
            config += "interface = \"" + addresses[a] + "\"\nuser-agent = \"flood\"\nfail-with-body\n"
                      "header = \"Content-Type: application/octet-stream\"\n"
                      // An idle connection kept open would hold one of Apache's few workers.
                      "header = \"Connection: close\"\n"
                      "data-binary = \"@" + dir.File("body") + "\"\n";
            for (size_t q = 0; q < queries.size(); ++q)
                config += "url = \"" +
                          Script("npostevent", std::regex_replace(queries[q], std::regex("<a>"), std::to_string(a)),
                                 addresses[a]) +
                          "\"\noutput = \"" + dir.File(std::to_string(a) + "_" + std::to_string(q)) + "\"\n";
        }
        WriteBytes(dir.File("config"), config);
        // Replies go to a file each: side by side, curl would mix them on one output.
        RunCommand({"curl", "-s", "-g", "--parallel", "--parallel-max", "16", "-K", dir.File("config")});
        std::map<std::string, int> replies;
        for (size_t a = 0; a < addresses.size(); ++a)
            for (size_t q = 0; q < queries.size(); ++q) {
                const std::string file = dir.File(std::to_string(a) + "_" + std::to_string(q));
                const std::string reply = ReadBytes(file);
                ++replies[fs::exists(file) && (reply == "OK" || reply.rfind("ERROR: ", 0) == 0) ? reply : "failed"];
            }
        return replies;
    }

    OwnNetwork network_{NamespaceAddresses()};
    TestSite site;
};

INSTANTIATE_TEST_SUITE_P(Servers, MeetingFloodTest, ::testing::Values(WebServer::Php, WebServer::Apache),
                         [](const auto& info) { return std::string(WebServerName(info.param)); });

// 400 addresses of one /48 and 400 IPv4 addresses of two /24s join under as
// many ids as they may, chat in long and short lines and answer: each of
// the three networks counts as one client. Attendees of other networks
// still join, answer, raise their hands and chat, and the poll counts every
// answer that was taken.
TEST_P(MeetingFloodTest, ManyAddressesOfFewNetworksLockNoAttendeeOut)
{
    const std::string ann = "127.0.5.1";
    const std::string question = "<question id=\"5\" text=\"Q\"><choice text=\"a\"/><choice text=\"b\"/></question>";
    const std::string answer = "<answer questionid=\"5\" choice=\"1\"/>";
    ASSERT_EQ("OK", Post("127.0.0.1", "host program", "type=StartMeeting&from=42&id=1" + kKey));
    ASSERT_EQ("OK", Post("127.0.0.1", "host program", "type=SendQuestion&from=42&id=2" + kKey, question));
    // Ann joined and chatted ten lines before the flood (past her floor); Bob only joined.
    ASSERT_EQ("OK", Post(ann, "ann", "type=AddAttendee&from=ann&id=1", "<attendeeinfo fullname=\"Ann\"/>"));
    for (int line = 0; line < 10; ++line)
        ASSERT_EQ("OK", Post(ann, "ann", "type=SendMessage&from=ann&id=2", "<message>Line from Ann</message>"));
    ASSERT_EQ("OK", Post(kOtherSubscriber, "bob", "type=AddAttendee&from=bob&id=1", "<attendeeinfo fullname=\"Bob\"/>"));

    std::vector<std::string> v6, v4;
    for (int i = 0; i < kAddresses; ++i) {
        v6.push_back(FloodAddress6(i));
        v4.push_back("127.0." + std::to_string(1 + i % 2) + "." + std::to_string(1 + i / 2));
    }
    int answers = 0;
    for (const auto* flood : {&v6, &v4}) {
        const std::string tag = flood == &v6 ? "six" : "four";
        // 13 ids an address: either flood alone would fill the meeting's 5000 places.
        std::vector<std::string> joins;
        for (int id = 0; id < 13; ++id)
            joins.push_back("type=AddAttendee&from=" + tag + "<a>x" + std::to_string(id) + "&id=1");
        const auto joined = Flood(*flood, joins, "<attendeeinfo fullname=\"Flood\"/>");
        EXPECT_GE(joined.count("ERROR: too many attendees from this address")
                      ? joined.at("ERROR: too many attendees from this address") : 0,
                  13 * kAddresses - 2 * (5000 / 32))
            << tag;
        EXPECT_EQ(0, joined.count("failed")) << tag;
        EXPECT_EQ(0, joined.count("ERROR: too many attendees")) << tag;
        // Long lines, past any floor, and short ones.
        Flood(*flood, std::vector<std::string>(4, "type=SendMessage&from=" + tag + "<a>x0&id=3"),
              "<message>" + std::string(60000, 'f') + "</message>");
        Flood(*flood, std::vector<std::string>(10, "type=SendMessage&from=" + tag + "<a>x0&id=3"), "<message>f</message>");
        const auto answered = Flood(*flood, {"type=SendAnswer&from=" + tag + "<a>x0&id=4"}, answer);
        answers += answered.count("OK") ? answered.at("OK") : 0;
    }

    // A newcomer of another /24 and one of another /48 join, answer, raise their hands and chat;
    // Ann and Bob answer and raise their hands.
    const struct {
        std::string address, name;
        bool joins;
    } attendees[] = {{"127.0.9.9", "carl", true}, {"fd5e:ed00:b000::7", "dora", true}, {ann, "ann", false},
                     {kOtherSubscriber, "bob", false}};
    for (const auto& a : attendees) {
        SCOPED_TRACE(a.name);
        if (a.joins) {
            EXPECT_EQ("OK", Post(a.address, a.name, "type=AddAttendee&from=" + a.name + "&id=1",
                                 "<attendeeinfo fullname=\"" + a.name + "\"/>"));
        }
        EXPECT_EQ("OK", Post(a.address, a.name, "type=SendAnswer&from=" + a.name + "&id=2", answer));
        ++answers;
        EXPECT_EQ("OK", Post(a.address, a.name, "type=RaiseHand&from=" + a.name + "&id=3"));
        EXPECT_EQ("OK", Post(a.address, a.name, "type=SendMessage&from=" + a.name + "&id=4", "<message>hi</message>"));
    }
    EXPECT_EQ("total=" + std::to_string(answers) + "&a=0&b=" + std::to_string(answers) + "&c=0&d=0&e=0",
              Request(Script("ngetpolls", kKey.substr(1), "127.0.0.1")).body);

    // Each network held one client's part of the places.
    const std::string attendeeList = Request(Script("ngetattendees", "from=42" + kKey, "127.0.0.1")).body;
    EXPECT_LE(CountOf(attendeeList, "userid=\"six"), 5000 / 32);
    EXPECT_LE(CountOf(attendeeList, "userid=\"four"), 2 * (5000 / 32));
}


// The attendee state as some 160 /24s leave it that join 32 ids each with
// the longest card and user agent, every byte a quote (six bytes once
// escaped in XML): 4999 attendees, made from the state the host's start
// wrote. The index is made anew from it, as for a folder of an earlier version.
void FillWithLongCards(const std::string& stateFolder)
{
    const char* script = R"(
        $file = glob($argv[1] . '/nstate_*.json')[0];
        $state = json_decode(file_get_contents($file), true);
        $long = str_repeat('"', 256);
        $card = array_fill_keys(array('email', 'fullname', 'title', 'company', 'phone', 'ipphone', 'ipphoneID'), $long);
        for ($i = 0; $i < 4999; $i++) {
            $state['attendees'][] = array('userid' => 'f' . $i, 'ip' => '127.1.' . intdiv($i, 32) . '.7',
                'agent' => $long, 'start' => time(), 'end' => 0, 'present' => true, 'drawing' => false,
                'presenter' => false, 'hand' => false, 'card' => $card);
        }
        file_put_contents($file, json_encode($state));
        array_map('unlink', glob($argv[1] . '/nindex_*/head.json'));
    )";
    std::string out;
    ASSERT_EQ(0, RunCommand({"php", "-r", script, stateFolder}, &out)) << out;
}

// Attendees who fill the meeting with the longest cards, their every byte
// one that XML escapes, cost the host's list and the meeting's log six times
// their bytes: both still fit the memory a host's PHP allows (Debian's 128 MiB
// under Apache), so the host still gets his list, a newcomer's posts still
// go through and the host's end still writes the whole log.
TEST_P(MeetingFloodTest, AMeetingFullOfLongCardsStillServesItsHostAndAttendees)
{
    ASSERT_EQ("OK", Post("127.0.0.1", "host program", "type=StartMeeting&from=42&id=1" + kKey));
    FillWithLongCards(site.Path(std::string(kMeeting) + "/evt/nattendees"));

    const Reply list = Request(Script("ngetattendees", "from=42" + kKey, "127.0.0.1"));
    EXPECT_EQ(200, list.status);
    EXPECT_EQ(4999, CountOf(list.body, "<attendee "));
    EXPECT_TRUE(list.body.size() > 20 && list.body.substr(list.body.size() - 16) == "</attendeelist>\n");

    EXPECT_EQ("OK", Post("127.0.9.9", "carl", "type=AddAttendee&from=carl&id=2", "<attendeeinfo fullname=\"Carl\"/>"));
    EXPECT_EQ("OK", Post("127.0.9.9", "carl", "type=RaiseHand&from=carl&id=3"));
    EXPECT_EQ("OK", Post("127.0.0.1", "host program", "type=EndMeeting&from=42&id=4" + kKey));
    std::string log;
    for (const auto& entry : fs::directory_iterator(site.Path("room/nlogs")))
        if (entry.path().extension() == ".xml") log = ReadBytes(entry.path().string());
    EXPECT_EQ(5000, CountOf(log, "<attendee "));
    EXPECT_EQ(1, CountOf(log, "userid=\"carl\""));
    EXPECT_TRUE(log.size() > 20 && log.substr(log.size() - 8) == "</logs>\n");
}

}  // namespace
