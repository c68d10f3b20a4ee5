// Characters that XML does not allow, sent to every script that writes XML:
// each value is refused or its characters replaced, and every XML file the
// scripts wrote (event list, registrations, meeting log) and the attendee
// list they answer still parse. The site's scripts under PHP's built-in
// server, driven with curl.
#include "ScriptRequest.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

const char kMeeting[] = "room/nmeetings/mt1";
const std::string kKey = std::string("&key=") + kTestMeetingKey;
// U+FFFE and U+FFFF in UTF-8, a control character and a byte that starts no
// character; and what the scripts put for one.
const char kFffe[] = "\xEF\xBF\xBE";
const char kFfff[] = "\xEF\xBF\xBF";
const char kReplacement[] = "\xEF\xBF\xBD";

class ScriptXmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.Start(ScriptsOnly(WebServer::Php))) << site.Error();
        ASSERT_TRUE(site.MakeRoomFolder("room", "host1", "code1"));
        ASSERT_TRUE(site.WriteStub(kMeeting));
        ASSERT_TRUE(WriteBytes(Path("nmhost.php"), MeetingHostScript("42")));
        ASSERT_TRUE(WriteBytes(Path("nmeeting.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<meeting id=\"1\" "
                                                     "title=\"Plans\" hostname=\"Host\"><time start=\"1700000000\"/>"
                                                     "</meeting>"));
        fs::create_directories(Path("evt"));
        ASSERT_EQ("OK", Post("type=StartMeeting&from=42&id=1" + kKey));
    }

    std::string Path(const std::string& relative) const { return site.Path(std::string(kMeeting) + "/" + relative); }
    std::string Script(const std::string& script, const std::string& query) const
    {
        return site.Url(std::string(kMeeting) + "/" + site.StubName() + "?s=" + script + "&" + query);
    }
    std::string Post(const std::string& query, const std::string& body = "", const std::string& agent = "A") const
    {
        TempDir dir;
        WriteBytes(dir.File("body"), body);
        return Request(Script("npostevent", "evtdir=evt&" + query),
                       {"-A", agent, "--data-binary", "@" + dir.File("body")})
            .body;
    }
    // The XML files below the room that do not parse, with xmllint's reasons.
    std::string BrokenXmlFiles() const
    {
        std::string broken;
        for (const auto& entry : fs::recursive_directory_iterator(site.Path("room"))) {
            if (entry.path().extension() != ".xml") continue;
            std::string out;
            if (RunCommand({"xmllint", "--noout", entry.path().string()}, &out) != 0)
                broken += entry.path().string() + ": " + out + "\n";
        }
        return broken;
    }

    TestSite site;
};

