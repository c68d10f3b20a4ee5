// Guessing a site's codes and a meeting's password, driven with curl as an
// outsider would, under PHP's built-in server and under Apache with mod_php:
// wrong guesses are refused per client address and network after a few, every wrong
// guess gets the same reply, and the web server answers a host file as it
// answers a missing file at every level of ".htaccess" a host allows; a host
// file, password file or meeting host script lies under a name with a random
// part, so that no request for a name an outsider can form tells it from a
// missing one, and a proof spares only checks against the host file it proved.
#include "ScriptRequest.h"
#include "net/HiddenSiteFile.h"
#include "support/ApacheServer.h"
#include "support/OwnNetwork.h"
#include "support/ReadOnlyMount.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <regex>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

const char kMeeting[] = "room/nmeetings/mt1";
// A meeting password, the event folder the program names for it and another
// password of the same weighted sum (3350).
const char kPassword[] = "Sesame-42";
const char kFolder[] = "evt3350_f0d1121d3fb755ac98005fe2ee414591";
const char kSameSum[] = "Udsame-42";
const char kTooMany[] = "ERROR: too many wrong attempts";

// The status line, every header but the date, and the body of the reply to
// a GET ("-i") or a HEAD ("-I") of the URL.
std::string Answer(const std::string& url, const char* how = "-i")
{
    std::string out;
    RunCommand({"curl", "-s", how, "-g", url}, &out);
    return std::regex_replace(out, std::regex("Date: [^\r\n]*\r\n"), "");
}

class SiteGuessingTest : public ::testing::TestWithParam<WebServer> {
protected:
    void SetUp() override
    {
        TestSite::Options options = ScriptsOnly(GetParam());
        // Requests from one client may run side by side, as on a host's server.
        options.workers = 16;
        ASSERT_TRUE(site.Start(options)) << site.Error();
        ASSERT_TRUE(site.WriteHostFile("", "host1", "code1"));
        ASSERT_TRUE(site.MakeRoomFolder("room", "host1", "code1"));
        ASSERT_TRUE(site.WriteStub(kMeeting));
        ASSERT_TRUE(WriteBytes(site.Path(std::string(kMeeting) + "/nmhost.php"), MeetingHostScript("42")));
        ASSERT_TRUE(WriteBytes(site.Path(std::string(kMeeting) + "/pas3350.inf"), std::string("dir=") + kFolder));
    }

    // The replies, in order, to requests that each send one code as the
    // site's login from that loopback address (every 127.x address reaches
    // the server).
    std::vector<std::string> Logins(const std::string& address, const std::vector<std::string>& codes) const
    {
        std::vector<std::string> replies;
        for (const std::string& code : codes)
            replies.push_back(Request(site.Url(site.StubName() + "?s=nftp&cmd=login"),
                                      {"--interface", address, "--data-urlencode", "id=host1", "--data-urlencode",
                                       "code=" + code})
                                  .body);
        return replies;
    }
    // Replies to wrong codes of one client: ten checked, then every one refused.
    static void ExpectRefusedAfterTen(const std::vector<std::string>& replies)
    {
        for (size_t i = 0; i < replies.size(); ++i) {
            if (i < 10)
                EXPECT_EQ("ERROR: not authorized", replies[i]) << i;
            else
                EXPECT_EQ(0u, replies[i].rfind(kTooMany, 0)) << i << ": " << replies[i];
        }
    }
    std::string Password(const std::string& address, const std::string& password) const
    {
        return Request(site.Url(std::string(kMeeting) + "/" + site.StubName() + "?s=npassword"),
                       {"--interface", address, "--data-urlencode", "password=" + password})
            .body;
    }
    // How many of the posts (form bodies to one path of the site) got each
    // reply when sent from that address over a connection each, every one held
    // back by its last byte until all have reached the server, so that the
    // server runs them side by side.
    std::map<std::string, int> SideBySide(const std::string& address, const std::string& path,
                                          const std::vector<std::string>& bodies) const
    {
        return SideBySide(std::vector<std::string>(bodies.size(), address), path, bodies);
    }
    // The same, each post from the address of the same place in addresses.
    std::map<std::string, int> SideBySide(const std::vector<std::string>& addresses, const std::string& path,
                                          const std::vector<std::string>& bodies) const
    {
        std::vector<int> sockets;
        std::vector<std::string> requests;
        for (size_t b = 0; b < bodies.size(); ++b) {
            const std::string& body = bodies[b];
            const std::string& address = addresses[b];
            requests.push_back("POST /" + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\n\r\n" + body);
            const int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in from{}, to{};
            from.sin_family = to.sin_family = AF_INET;
            inet_pton(AF_INET, address.c_str(), &from.sin_addr);
            inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
            to.sin_port = htons(static_cast<uint16_t>(site.HttpPort()));
            EXPECT_EQ(0, bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from));
            EXPECT_EQ(0, connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to));
            const std::string& r = requests.back();
            EXPECT_EQ(static_cast<ssize_t>(r.size() - 1), send(s, r.data(), r.size() - 1, MSG_NOSIGNAL));
            sockets.push_back(s);
        }
        for (size_t i = 0; i < sockets.size(); ++i)
            EXPECT_EQ(1, send(sockets[i], &requests[i].back(), 1, MSG_NOSIGNAL));
        std::map<std::string, int> replies;
        for (const int s : sockets) {
            std::string reply;
            char buffer[4096];
            for (ssize_t n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<size_t>(n));
            close(s);
            const auto body = reply.find("\r\n\r\n");
            const std::string text = body == std::string::npos ? reply : reply.substr(body + 4);
            ++replies[text.rfind(kTooMany, 0) == 0 ? kTooMany : text];
        }
        return replies;
    }
    // Moves the start of every client's guessing window back by that many
    // seconds, as if that time had passed.
    void Age(int seconds) const
    {
        for (const auto& entry : fs::recursive_directory_iterator(site.Path(site.Settings().version))) {
            const std::string folder = entry.path().parent_path().filename().string();
            if (entry.path().extension() != ".json" || folder.rfind(".nguard_", 0) != 0) continue;
            std::string text = ReadBytes(entry.path().string());
            std::smatch m;
            ASSERT_TRUE(std::regex_search(text, m, std::regex("\"since\":([0-9]+)"))) << text;
            text.replace(m.position(1), m.length(1), std::to_string(std::stoll(m[1].str()) - seconds));
            ASSERT_TRUE(WriteBytes(entry.path().string(), text));
        }
    }

    TestSite site;
};

