// Who may do what in a live meeting, driven with curl as an outsider would,
// under PHP's built-in server and under Apache with mod_php: the host's key,
// attendees who speak only for themselves, personal data kept out of the
// public event list, private folders never used as event folders, the bounds
// of an event list, what a web server serves by name, and registrations
// deleted on the site.
#include "ScriptRequest.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

const char kMeeting[] = "room/nmeetings/mt1";
const std::string kKey = std::string("&key=") + kTestMeetingKey;

const char kCard[] = "<attendeeinfo email=\"ann@example.org\" fullname=\"Ann &amp; Co\" title=\"Boss\" "
                     "company=\"Acme\" phone=\"+1 555 0100\" ipphone=\"\" ipphoneID=\"\"/>";

void Write(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(WriteBytes(path, bytes)) << path;
}

std::string Repeat(const std::string& text, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

int CountOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The status line, every header but the date, and the body of the reply to
// a GET ("-i") or a HEAD ("-I") of the URL.
std::string Answer(const std::string& url, const char* how)
{
    std::string out;
    RunCommand({"curl", "-s", how, "-g", url}, &out);
    return std::regex_replace(out, std::regex("Date: [^\r\n]*\r\n"), "");
}

// The meeting's password file "pas<sum>.php" answers a direct GET and HEAD
// exactly as a missing file of such a name does, and an outsider who asks
// for every sum around it learns no folder from any reply.
void ExpectPasswordFileAnswersAsMissing(const TestSite& site, int sum)
{
    const std::string folder = site.Url(std::string(kMeeting) + "/");
    // PHP's built-in server names the address in its page: the missing file's
    // name is as long, and its answer is read with the name asked for.
    const std::string name = "pas" + std::to_string(sum);
    const std::string missingName = "pas" + std::string(name.size() - 3, '9');
    for (const std::string& rest : {std::string(".php"), std::string(".php?a=%3Cb%3E&c='d'&e=&amp;"),
                                    std::string(".php/x")}) {
        // PHP's built-in server answers these methods for a missing file with 405.
        for (const char* how : {"-i", "-I", "-iXPUT", "-iXDELETE", "-iXPATCH"}) {
            SCOPED_TRACE(rest + " " + how);
            const std::string missing = Answer(folder + missingName + rest, how);
            EXPECT_NE(std::string::npos, missing.find(" 40")) << missing;
            EXPECT_EQ(std::regex_replace(missing, std::regex(missingName), name), Answer(folder + name + rest, how));
        }
    }
    const std::string status = std::to_string(Request(folder + missingName + ".php").status);
    std::string sweep;
    RunCommand({"curl", "-s", "-i", "-w", "\n@status=%{http_code}\n",
                folder + "pas[" + std::to_string(sum - 200) + "-" + std::to_string(sum + 200) + "].php"},
               &sweep);
    EXPECT_EQ(401, CountOf(sweep, "@status=" + status + "\n"));
    for (const char* told : {"dir=", "evt_", "salt=", "<?php"}) EXPECT_EQ(std::string::npos, sweep.find(told)) << told;
}

class MeetingAuthorityTest : public ::testing::TestWithParam<WebServer> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.Start(ScriptsOnly(GetParam()))) << site.Error();
        ASSERT_TRUE(site.MakeRoomFolder("room", "host1", "code1"));
        ASSERT_TRUE(site.WriteStub(kMeeting));
        Write(Path("nmhost.php"), MeetingHostScript("42"));
        Write(Path("nmeeting.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<meeting version=\"2.0.31.0\" "
                                    "id=\"1\" title=\"Plans\" hostname=\"Host\"><time start=\"1700000000\"/></meeting>");
        // The event list that the host's program started.
        Write(Path("evt/nevents.xml"), "<eventlist>\n</eventlist>\n");
    }

    std::string Path(const std::string& relative) const { return site.Path(std::string(kMeeting) + "/" + relative); }
    std::string Script(const std::string& script, const std::string& query) const
    {
        return site.Url(std::string(kMeeting) + "/" + site.StubName() + "?s=" + script + "&" + query);
    }

    // Posts an event as the client with that user agent, from that loopback
    // address (the server listens on 127.0.0.1; every 127.x address reaches it); the reply body.
    std::string Post(const std::string& query, const std::string& body = "", const std::string& agent = "A",
                     const std::string& address = "127.0.0.1") const
    {
        TempDir dir;
        WriteBytes(dir.File("body"), body);
        return Request(Script("npostevent", query),
                       {"--interface", address, "-A", agent, "-H", "Content-Type: application/octet-stream",
                        "--data-binary", "@" + dir.File("body")})
            .body;
    }

    // Posts of one client, one after the other: the query with "&id=<i>" for
    // i in 0..count-1, and "<i>" in the query replaced by i. The replies in a row.
    std::string PostMany(const std::string& query, int count, const std::string& agent = "A",
                         const std::string& body = "<message>hi</message>",
                         const std::string& address = "127.0.0.1") const
    {
        TempDir dir;
        WriteBytes(dir.File("body"), body);
        std::vector<std::string> argv = {"curl", "-s",          "-g", "--interface", address,
                                         "-A",   agent,         "--data-binary", "@" + dir.File("body")};
        for (int i = 0; i < count; ++i)
            argv.push_back(Script("npostevent", std::regex_replace(query, std::regex("<i>"), std::to_string(i)) +
                                                    "&id=" + std::to_string(i)));
        std::string out;
        RunCurl(argv, &out);
        return out;
    }

    std::string List(const std::string& folder = "evt") const { return ReadBytes(Path(folder + "/nevents.xml")); }
    std::string Attendees() const { return Request(Script("ngetattendees", "evtdir=evt&from=42" + kKey)).body; }
    std::string Register(const std::string& name, const std::string& email) const
    {
        return std::to_string(Request(Script("nregister", ""), {"--data-urlencode", "fullname=" + name,
                                                               "--data-urlencode", "email=" + email})
                                  .status);
    }

    // Registrations of one client address, one after the other, each with the
    // extra form fields given (a file of "name=value&..."); the statuses in a row.
    std::string RegisterFrom(const std::string& address, int count, const std::string& extraFields = {}) const
    {
        std::vector<std::string> argv = {"curl", "-s", "-g", "--interface", address};
        for (int i = 0; i < count; ++i) {
            if (i) argv.push_back("--next");
            argv.insert(argv.end(), {"-o", "/dev/null", "-w", "%{http_code}\n", "--interface", address,
                                     "--data-urlencode", "fullname=Person " + std::to_string(i), "--data-urlencode",
                                     "email=p" + std::to_string(i) + "@example.org"});
            if (!extraFields.empty()) argv.insert(argv.end(), {"--data-binary", "@" + extraFields});
            argv.push_back(Script("nregister", ""));
        }
        std::string out;
        RunCommand(argv, &out);
        return out;
    }

    TestSite site;
};

INSTANTIATE_TEST_SUITE_P(Servers, MeetingAuthorityTest, ::testing::Values(WebServer::Php, WebServer::Apache),
                         [](const auto& info) { return std::string(WebServerName(info.param)); });

TEST_P(MeetingAuthorityTest, TheHostsRequestsNeedTheMeetingsKeyAndNeverShowIt)
{
    const std::string wrong = "&key=3141592653589793238462643383279502884198";
    const struct {
        std::string query;
        std::string reply;
    } posts[] = {
        // The host's id is public in the event list: alone it authorises nothing.
        {"evtdir=evt&type=StartMeeting&from=42&id=1", "ERROR: not authorized"},
        {"evtdir=evt&type=StartMeeting&from=42&id=1" + wrong, "ERROR: not authorized"},
        {"evtdir=evt&type=StartMeeting&from=42&id=1&key=", "ERROR: not authorized"},
        {"evtdir=evt&type=EndMeeting&from=42&id=1&key=31415926535897932384626433832795028841970", "ERROR: not authorized"},
        {"evtdir=evt&type=AddAttendee&from=42&id=1", "ERROR: not authorized"},
        {"evtdir=evt&type=SendMessage&from=42&id=1", "ERROR: not authorized"},
        {"evtdir=evt&type=SendMessage&from=99&id=1" + wrong, "ERROR: not authorized"},
        // A host type under another id, even with the key.
        {"evtdir=evt&type=EndMeeting&from=99&id=1" + kKey, "ERROR: not authorized"},
        {"evtdir=evt&type=StartMeeting&from=42&id=1" + kKey, "OK"},
        {"evtdir=evt&type=SendMessage&from=99&id=2", "OK"},
    };
    for (const auto& p : posts) EXPECT_EQ(p.reply, Post(p.query, "<message>m</message>")) << p.query;
    EXPECT_EQ(2, CountOf(List(), "<event "));

    // The attendee list and the poll count answer the host only.
    for (const std::string& query : {std::string("evtdir=evt&from=42"), "evtdir=evt&from=42" + wrong,
                                     std::string("evtdir=evt&from=42&id=host1&code=code1"), "evtdir=evt&from=99" + kKey})
        EXPECT_EQ("ERROR: not authorized", Request(Script("ngetattendees", query)).body) << query;
    EXPECT_EQ(0u, Attendees().find("<attendeelist>")) << Attendees();
    EXPECT_EQ("ERROR: not authorized", Request(Script("ngetpolls", "evtdir=evt")).body);
    EXPECT_EQ("ERROR: not authorized", Request(Script("ngetpolls", "evtdir=evt" + wrong)).body);
    EXPECT_EQ("total=0&a=0&b=0&c=0&d=0&e=0", Request(Script("ngetpolls", "evtdir=evt" + kKey)).body);

    // The key is nowhere a caller could read it.
    for (const auto& entry : fs::recursive_directory_iterator(Path("evt"))) {
        if (!entry.is_regular_file()) continue;
        EXPECT_EQ(std::string::npos, ReadBytes(entry.path().string()).find(kTestMeetingKey)) << entry.path();
    }
    EXPECT_EQ(std::string::npos, Attendees().find(kTestMeetingKey));
}