TEST_F(ScriptXmlTest, ValuesOfEventsHoldOnlyXmlCharacters)
{
    const std::string card = "<attendeeinfo email=\"a@example.org\" fullname=\"Ann\"/>";
    const struct {
        const char* what;
        std::string query;
        std::string body;
        const char* reply;
    } posts[] = {
        {"sender's name U+FFFE", "type=SendMessage&from=a1&id=2&fromName=" + EncodeQueryValue(kFffe),
         "<message>m</message>",
         "ERROR: invalid fromName"},
        {"sender U+FFFF", "type=SendMessage&from=a" + EncodeQueryValue(kFfff) + "&id=2", "<message>m</message>",
         "ERROR: invalid from"},
        {"addressee U+FFFE", "type=SendMessage&from=a1&id=2&to=" + EncodeQueryValue(kFffe), "<message>m</message>",
         "ERROR: invalid to"},
        {"host's name U+FFFF", "type=SendMessage&from=42&id=2&fromName=H" + EncodeQueryValue(kFfff) + kKey,
         "<message>m</message>", "ERROR: invalid fromName"},
        {"name of broken UTF-8", "type=SendMessage&from=a1&id=2&fromName=%C3", "<message>m</message>",
         "ERROR: invalid fromName"},
        {"name with a control character", "type=SendMessage&from=a1&id=2&fromName=a%01b", "<message>m</message>",
         "ERROR: invalid fromName"},
        {"message text U+FFFE", "type=SendMessage&from=a1&id=2", std::string("<message>") + kFffe + "</message>",
         "ERROR: invalid event body"},
        {"message text as a reference", "type=SendMessage&from=a1&id=2", "<message>&#xFFFF;</message>",
         "ERROR: invalid event body"},
        {"card field with a control reference", "type=AddAttendee&from=a1&id=2",
         "<attendeeinfo email=\"a@example.org\" fullname=\"A&#1;\"/>", "ERROR: invalid event body"},
        // What XML allows passes: a character beyond the basic plane, tabs in text.
        {"name beyond the basic plane",
         "type=SendMessage&from=a1&id=3&fromName=" + EncodeQueryValue("\xF0\x9F\x98\x80"),
         "<message>a\tb</message>", "OK"},
        {"card", "type=AddAttendee&from=a1&id=4&fromName=Ann", card, "OK"},
    };
    for (const auto& p : posts) EXPECT_EQ(p.reply, Post(p.query, p.body)) << p.what;
    // The attendee's user agent, which the attendee list shows, may be anything.
    EXPECT_EQ("OK", Post("type=AddAttendee&from=a2&id=5", card, std::string("Agent") + kFffe + "\x01"));
    TempDir dir;
    const std::string attendees = Request(Script("ngetattendees", "evtdir=evt&from=42" + kKey)).body;
    ASSERT_TRUE(WriteBytes(dir.File("attendees.xml"), attendees));
    std::string out;
    EXPECT_EQ(0, RunCommand({"xmllint", "--noout", dir.File("attendees.xml")}, &out)) << out << attendees;
    EXPECT_NE(std::string::npos, attendees.find(std::string("Agent") + kReplacement)) << attendees;
    EXPECT_EQ("OK", Post("type=EndMeeting&from=42&id=6" + kKey));

    // Start, the message, the two cards and the end.
    const std::string list = ReadBytes(Path("evt/nevents.xml"));
    size_t events = 0;
    for (size_t at = list.find("<event "); at != std::string::npos; at = list.find("<event ", at + 1)) ++events;
    EXPECT_EQ(5u, events) << list;
    EXPECT_EQ("", BrokenXmlFiles());
    EXPECT_TRUE(fs::is_directory(site.Path("room/nlogs")));
}

TEST_F(ScriptXmlTest, RegistrationsHoldOnlyXmlCharacters)
{
    const struct {
        const char* field;
        std::string value;
        const char* stored;  // as the list holds it
    } fields[] = {
        {"fullname", std::string("Ann") + kFffe, "Ann\xEF\xBF\xBD"},
        {"email", std::string("ann") + kFfff + "@example.org", "ann\xEF\xBF\xBD@example.org"},
        {"company", "A\x01" "B", "A B"},
        {"title", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    std::vector<std::string> argv;
    for (const auto& f : fields) argv.insert(argv.end(), {"--data-urlencode", std::string(f.field) + "=" + f.value});
    EXPECT_EQ(200, Request(Script("nregister", ""), argv).status);
    EXPECT_EQ("", BrokenXmlFiles());
    const auto registrations = [&] {
        for (const auto& entry : fs::directory_iterator(Path("nregistrations")))
            if (entry.path().extension() == ".xml") return ReadBytes(entry.path().string());
        return std::string();
    };
    const std::string list = registrations();
    for (const auto& f : fields)
        EXPECT_NE(std::string::npos, list.find(std::string(f.field) + "=\"" + f.stored + "\""))
            << f.field << "\n" << list;

    // Broken UTF-8 is refused and nothing is stored.
    EXPECT_EQ(400, Request(Script("nregister", ""), {"--data", "fullname=%C3&email=b%40example.org"}).status);
    EXPECT_EQ(list, registrations());
}

}  // namespace