INSTANTIATE_TEST_SUITE_P(Servers, SiteGuessingTest, ::testing::Values(WebServer::Php, WebServer::Apache),
                         [](const auto& info) { return std::string(WebServerName(info.param)); });

TEST_P(SiteGuessingTest, WrongGuessesAreRefusedPerClientAfterAFew)
{
    // A host who mistypes a few times gets in.
    EXPECT_EQ((std::vector<std::string>{"ERROR: not authorized", "ERROR: not authorized", "OK"}),
              Logins("127.0.0.2", {"cod1", "code 1", "code1"}));

    // A guesser is refused after ten wrong codes, the right one included,
    // whichever script he turns to.
    ExpectRefusedAfterTen(Logins("127.0.0.3", std::vector<std::string>(12, "guess")));
    EXPECT_EQ(0u, Logins("127.0.0.3", {"code1"})[0].rfind(kTooMany, 0));
    EXPECT_EQ(0u, Password("127.0.0.3", kPassword).rfind(kTooMany, 0));
    EXPECT_EQ(0u, Request(site.Url("room/" + site.StubName() + "?s=nftp&cmd=mkdir&arg1=x"),
                          {"--interface", "127.0.0.3", "--data", "id=host1&code=code1"})
                      .body.rfind(kTooMany, 0));
    EXPECT_FALSE(fs::exists(site.Path("room/x")));
    // Another client is not affected.
    EXPECT_EQ((std::vector<std::string>{"ERROR: not authorized", "OK"}), Logins("127.0.0.4", {"guess", "code1"}));
    EXPECT_EQ("OK\n" + std::string(kFolder), Password("127.0.0.4", kPassword));

    // Meeting passwords count the same way.
    for (int i = 0; i < 10; ++i) EXPECT_EQ("ERROR: wrong password", Password("127.0.0.5", kSameSum)) << i;
    EXPECT_EQ(0u, Password("127.0.0.5", kPassword).rfind(kTooMany, 0));

    // Once the window has passed, the right answers work again.
    Age(15 * 60);
    EXPECT_EQ((std::vector<std::string>{"OK"}), Logins("127.0.0.3", {"code1"}));
    EXPECT_EQ("OK\n" + std::string(kFolder), Password("127.0.0.5", kPassword));
}

// The site keeps a version folder per program version, each with the scripts
// and its own stub: a guesser who turns from one to the other gets no more
// guesses, whichever version made the records first.
TEST_P(SiteGuessingTest, EveryVersionFolderCountsTheSameGuesses)
{
    const std::string version = site.Settings().version;
    for (const std::string other : {"2.0.32.0", "2.0.30.0"}) {
        SCOPED_TRACE(other);
        fs::copy(site.Path(version), site.Path(other), fs::copy_options::recursive);
        for (const auto& entry : fs::directory_iterator(site.Path(other)))
            if (entry.path().filename().string().rfind(".nguard_", 0) == 0) fs::remove_all(entry.path());
        const std::string stub = "nscript" + std::regex_replace(other, std::regex("\\."), "") + ".php";
        ASSERT_TRUE(WriteBytes(site.Path(stub), "<?php $ext='.php'; $gScriptDir='" + other + "/'; require '" + other +
                                                    "/nscript.php'; ?>"));
        // A new address each time; the newer version guesses first.
        const std::string address = other == "2.0.32.0" ? "127.0.0.7" : "127.0.0.8";
        std::vector<std::string> replies;
        for (int i = 0; i < 12; ++i)
            replies.push_back(Request(site.Url((i % 2 ? site.StubName() : stub) + "?s=nftp&cmd=login"),
                                      {"--interface", address, "--data", "id=host1&code=guess"})
                                  .body);
        ExpectRefusedAfterTen(replies);
    }
}

TEST_P(SiteGuessingTest, ARenameWaitsForTheRenameBeforeItInTheFolder)
{
    // rename() replaces a file of the new name: two renames onto one name
    // side by side could both answer OK with one file lost. Renames into a
    // folder hold a lock of the folder itself from their check of the new
    // name to the rename. The test holds that lock as a rename in progress
    // would, sends a rename, and once it waits, the other rename's file
    // arrives under the new name.
    ASSERT_TRUE(WriteBytes(site.Path("room/a.txt"), "A"));
    const int folder = open(site.Path("room").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_LE(0, folder);
    ASSERT_EQ(0, flock(folder, LOCK_EX));
    auto reply = std::async(std::launch::async, [this] {
        return Request(site.Url("room/" + site.StubName() + "?s=nftp&cmd=rename"),
                       {"--data", "id=host1&code=code1&arg1=a.txt&arg2=c.txt"})
            .body;
    });
    struct stat st {};
    ASSERT_EQ(0, fstat(folder, &st));
    const std::regex waiter("-> FLOCK +ADVISORY +WRITE +[0-9]+ [0-9a-f]+:[0-9a-f]+:" + std::to_string(st.st_ino) + " ");
    bool waits = false;
    for (int i = 0; i < 3000 && !waits; ++i) {
        if (reply.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready) break;
        waits = std::regex_search(ReadBytes("/proc/locks"), waiter);
    }
    ASSERT_TRUE(waits) << (reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready ? reply.get() : "");
    ASSERT_TRUE(WriteBytes(site.Path("room/c.txt"), "C"));
    ASSERT_EQ(0, flock(folder, LOCK_UN));
    close(folder);

    EXPECT_EQ("ERROR: the new name exists", reply.get());
    EXPECT_EQ("A", ReadBytes(site.Path("room/a.txt")));
    EXPECT_EQ("C", ReadBytes(site.Path("room/c.txt")));
}

// A version folder that the server's user may not change, as where the
// scripts were uploaded over FTP by another user than the one PHP runs as.
class ReadOnlyVersionFolderTest : public SiteGuessingTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ("", mount_.Error());
        SiteGuessingTest::SetUp();
        ASSERT_TRUE(mount_.MakeReadOnly(site.Path(site.Settings().version))) << mount_.Error();
    }

    ReadOnlyMount mount_;
};

INSTANTIATE_TEST_SUITE_P(Servers, ReadOnlyVersionFolderTest, ::testing::Values(WebServer::Php, WebServer::Apache),
                         [](const auto& info) { return std::string(WebServerName(info.param)); });