// The session file lies open, and with it the sharing key: the key moves the
// screen of the presenter the host granted, from that presenter's address,
// into the meeting's own frame folder, and nothing else. Clients are told
// apart by their loopback source address (the whole of 127/8 is local).
TEST_P(MeetingAuthorityTest, TheSharingKeyOfTheSessionFileSharesTheGrantedPresentersScreenOnly)
{
    const std::string shareKey = "2718281828459045235360287471352662497757";
    const std::string share = "&share=" + shareKey;
    Write(Path("nmhost.php"), MeetingHostScript("42", "$shareKey='" + shareKey + "'; $eventFolder='evt';"));
    const std::string host = "127.0.0.1", ann = "127.0.0.2", outsider = "127.0.0.3";
    const auto post = [&](const std::string& from, const std::string& query, const std::string& body = "") {
        TempDir dir;
        WriteBytes(dir.File("body"), body);
        return Request(Script("npostevent", query), {"--interface", from, "-A", "viewer", "--data-binary",
                                                     "@" + dir.File("body")})
            .body;
    };
    TempDir dir;
    WriteBytes(dir.File("movie.swf"), "FWS" + std::string(20, 'x'));
    WriteBytes(dir.File("piece.mp3"), "ID3" + std::string(20, 'x'));
    const auto upload = [&](const std::string& from, const std::string& query, const std::string& file) {
        return Request(Script("nuploadfile", query), {"--interface", from, "-Fuserfile=@" + dir.File(file)}).body;
    };
    const auto sharingWorks = [&](const std::string& from, const std::string& id) {
        return post(from, "evtdir=evt&type=StartScreenSharing&id=1&from=" + id + share) == "OK" &&
               upload(from, "dir=evt/nframes&deleteOld=0&from=" + id + share, "movie.swf") == "OK";
    };

    // The host opens the meeting; Ann joins from her own address.
    ASSERT_EQ("OK", post(host, "evtdir=evt&type=StartMeeting&from=42&id=1" + kKey));
    ASSERT_EQ("OK", post(host, "evtdir=evt&type=AddAttendee&from=42&id=2" + kKey, kCard));
    ASSERT_EQ("OK", post(host, "evtdir=evt&type=AllowPresenting&from=42&to=42&id=3" + kKey));
    ASSERT_EQ("OK", post(ann, "evtdir=evt&type=AddAttendee&from=77&id=1", kCard));
    // The password check tells the event folder (the session file of a
    // password meeting names none) for the password or to the host with his
    // key; never for the sharing key, which the open session file carries.
    const auto askFolder = [&](const std::string& from, const std::string& id, const std::string& secret) {
        return Request(Script("npassword", "from=" + id), {"--interface", from, "--data", secret}).body;
    };
    const auto askFolderWithShare = [&](const std::string& from, const std::string& id) {
        return askFolder(from, id, share.substr(1));
    };
    // Nobody is granted yet but the host, whose program has the key: the
    // sharing key under the public host id, or Ann's, moves nothing.
    EXPECT_FALSE(sharingWorks(outsider, "42"));
    EXPECT_FALSE(sharingWorks(ann, "77"));
    EXPECT_EQ("ERROR: not authorized", askFolderWithShare(ann, "77"));

    ASSERT_EQ("OK", post(host, "evtdir=evt&type=AllowPresenting&from=42&to=77&id=4" + kKey));
    EXPECT_TRUE(sharingWorks(ann, "77"));
    // Whoever sends from the host's address (one office behind a NAT, a
    // shared machine) with the session file's key and the host's public id,
    // or from Ann's, learns nothing; the host's program with his key does.
    for (const auto& [from, id] : std::vector<std::pair<std::string, std::string>>{
             {ann, "77"}, {outsider, "77"}, {outsider, "42"}, {host, "42"}, {host, "77"}})
        EXPECT_EQ("ERROR: not authorized", askFolderWithShare(from, id)) << from << " as " << id;
    EXPECT_EQ("OK\nevt", askFolder(host, "42", kKey.substr(1)));
    EXPECT_EQ("ERROR: not authorized", askFolder(host, "77", kKey.substr(1)));
    EXPECT_EQ("ERROR: not authorized", askFolder(host, "42", "key=1" + kKey.substr(5)));
    EXPECT_FALSE(sharingWorks(outsider, "77")) << "another address under the presenter's id";
    EXPECT_FALSE(sharingWorks(outsider, "42"));
    for (const char* type : {"PauseScreenSharing", "SetView", "GrantControl", "EndScreenSharing"})
        EXPECT_EQ("OK", post(ann, std::string("evtdir=evt&type=") + type + "&from=77&id=5" + share)) << type;
    // Nothing but the five sharing events, into nothing but the meeting's event folder.
    for (const char* query :
         {"evtdir=evt&type=EndMeeting&from=77&id=6", "evtdir=evt&type=SendSlide&from=77&id=6",
          "evtdir=evt&type=AllowPresenting&from=77&to=77&id=6", "evtdir=evt&type=SendMessage&from=77&id=6",
          "evtdir=evt&type=StartScreenSharing&from=42&id=6", "evtdir=evt2&type=StartScreenSharing&from=77&id=6",
          "evtdir=evtx&type=SetView&from=77&id=6"})
        EXPECT_EQ("ERROR: not authorized", post(ann, query + share)) << query;
    EXPECT_FALSE(fs::exists(Path("evt2"))) << "no event folder made with the sharing key";
    EXPECT_EQ("ERROR: not authorized", Request(Script("ngetattendees", "evtdir=evt&from=77" + share)).body);
    EXPECT_EQ("ERROR: not authorized", Request(Script("ngetpolls", "evtdir=evt" + share)).body);

    // Uploads: movies into the frame folder only; no audio, no other folder,
    // no new folder, and old pieces deleted only where they are movies.
    fs::create_directories(Path("evt/naudio"));
    ASSERT_TRUE(WriteBytes(Path("evt/naudio/0000000000000001.mp3"), "ID3 host's audio"));
    ASSERT_TRUE(WriteBytes(Path("evt/nframes/0000000000000001.mp3"), "ID3 host's audio"));
    for (const auto& [query, file] : std::vector<std::pair<std::string, std::string>>{
             {"dir=evt/nframes&from=77", "piece.mp3"},
             {"dir=evt/naudio&deleteOld=1&from=77", "movie.swf"},
             {"dir=evt/new&from=77", "movie.swf"},
             {"dir=evt/nframes/deeper&from=77", "movie.swf"},
             {"dir=evt&from=77", "movie.swf"},
             {"dir=evt2/nframes&from=77", "movie.swf"},
             {"dir=evt/nframes&from=42", "movie.swf"}})
        EXPECT_EQ("ERROR: not authorized", upload(ann, query + share, file)) << query << " " << file;
    EXPECT_EQ("OK", upload(ann, "dir=evt/nframes&deleteOld=1&from=77" + share, "movie.swf"));
    EXPECT_TRUE(fs::exists(Path("evt/naudio/0000000000000001.mp3")));
    EXPECT_TRUE(fs::exists(Path("evt/nframes/0000000000000001.mp3")));
    for (const char* made : {"evt/new", "evt/nframes/deeper", "evt2"}) EXPECT_FALSE(fs::exists(Path(made))) << made;
    int movies = 0;
    for (const auto& entry : fs::directory_iterator(Path("evt/nframes"))) movies += entry.path().extension() == ".swf";
    EXPECT_EQ(1, movies) << "the older movies are gone";
    // The host's own uploads are not bound to the frame folder.
    EXPECT_EQ("OK", upload(host, "dir=evt/naudio&from=42" + kKey, "piece.mp3"));

    // A recording beside the meeting is out of the sharing key's reach.
    ASSERT_TRUE(site.WriteStub("room/nmeetings/mt2"));
    fs::create_directories(site.Path("room/nmeetings/mt2/evt"));
    EXPECT_EQ("ERROR: not authorized",
              Request(site.Url("room/nmeetings/mt2/" + site.StubName() + "?s=nuploadfile&dir=evt&from=77" + share),
                      {"--interface", ann, "-Fuserfile=@" + dir.File("piece.mp3")})
                  .body);
    EXPECT_EQ("ERROR: not authorized",
              Request(site.Url("room/" + site.StubName() + "?s=nuploadfile&dir=nmeetings/mt2/evt&from=77" + share),
                      {"--interface", ann, "-Fuserfile=@" + dir.File("piece.mp3")})
                  .body);

    // Presenting withdrawn: the key is dead for Ann too.
    ASSERT_EQ("OK", post(host, "evtdir=evt&type=DenyPresenting&from=42&to=77&id=7" + kKey));
    EXPECT_FALSE(sharingWorks(ann, "77"));
}

// A remote-control grant carries the password of the presenter's screen: the
// public list keeps the grant without it, and only the attendee it went to,
// from the address he joined from, reads it whole.
TEST_P(MeetingAuthorityTest, TheRemoteControlPasswordReachesOnlyTheAttendeeGivenControl)
{
    const std::string ann = "127.0.0.2", outsider = "127.0.0.3";
    const std::string url = "http://relay.example.org/viewer?host=desk&amp;port=5500&amp;pwd=s3cr3t&amp;width=800";
    TempDir dir;
    WriteBytes(dir.File("card"), kCard);
    ASSERT_EQ("OK", Request(Script("npostevent", "evtdir=evt&type=AddAttendee&from=77&id=1"),
                            {"--interface", ann, "--data-binary", "@" + dir.File("card")})
                        .body);
    ASSERT_EQ("OK", Post("evtdir=evt&type=GrantControl&from=42&to=77&id=2" + kKey, "<serverinfo url=\"" + url + "\"/>"));
    const std::string list = List();
    EXPECT_EQ(std::string::npos, list.find("s3cr3t")) << list;
    EXPECT_NE(std::string::npos, list.find("port=5500&amp;pwd=&amp;width=800")) << list;

    const auto control = [&](const std::string& from, const std::string& id) {
        return Request(Script("ncontrol", "evtdir=evt&from=" + id), {"--interface", from}).body;
    };
    EXPECT_EQ("OK\nhttp://relay.example.org/viewer?host=desk&port=5500&pwd=s3cr3t&width=800", control(ann, "77"));
    EXPECT_EQ("ERROR: not authorized", control(outsider, "77"));
    EXPECT_EQ("ERROR: not authorized", control(ann, "42"));
    // Another browser at Ann's address is another client, as for her posts.
    EXPECT_EQ("ERROR: not authorized",
              Request(Script("ncontrol", "evtdir=evt&from=77"), {"--interface", ann, "-A", "other browser"}).body);
}

// The presenter the host granted shares his screen and gives its control to
// an attendee: the grant reaches that attendee as one of the host's would.
TEST_P(MeetingAuthorityTest, TheGrantedPresenterGivesControlOfHisScreen)
{
    const std::string shareKey = "2718281828459045235360287471352662497757";
    Write(Path("nmhost.php"), MeetingHostScript("42", "$shareKey='" + shareKey + "'; $eventFolder='evt';"));
    const std::string ann = "127.0.0.2", bob = "127.0.0.4";
    ASSERT_EQ("OK", Post("evtdir=evt&type=AddAttendee&from=77&id=1", kCard, "Ann", ann));
    ASSERT_EQ("OK", Post("evtdir=evt&type=AddAttendee&from=88&id=1", "<attendeeinfo fullname=\"Bob\"/>", "Bob", bob));
    ASSERT_EQ("OK", Post("evtdir=evt&type=AllowPresenting&from=42&to=77&id=2" + kKey));
    ASSERT_EQ("OK", Post("evtdir=evt&type=GrantControl&from=77&to=88&id=3&share=" + shareKey,
                         "<serverinfo url=\"http://relay.example.org/viewer?host=ann&amp;pwd=p4ss\"/>", "Ann", ann));
    EXPECT_EQ("OK\nhttp://relay.example.org/viewer?host=ann&pwd=p4ss",
              Request(Script("ncontrol", "evtdir=evt&from=88"), {"--interface", bob, "-A", "Bob"}).body);
    EXPECT_EQ(std::string::npos, List().find("p4ss"));
    // An attendee is no presenter: his grant gives nothing.
    EXPECT_EQ("ERROR: not authorized", Post("evtdir=evt&type=GrantControl&from=88&to=77&id=4&share=" + shareKey,
                                           "<serverinfo url=\"http://evil.example.org/\"/>", "Bob", bob));
    EXPECT_EQ("ERROR: not authorized",
              Request(Script("ncontrol", "evtdir=evt&from=77"), {"--interface", ann, "-A", "Ann"}).body);
}

