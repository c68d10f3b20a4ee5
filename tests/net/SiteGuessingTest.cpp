// Guessing a site's codes and a meeting's password, driven with curl as an
// outsider would, under PHP's built-in server and under Apache with mod_php:
// wrong guesses are refused per client address after a few, every wrong
// guess gets the same reply, and the web server answers a host file as it
// answers a missing file at every level of ".htaccess" a host allows.
#include "ScriptRequest.h"
#include "support/ApacheServer.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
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

class SiteGuessingTest : public ::testing::TestWithParam<WebServer> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.Start(ScriptsOnly(GetParam()))) << site.Error();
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
    std::string Password(const std::string& address, const std::string& password) const
    {
        return Request(site.Url(std::string(kMeeting) + "/" + site.StubName() + "?s=npassword"),
                       {"--interface", address, "--data-urlencode", "password=" + password})
            .body;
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
    const std::vector<std::string> replies = Logins("127.0.0.3", std::vector<std::string>(12, "guess"));
    for (size_t i = 0; i < replies.size(); ++i) {
        if (i < 10)
            EXPECT_EQ("ERROR: not authorized", replies[i]) << i;
        else
            EXPECT_EQ(0u, replies[i].rfind(kTooMany, 0)) << i << ": " << replies[i];
    }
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
    // The status line, every header but the date, and the body of the reply.
    static std::string Answer(const std::string& url)
    {
        std::string out;
        RunCommand({"curl", "-s", "-i", "-g", url}, &out);
        return std::regex_replace(out, std::regex("Date: [^\r\n]*\r\n"), "");
    }
    // A folder's host file answers exactly as a missing file there does.
    void ExpectHostFileAnswersAsMissing(const std::string& folder) const
    {
        const std::string missing = Answer(server.Url(folder + "nhnobody.php"));
        EXPECT_NE(std::string::npos, missing.find(" 40")) << missing;
        EXPECT_EQ(missing, Answer(server.Url(folder + "nhhost1.php")));
        EXPECT_EQ(std::string::npos, missing.find("code")) << missing;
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

TEST_P(PreparedRoomTest, ARoomAnswersItsHostFileAsAMissingOne)
{
    const std::string auth = "&id=host1&code=code1";
    ASSERT_EQ("OK", Call("", "s=nftp&cmd=mkdir&arg1=room" + auth));
    ASSERT_EQ("OK", Call("", "s=nftp&cmd=sendhost&arg1=room/nhhost1.php&arg2=code2" + auth));
    ASSERT_EQ("OK", Call("", "s=nnewroom&dir=room&version=2.0.31.0&ext=php&index=index.html" + auth));
    ASSERT_EQ("OK", Call("room/", "s=nftp&cmd=login&id=host1&code=code2"));
    ExpectHostFileAnswersAsMissing("room/");
}

}  // namespace