TEST_P(ReadOnlyVersionFolderTest, WrongGuessesAreCountedInTheSiteFolder)
{
    ExpectRefusedAfterTen(Logins("127.0.0.3", std::vector<std::string>(12, "guess")));
    for (int i = 0; i < 10; ++i) EXPECT_EQ("ERROR: wrong password", Password("127.0.0.5", kSameSum)) << i;
    EXPECT_EQ(0u, Password("127.0.0.5", kPassword).rfind(kTooMany, 0));
    EXPECT_EQ((std::vector<std::string>{"OK"}), Logins("127.0.0.4", {"code1"}));

    // The records lie in a private folder of the site folder, beside the rooms.
    int records = 0;
    for (const auto& entry : fs::directory_iterator(site.Path("")))
        if (entry.path().filename().string().rfind(".nguard_", 0) == 0 && entry.is_directory()) ++records;
    EXPECT_EQ(1, records);
}

TEST_P(SiteGuessingTest, GuessesSentSideBySideGetNoMoreTries)
{
    // Twenty passwords at once from a new client: ten are checked, the others
    // refused. (The site's first wrong guess makes the folder of the records.)
    EXPECT_EQ("ERROR: wrong password", Password("127.0.0.6", "guess"));
    std::vector<std::string> passwords;
    for (int i = 0; i < 20; ++i) passwords.push_back("password=guess" + std::to_string(i));
    EXPECT_EQ((std::map<std::string, int>{{"ERROR: wrong password", 10}, {kTooMany, 10}}),
              SideBySide("127.0.0.7", std::string(kMeeting) + "/" + site.StubName() + "?s=npassword", passwords));

    // A client one guess short of the limit gets one more, however many it
    // sends at once. A code is checked against the host files of every folder
    // up to the site folder: in a deep folder each check takes a while, so
    // that the checks overlap.
    std::string deep = "room";
    for (int i = 0; i < 200; ++i) deep += "/d";
    fs::create_directories(site.Path(deep));
    std::vector<std::string> codes;
    for (int i = 0; i < 16; ++i) codes.push_back("id=host1&code=guess" + std::to_string(i));
    for (const char* address : {"127.0.0.8", "127.0.0.9", "127.0.0.10"}) {
        SCOPED_TRACE(address);
        Logins(address, std::vector<std::string>(9, "guess"));
        EXPECT_EQ((std::map<std::string, int>{{"ERROR: not authorized", 1}, {kTooMany, 15}}),
                  SideBySide(address, "room/" + site.StubName() + "?s=nftp&cmd=mkdir&arg1=" + deep + "/x", codes));
    }
    // The host, who never guessed wrong, still gets in and leaves no record:
    // there is one for each address that guessed and one for their /24.
    EXPECT_EQ((std::vector<std::string>{"OK"}), Logins("127.0.0.11", {"code1"}));
    size_t records = 0;
    for (const auto& entry : fs::recursive_directory_iterator(site.Path(site.Settings().version)))
        records += entry.path().extension() == ".json";
    EXPECT_EQ(6u, records);
}

TEST_P(SiteGuessingTest, TheAddressesOfOneNetworkShareTheirGuesses)
{
    // Eight addresses of one /24 use their ten guesses each, codes and
    // passwords alike: the /24 has had its eighty.
    for (int host = 1; host <= 8; ++host) {
        const std::string address = "127.0.1." + std::to_string(host);
        SCOPED_TRACE(address);
        EXPECT_EQ(std::vector<std::string>(5, "ERROR: not authorized"),
                  Logins(address, std::vector<std::string>(5, "guess")));
        for (int i = 0; i < 5; ++i) EXPECT_EQ("ERROR: wrong password", Password(address, "guess"));
    }
    // Another address of that /24 is refused before its first try, the right
    // code and password included, while one of another /24 is not.
    EXPECT_EQ(0u, Logins("127.0.1.9", {"code1"})[0].rfind(kTooMany, 0));
    EXPECT_EQ(0u, Password("127.0.1.10", kPassword).rfind(kTooMany, 0));
    EXPECT_EQ((std::vector<std::string>{"OK"}), Logins("127.0.2.1", {"code1"}));
    EXPECT_EQ("OK\n" + std::string(kFolder), Password("127.0.2.1", kPassword));
    // When the window has passed, the network may guess again.
    Age(900);
    EXPECT_EQ((std::vector<std::string>{"OK"}), Logins("127.0.1.9", {"code1"}));
}

TEST_P(SiteGuessingTest, EveryWrongGuessGetsTheSameReply)
{
    // A missing login, a wrong code of an existing one, through the login
    // check and a changing command.
    const struct {
        const char* what;
        const char* id;
        const char* code;
    } logins[] = {{"missing login", "nobody", "code1"}, {"wrong code", "host1", "code2"},
                  {"code of another case", "host1", "CODE1"}};
    std::vector<Reply> checks, changes;
    for (const auto& c : logins) {
        const std::string auth = std::string("id=") + c.id + "&code=" + c.code;
        checks.push_back(Request(site.Url(site.StubName() + "?s=nftp&cmd=login"), {"--data", auth}));
        changes.push_back(Request(site.Url("room/" + site.StubName() + "?s=nftp&cmd=mkdir&arg1=x"), {"--data", auth}));
    }
    for (size_t i = 0; i < checks.size(); ++i) {
        SCOPED_TRACE(logins[i].what);
        EXPECT_EQ("ERROR: not authorized", checks[i].body);
        EXPECT_EQ(checks[0].status, checks[i].status);
        EXPECT_EQ("ERROR: not authorized", changes[i].body);
        EXPECT_EQ(changes[0].status, changes[i].status);
    }
    // A wrong password whose sum matches the meeting's password file, and
    // ones whose sums match none.
    for (const char* wrong : {kSameSum, "Sesame-43", "x"})
        EXPECT_EQ("ERROR: wrong password", Password("127.0.0.6", wrong)) << wrong;
    EXPECT_EQ("OK\n" + std::string(kFolder), Password("127.0.0.6", kPassword));
}