// The presenter's movies are bounded in bytes, within a minute and in the
// frame folder: the sharing key of the open session file cannot fill the disk.
TEST_P(MeetingAuthorityTest, ThePresentersMoviesAreBoundedInBytes)
{
    const std::string shareKey = "2718281828459045235360287471352662497757";
    Write(Path("nmhost.php"), MeetingHostScript("42", "$shareKey='" + shareKey + "'; $eventFolder='evt';"));
    const std::string ann = "127.0.0.2";
    ASSERT_EQ("OK", Post("evtdir=evt&type=AddAttendee&from=77&id=1", kCard, "Ann", ann));
    ASSERT_EQ("OK", Post("evtdir=evt&type=AllowPresenting&from=42&to=77&id=2" + kKey));
    TempDir dir;
    WriteBytes(dir.File("movie.swf"), "FWS" + std::string(1900000, 'm'));
    const auto upload = [&](bool deleteOld, const std::string& auth) {
        return Request(Script("nuploadfile", std::string("dir=evt/nframes&from=") + (auth == kKey ? "42" : "77") +
                                                 "&deleteOld=" + (deleteOld ? "1" : "0") + auth),
                       // Without "Expect: 100-continue", which PHP's server leaves unanswered.
                       {"--interface", ann, "-H", "Expect:", "-Fuserfile=@" + dir.File("movie.swf")})
            .body;
    };
    const std::string share = "&share=" + shareKey;

    // Movies kept in the frame folder: 256 MiB at most (an old one, mostly a hole).
    {
        fs::create_directories(Path("evt/nframes"));
        std::ofstream old(Path("evt/nframes/0000000000000001.swf"), std::ios::binary);
        old << "FWS";
        old.seekp(268435456 - 1000000);
        old << "end";
    }
    EXPECT_EQ("ERROR: the frame folder is full", upload(false, share));
    EXPECT_EQ("OK", upload(true, share)) << "the old movie makes room";
    EXPECT_FALSE(fs::exists(Path("evt/nframes/0000000000000001.swf")));

    // 48 MiB within a minute: 25 more movies of 1.9 MB, then no more.
    std::string replies;
    for (int i = 0; i < 27; ++i) replies += upload(true, share) + "\n";
    EXPECT_EQ(Repeat("OK\n", 25) + Repeat("ERROR: too many movies, try again later\n", 2), replies);
    // The host's own uploads are not counted.
    EXPECT_EQ("OK", upload(true, kKey));
}

TEST_P(MeetingAuthorityTest, AnAttendeeSpeaksOnlyForHimselfAndHisCardStaysPrivate)
{
    ASSERT_EQ("OK", Post("evtdir=evt&type=AddAttendee&from=77&id=1", kCard, "Ann's browser"));
    // Another client under Ann's id: no new card, no message, no leaving, no hand.
    const std::string forged = "<attendeeinfo email=\"evil@example.org\" fullname=\"Not Ann\"/>";
    for (const char* type : {"AddAttendee", "SendMessage", "RemoveAttendee", "RaiseHand", "SendAnswer"})
        EXPECT_EQ("ERROR: not authorized",
                  Post(std::string("evtdir=evt&type=") + type + "&from=77&id=2", type[0] == 'A' ? forged : "",
                       "Mallory's browser"))
            << type;
    // Ann herself may change her card; the host lowers her hand with his key.
    EXPECT_EQ("OK", Post("evtdir=evt&type=RaiseHand&from=77&id=3", "", "Ann's browser"));
    const std::string changed = std::regex_replace(kCard, std::regex("Boss"), "Chief");
    EXPECT_EQ("OK", Post("evtdir=evt&type=AddAttendee&from=77&id=4", changed, "Ann's browser"));
    EXPECT_EQ("OK", Post("evtdir=evt&type=UnraiseHand&from=77&id=5" + kKey, "", "host program"));

    const std::string attendees = Attendees();
    EXPECT_NE(std::string::npos, attendees.find("email=\"ann@example.org\"")) << attendees;
    EXPECT_NE(std::string::npos, attendees.find("title=\"Chief\"")) << attendees;
    EXPECT_NE(std::string::npos, attendees.find("raiseHand=\"false\"")) << attendees;
    EXPECT_EQ(std::string::npos, attendees.find("evil@")) << attendees;

    // The public list keeps the name the viewer shows, none of the card's personal fields.
    const std::string list = List();
    EXPECT_EQ(2, CountOf(list, "<attendeeinfo fullname=\"Ann &amp; Co\"/>")) << list;
    // Nor the user agent, which with the address binds an attendee to his id:
    // the attendee state keeps it for the host.
    for (const char* personal : {"ann@example.org", "Boss", "Chief", "Acme", "555", "Not Ann", "evil", "useragent",
                                 "browser"})
        EXPECT_EQ(std::string::npos, list.find(personal)) << personal << "\n" << list;
    EXPECT_NE(std::string::npos, attendees.find("useragent=\"Ann&apos;s browser\"")) << attendees;

    // Nor does a listing or a read of the file service give it away.
    const Reply served = Request(site.Url("room/" + site.StubName() + "?s=nftp&cmd=get&arg1=nmeetings/mt1/evt/nevents.xml"));
    EXPECT_EQ(list, served.body);

    // A name is kept as the attendee state keeps it: 256 bytes, not the 300 KB posted.
    ASSERT_EQ("OK", Post("evtdir=evt&type=AddAttendee&from=79&id=6",
                         "<attendeeinfo fullname=\"" + std::string(300000, 'n') + "\"/>", "Bob's browser", "127.0.0.5"));
    EXPECT_NE(std::string::npos, List().find("<attendeeinfo fullname=\"" + std::string(256, 'n') + "\"/>"));
    EXPECT_LT(List().size(), list.size() + 1024);
}

TEST_P(MeetingAuthorityTest, PrivateFoldersAreNeverEventFoldersOrCopySources)
{
    // The registration script keeps working whatever was asked of the event script.
    ASSERT_EQ("200", Register("First", "first@example.org"));
    for (const char* folder : {"nregistrations", "NRegistrations", "nregistrations.", "nattendees", "nlogs", ".x"}) {
        EXPECT_EQ("ERROR: invalid name", Post(std::string("evtdir=") + folder + "&type=SendMessage&from=99&id=1",
                                              "<message>m</message>"))
            << folder;
        EXPECT_EQ("ERROR: invalid name", Request(Script("ngetpolls", std::string("evtdir=") + folder + kKey)).body)
            << folder;
        EXPECT_EQ("ERROR: invalid name",
                  Request(Script("ngetattendees", std::string("evtdir=") + folder + "&from=42" + kKey)).body)
            << folder;
    }
    EXPECT_FALSE(fs::exists(Path("nregistrations/nevents.xml")));
    EXPECT_FALSE(fs::exists(Path("nlogs")));
    EXPECT_EQ("200", Register("Second", "second@example.org"));
}

TEST_P(MeetingAuthorityTest, EventListsAndSendersAreBounded)
{
    // What one client address posts within a minute is bounded in number and
    // bytes, whatever ids and user agents it names; another address goes on.
    EXPECT_EQ(Repeat("OK", 100), PostMany("evtdir=evt&type=SendMessage&from=88", 100, "A"));
    EXPECT_EQ(Repeat("OK", 20) + "ERROR: too many events, try again later",
              PostMany("evtdir=evt&type=SendMessage&from=a<i>", 21, "A"));
    EXPECT_EQ("ERROR: too many events, try again later",
              Post("evtdir=evt&type=SendMessage&from=900&id=1", "<message>m</message>", "B"));
    EXPECT_EQ("OK", Post("evtdir=evt&type=SendMessage&from=89&id=1", "<message>m</message>", "B", "127.0.0.2"));
    const std::string big = "<message>" + std::string(300000, 'x') + "</message>";
    EXPECT_EQ("OK", Post("evtdir=evt&type=SendMessage&from=90&id=1", big, "C", "127.0.0.3"));
    EXPECT_EQ("ERROR: too many events, try again later",
              Post("evtdir=evt&type=SendMessage&from=91&id=2", big, "D", "127.0.0.3"));
    // The host is not rate-limited.
    EXPECT_EQ(Repeat("OK", 130), PostMany("evtdir=evt&type=SendSlide&from=42" + kKey, 130, "host program", "<slide slideurl=\"u\"/>"));
    EXPECT_EQ(120 + 1 + 1 + 130, CountOf(List(), "<event "));

    // A list at its bounds takes nothing more, from anyone.
    std::string full = "<eventlist>\n";
    for (int i = 0; i < 100000; ++i) full += "\t<event time=\"1700000000\" type=\"SendMessage\" id=\"1\" from=\"x\"/>\n";
    Write(Path("evt2/nevents.xml"), full + "</eventlist>\n");
    EXPECT_EQ("ERROR: the event list is full", Post("evtdir=evt2&type=SendMessage&from=42&id=1" + kKey, "<message/>"));
    full.resize(full.rfind("\t<event"));
    Write(Path("evt2/nevents.xml"), full + "</eventlist>\n");
    EXPECT_EQ("OK", Post("evtdir=evt2&type=SendMessage&from=42&id=1" + kKey, "<message/>"));
    EXPECT_EQ("ERROR: the event list is full", Post("evtdir=evt2&type=SendMessage&from=42&id=2" + kKey, "<message/>"));
    {
        // 256 MiB less a few bytes, mostly a hole in the file.
        fs::create_directories(Path("evt3"));
        std::ofstream list(Path("evt3/nevents.xml"), std::ios::binary);
        list << "<eventlist>\n";
        list.seekp(268435456 - 40);
        list << "<event time=\"1\" type=\"x\" id=\"1\"/>\n</eventlist>\n";
    }
    const auto size = fs::file_size(Path("evt3/nevents.xml"));
    EXPECT_EQ("ERROR: the event list is full", Post("evtdir=evt3&type=SendMessage&from=91&id=1", "<message>m</message>"));
    EXPECT_EQ(size, fs::file_size(Path("evt3/nevents.xml")));
}

TEST_P(MeetingAuthorityTest, AttendeesNeverLockTheHostOutOfHisList)
{
    // The attendees' share of the list is bounded: a list that keyless posts
    // filled that far (in bytes, or in events) refuses them and takes the host's.
    const struct {
        std::string folder;
        size_t hole;
        int events;
    } lists[] = {{"evt4", 33554432, 1}, {"evt5", 0, 50000}};
    for (const auto& l : lists) {
        {
            fs::create_directories(Path(l.folder));
            std::ofstream list(Path(l.folder + "/nevents.xml"), std::ios::binary);
            list << "<eventlist>\n";
            if (l.hole) list.seekp(std::streamoff(l.hole));
            for (int i = 0; i < l.events; ++i)
                list << "\t<event time=\"1700000000\" type=\"SendMessage\" id=\"1\" from=\"x" << i << "\"/>\n";
            list << "</eventlist>\n";
        }
        const std::string at = "evtdir=" + l.folder + "&type=SendMessage&from=";
        EXPECT_EQ("ERROR: the event list is full", Post(at + "77&id=1", "<message>m</message>")) << l.folder;
        EXPECT_EQ("ERROR: the event list is full", Post(at + "78&id=1", "<message>m</message>", "B", "127.0.0.2"));
        EXPECT_EQ("OK", Post(at + "42&id=1" + kKey, "<message>host</message>", "host program")) << l.folder;
        EXPECT_EQ("OK", Post(at + "42&id=2" + kKey, "<message>host</message>", "host program")) << l.folder;
    }
}