// A host file as the scripts write it answers a direct request exactly as a
// missing file of a name as long does, under either server (PHP's built-in
// server names the address in its page).
TEST_P(SiteGuessingTest, AHostFileAnswersAsAMissingFile)
{
    ASSERT_EQ("OK", Request(site.Url(site.StubName() + "?s=nftp&cmd=sendhost&arg1=room/nhhost1.php"),
                            {"--data", "id=host1&code=code1&newCode=code2"})
                        .body);
    ASSERT_TRUE(WriteBytes(site.Path(std::string(kMeeting) + "/pas3350.php"),
                           "<?php /*\ndir=evt_0123456789abcdef0123456789abcdef\nsalt=" + std::string(32, 'a') +
                               "\ncheck=" + std::string(32, 'b') + "\n*/ ?>" + kHostFileAnswer));
    // PHP's built-in server answers PUT, DELETE and PATCH of a missing file
    // with 405, and on its own a path with a NUL byte with 400 where a file
    // is and 404 where none is.
    const std::string meeting = std::string(kMeeting) + "/";
    // The host file under its random name, as someone who learnt it would ask.
    const std::string hostFile = "room/" + fs::path(KeyedFile(site.Path("room"), "nhhost1.php")).filename().string();
    ASSERT_NE(std::string::npos, hostFile.find('~'));
    for (const auto& [file, none] :
         {std::pair<std::string, std::string>{hostFile, "room/nhhost1~" + std::string(32, 'f') + ".php"},
          {meeting + "pas3350.php", meeting + "pas3359.php"}})
        for (const char* tail : {"", "%00", "%00.txt", "/x"})
            for (const char* how : {"-i", "-I", "-iXPUT", "-iXDELETE", "-iXPATCH"}) {
                SCOPED_TRACE(file + tail + " " + how);
                const std::string missing = Answer(site.Url(none + tail), how);
                EXPECT_NE(std::string::npos, missing.find(" 40")) << missing;
                const std::string answer = Answer(site.Url(file + tail), how);
                EXPECT_EQ(std::regex_replace(missing, std::regex(none), file), answer);
                EXPECT_EQ(std::string::npos, answer.find("code2")) << answer;
            }
}

// After a wrong guess, the guess records give nothing away where the server
// reads no access rules: their lock is gone (the lock of earlier builds
// answered 200, a PHP lock left behind "100 Continue"), and the file service, even
// with the site's code, removes nothing of them. url gives the address of a
// path of the site, root is the site folder.
void ExpectGuessRecordsHidden(const std::function<std::string(const std::string&)>& url, const std::string& root,
                              const std::string& stub)
{
    const std::string version = "2.0.31.0";
    ASSERT_TRUE(WriteBytes(root + "/" + version + "/.nguard_lock", ""));
    ASSERT_EQ("ERROR: not authorized", Request(url(stub + "?s=nftp&cmd=login"), {"--data", "id=host1&code=guess"}).body);
    std::string records;
    for (const auto& entry : fs::directory_iterator(root + "/" + version))
        if (entry.is_directory() && entry.path().filename().string().rfind(".nguard_", 0) == 0)
            records = entry.path().filename().string();
    ASSERT_FALSE(records.empty());
    for (const char* lock : {".nguard_lock.php", ".nguard_lock"}) {
        SCOPED_TRACE(lock);
        // A missing name of the same length, so that the pages' lengths agree.
        const std::string none = std::regex_replace(lock, std::regex("lock"), "none");
        const std::string missing = Answer(url(version + "/" + none));
        EXPECT_EQ(std::regex_replace(missing, std::regex(none), lock), Answer(url(version + "/" + lock)));
    }
    const std::string auth = "&id=host1&code=code1";
    for (const std::string& path : {version + "/" + records, version + "/" + records + "/x"})
        EXPECT_EQ("OK", Request(url(stub + "?s=nftp&cmd=rmdir&arg1=" + path + auth)).body) << path;
    EXPECT_TRUE(fs::is_directory(root + "/" + version + "/" + records));
    EXPECT_FALSE(fs::is_empty(root + "/" + version + "/" + records));
    // Nor does it rename, delete or replace one of them, by name or by a
    // rename's "*", as it never does a host file.
    std::string record;
    for (const auto& entry : fs::directory_iterator(root + "/" + version + "/" + records))
        if (entry.path().extension() == ".json") record = entry.path().filename().string();
    ASSERT_FALSE(record.empty());
    const std::string kept = ReadBytes(root + "/" + version + "/" + records + "/" + record);
    const std::string folder = version + "/" + records;
    for (const std::string& query :
         {"cmd=rename&arg1=" + version + "/.nguard*&arg2=" + version + "/moved",
          "cmd=rename&arg1=" + version + "/.ngu*&arg2=" + version + "/moved",
          "cmd=rename&arg1=" + folder + "&arg2=" + version + "/moved",
          "cmd=rename&arg1=" + folder + "/" + record + "&arg2=" + version + "/moved.json",
          "cmd=rename&arg1=" + version + "/index.html&arg2=" + folder + "/" + record,
          "cmd=rmfile&arg1=" + folder + "/" + record, "cmd=rmfile&arg1=" + version + "/.nguard_lock.php",
          "cmd=mkdir&arg1=" + folder + "/x", "cmd=sendhost&arg1=" + folder + "/nhhost1.php&newCode=x"})
        EXPECT_EQ("ERROR: invalid name", Request(url(stub + "?s=nftp&" + query + auth)).body) << query;
    TempDir upload;
    ASSERT_TRUE(WriteBytes(upload.File("record.json"), "{}"));
    EXPECT_EQ("ERROR: invalid name", Request(url(stub + "?s=nftp&cmd=mpost&arg1=" + folder + "/" + record + auth),
                                             {"-F", "userfile=@" + upload.File("record.json")})
                                         .body);
    EXPECT_EQ(kept, ReadBytes(root + "/" + version + "/" + records + "/" + record));
    // The lock is gone once the records' folder is there, so that no request
    // (an "Expect: 100-continue" one answered before PHP runs) finds it.
    EXPECT_FALSE(fs::exists(root + "/" + version + "/.nguard_lock.php"));
    EXPECT_FALSE(fs::exists(root + "/" + version + "/moved"));
}

TEST_P(SiteGuessingTest, TheGuessRecordsGiveNothingAway)
{
    ExpectGuessRecordsHidden([&](const std::string& path) { return site.Url(path); }, site.Root(), site.StubName());
}

// The host's neighbours: a /24 of IPv4 and a /48 of IPv6 around the host's
// address, each of whose addresses (each /64) guesses wrong as often as it
// may. The test runs the site and every client in a network namespace of its
// own, whose loopback carries the IPv6 addresses.
std::string Neighbour6(int net56, int net64)
{
    char text[40];
    std::snprintf(text, sizeof text, "fd5e:ed00:a000:%x::1", net56 * 256 + net64);
    return text;
}
const char kHost6[] = "fd5e:ed00:a000:9::1";
const char kNewcomer6[] = "fd5e:ed00:a000:a::1";

struct Neighbourhood {
    const char* what;
    std::string host, newcomer;
    std::vector<std::string> neighbours;  // ten wrong guesses each
};

std::vector<Neighbourhood> Neighbourhoods()
{
    // 80 from the host's /24; 640 from 64 /64s of his /48, 80 from each of
    // its eight /56s, his own among them.
    Neighbourhood four{"IPv4 /24", "127.0.3.1", "127.0.3.10", {}};
    for (int host = 2; host <= 9; ++host) four.neighbours.push_back("127.0.3." + std::to_string(host));
    Neighbourhood six{"IPv6 /48", kHost6, kNewcomer6, {}};
    for (int net56 = 0; net56 < 8; ++net56)
        for (int net64 = 0; net64 < 8; ++net64) six.neighbours.push_back(Neighbour6(net56, net64));
    return {four, six};
}

// Ten /64s of one /56: a co-tenant's addresses.
std::vector<std::string> CoTenant6()
{
    std::vector<std::string> addresses;
    for (int net64 = 0; net64 < 10; ++net64) addresses.push_back(Neighbour6(7, net64));
    return addresses;
}

std::vector<std::string> NeighbourhoodAddresses()
{
    std::vector<std::string> addresses = {kHost6, kNewcomer6, Neighbour6(7, 8), Neighbour6(7, 9)};
    const std::vector<std::string> six = Neighbourhoods()[1].neighbours;
    addresses.insert(addresses.end(), six.begin(), six.end());
    return addresses;
}

class NeighbourGuessingTest : public ::testing::TestWithParam<WebServer> {
protected:
    void SetUp() override
    {
        ASSERT_EQ("", network_.Error());
        ASSERT_TRUE(StartNamespaceSite(site, GetParam(), 16, kMeeting)) << site.Error();
        ASSERT_TRUE(WriteBytes(site.Path(std::string(kMeeting) + "/pas3350.inf"), std::string("dir=") + kFolder));
    }
    void TearDown() override { site.Stop(); }

    // The site's address for a path, reached over IPv6 from an IPv6 client.
    std::string UrlFor(const std::string& path, const std::string& from) const
    {
        const std::string url = site.Url(path);
        return from.find(':') == std::string::npos ? url : std::regex_replace(url, std::regex("127\\.0\\.0\\.1"), "[::1]");
    }
    std::string Login(const std::string& from, const std::string& code) const
    {
        return Request(UrlFor("room/" + site.StubName() + "?s=nftp&cmd=login", from),
                       {"--interface", from, "--data-urlencode", "id=host1", "--data-urlencode", "code=" + code})
            .body;
    }
    std::string Password(const std::string& from, const std::string& password) const
    {
        return Request(UrlFor(std::string(kMeeting) + "/" + site.StubName() + "?s=npassword", from),
                       {"--interface", from, "--data-urlencode", "password=" + password})
            .body;
    }
    // The host registers himself for the meeting: what starts it.
    std::string StartMeeting(const std::string& from) const
    {
        return Request(UrlFor("room/" + site.StubName() + "?s=nsethost&dir=nmeetings/mt1/&hostId=42", from),
                       {"--interface", from, "--data-urlencode", "id=host1", "--data-urlencode", "code=code1",
                        "--data-urlencode", std::string("keyCode=") + kTestMeetingKey})
            .body;
    }
    // Every address sends ten wrong codes, side by side; how many got each reply.
    std::map<std::string, int> GuessWrong(const std::vector<std::string>& addresses) const
    {
        TempDir dir;
        std::string config;
        int n = 0;
        for (const std::string& address : addresses)
            for (int i = 0; i < 10; ++i, ++n) {
                if (n) config += "next\n";
                config += "interface = \"" + address + "\"\ndata = \"id=host1&code=guess\"\nheader = \"Connection: close\"\n"
                          "url = \"" + UrlFor("room/" + site.StubName() + "?s=nftp&cmd=login", address) +
                          "\"\noutput = \"" + dir.File(std::to_string(n)) + "\"\n";
            }
        WriteBytes(dir.File("config"), config);
        RunCommand({"curl", "-s", "-g", "--parallel", "--parallel-max", "16", "-K", dir.File("config")});
        std::map<std::string, int> replies;
        for (int i = 0; i < n; ++i) ++replies[ReadBytes(dir.File(std::to_string(i)))];
        return replies;
    }
    // Sets the time of every proof of a right code that many seconds back.
    void AgeProofs(int seconds) const
    {
        for (const auto& entry : fs::recursive_directory_iterator(site.Path(site.Settings().version)))
            if (entry.path().extension() == ".proof")
                fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::seconds(seconds));
    }

    OwnNetwork network_{NeighbourhoodAddresses()};
    TestSite site;
};

INSTANTIATE_TEST_SUITE_P(Servers, NeighbourGuessingTest, ::testing::Values(WebServer::Php, WebServer::Apache),
                         [](const auto& info) { return std::string(WebServerName(info.param)); });

TEST_P(NeighbourGuessingTest, NeighboursNeverLockOutAHostWhoGaveTheRightCode)
{
    for (const Neighbourhood& n : Neighbourhoods()) {
        SCOPED_TRACE(n.what);
        // The host opens his room; a neighbour only gives the meeting's
        // password, which attendees share and which proves nobody.
        ASSERT_EQ("OK", Login(n.host, "code1"));
        const std::string attendee = n.neighbours.back();
        // (The meeting runs nowhere, so the folder named after its password
        // has moved to a random name.)
        ASSERT_EQ(0u, Password(attendee, kPassword).rfind("OK\nevt_", 0));

        EXPECT_EQ((std::map<std::string, int>{{"ERROR: not authorized", int(n.neighbours.size()) * 10}}),
                  GuessWrong(n.neighbours));
        // The wider networks are locked: a newcomer and the attendee are
        // refused before their first try, the right code included ...
        EXPECT_EQ(0u, Login(n.newcomer, "code1").rfind(kTooMany, 0));
        EXPECT_EQ(0u, Login(attendee, "code1").rfind(kTooMany, 0));
        // ... while the host gets in and starts his meeting.
        EXPECT_EQ("OK", Login(n.host, "code1"));
        EXPECT_EQ("OK", StartMeeting(n.host));
        const std::string hostScript = KeyedFile(site.Path(kMeeting), "nmhost.php");
        EXPECT_NE(std::string::npos, hostScript.find("/nmhost~"));
        fs::remove(hostScript);

        // A proof holds for a day from the last right code.
        AgeProofs(86400 - 60);
        EXPECT_EQ("OK", Login(n.host, "code1"));
        AgeProofs(86400 + 60);
        EXPECT_EQ(0u, Login(n.host, "code1").rfind(kTooMany, 0));
        AgeProofs(-86400 - 60);

        // His own count of ten still holds.
        for (int i = 0; i < 9; ++i) EXPECT_EQ("ERROR: not authorized", Login(n.host, "guess")) << i;
        EXPECT_EQ("OK", Login(n.host, "code1"));
        EXPECT_EQ("ERROR: not authorized", Login(n.host, "guess"));
        EXPECT_EQ(0u, Login(n.host, "code1").rfind(kTooMany, 0));
        EXPECT_EQ(0u, StartMeeting(n.host).rfind(kTooMany, 0));
    }
}