// Many client networks (a /24 each), each within its own rate, flood the
// attendees' share of the list together, in bytes or in events. Each holds
// only a part of what is left, so the share keeps room for a newcomer, and
// the granted presenter and the host are not touched by it.
TEST_P(MeetingAuthorityTest, ManyAddressesTogetherLeaveRoomForAttendeesThePresenterAndTheHost)
{
    const std::string shareKey = "2718281828459045235360287471352662497757";
    const std::string longLine = "\t<event time=\"1700000000\" type=\"SendMessage\" id=\"1\" from=\"x\">\n\t\t<message>" +
                                 std::string(950, 'x') + "</message>\n\t</event>\n";
    const std::string shortLine = "\t<event time=\"1700000000\" type=\"SendMessage\" id=\"1\" from=\"x\"/>\n";
    const struct {
        std::string folder;
        std::string line;   // the share taken before the flood: count times this event
        int count;
        std::string flood;  // what each flooding address posts, 40 times
    } cases[] = {
        {"evtbytes", longLine, int((30 << 20) / longLine.size()), "<message>" + std::string(8000, 'f') + "</message>"},
        {"evtcount", shortLine, 49000, "<message>f</message>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        Write(Path("nmhost.php"),
              MeetingHostScript("42", "$shareKey='" + shareKey + "'; $eventFolder='" + c.folder + "';"));
        {
            fs::create_directories(Path(c.folder));
            std::ofstream list(Path(c.folder + "/nevents.xml"), std::ios::binary);
            list << "<eventlist>\n";
            for (int i = 0; i < c.count; ++i) list << c.line;
            list << "</eventlist>\n";
        }
        const std::string at = "evtdir=" + c.folder + "&type=";
        ASSERT_EQ("OK", Post(at + "StartMeeting&from=42&id=1" + kKey, "", "host program"));
        ASSERT_EQ("OK", Post(at + "AddAttendee&from=77&id=1", kCard, "Ann", "127.0.0.2"));
        ASSERT_EQ("OK", Post(at + "AllowPresenting&from=42&to=77&id=2" + kKey, "", "host program"));

        int refused = 0;
        for (int address = 1; address <= 24; ++address) {
            const std::string replies = PostMany(at + "SendMessage&from=flood" + std::to_string(address), 40,
                                                 "flood", c.flood, "127.0." + std::to_string(address) + ".1");
            const std::string refusal = "ERROR: too many events from this address";
            ASSERT_EQ(0u, replies.find("OK")) << "every address gets its part: " << address;
            refused += replies.size() >= refusal.size() &&
                       replies.compare(replies.size() - refusal.size(), refusal.size(), refusal) == 0;
        }
        EXPECT_EQ(24, refused) << "every flooding address was stopped at its part";

        // A newcomer joins, chats and answers; the presenter shares; the host goes on.
        const std::string carl = "127.0.0.9";
        EXPECT_EQ("OK", Post(at + "AddAttendee&from=99&id=1", "<attendeeinfo fullname=\"Carl\"/>", "Carl", carl));
        EXPECT_EQ("OK", Post(at + "SendMessage&from=99&id=2", "<message>Hello from Carl</message>", "Carl", carl));
        EXPECT_EQ("OK", Post(at + "SendQuestion&from=42&id=3" + kKey,
                             "<question id=\"5\" text=\"Q\"><choice text=\"a\"/><choice text=\"b\"/></question>"));
        EXPECT_EQ("OK", Post(at + "SendAnswer&from=99&id=4", "<answer questionid=\"5\" choice=\"1\"/>", "Carl", carl));
        EXPECT_EQ(Repeat("OK", 30),
                  PostMany(at + "SetView&from=77&share=" + shareKey, 30, "Ann", "<setView scale=\"1\"/>", "127.0.0.2"));
        EXPECT_EQ(Repeat("OK", 30), PostMany(at + "SendSlide&from=42" + kKey, 30, "host program", "<slide slideurl=\"u\"/>"));
        EXPECT_EQ("total=1&a=0&b=1&c=0&d=0&e=0",
                  Request(Script("ngetpolls", "evtdir=" + c.folder + kKey)).body);

        // The share as a whole was never passed.
        const std::string list = List(c.folder);
        EXPECT_LE(CountOf(list, "from=\"flood"), 50000 - c.count);
        EXPECT_LE(list.size(), size_t(32 << 20) + 30 * 200 + 4096);
    }
}

// A share spent beyond the floors (as clients of very many networks can
// spend it) refuses newcomers and attendees past their floor; an attendee
// who joined before keeps his floor: he answers, raises his hand and writes a
// few lines, and the host goes on.
TEST_P(MeetingAuthorityTest, AJoinedAttendeeKeepsHisFloorWhenTheShareIsSpent)
{
    // Of the attendees' 50000 events, the list holds 49980 (and the host's two below).
    std::string list = "<eventlist>\n";
    for (int i = 0; i < 49980; ++i) list += "\t<event time=\"1700000000\" type=\"SendMessage\" id=\"1\" from=\"x\"/>\n";
    Write(Path("evt/nevents.xml"), list + "</eventlist>\n");
    ASSERT_EQ("OK", Post("evtdir=evt&type=StartMeeting&from=42&id=1" + kKey));
    ASSERT_EQ("OK", Post("evtdir=evt&type=SendQuestion&from=42&id=2" + kKey,
                         "<question id=\"5\" text=\"Q\"><choice text=\"a\"/><choice text=\"b\"/></question>"));
    const std::string bob = "127.0.2.1", ann = "127.0.3.1";
    ASSERT_EQ("OK", Post("evtdir=evt&type=AddAttendee&from=bob&id=1", kCard, "Bob", bob));
    ASSERT_EQ("OK", Post("evtdir=evt&type=AddAttendee&from=ann&id=1", kCard, "Ann", ann));
    // Ann chats past her floor of 8 posts; nothing is left beyond the floors.
    EXPECT_EQ(Repeat("OK", 7) + "ERROR: too many events from this address",
              PostMany("evtdir=evt&type=SendMessage&from=ann", 8, "Ann", "<message>hi</message>", ann));
    EXPECT_EQ("ERROR: the event list is full",
              Post("evtdir=evt&type=AddAttendee&from=carl&id=1", kCard, "Carl", "127.0.4.1"));
    const struct {
        std::string type, body;
    } floor[] = {{"SendAnswer", "<answer questionid=\"5\" choice=\"1\"/>"}, {"RaiseHand", ""}, {"UnraiseHand", ""},
                 {"SendMessage", "<message>one</message>"}, {"SendMessage", "<message>two</message>"}};
    for (const auto& f : floor)
        EXPECT_EQ("OK", Post("evtdir=evt&type=" + f.type + "&from=bob&id=2", f.body, "Bob", bob)) << f.type;
    EXPECT_EQ("total=1&a=0&b=1&c=0&d=0&e=0", Request(Script("ngetpolls", "evtdir=evt" + kKey)).body);
    EXPECT_EQ("OK", Post("evtdir=evt&type=SendSlide&from=42&id=3" + kKey, "<slide slideurl=\"u\"/>"));
    EXPECT_EQ(49980 + 2 + 2 + 7 + 5 + 1, CountOf(List(), "<event "));
}

TEST_P(MeetingAuthorityTest, OnlyTheHostStartsAnEventListAndAnAddressHoldsFewIds)
{
    Write(Path("nmhost.php"),
          MeetingHostScript("42", "$shareKey='2718281828459045235360287471352662497757'; $eventFolder='evt';"));
    const std::string share = "&share=2718281828459045235360287471352662497757";
    // Neither an attendee nor the sharing key makes a new event folder, nor a list in an existing folder.
    fs::create_directories(Path("plain"));
    for (const std::string& query :
         {std::string("evtdir=evtnew&type=SendMessage&from=77&id=1"), std::string("evtdir=plain&type=AddAttendee&from=77&id=1")}) {
        EXPECT_EQ("ERROR: no meeting is running", Post(query)) << query;
    }
    EXPECT_EQ("ERROR: not authorized", Post("evtdir=evtnew&type=SetView&from=42&id=1" + share));
    EXPECT_FALSE(fs::exists(Path("evtnew")));
    EXPECT_FALSE(fs::exists(Path("plain/nevents.xml")));
    EXPECT_FALSE(fs::exists(Path("plain/nattendees")));
    EXPECT_EQ("OK", Post("evtdir=evtnew&type=StartMeeting&from=42&id=1" + kKey));
    // A list the host started elsewhere is not the running meeting's: attendees post into "evt" only.
    EXPECT_EQ("ERROR: no meeting is running", Post("evtdir=evtnew&type=SendMessage&from=77&id=2", "<message>m</message>"));
    EXPECT_EQ("OK", Post("evtdir=evt&type=SendMessage&from=76&id=2", "<message>m</message>", "A", "127.0.0.7"));

    // One client address holds 32 attendee ids, whatever user agents it names:
    // a flood of made-up attendees leaves room for the real ones.
    const std::string card = "<attendeeinfo fullname=\"Fake\"/>";
    EXPECT_EQ(Repeat("OK", 32) + Repeat("ERROR: too many attendees from this address", 8),
              PostMany("evtdir=evt&type=AddAttendee&from=fake<i>", 40, "A", card));
    EXPECT_EQ("ERROR: too many attendees from this address",
              Post("evtdir=evt&type=AddAttendee&from=fake99&id=1", card, "another agent"));
    EXPECT_EQ("OK", Post("evtdir=evt&type=AddAttendee&from=77&id=1", kCard, "Ann's browser", "127.0.0.2"));
    const std::string attendees = Attendees();
    EXPECT_EQ(33, CountOf(attendees, "<attendee ")) << attendees;
    EXPECT_NE(std::string::npos, attendees.find("userid=\"77\"")) << attendees;

    // The sharing key's posts, from the presenter the host granted, are rate-capped too.
    ASSERT_EQ("OK", Post("evtdir=evt&type=AllowPresenting&from=42&to=77&id=3" + kKey));
    EXPECT_EQ(Repeat("OK", 60) + "ERROR: too many events, try again later",
              PostMany("evtdir=evt&type=SetView&from=77" + share, 61, "Ann's browser", "<setView scale=\"1\"/>",
                       "127.0.0.2"));
}

TEST_P(MeetingAuthorityTest, OneAnswerPerAttendeeCounts)
{
    ASSERT_EQ("OK", Post("evtdir=evt&type=StartMeeting&from=42&id=1" + kKey));
    ASSERT_EQ("OK", Post("evtdir=evt&type=SendQuestion&from=42&id=2" + kKey,
                         "<question id=\"5\" text=\"Which?\"><choice text=\"a\"/><choice text=\"b\"/></question>"));
    // Answers under made-up ids, who never joined, count nothing.
    EXPECT_EQ(Repeat("ERROR: not authorized", 50),
              PostMany("evtdir=evt&type=SendAnswer&from=v<i>", 50, "A", "<answer questionid=\"5\" choice=\"1\"/>"));
    EXPECT_EQ("total=0&a=0&b=0&c=0&d=0&e=0", Request(Script("ngetpolls", "evtdir=evt" + kKey)).body);
    // An attendee who joined counts once, with his last answer.
    ASSERT_EQ("OK", Post("evtdir=evt&type=AddAttendee&from=77&id=3", kCard, "Ann", "127.0.0.2"));
    for (const char* choice : {"1", "0"})
        ASSERT_EQ("OK", Post("evtdir=evt&type=SendAnswer&from=77&id=4",
                             std::string("<answer questionid=\"5\" choice=\"") + choice + "\"/>", "Ann", "127.0.0.2"));
    EXPECT_EQ("total=1&a=1&b=0&c=0&d=0&e=0", Request(Script("ngetpolls", "evtdir=evt" + kKey)).body);
}