TEST_P(NeighbourGuessingTest, AProofHoldsForItsOwnRoomOnly)
{
    // The host proves himself in his room; a co-tenant of the site, host of a
    // room of his own, proves nine addresses of one /24 with his own code.
    ASSERT_TRUE(site.MakeRoomFolder("roomb", "guest", "codeb"));
    ASSERT_TRUE(site.WriteStub("roomb"));
    const std::string host = "127.0.4.1";
    ASSERT_EQ("OK", Login(host, "code1"));
    std::vector<std::string> guessers, passwordGuessers;
    for (int i = 2; i < 11; ++i) {
        guessers.push_back("127.0.4." + std::to_string(i));
        passwordGuessers.push_back("127.0.5." + std::to_string(i));
    }
    for (const std::vector<std::string>* addresses : {&guessers, &passwordGuessers})
        for (const std::string& address : *addresses)
            ASSERT_EQ("OK", Request(UrlFor("roomb/" + site.StubName() + "?s=nftp&cmd=login", address),
                                    {"--interface", address, "--data-urlencode", "id=guest", "--data-urlencode",
                                     "code=codeb"})
                                .body);

    // His proofs lift nothing in the other room: its code and its meeting's
    // password are checked 80 times from his /24, as for anyone.
    EXPECT_EQ(80, GuessWrong(guessers)["ERROR: not authorized"]);
    int passwords = 0;
    for (const std::string& address : passwordGuessers)
        for (int i = 0; i < 10; ++i) passwords += Password(address, "guess") == "ERROR: wrong password";
    EXPECT_EQ(80, passwords);

    // The host, proven in his own room, still opens it and finds the event
    // folder of his password meeting.
    EXPECT_EQ("OK", Login(host, "code1"));
    EXPECT_EQ("OK", StartMeeting(host));
    EXPECT_EQ("OK\n" + std::string(kFolder), Password(host, kPassword));
}

TEST_P(SiteGuessingTest, ACoTenantsProofLiftsNothingForTheOwnersCode)
{
    // A co-tenant of the site, host of room r2 with a host file and code of
    // his own, proves sixteen addresses of one /24 each with his own code,
    // then guesses at the site owner's code through each request that reads
    // the owner's host file above his room. Each /24 gets its 80 guesses, no
    // more, as for addresses that proved nothing.
    ASSERT_TRUE(site.MakeRoomFolder("r2", "guest", "codeb"));
    ASSERT_TRUE(site.WriteStub("r2"));
    const auto guess = [&](const std::string& stubFolder, const std::string& query, const std::string& address,
                           int n) {
        return Request(site.Url(stubFolder + site.StubName() + "?s=nftp&" + query),
                       {"--interface", address, "--data-urlencode", "id=host1", "--data-urlencode",
                        "code=guess" + std::to_string(n)})
            .body;
    };
    const struct {
        const char* what;
        const char* stubFolder;
        const char* query;
    } routes[] = {{"iswritable of r2 through the site folder", "", "cmd=iswritable&arg1=r2"},
                  {"mkdir in r2 through the site folder", "", "cmd=mkdir&arg1=r2/x"},
                  {"login through r2's stub", "r2/", "cmd=login"}};
    int network = 10;
    for (const auto& route : routes) {
        SCOPED_TRACE(route.what);
        const std::string prefix = "127.0." + std::to_string(network++) + ".";
        // The owner proves an address of that /24 for his own host file.
        ASSERT_EQ((std::vector<std::string>{"OK"}), Logins(prefix + "200", {"code1"}));
        for (int host = 1; host <= 16; ++host)
            ASSERT_EQ("OK", Request(site.Url("r2/" + site.StubName() + "?s=nftp&cmd=login"),
                                    {"--interface", prefix + std::to_string(host), "--data-urlencode", "id=guest",
                                     "--data-urlencode", "code=codeb"})
                                .body);
        int checked = 0;
        for (int host = 1; host <= 16; ++host)
            for (int i = 0; i < 10; ++i) {
                const std::string reply = guess(route.stubFolder, route.query, prefix + std::to_string(host), i);
                if (reply == "ERROR: not authorized")
                    ++checked;
                else
                    EXPECT_EQ(0u, reply.rfind(kTooMany, 0)) << reply;
            }
        EXPECT_EQ(80, checked);
        EXPECT_FALSE(fs::exists(site.Path("r2/x")));
        // The co-tenant's own code still opens his room from a proven
        // address of the locked /24 that guessed nothing itself (its guesses
        // were refused), and the owner's code, whose host file that address
        // never proved, is refused there before it is compared.
        EXPECT_EQ("OK", Request(site.Url("r2/" + site.StubName() + "?s=nftp&cmd=login"),
                                {"--interface", prefix + "16", "--data-urlencode", "id=guest", "--data-urlencode",
                                 "code=codeb"})
                            .body);
        EXPECT_EQ(0u, Request(site.Url(site.StubName() + "?s=nftp&cmd=iswritable&arg1=r2"),
                              {"--interface", prefix + "16", "--data-urlencode", "id=host1", "--data-urlencode",
                               "code=code1"})
                          .body.rfind(kTooMany, 0));
        // The owner, proven for his own host file, still opens the room.
        EXPECT_EQ("OK", Request(site.Url(site.StubName() + "?s=nftp&cmd=iswritable&arg1=r2"),
                                {"--interface", prefix + "200", "--data-urlencode", "id=host1", "--data-urlencode",
                                 "code=code1"})
                            .body.substr(0, 2));
    }
}

// Host files, password files and a running meeting's host script kept by the
// site, and names of the same form that are missing: what an outsider may
// ask for. Pairs of paths of equal length.
struct KeptAndMissing {
    const char* what;
    std::string kept, missing;
};

std::vector<KeptAndMissing> KeptFileNames()
{
    const std::string meeting = std::string(kMeeting) + "/";
    return {{"the site folder's host file", "nhhost1.php", "nhhost9.php"},
            {"a room's host file, renamed by nnewroom", "room/nhhost1.php", "room/nhhost9.php"},
            {"a room's host file, renamed at its first use", "roomc/nhhost2.php", "roomc/nhhost9.php"},
            {"a password file", meeting + "pas3350.php", meeting + "pas3359.php"},
            {"a running meeting's host script", meeting + "nmhost.php", "room/nmeetings/mt2/nmhost.php"}};
}