// Bodies of attendees' (and the host's) events keep what their type defines:
// nothing that a browser opening the public list would run.
TEST_P(MeetingAuthorityTest, BodiesKeepOnlyWhatTheirTypeDefines)
{
    const std::string xhtml = "xmlns:h=\"http://www.w3.org/1999/xhtml\"";
    const std::string script = "<h:script " + xhtml + ">document.title='ran'</h:script>";
    const struct {
        std::string query;
        std::string body;
        std::string stored;  // the event's body in the list, or a refusal
    } posts[] = {
        {"type=AddAttendee&from=77", "<attendeeinfo fullname=\"Ann\" email=\"a@x\">" + script + "</attendeeinfo>",
         "<attendeeinfo fullname=\"Ann\"/>"},
        {"type=SendMessage&from=77", "<message>a &lt;b&gt; c" + script + "<b>bold</b></message>",
         "<message>a &lt;b&gt; c</message>"},
        {"type=SendMessage&from=77", "<message><![CDATA[x < y]]></message>", "<message><![CDATA[x < y]]></message>"},
        {"type=SendAnswer&from=77",
         "<answer " + xhtml + " questionid=\"5\" choice=\"1\" h:onload=\"x()\" style=\"s\">" + script + "</answer>",
         "<answer questionid=\"5\" choice=\"1\"/>"},
        {"type=RaiseHand&from=77", script, ""},
        {"type=SendMessage&from=77", "<h:html " + xhtml + "><message>m</message></h:html>",
         "ERROR: invalid event body"},
        {"type=SendMessage&from=77", "<answer questionid=\"5\" choice=\"1\"/>", "ERROR: invalid event body"},
        {"type=SendQuestion&from=42" + kKey,
         "<question id=\"5\" text=\"Q\" correct=\"1\" onclick=\"x\"><choice text=\"a\">" + script +
             "</choice><h:choice " + xhtml + " text=\"b\"/><choice text=\"c\"/></question>",
         "<question id=\"5\" text=\"Q\" correct=\"1\"><choice text=\"a\"/><choice text=\"c\"/></question>"},
        {"type=SendSlide&from=42" + kKey,
         "<slide slideurl=\"u\" presentationid=\"p\" count=\"3\" title=\"T\" " + xhtml + " h:href=\"x\"/>",
         "<slide slideurl=\"u\" presentationid=\"p\" count=\"3\" title=\"T\"/>"},
    };
    for (const auto& p : posts) {
        const std::string before = List();
        const std::string reply = Post("evtdir=evt&id=1&" + p.query, p.body, "Ann");
        if (p.stored.rfind("ERROR", 0) == 0) {
            EXPECT_EQ(p.stored, reply) << p.body;
            EXPECT_EQ(before, List());
            continue;
        }
        ASSERT_EQ("OK", reply) << p.body;
        const std::string added = List().substr(before.size() - std::string("</eventlist>\n").size());
        if (p.stored.empty())
            EXPECT_NE(std::string::npos, added.find("/>\n</eventlist>")) << added;
        else
            EXPECT_NE(std::string::npos, added.find(">\n\t\t" + p.stored + "\n\t</event>")) << added;
    }
    const std::string list = List();
    for (const char* foreign : {"script", "xhtml", "xmlns", "onload", "onclick", "href", "style", "a@x"})
        EXPECT_EQ(std::string::npos, list.find(foreign)) << foreign << "\n" << list;
}

// The XML parser checks every attribute of an element against the others: an
// element of tens of thousands (a body well within the size bound) would cost
// the server seconds per post, so such a body is refused before it is parsed,
// however its quoted values hide the tag's end.
TEST_P(MeetingAuthorityTest, AnElementOfThousandsOfAttributesIsRefused)
{
    const auto attributes = [](int count, const std::string& prefix, const std::string& value) {
        std::string text;
        for (int i = 0; i < count; ++i) text += " " + prefix + std::to_string(i) + "=" + value;
        return text;
    };
    const std::string message = "type=SendMessage&from=77";
    const struct {
        const char* what;
        std::string query;
        std::string body;
    } posts[] = {
        {"plain attributes", message, "<message" + attributes(20000, "a", "\"x\"") + ">hi</message>"},
        {"values holding the tag's end", message, "<message" + attributes(20000, "a", "'>'") + ">hi</message>"},
        {"namespace declarations", message, "<message" + attributes(20000, "xmlns:p", "\"u\"") + ">hi</message>"},
        {"a child element from the host", "type=SendQuestion&from=42" + kKey,
         "<question id=\"5\" text=\"Q\"><choice" + attributes(20000, "a", "\"x\"") + " text=\"a\"/></question>"},
    };
    const std::string before = List();
    for (const auto& p : posts)
        EXPECT_EQ("ERROR: invalid event body", Post("evtdir=evt&id=1&" + p.query, p.body, "Ann")) << p.what;
    EXPECT_EQ(before, List());
    // Text that looks like attributes is a message like any other.
    for (const std::string& text : {attributes(2000, "a", "\"x\""), "<![CDATA[<b" + attributes(2000, "a", "'x'") + ">]]>"})
        EXPECT_EQ("OK", Post("evtdir=evt&id=2&type=SendMessage&from=77", "<message>" + text + "</message>", "Ann"))
            << text.substr(0, 40);
}

// The parser makes a node of every tag, comment and CDATA section: a body
// within the size bound holds a quarter of a million of them and costs the
// server a third of a second, a cost that a refused or malformed post, never
// counted against its address, would bring back at will. A body posted
// without the host's key (an attendee's: one element and its text) is
// refused before it is parsed when it holds more than a few pieces of markup;
// the host's drawings of thousands of points still pass.
TEST_P(MeetingAuthorityTest, AnAttendeesBodyOfThousandsOfNodesIsRefusedBeforeItIsParsed)
{
    ASSERT_EQ("OK", Post("evtdir=evt&type=AddAttendee&from=77&id=1", kCard, "Ann"));
    const std::string many = Repeat("<b/>", 50000);
    const std::string some = Repeat("<b/>", 5000);
    const struct {
        const char* what;
        std::string query;
        std::string body;
        std::string reply;
    } posts[] = {
        {"empty elements", "type=SendMessage&from=77", "<message>" + many + "</message>", "ERROR: invalid event body"},
        {"the same, never closed", "type=SendMessage&from=77", "<message>" + many, "ERROR: invalid event body"},
        {"comments", "type=SendMessage&from=77", "<message>" + Repeat("<!--c-->", 50000) + "</message>",
         "ERROR: invalid event body"},
        {"CDATA sections", "type=SendMessage&from=77", "<message>" + Repeat("<![CDATA[c]]>", 50000) + "</message>",
         "ERROR: invalid event body"},
        {"processing instructions", "type=SendMessage&from=77", "<message>" + Repeat("<?p?>", 50000) + "</message>",
         "ERROR: invalid event body"},
        {"a card", "type=AddAttendee&from=78", "<attendeeinfo fullname=\"B\">" + many + "</attendeeinfo>",
         "ERROR: invalid event body"},
        {"an answer", "type=SendAnswer&from=77", "<answer questionid=\"5\" choice=\"1\">" + many + "</answer>",
         "ERROR: invalid event body"},
        // A chat line of less-than signs is text; so is a line in a few CDATA sections.
        {"a long chat line", "type=SendMessage&from=77", "<message>" + Repeat("&lt;b/&gt;", 5000) + "</message>", "OK"},
        {"a line in CDATA", "type=SendMessage&from=77", "<message><![CDATA[" + some + "]]><![CDATA[x]]></message>",
         "OK"},
        {"the host's drawing", "type=DrawShape&from=42" + kKey,
         "<lines color=\"1\"><m x=\"0\" y=\"0\"/>" + Repeat("<l x=\"1\" y=\"2\"/>", 20000) + "</lines>", "OK"},
    };
    for (const auto& p : posts) {
        const std::string before = List();
        EXPECT_EQ(p.reply, Post("evtdir=evt&id=2&" + p.query, p.body, "Ann")) << p.what;
        if (p.reply != "OK") {
            EXPECT_EQ(before, List()) << p.what;
        }
    }
}

TEST_P(MeetingAuthorityTest, ThePollCountReadsOnlyWhatWasAppended)
{
    ASSERT_EQ("OK", Post("evtdir=evt&type=SendQuestion&from=42&id=1" + kKey,
                         "<question id=\"5\" text=\"Which?\"><choice text=\"a\"/><choice text=\"b\"/>"
                         "<choice text=\"c\"/></question>"));
    for (int sender = 100; sender < 105; ++sender)
        ASSERT_EQ("OK", Post("evtdir=evt&type=AddAttendee&from=" + std::to_string(sender) + "&id=1", kCard,
                             "client " + std::to_string(sender)));
    for (int sender = 100; sender < 103; ++sender)
        ASSERT_EQ("OK", Post("evtdir=evt&type=SendAnswer&from=" + std::to_string(sender) + "&id=2",
                             "<answer questionid=\"5\" choice=\"" + std::to_string(sender % 2) + "\"/>",
                             "client " + std::to_string(sender)));
    EXPECT_EQ("total=3&a=2&b=1&c=0&d=0&e=0", Request(Script("ngetpolls", "evtdir=evt" + kKey)).body);

    // Whatever lies before the last answer counted is not read again: with
    // the list's start spoiled, the next answers are still counted.
    std::string list = List();
    const size_t question = list.find("type=\"SendQuestion\"");
    ASSERT_NE(std::string::npos, question);
    list.replace(question, 4, "<<<<");
    ASSERT_TRUE(WriteBytes(Path("evt/nevents.xml"), list));
    ASSERT_EQ("OK", Post("evtdir=evt&type=SendAnswer&from=100&id=3", "<answer questionid=\"5\" choice=\"2\"/>",
                         "client 100"));
    ASSERT_EQ("OK", Post("evtdir=evt&type=SendAnswer&from=103&id=3", "<answer questionid=\"5\" choice=\"2\"/>",
                         "client 103"));
    EXPECT_EQ("total=4&a=1&b=1&c=2&d=0&e=0", Request(Script("ngetpolls", "evtdir=evt" + kKey)).body);
    ASSERT_EQ("OK", Post("evtdir=evt&type=EndQuestion&from=42&id=4" + kKey));
    ASSERT_EQ("OK", Post("evtdir=evt&type=SendAnswer&from=104&id=5", "<answer questionid=\"5\" choice=\"0\"/>",
                         "client 104"));
    EXPECT_EQ("total=4&a=1&b=1&c=2&d=0&e=0", Request(Script("ngetpolls", "evtdir=evt" + kKey)).body);

    // A list replaced as a whole is read again from its start.
    fs::remove(Path("evt/nevents.xml"));
    Write(Path("evt/nevents.xml"), "<eventlist>\n</eventlist>\n");
    EXPECT_EQ("total=0&a=0&b=0&c=0&d=0&e=0", Request(Script("ngetpolls", "evtdir=evt" + kKey)).body);
}