// A site under php -S or Apache at one level of ".htaccess" (None, Debian's
// default, or All).
class KeptFileNameTest : public ::testing::TestWithParam<std::pair<WebServer, const char*>> {
protected:
    void SetUp() override
    {
        TestSite::Options options = ScriptsOnly(GetParam().first);
        options.allowOverride = GetParam().second;
        // Every probe waits on a connection of its own, side by side.
        options.workers = 32;
        ASSERT_TRUE(site.Start(options)) << site.Error();
        // A site of an earlier version: every file under its earlier name.
        // The site folder's host file was written by hand under the earlier
        // name after the scripts had given it a random one.
        ASSERT_TRUE(WriteBytes(site.Path("nhhost1~0123456789abcdef0123456789abcdef.php"),
                               "<?php $code='code0'; ?>" + std::string(kHostFileAnswer)));
        ASSERT_TRUE(WriteBytes(site.Path("nhhost1.php"), "<?php $code='code1'; ?>" + std::string(kHostFileAnswer)));
        ASSERT_TRUE(site.MakeRoomFolder("room", "host1", "code1"));
        ASSERT_TRUE(site.MakeRoomFolder("roomc", "host2", "code2"));
        ASSERT_TRUE(site.WriteStub("roomc"));
        ASSERT_TRUE(site.WriteStub(kMeeting));
        ASSERT_TRUE(site.WriteStub("room/nmeetings/mt2"));
        ASSERT_TRUE(WriteBytes(site.Path(std::string(kMeeting) + "/nmhost.php"), MeetingHostScript("42")));
        ASSERT_TRUE(WriteBytes(site.Path(std::string(kMeeting) + "/pas3350.php"),
                               "<?php /*\ndir=" + std::string(kFolder) + "\nsalt=058a6bab4f6c4024a9887c8c356e6a53\ncheck=" +
                                   std::string(kFolder).substr(8) + "\n*/ ?>" + kHostFileAnswer));
        // The host's program updates the room; the other room's host logs in.
        ASSERT_EQ("OK", Request(site.Url(site.StubName() + "?s=nnewroom&dir=room&version=2.0.31.0&ext=php"),
                                {"--data", "id=host1&code=code1"})
                            .body);
        ASSERT_EQ("OK", Request(site.Url("roomc/" + site.StubName() + "?s=nftp&cmd=login"),
                                {"--data", "id=host2&code=code2"})
                            .body);
    }

    // The whole reply to a request for the path with a one-byte body that
    // never comes (with "Expect: 100-continue" when expect): what Apache
    // answers by itself (at once to an Expect request, after its body
    // timeout to a stalled one), up to the end of the connection. PHP's
    // built-in server waits for every body before it answers anything: it is
    // told the body ends (a half-closed connection), and its answer read.
    std::string Probe(const std::string& path, bool expect) const
    {
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        to.sin_port = htons(static_cast<uint16_t>(site.HttpPort()));
        EXPECT_EQ(0, connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to));
        const std::string request = "POST /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1\r\n" +
                                    (expect ? "Expect: 100-continue\r\n" : "") + "\r\n";
        EXPECT_EQ(static_cast<ssize_t>(request.size()), send(s, request.data(), request.size(), MSG_NOSIGNAL));
        if (GetParam().first == WebServer::Php) shutdown(s, SHUT_WR);
        std::string reply;
        char buffer[4096];
        for (ssize_t n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;) {
            reply.append(buffer, static_cast<size_t>(n));
            // An Expect request's first reply ends the probe: its answer is
            // what tells a file from a missing one.
            if (expect && reply.find("\r\n\r\n") != std::string::npos) {
                const std::smatch length = [&] {
                    std::smatch m;
                    std::regex_search(reply, m, std::regex("Content-Length: ([0-9]+)\r\n"));
                    return m;
                }();
                const size_t head = reply.find("\r\n\r\n") + 4;
                if (length.empty() || reply.size() >= head + std::stoul(length[1].str())) break;
            }
        }
        close(s);
        return std::regex_replace(reply, std::regex("Date: [^\r\n]*\r\n"), "");
    }

    TestSite site;
};

INSTANTIATE_TEST_SUITE_P(Servers, KeptFileNameTest,
                         ::testing::Values(std::make_pair(WebServer::Php, "None"),
                                           std::make_pair(WebServer::Apache, "None"),
                                           std::make_pair(WebServer::Apache, "All")),
                         [](const auto& info) {
                             return std::string(WebServerName(info.param.first)) + "_" + info.param.second;
                         });

TEST_P(KeptFileNameTest, NoRequestTellsAKeptFileFromAMissingName)
{
    // Every kept file lies under a name with a random part, and the scripts
    // still read each.
    for (const auto& [folder, name] :
         {std::pair<std::string, std::string>{"", "nhhost1.php"}, {"room", "nhhost1.php"}, {"roomc", "nhhost2.php"},
          {kMeeting, "pas3350.php"}, {kMeeting, "nmhost.php"}}) {
        SCOPED_TRACE(folder + "/" + name);
        const std::string file = KeyedFile(site.Path(folder), name);
        EXPECT_NE(std::string::npos, file.find('~')) << file;
        EXPECT_FALSE(fs::exists(site.Path(folder) + "/" + name));
    }
    int hostFiles = 0;
    for (const auto& entry : fs::directory_iterator(site.Path("")))
        hostFiles += entry.path().filename().string().rfind("nhhost1", 0) == 0;
    EXPECT_EQ(1, hostFiles) << "the earlier name replaced the random one it had";
    EXPECT_EQ("OK", Request(site.Url("room/" + site.StubName() + "?s=nftp&cmd=login"), {"--data", "id=host1&code=code1"})
                        .body);
    EXPECT_EQ("OK", Request(site.Url("roomc/" + site.StubName() + "?s=nftp&cmd=login"),
                            {"--data", "id=host2&code=code2"})
                        .body);
    EXPECT_EQ("OK\n" + std::string(kFolder),
              Request(site.Url(std::string(kMeeting) + "/" + site.StubName() + "?s=npassword"),
                      {"--data-urlencode", std::string("password=") + kPassword})
                  .body);

    // An outsider's request for each name, with "Expect: 100-continue" and
    // with a body that stalls: sent side by side, since Apache answers a
    // stalled body only when its body timeout ends.
    std::vector<std::future<std::string>> kept, missing;
    for (const KeptAndMissing& pair : KeptFileNames())
        for (const bool expect : {true, false}) {
            kept.push_back(std::async(std::launch::async, [&, expect] { return Probe(pair.kept, expect); }));
            missing.push_back(std::async(std::launch::async, [&, expect] { return Probe(pair.missing, expect); }));
        }
    size_t i = 0;
    for (const KeptAndMissing& pair : KeptFileNames())
        for (const bool expect : {true, false}) {
            SCOPED_TRACE(std::string(pair.what) + (expect ? ", Expect: 100-continue" : ", stalled body"));
            const std::string none = missing[i].get();
            const std::string answer = kept[i++].get();
            if (GetParam().first == WebServer::Apache) {
                EXPECT_EQ(0u, none.rfind("HTTP/1.1 4", 0)) << none;
            }
            EXPECT_EQ(std::regex_replace(none, std::regex(fs::path(pair.missing).filename().string()),
                                         fs::path(pair.kept).filename().string()),
                      std::regex_replace(answer, std::regex(fs::path(pair.missing).filename().string()),
                                         fs::path(pair.kept).filename().string()));
        }
}