// A password-protected meeting as the program leaves it: the password file
// names the random event folder with a salted check of the password; files of
// meetings given their password before hold the folder derived from it (the
// program's GetEventFolderName of "Sesame-42"). Nothing leads to either
// without the password.
TEST_P(MeetingAuthorityTest, APasswordProtectedMeetingIsFoundOnlyWithItsPassword)
{
    const std::string randomFolder = "evt_5d41402abc4b2a76b9719d911017c592";
    // The check is the name-based UUID (SHA-1) of the password in the salt.
    const std::string lines = "dir=" + randomFolder + "\nsalt=00112233445566778899aabbccddeeff\ncheck=0663988a86f252acaf06ad3f6356a649";
    // The host's program uploads the file; the file service takes a PHP file
    // of this one form and no other.
    TempDir upload;
    const auto post = [&](const std::string& name, const std::string& text) {
        WriteBytes(upload.File("file"), text);
        return Request(site.Url("room/" + site.StubName() + "?s=nftp&cmd=mpost&arg1=nmeetings/mt1/" + name),
                       {"-F", "id=host1", "-F", "code=code1", "-F", "userfile=@" + upload.File("file")})
            .body;
    };
    const std::string refused = "ERROR: files with a script extension cannot be created";
    for (const auto& [name, text] : std::vector<std::array<std::string, 2>>{
             {"pas3350.php", lines},
             {"pas3350.php", PasswordFileText(lines + "\n*/ echo 1; /*")},
             {"pas3350.php", PasswordFileText(lines) + "<?php echo 1; ?>"},
             {"pas3350.php", PasswordFileText("dir=evt*/phpinfo();/*\nsalt=00112233445566778899aabbccddeeff\ncheck=0663988a86f252acaf06ad3f6356a649")},
             {"pas3350.php.php", PasswordFileText(lines)}, {"pasx.php", PasswordFileText(lines)}}) {
        EXPECT_EQ(refused, post(name, text)) << name << ": " << text;
        EXPECT_FALSE(fs::exists(Path(name))) << name;
    }
    ASSERT_EQ("OK", post("pas3350.php", PasswordFileText(lines)));
    EXPECT_EQ(PasswordFileText(lines), ReadBytes(KeyedFile(Path(""), "pas3350.php")));
    Write(Path(randomFolder + "/nevents.xml"), "<eventlist/>");
    const auto check = [&](const std::string& password, const std::string& query = "") {
        return Request(Script("npassword", query), {"--data-urlencode", "password=" + password}).body;
    };
    EXPECT_EQ("OK\n" + randomFolder, check("Sesame-42"));
    for (const std::string& wrong : {std::string("Udsame-42"), std::string("sesame-42")})
        EXPECT_EQ("ERROR: wrong password", check(wrong)) << wrong;
    // Served by name, the file answers as a missing one; the file service
    // neither lists nor serves it.
    ExpectPasswordFileAnswersAsMissing(site, 3350);
    for (const std::string& auth : {std::string(), std::string("&id=host1&code=code1")}) {
        const std::string listed = Request(site.Url("room/" + site.StubName() +
                                                    "?s=nftp&cmd=listdir&arg1=nmeetings/mt1&arg2=&arg3=0" + auth))
                                       .body;
        EXPECT_EQ(std::string::npos, listed.find("pas3350")) << listed;
        EXPECT_EQ(404, Request(site.Url("room/" + site.StubName() + "?s=nftp&cmd=get&arg1=nmeetings/mt1/pas3350.php" +
                                        auth))
                           .status);
    }
    const std::string listedRandom =
        Request(site.Url("room/" + site.StubName() + "?s=nftp&cmd=listdir&arg1=nmeetings/mt1&arg2=&arg3=0")).body;
    EXPECT_EQ(std::string::npos, listedRandom.find(randomFolder)) << listedRandom;
    EXPECT_NE(std::string::npos,
              Request(site.Url("room/" + site.StubName() + "?s=nftp&cmd=listdir&arg1=nmeetings/mt1&arg2=&arg3=0"),
                      {"--data", "id=host1&code=code1"})
                  .body.find(randomFolder + "/"));
    // The file of today holds over one an earlier version left for the same sum.
    Write(Path("pas3350.inf"), "dir=evt3350_f0d1121d3fb755ac98005fe2ee414591");
    EXPECT_EQ("OK\n" + randomFolder, check("Sesame-42"));
    fs::remove(Path("pas3350.inf"));
    // A forged file that names a folder outside the meeting is no answer, in
    // either form.
    const std::string forged = "dir=../../x\nsalt=00112233445566778899aabbccddeeff\ncheck=0663988a86f252acaf06ad3f6356a649";
    fs::remove(KeyedFile(Path(""), "pas3350.php"));
    Write(Path("pas3350.php"), PasswordFileText(forged));
    EXPECT_EQ("ERROR: wrong password", check("Sesame-42"));
    fs::remove(KeyedFile(Path(""), "pas3350.php"));
    Write(Path("pas3350.inf"), forged);
    EXPECT_EQ("ERROR: wrong password", check("Sesame-42"));
    // Files earlier versions wrote keep working: with a salted check, and
    // with the folder derived from the password alone.
    Write(Path("pas3350.inf"), lines);
    EXPECT_EQ("OK\n" + randomFolder, check("Sesame-42"));
    fs::remove(Path("pas3350.inf"));
    // One ending in another fixed block is neither read nor taken as an upload.
    const std::string other = "<?php /*\n" + lines + "\n*/ ?>" + kOtherHostFileAnswer;
    Write(Path("pas3350.php"), other);
    EXPECT_EQ("ERROR: wrong password", check("Sesame-42"));
    fs::remove(KeyedFile(Path(""), "pas3350.php"));
    EXPECT_NE("OK", post("pas3350.php", other));
    EXPECT_FALSE(fs::exists(KeyedFile(Path(""), "pas3350.php")));

    const std::string folder = "evt3350_f0d1121d3fb755ac98005fe2ee414591";
    Write(Path("pas3350.inf"), "dir=" + folder);
    Write(Path(folder + "/nevents.xml"), "<eventlist/>");
    EXPECT_EQ("OK\n" + folder, check("Sesame-42"));
    // Sums over UTF-16 code units (two for a character beyond the basic
    // plane), wrapping at 32 bits, as the program counts them.
    std::string wide;
    for (int i = 0; i < 300; ++i) wide += "\xEF\xBF\xBF";
    for (const auto& [password, sum, name] : std::vector<std::array<std::string, 3>>{
             {"Gr\xC3\xBC\xC3\x9F" "e-\xF0\x9F\x98\x80", "844877", "evt844877_ca9abe59fb4a5b51a6ce0b6159c5aa85"},
             {wide, "-1336062046", "evt-1336062046_15fdbfe839fd55c1ba1352f4857ccbc0"}}) {
        Write(Path("pas" + sum + ".inf"), "dir=" + name);
        EXPECT_EQ("OK\n" + name, check(password)) << name;
    }
    // Another password of the same sum, or none, does not; one in the query
    // (it reached the access log) is refused.
    for (const std::string& wrong : {std::string("Udsame-42"), std::string("sesame-42"), std::string()})
        EXPECT_EQ("ERROR: wrong password", check(wrong)) << wrong;
    EXPECT_EQ("ERROR: secrets are taken from the request body only",
              Request(Script("npassword", "password=Sesame-42"), {}, true).body);

    // The folder the sum alone names is not there; a scan over the sums finds nothing.
    EXPECT_EQ(404, Request(site.Url(std::string(kMeeting) + "/evt3350/nevents.xml")).status);
    EXPECT_EQ(200, Request(site.Url(std::string(kMeeting) + "/" + folder + "/nevents.xml")).status);
    // The file service does not tell an existing folder from a missing one
    // without the room's code.
    const auto writable = [&](const std::string& path, const std::string& auth) {
        return Request(site.Url("room/" + site.StubName() + "?s=nftp&cmd=iswritable&arg1=nmeetings/mt1/" + path +
                                auth))
            .body;
    };
    for (const std::string& path : {folder, std::string("evt3350"), std::string("evt3351_0")})
        EXPECT_EQ("ERROR: not authorized", writable(path, "")) << path;
    EXPECT_EQ("OK\nYES", writable(folder, "&id=host1&code=code1"));
    EXPECT_EQ("ERROR: not found", writable("evt3350", "&id=host1&code=code1"));
    const std::string listed =
        Request(site.Url("room/" + site.StubName() + "?s=nftp&cmd=listdir&arg1=nmeetings/mt1&arg2=&arg3=0")).body;
    EXPECT_EQ(std::string::npos, listed.find("evt3350")) << listed;
}

TEST_P(MeetingAuthorityTest, ListingsShowAPasswordsEventFolderOnlyWithTheRoomsCode)
{
    Write(Path("evt-12345/nevents.xml"), "<eventlist/>");
    Write(Path("evt/nevents.xml"), "<eventlist/>");
    const std::string listing =
        site.Url("room/" + site.StubName() + "?s=nftp&cmd=listdir&arg1=nmeetings/mt1&arg2=&arg3=2");
    const std::string open = Request(listing).body;
    EXPECT_EQ(std::string::npos, open.find("evt-12345")) << open;
    EXPECT_NE(std::string::npos, open.find("nmeetings/mt1/evt/ ")) << open;
    EXPECT_NE(std::string::npos, Request(listing + "&id=host1&code=code1").body.find("nmeetings/mt1/evt-12345/"));
}

TEST_P(MeetingAuthorityTest, RegistrationsAreDeletedOnTheSiteKeepingWhatWasNotSelected)
{
    for (const char* name : {"Ann", "Bob", "Carl"})
        ASSERT_EQ("200", Register(name, std::string(name) + "@example.org"));
    std::vector<std::string> lists;
    for (const auto& entry : fs::directory_iterator(Path("nregistrations")))
        if (entry.path().extension() == ".xml") lists.push_back(entry.path().string());
    ASSERT_EQ(1u, lists.size());
    std::smatch time;
    const std::string before = ReadBytes(lists[0]);
    ASSERT_TRUE(std::regex_search(before, time, std::regex("submittime=\"([0-9]+)\"[^>]*email=\"Bob@")));

    const auto remove = [&](const std::string& lines, const std::string& auth) {
        TempDir dir;
        WriteBytes(dir.File("body"), lines);
        return Request(Script("nregdelete", auth), {"-H", "Content-Type: text/plain", "--data-binary",
                                                    "@" + dir.File("body")})
            .body;
    };
    const std::string bob = time[1].str() + "\tBob@example.org\tBob\n";
    EXPECT_EQ("ERROR: not authorized", remove(bob, ""));
    EXPECT_EQ("ERROR: not authorized", remove(bob, "id=host1&code=wrong"));
    EXPECT_EQ("ERROR: not authorized", remove(bob, std::string("from=42") + kKey));
    EXPECT_EQ("ERROR: invalid request", remove("Bob\n", "id=host1&code=code1"));
    EXPECT_EQ(before, ReadBytes(lists[0]));
    // A registration that came in after the host read the list stays.
    ASSERT_EQ("200", Register("Dora", "Dora@example.org"));
    EXPECT_EQ("OK\n1\n3", remove(bob + time[1].str() + "\tnobody@example.org\tNobody\n", "id=host1&code=code1"));
    const std::string after = ReadBytes(lists[0]);
    for (const char* kept : {"Ann", "Carl", "Dora"}) EXPECT_NE(std::string::npos, after.find(kept)) << after;
    EXPECT_EQ(std::string::npos, after.find("Bob")) << after;
    EXPECT_EQ(3, CountOf(after, "\t<registration "));
    EXPECT_EQ(4, CountOf(after, "\n")) << after;

    // The program's form: the code and the lines as fields of a multipart body.
    std::smatch dora;
    ASSERT_TRUE(std::regex_search(after, dora, std::regex("submittime=\"([0-9]+)\"[^>]*email=\"Dora@")));
    TempDir dir;
    WriteBytes(dir.File("lines"), dora[1].str() + "\tDora@example.org\tDora\n");
    EXPECT_EQ("OK\n1\n2", Request(Script("nregdelete", "id=host1"),
                                   {"-F", "code=code1", "-F", "body=<" + dir.File("lines")})
                               .body);
}

// One client address takes at most a part of the places left, and always one:
// an office registers its people, one person is never refused, and nobody
// fills the meeting from one address.
TEST_P(MeetingAuthorityTest, RegistrationsFromOneAddressLeavePlacesToOthers)
{
    const auto registerFrom = [&](const std::string& address, int count) { return RegisterFrom(address, count); };
    const std::string office = registerFrom("127.0.2.1", 130);
    EXPECT_EQ(0u, office.find(Repeat("200\n", 100))) << "an office of 100 registers";
    EXPECT_NE(std::string::npos, office.find("400")) << "one address takes no more than its part";
    EXPECT_EQ(Repeat("200\n", 3), registerFrom("127.0.3.1", 3));
    const Reply refused = Request(Script("nregister", ""), {"--interface", "127.0.2.1", "--data-urlencode",
                                                           "fullname=One more", "--data-urlencode", "email=m@x.org"});
    EXPECT_EQ(400, refused.status);
    EXPECT_NE(std::string::npos, refused.body.find("Too many registrations from this address.")) << refused.body;

    // Two places left: each address that has none gets one, until none is left.
    std::string list;
    for (const auto& entry : fs::directory_iterator(Path("nregistrations")))
        if (entry.path().extension() == ".xml") list = entry.path().string();
    ASSERT_FALSE(list.empty());
    std::string full = "<registrationlist>\n";
    for (int i = 0; i < 1998; ++i) full += "\t<registration fullname=\"R\" email=\"r@example.org\"/>\n";
    ASSERT_TRUE(WriteBytes(list, full + "</registrationlist>\n"));
    EXPECT_EQ("400\n", registerFrom("127.0.3.1", 1));
    EXPECT_EQ("200\n400\n", registerFrom("127.0.4.1", 2));
    EXPECT_EQ("200\n", registerFrom("127.0.5.1", 1));
    EXPECT_EQ("400\n", registerFrom("127.0.6.1", 1)) << "the meeting is full";
    EXPECT_EQ(2000, CountOf(ReadBytes(list), "<registration "));
}

// A registration that the number of places or the list's bytes already
// refuse is refused without reading the list: a list spoiled after it was
// last counted (its stamp kept) still answers "no more places", where a
// list that must be read answers as damaged.
TEST_P(MeetingAuthorityTest, ARefusedRegistrationLeavesTheListUnread)
{
    ASSERT_EQ("200", Register("Ann", "ann@example.org"));
    std::string list;
    for (const auto& entry : fs::directory_iterator(Path("nregistrations")))
        if (entry.path().extension() == ".xml") list = entry.path().string();
    ASSERT_FALSE(list.empty());
    const auto reply = [&](const std::string& address) {
        return Request(Script("nregister", ""), {"--interface", address, "--data-urlencode", "fullname=Bo",
                                                 "--data-urlencode", "email=bo@example.org"})
            .body;
    };
    const std::string full = "The meeting has no more places.";
    // Spoils the list in place: the same file, size and time.
    const auto spoil = [&]() {
        const auto time = fs::last_write_time(list);
        std::string text = ReadBytes(list);
        text[text.find("<registration ")] = '&';
        std::fstream(list, std::ios::in | std::ios::out | std::ios::binary).write(text.data(), std::streamsize(text.size()));
        fs::last_write_time(list, time);
    };

    std::string places = "<registrationlist>\n";
    for (int i = 0; i < 2000; ++i) places += "\t<registration fullname=\"R\" email=\"r@example.org\"/>\n";
    ASSERT_TRUE(WriteBytes(list, places + "</registrationlist>\n"));
    EXPECT_NE(std::string::npos, reply("127.0.2.1").find(full)) << "counted once";
    spoil();
    EXPECT_NE(std::string::npos, reply("127.0.3.1").find(full)) << "the count says no";

    // A list that holds its bound of bytes, spoiled: the bytes say no.
    ASSERT_TRUE(WriteBytes(list, "<registrationlist>\n\t<registration " + std::string(8u << 20, 'x')));
    EXPECT_NE(std::string::npos, reply("127.0.4.1").find(full));
    // One with room must be read, and is left as it is for the host.
    ASSERT_TRUE(WriteBytes(list, "<registrationlist>\n\t<registration fullname=\"R\"/>\n</registrationlist>\n"));
    EXPECT_EQ("200", Register("Carl", "carl@example.org"));
    spoil();
    const std::string damaged = reply("127.0.5.1");
    EXPECT_EQ(std::string::npos, damaged.find(full)) << damaged;
    EXPECT_NE(std::string::npos, damaged.find("submit meeting registration.")) << damaged;
}

// The list is read whole by an XML parser that refuses a document above 10 MB.
// Registrations with every field at its longest, from a few addresses, would
// pass that within a few hundred places and leave the list unreadable for
// every later registrant and for the host's deletions. Its bytes are bounded,
// and an address holds at most a part of the bytes left, as of the places.
TEST_P(MeetingAuthorityTest, LongRegistrationsFromFewAddressesKeepTheListReadable)
{
    TempDir dir;
    std::string fields;
    for (int i = 0; i < 30; ++i) fields += (i ? "&f" : "f") + std::to_string(i) + "=" + Repeat("x", 1024);
    WriteBytes(dir.File("fields"), fields);
    for (const char* address : {"127.0.2.1", "127.0.3.1", "127.0.4.1"}) {
        const std::string statuses = RegisterFrom(address, 24, dir.File("fields"));
        EXPECT_EQ(0u, statuses.find(Repeat("200\n", 10))) << address << ": " << statuses;
        EXPECT_NE(std::string::npos, statuses.find("400")) << address << " holds no more than its part of the bytes";
    }
    EXPECT_EQ("200", Register("Newcomer", "new@example.org"));

    // A list near its bound: a long registration no longer fits, a short one does,
    // and the host still deletes from it.
    std::string list;
    for (const auto& entry : fs::directory_iterator(Path("nregistrations")))
        if (entry.path().extension() == ".xml") list = entry.path().string();
    ASSERT_FALSE(list.empty());
    const std::string head = "<registrationlist>\n", tail = "</registrationlist>\n";
    const std::string rowStart = "\t<registration submittime=\"1\" email=\"r@example.org\" fullname=\"R\" note=\"";
    const std::string rowEnd = "\"/>\n";
    const int rows = 1990;
    const size_t left = 10000, bound = 8u << 20;
    const int note = static_cast<int>((bound - left - head.size() - tail.size()) / rows - rowStart.size() - rowEnd.size());
    ASSERT_TRUE(WriteBytes(list, head + Repeat(rowStart + Repeat("x", note) + rowEnd, rows) + tail));
    EXPECT_EQ("400\n", RegisterFrom("127.0.5.1", 1, dir.File("fields"))) << "the list is full";
    EXPECT_EQ("200\n", RegisterFrom("127.0.6.1", 1));
    TempDir body;
    WriteBytes(body.File("body"), "1\tr@example.org\tR\n");
    EXPECT_EQ("OK\n1\n1990", Request(Script("nregdelete", "id=host1&code=code1"),
                                     {"-H", "Content-Type: text/plain", "--data-binary", "@" + body.File("body")})
                                 .body);
}

// Under Apache, a room "room" and its meeting "nmeetings/mt1" made by the
// scripts as the program makes them (with their access rules), the meeting
// running with host id 42. The server allows "overrides" in ".htaccess".
void StartDeployedMeeting(TestSite& site, const std::string& overrides = "All")
{
    TestSiteOptions options = ScriptsOnly(WebServer::Apache);
    options.allowOverride = overrides;
    ASSERT_TRUE(site.Start(options)) << site.Error();
    ASSERT_TRUE(site.MakeRoomFolder("room", "host1", "code1"));
    const std::string version = "version=" + site.Settings().version + "&ext=php&id=host1&code=code1";
    ASSERT_EQ("OK", Request(site.Url(site.StubName() + "?s=nnewroom&dir=room&" + version)).body);
    ASSERT_EQ("OK", Request(site.Url("room/" + site.StubName() + "?s=nnewmeeting&dir=nmeetings/mt1&" + version)).body);
    ASSERT_EQ("OK", Request(site.Url("room/" + site.StubName() + "?s=nsethost&dir=nmeetings/mt1/&hostId=42&keyCode=" +
                                     kTestMeetingKey + "&ext=php&id=host1&code=code1"))
                        .body);
}

// Parameter: what the host allows in ".htaccess", as hosts set it. The access
// rules hold wherever the server reads them (AuthConfig or more); where it
// reads none (None) the site still works and keeps what the scripts keep.
class MeetingAccessRulesTest : public ::testing::TestWithParam<const char*> {
protected:
    bool RulesRead() const { return std::string(GetParam()) != "None"; }
};