TEST_P(NeighbourGuessingTest, ACoTenantsProofsLiftNothingForTheOwnersCodeAtTheSlash56)
{
    // The site owner's host file lies in the site folder; a co-tenant, host
    // of roomb, proves ten /64s of one /56 with his own code and guesses the
    // owner's code through the site folder's stub, ten times from each: the
    // /56 gets its 80 guesses, no more.
    ASSERT_TRUE(site.WriteHostFile("", "owner", "codeo"));
    ASSERT_TRUE(site.MakeRoomFolder("roomb", "guest", "codeb"));
    ASSERT_TRUE(site.WriteStub("roomb"));
    for (const std::string& address : CoTenant6())
        ASSERT_EQ("OK", Request(UrlFor("roomb/" + site.StubName() + "?s=nftp&cmd=login", address),
                                {"--interface", address, "--data-urlencode", "id=guest", "--data-urlencode",
                                 "code=codeb"})
                            .body);
    int checked = 0;
    for (const std::string& address : CoTenant6()) {
        for (int i = 0; i < 10; ++i)
            checked += Request(UrlFor(site.StubName() + "?s=nftp&cmd=iswritable&arg1=roomb", address),
                               {"--interface", address, "--data-urlencode", "id=owner", "--data-urlencode",
                                "code=guess" + std::to_string(i)})
                           .body == "ERROR: not authorized";
    }
    EXPECT_EQ(80, checked);
}

// A site as scripts/prepare-site writes it, under Apache with Debian's
// configuration; parameter: what the host allows in ".htaccess".
class PreparedSiteTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        std::string output;
        ASSERT_EQ(0, RunCommand({"sh", "-c", "printf 'code1\\n' | \"$0\" \"$1\" host1",
                                 SourceDir() + "/scripts/prepare-site", root},
                                &output))
            << output;
        server.SetAllowOverride(GetParam());
        ASSERT_TRUE(server.Start()) << server.Output();
    }
    std::string Call(const std::string& folder, const std::string& query) const
    {
        return Request(server.Url(folder + "nscript20310.php?" + query)).body;
    }
    // A folder's host file, under its random name, answers exactly as a
    // missing file of a name as long there does; so does its earlier name.
    void ExpectHostFileAnswersAsMissing(const std::string& folder) const
    {
        const std::string name = fs::path(KeyedFile(root + "/" + folder, "nhhost1.php")).filename().string();
        ASSERT_NE(std::string::npos, name.find('~')) << name;
        const std::string none = "nhhost1~" + std::string(32, 'f') + ".php";
        for (const auto& [file, missingFile] : {std::pair<std::string, std::string>{name, none},
                                                {"nhhost1.php", "nhhost9.php"}})
            for (const char* tail : {"", "%00", "/x"}) {
                SCOPED_TRACE(file + tail);
                const std::string missing = Answer(server.Url(folder + missingFile + tail));
                EXPECT_NE(std::string::npos, missing.find(" 40")) << missing;
                EXPECT_EQ(std::regex_replace(missing, std::regex(missingFile), file),
                          Answer(server.Url(folder + file + tail)));
                EXPECT_EQ(std::string::npos, missing.find("code")) << missing;
            }
    }

    TempDir dir;
    const std::string root = dir.File("site");
    ApacheServer server{root};
};

// A room's access rules need both kinds of override where the server
// honours them at all.
class PreparedRoomTest : public PreparedSiteTest {};

INSTANTIATE_TEST_SUITE_P(Overrides, PreparedSiteTest, ::testing::Values("None", "AuthConfig", "FileInfo", "All"),
                         [](const auto& info) { return std::string(info.param); });
INSTANTIATE_TEST_SUITE_P(Overrides, PreparedRoomTest, ::testing::Values("None", "AuthConfig FileInfo", "All"),
                         [](const auto& info) { return std::regex_replace(info.param, std::regex(" "), "_"); });

TEST_P(PreparedSiteTest, TheSiteFolderIsNotListedAndAnswersItsHostFileAsAMissingOne)
{
    const Reply top = Request(server.Url(""));
    EXPECT_EQ(200, top.status);
    EXPECT_EQ(std::string::npos, top.body.find("nhhost1")) << top.body;
    EXPECT_EQ(std::string::npos, top.body.find("Index of")) << top.body;
    ExpectHostFileAnswersAsMissing("");
    // The scripts read the host file as prepared.
    EXPECT_EQ("OK", Call("", "s=nftp&cmd=login&id=host1&code=code1"));
}

TEST_P(PreparedSiteTest, TheGuessRecordsGiveNothingAway)
{
    ExpectGuessRecordsHidden([&](const std::string& path) { return server.Url(path); }, root, "nscript20310.php");
}

TEST_P(PreparedRoomTest, ARoomAnswersItsHostFileAsAMissingOne)
{
    const std::string auth = "&id=host1&code=code1";
    ASSERT_EQ("OK", Call("", "s=nftp&cmd=mkdir&arg1=room" + auth));
    ASSERT_EQ("OK", Call("", "s=nftp&cmd=sendhost&arg1=room/nhhost1.php&newCode=code2" + auth));
    ASSERT_EQ("OK", Call("", "s=nnewroom&dir=room&version=2.0.31.0&ext=php&index=index.html" + auth));
    ASSERT_EQ("OK", Call("room/", "s=nftp&cmd=login&id=host1&code=code2"));
    ExpectHostFileAnswersAsMissing("room/");
}

}  // namespace