INSTANTIATE_TEST_SUITE_P(Overrides, MeetingAccessRulesTest,
                         ::testing::Values("None", "AuthConfig", "AuthConfig FileInfo", "All"), [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// What Apache serves by name: the access rules that the scripts deploy into
// the version, room and meeting folders keep the scripts' private files in,
// and nothing in them makes the server answer 500.
TEST_P(MeetingAccessRulesTest, ApacheServesNoPrivateFileByName)
{
    TestSite site;
    ASSERT_NO_FATAL_FAILURE(StartDeployedMeeting(site, GetParam()));
    const std::string rules = ReadBytes(site.Path(site.Settings().version + "/.htaccess"));
    ASSERT_FALSE(rules.empty());
    EXPECT_EQ(rules, ReadBytes(site.Path("room/.htaccess")));
    EXPECT_EQ(rules, ReadBytes(site.Path("room/nmeetings/mt1/.htaccess")));

    const std::string meeting = "room/nmeetings/mt1/";
    using Paths = std::vector<std::string>;
    Write(site.Path(meeting + "var0123456789abcdef0123456789abcdef.inf"), "MyID=42&Password=secret");
    for (const std::string& file :
         Paths{meeting + "pas123.inf", meeting + "evt/nattendees/nstate_0123456789abcdef.json", meeting + "evt/nattendees/index.html",
          meeting + "nregistrations/nreg_0123456789abcdef.xml", meeting + "NRegistrations/nreg_1.xml",
          meeting + ".nq0123.tmp", meeting + "x.tmp", "room/nh77.php", "room/nlogs/2026-01-01-0123456789abcdef_1.xml",
          "room/.git/config"})
        Write(site.Path(file), "secret");
    for (const std::string& file : Paths{meeting + "nparams.inf", meeting + "nmeeting.xml", meeting + "evt/nevents.xml",
                                    meeting + "index.html", "room/index.html"})
        Write(site.Path(file), "public");

    for (const std::string& file :
         Paths{meeting + "pas123.inf", meeting + "var0123456789abcdef0123456789abcdef.inf", meeting + "nmhost.php",
          meeting + "evt/nattendees/nstate_0123456789abcdef.json", meeting + "evt/nattendees/",
          meeting + "evt/nattendees/index.html", meeting + "nregistrations/nreg_0123456789abcdef.xml",
          meeting + "nregistrations/", meeting + "NRegistrations/nreg_1.xml", meeting + ".nq0123.tmp",
          meeting + "x.tmp", meeting + ".htaccess", "room/nh77.php", "room/nlogs/2026-01-01-0123456789abcdef_1.xml",
          "room/.git/config", site.Settings().version + "/.htaccess"}) {
        const Reply r = Request(site.Url(file));
        if (RulesRead()) {
            EXPECT_EQ(403, r.status) << file;
            EXPECT_EQ(std::string::npos, r.body.find("secret")) << file;
        } else {
            EXPECT_NE(500, r.status) << file << "\n" << r.body;
        }
    }
    // Whatever the server reads, the server's own rule keeps ".htaccess" in.
    EXPECT_EQ(403, Request(site.Url(meeting + ".htaccess")).status);
    for (const std::string& file : Paths{meeting + "nparams.inf", meeting + "nmeeting.xml", meeting + "evt/nevents.xml",
                                    meeting + "index.html", "room/index.html", site.Settings().version + "/index.html"})
        EXPECT_EQ(200, Request(site.Url(file)).status) << file;
    // The scripts and the host page still run.
    EXPECT_EQ(0u, Request(site.Url(meeting + site.StubName())).body.find("OK"));
    const Reply hostPage = Request(site.Url(meeting + "nhost.php?vars=var0123456789abcdef0123456789abcdef.inf"));
    EXPECT_EQ(200, hostPage.status);
    EXPECT_NE(std::string::npos, hostPage.body.find(" - 42</title>")) << hostPage.body;
}

// A password meeting's password file as the program leaves it is served to
// nobody, whether the server reads the access rules or not: a request for it
// answers as one for a missing file, while the password check still reads it.
TEST_P(MeetingAccessRulesTest, APasswordFileAnswersAsAMissingFile)
{
    TestSite site;
    ASSERT_NO_FATAL_FAILURE(StartDeployedMeeting(site, GetParam()));
    const std::string folder = "evt_5d41402abc4b2a76b9719d911017c592";
    Write(site.Path(std::string(kMeeting) + "/pas3350.php"),
          PasswordFileText("dir=" + folder +
                           "\nsalt=00112233445566778899aabbccddeeff\ncheck=0663988a86f252acaf06ad3f6356a649"));
    ExpectPasswordFileAnswersAsMissing(site, 3350);
    EXPECT_EQ("OK\n" + folder, Request(site.Url(std::string(kMeeting) + "/" + site.StubName() + "?s=npassword"),
                                       {"--data-urlencode", "password=Sesame-42"})
                                   .body);
}

// A browser that opens the public event list or an uploaded piece from the
// host's site runs nothing that an attendee or an uploader put there. The
// pieces' types come from the server's own type table, so this holds whatever
// the host allows in ".htaccess".
TEST_P(MeetingAccessRulesTest, TheEventListAndUploadedPiecesRunNoScriptInABrowser)
{
    TestSite site;
    ASSERT_NO_FATAL_FAILURE(StartDeployedMeeting(site, GetParam()));
    const std::string meeting = "room/nmeetings/mt1/";
    const std::string ran = "document.documentElement.setAttribute('data-ran','yes')";
    const auto post = [&](const std::string& query, const std::string& body) {
        TempDir dir;
        WriteBytes(dir.File("body"), body);
        return Request(site.Url(meeting + site.StubName() + "?s=npostevent&evtdir=evt&id=1&" + query),
                       {"--data-binary", "@" + dir.File("body")})
            .body;
    };
    ASSERT_EQ("OK", post(std::string("type=StartMeeting&from=42") + kKey, ""));
    ASSERT_EQ("OK", post("type=SendMessage&from=77", "<message>hi<h:script xmlns:h=\"http://www.w3.org/1999/xhtml\">" +
                                                         ran + "</h:script></message>"));
    // Pieces as the upload script names them: a movie, an audio piece, and
    // bytes that are neither (the host's key uploads those, named ".bin").
    const auto upload = [&](const std::string& folder, const std::string& bytes) {
        TempDir dir;
        WriteBytes(dir.File("piece"), bytes);
        const Reply r = Request(site.Url(meeting + site.StubName() + "?s=nuploadfile&deleteOld=0&from=42&dir=" + folder),
                                {"-F", std::string("key=") + kTestMeetingKey, "-F",
                                 "userfile=@" + dir.File("piece")});
        return r.body;
    };
    const std::string page = "<html><body><script>" + ran + "</script></body></html>";
    for (const auto& [folder, bytes] : {std::pair<std::string, std::string>{"evt/nframes", page},
                                        {"evt/nframes", "FWS" + std::string(20, 'x')},
                                        {"naudio", "ID3<html><script>" + ran + "</script></html>"}}) {
        const std::string answer = upload(folder, bytes);
        ASSERT_EQ(0u, answer.find("OK")) << folder << ": " << answer;
    }
    std::vector<std::string> pieces;
    for (const std::string& folder : {std::string("evt/nframes"), std::string("naudio")})
        for (const auto& entry : fs::directory_iterator(site.Path(meeting + folder)))
            if (entry.path().filename() != "index.html") pieces.push_back(folder + "/" + entry.path().filename().string());
    ASSERT_EQ(3u, pieces.size());

    // Each piece is served as what it is, whatever its bytes look like: never
    // a type a browser renders as a page, and never without a type (which a
    // browser would guess from the bytes).
    for (const std::string& piece : pieces) {
        std::string headers;
        RunCommand({"curl", "-s", "-o", "/dev/null", "-D", "-", site.Url(meeting + piece)}, &headers);
        std::smatch type;
        ASSERT_TRUE(std::regex_search(headers, type, std::regex("\r\nContent-Type: ([^\r;]+)", std::regex::icase)))
            << piece << "\n" << headers;
        const std::string expected = piece.substr(piece.size() - 4) == ".bin" ? "application/octet-stream"
                                     : piece.substr(piece.size() - 4) == ".mp3" ? "audio/mpeg"
                                                                                : "flash";
        EXPECT_NE(std::string::npos, type[1].str().find(expected)) << piece << ": " << type[1];
    }

    // A piece served as application/octet-stream is a download to a browser,
    // never a page (headless Chromium waits on it without end): its type above
    // is what keeps it from running. The list and an audio piece are opened.
    const std::string audio = *std::find_if(pieces.begin(), pieces.end(), [](const std::string& p) {
        return p.rfind("naudio/", 0) == 0;
    });
    for (const std::string& file : {std::string("evt/nevents.xml"), audio}) {
        TempDir browser;
        std::string dom;
        RunCommand({"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                    "--disable-component-update", "--no-first-run", "--user-data-dir=" + browser.File("profile"),
                    "--dump-dom", site.Url(meeting + file)},
                   &dom);
        EXPECT_EQ(std::string::npos, dom.find("data-ran")) << file << "\n" << dom;
        if (file == "evt/nevents.xml") {
            EXPECT_NE(std::string::npos, dom.find("<eventlist")) << dom;
        }
    }
}

// The event list at its largest (256 MiB) under Apache with Debian's mod_php
// (memory_limit 128M): the scripts that read it stream it. The poll count
// reads it whole and then what was appended; the event script takes the
// host's post and refuses the attendees'; the recording copies it whole.
TEST(MeetingListAtItsLargestTest, TheScriptsThatReadTheListStayWithinPhpsMemory)
{
    TestSite site;
    ASSERT_NO_FATAL_FAILURE(StartDeployedMeeting(site));
    const std::string meeting = "room/nmeetings/mt1/";
    const std::string script = site.Url(meeting + site.StubName() + "?s=");
    // Events of 2.8 KB: 256 MiB hold fewer than the list's 100000 events.
    const std::string filler = "\t<event time=\"1700000000\" type=\"SendMessage\" id=\"7\" from=\"a1\" fromname=\"A\">\n"
                               "\t\t<message>" + Repeat("Could you go back to the chart on the previous slide? ", 50) +
                               "</message>\n\t</event>\n";
    const std::string answer = "\t<event time=\"1700000000\" type=\"SendAnswer\" id=\"9\" from=\"%\">\n"
                               "\t\t<answer questionid=\"5\" choice=\"%\"/>\n\t</event>\n";
    const size_t bound = 268435456;
    {
        fs::create_directories(site.Path(meeting + "evt"));
        std::ofstream list(site.Path(meeting + "evt/nevents.xml"), std::ios::binary);
        list << "<eventlist>\n\t<event time=\"1700000000\" type=\"SendQuestion\" id=\"1\" from=\"42\">\n\t\t"
                "<question id=\"5\" text=\"Which?\"><choice text=\"a\"/><choice text=\"b\"/></question>\n\t</event>\n";
        std::string block;
        while (block.size() < (1 << 20)) block += filler;
        while (size_t(list.tellp()) + block.size() < bound - 4096) list << block;
        while (size_t(list.tellp()) + filler.size() < bound - 4096) list << filler;
        for (const char* sender : {"b1", "b2", "b3"})
            list << std::regex_replace(std::regex_replace(answer, std::regex("from=\"%\""), std::string("from=\"") + sender + "\""),
                                       std::regex("choice=\"%\""), sender[1] == '1' ? "choice=\"0\"" : "choice=\"1\"");
        list << "</eventlist>\n";
    }
    const auto size = fs::file_size(site.Path(meeting + "evt/nevents.xml"));
    ASSERT_GT(size, bound - 8192);

    const Reply poll = Request(script + "ngetpolls&evtdir=evt" + kKey);
    EXPECT_EQ(200, poll.status);
    EXPECT_EQ("total=3&a=1&b=2&c=0&d=0&e=0", poll.body);
    TempDir dir;
    WriteBytes(dir.File("answer"), "<answer questionid=\"5\" choice=\"0\"/>");
    const auto post = [&](const std::string& query) {
        return Request(script + "npostevent&evtdir=evt&" + query,
                       {"-H", "Content-Type: application/octet-stream", "--data-binary", "@" + dir.File("answer")})
            .body;
    };
    EXPECT_EQ("ERROR: the event list is full", post("type=SendAnswer&from=b4&id=10"));
    EXPECT_EQ("OK", post("type=SendAnswer&from=b2&id=11" + kKey));
    EXPECT_EQ("total=3&a=2&b=1&c=0&d=0&e=0", Request(script + "ngetpolls&evtdir=evt" + kKey).body);

    ASSERT_EQ("OK", Request(site.Url("room/" + site.StubName() + "?s=nnewmeeting&dir=nmeetings/mt2&version=" +
                                     site.Settings().version + "&ext=php&id=host1&code=code1"))
                        .body);
    Write(site.Path("room/nmeetings/mt2/nmeeting.xml"), "<meeting id=\"2\" status=\"recorded\"/>");
    EXPECT_EQ("OK", Request(script + "nsave&evtdir=evt&from=42&to=mt2" + kKey).body);
    EXPECT_EQ(fs::file_size(site.Path(meeting + "evt/nevents.xml")),
              fs::file_size(site.Path("room/nmeetings/mt2/evt/nevents.xml")));
}

// Clients are counted by their networks, finest first: an IPv4 address and
// its /24, an IPv6 address by its /64 (any address of it is the same
// subscriber's), its /56 and its /48 (all a subscriber may be given).
TEST(ClientNetworkTest, ClientsCountByEachOfTheirNetworks)
{
    TestSite site;
    ASSERT_TRUE(site.Start(ScriptsOnly(WebServer::Php))) << site.Error();
    const std::string include = site.Path(site.Settings().version + "/ninclude.php");
    const auto networks = [&](const std::string& address) {
        std::string out;
        RunCommand({"php", "-r", "require $argv[1]; echo implode(' ', nq_client_networks($argv[2]));", include, address},
                   &out);
        return out;
    };
    const struct {
        std::string address, networks;
    } cases[] = {
        {"192.0.2.7", "192.0.2.7 192.0.2.0/24"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64 2001:db8:1::/56 2001:db8:1::/48"},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64 2001:db8:1::/56 2001:db8:1::/48"},
        {"2001:0DB8:0001:0002:a::b", "2001:db8:1:2::/64 2001:db8:1::/56 2001:db8:1::/48"},
        {"2001:db8:1:1ff::1", "2001:db8:1:1ff::/64 2001:db8:1:100::/56 2001:db8:1::/48"},
        {"::ffff:192.0.2.7", "192.0.2.7 192.0.2.0/24"},
        {"::1", "::/64 ::/56 ::/48"},
        {"not an address", "not an address"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.networks, networks(c.address)) << c.address;
}

}  // namespace
