// The site's own scripts under the PHP built-in server, driven with curl the way
// a browser or an attacker would: replies, disk effects and every refusal.
#include "ScriptRequest.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// Every case runs under PHP's built-in server and under Apache with mod_php.
class SiteScriptsTest : public ::testing::TestWithParam<WebServer> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HaveProgram("php") && HaveProgram("curl")) << "php and curl are needed";
        ASSERT_TRUE(site.Start(ScriptsOnly(GetParam()))) << site.Error();
        ASSERT_TRUE(site.WriteHostFile("", "host1", "code1"));
        fs::create_directories(site.Path("room/sub"));
        WriteBytes(site.Path("room/a.txt"), "alpha");
        WriteBytes(site.Path("room/sub/b.xml"), "<b/>");
        // A host file as versions before the fixed answer wrote it.
        WriteBytes(site.Path("room/nh77.php"), "<?php $code='77'; ?>");
        WriteBytes(site.Path("room/nmhost.php"), MeetingHostScript("42"));
        WriteBytes(site.Path("room/pas123.inf"), "dir=evt123");
        WriteBytes(site.Path("room/pas123.php"),
                   PasswordFileText("dir=evt_123\nsalt=00112233445566778899aabbccddeeff\ncheck=0663988a86f252acaf06ad3f6356a649"));
        WriteBytes(site.Path("room/.htaccess"), "# the server's rules\n");
        WriteBytes(outside.File("secret.txt"), "secret");
        fs::create_symlink(outside.Path(), site.Path("room/out"));
        fs::create_symlink(outside.File("secret.txt"), site.Path("room/secret-link.txt"));
        fs::create_symlink(site.Path("room/a.txt"), site.Path("room/a-link.txt"));
    }

    // The file service in the combined form, with the host's id and code when auth is set.
    std::string Nftp(const std::string& query, bool auth = false) const
    {
        return site.Url(site.StubName() + "?s=nftp&" + query + (auth ? "&id=host1&code=code1" : ""));
    }

    TestSite site;
    TempDir outside;  // a folder beside the site, reachable only through links
};

INSTANTIATE_TEST_SUITE_P(Servers, SiteScriptsTest, ::testing::Values(WebServer::Php, WebServer::Apache),
                         [](const auto& info) { return std::string(WebServerName(info.param)); });

TEST_P(SiteScriptsTest, ReadingCommandsAnswerWhatTheProgramExpects)
{
    struct Case {
        std::string query;
        int status;
        std::string body;
    } cases[] = {
        {"cmd=get&arg1=room/a.txt", 200, "alpha"},
        {"cmd=get&arg1=room/a-link.txt", 200, "alpha"},
        {"cmd=get&arg1=room/missing.txt", 404, "ERROR: file not found"},
        {"cmd=getsize&arg1=room/a.txt", 200, "OK\n5"},
        {"cmd=getsize&arg1=room/sub", 200, "OK\n0"},
        {"cmd=getsize&arg1=room/none", 200, "ERROR: not found"},
        // Only the room's host learns which folders exist.
        {"cmd=iswritable&arg1=room", 200, "ERROR: not authorized"},
        {"cmd=iswritable&arg1=room&id=host1&code=code1", 200, "OK\nYES"},
        {"cmd=listdir&arg1=room/sub&arg2=&arg3=0", 200, "OK\nb.xml"},
        {"cmd=listdir&arg1=room/sub&arg2=&arg3=1", 200, "OK\nb.xml 4"},
        {"cmd=listdir&arg1=room&arg2=xml&arg3=0", 200, "OK"},
        {"cmd=listdir&arg1=room&arg2=sub&arg3=0", 200, "OK\nsub/"},
        {"cmd=listdir&arg1=nowhere&arg2=&arg3=0", 200, "ERROR: folder not found"},
        {"cmd=nothing", 200, "ERROR: unknown command"},
    };
    for (const auto& c : cases) {
        const Reply r = Request(Nftp(c.query));
        EXPECT_EQ(c.status, r.status) << c.query;
        EXPECT_EQ(c.body, r.body) << c.query;
    }
}

// One list of secret names: the program's transfer layer moves exactly
// these out of every address (RequestSecrets.h), the scripts take them from
// a request's body only, the README lists them. A request that names one in
// its query is refused, whatever it asks, at every script that reads a secret or a name;
// the same secret in the body passes.
TEST_P(SiteScriptsTest, SecretsAreTakenFromTheBodyOnly)
{
    std::string names;
    for (const std::string& name : SecretQueryNames()) names += (names.empty() ? "" : " ") + name;
    std::string scripts;
    ASSERT_EQ(0, RunCommand({"php", "-r", "require $argv[1]; echo implode(' ', $NQ_SECRET_ARGS);",
                             site.Path(site.Settings().version + "/ninclude.php")},
                            &scripts));
    EXPECT_EQ(scripts, names);
    std::string readme;
    for (const std::string& name : SecretQueryNames()) readme += (readme.empty() ? "`" : ", `") + name + "`";
    EXPECT_NE(ReadBytes(SourceDir() + "/files/scripts/README.md").find("Secret names: " + readme + ".\n"),
              std::string::npos)
        << readme;

    const std::string refused = "ERROR: secrets are taken from the request body only";
    for (const std::string& name : SecretQueryNames()) {
        SCOPED_TRACE(name);
        for (const std::string& script : {std::string("nftp&cmd=login&id=host1"), std::string("npassword"),
                                          std::string("nlogin"), std::string("npostevent&evtdir=evt&from=1")}) {
            const Reply r = Request(site.Url(site.StubName() + "?s=" + script + "&" + name + "=code1"), {}, true);
            EXPECT_EQ(r.status, 400) << script;
            EXPECT_EQ(r.body, refused) << script;
        }
    }
    EXPECT_EQ(Request(Nftp("cmd=login&id=host1&code=code1"), {}, true).body, refused);
    EXPECT_EQ(Request(Nftp("cmd=login&id=host1&code=code1")).body, "OK") << "in the body";
}

TEST_P(SiteScriptsTest, LevelTwoListingGivesPathsSizesAndNeverPrivateFilesOrLinksOut)
{
    const Reply r = Request(Nftp("cmd=listdir&arg1=room&arg2=&arg3=2"));
    ASSERT_EQ(0u, r.body.rfind("OK\n", 0)) << r.body;
    EXPECT_NE(std::string::npos, r.body.find("\nroom/a.txt 5 ")) << r.body;
    EXPECT_NE(std::string::npos, r.body.find("\nroom/a-link.txt 5 ")) << r.body;
    EXPECT_NE(std::string::npos, r.body.find("\nroom/sub/ 0 ")) << r.body;
    for (const char* hidden : {"nh77", "nmhost", "pas123", ".htaccess", "secret", "room/out"})
        EXPECT_EQ(std::string::npos, r.body.find(hidden)) << hidden << " in\n" << r.body;

    const Reply root = Request(Nftp("cmd=listdir&arg1=./&arg2=&arg3=2"));
    EXPECT_NE(std::string::npos, root.body.find("\n./room/ 0 ")) << root.body;
    EXPECT_EQ(std::string::npos, root.body.find("nhhost1")) << root.body;
}

TEST_P(SiteScriptsTest, PathsOutsideTheSiteFolderAreRefused)
{
    const char* queries[] = {
        "cmd=get&arg1=../etc/passwd",
        "cmd=get&arg1=room/../../x",
        "cmd=get&arg1=/etc/passwd",
        "cmd=get&arg1=room/out/secret.txt",
        "cmd=get&arg1=room/secret-link.txt",
        "cmd=get&arg1=room/nh77.php",
        "cmd=get&arg1=room/nmhost.php",
        "cmd=get&arg1=room/pas123.inf",
        "cmd=get&arg1=room/pas123.php",
        "cmd=get&arg1=room/.htaccess",
        "cmd=getsize&arg1=room/out/secret.txt",
        "cmd=listdir&arg1=room/out&arg2=&arg3=0",
        "cmd=listdir&arg1=..&arg2=&arg3=0",
    };
    for (const char* q : queries) {
        const Reply r = Request(Nftp(q));
        EXPECT_EQ(0u, r.body.rfind("ERROR", 0)) << q << " -> " << r.body;
        if (std::string(q).rfind("cmd=get&", 0) == 0) {
            EXPECT_EQ(404, r.status) << q << ": a refused file is no file";
        }
        EXPECT_EQ(std::string::npos, r.body.find("secret")) << q;
        EXPECT_EQ(std::string::npos, r.body.find("code=")) << q;
    }
}

TEST_P(SiteScriptsTest, ChangingCommandsNeedTheHostCode)
{
    const std::string file = "-Fuserfile=@" + site.Path("room/a.txt");
    struct Case {
        std::string query;
        std::vector<std::string> extra;
        std::string mustNotExist;
    } cases[] = {
        {"cmd=mkdir&arg1=room/new&arg2=&arg3=", {}, "room/new"},
        {"cmd=mkdir&arg1=room/new&arg2=&arg3=&id=host1", {}, "room/new"},
        {"cmd=mkdir&arg1=room/new&arg2=&arg3=&id=host1&code=code2", {}, "room/new"},
        {"cmd=mkdir&arg1=room/new&arg2=&arg3=&id=host2&code=code1", {}, "room/new"},
        {"cmd=mkdir&arg1=room/new&arg2=&arg3=&id=77&code=7", {}, "room/new"},
        {"cmd=mpost&arg1=room/up.txt&arg2=&id=host1&code=", {file}, "room/up.txt"},
        {"cmd=rmfile&arg1=room/a.txt&code=code1", {}, ""},
        {"cmd=rmdir&arg1=room/sub&arg2=500&id=host1", {}, ""},
        {"cmd=rename&arg1=room/a.txt&arg2=room/c.txt&id=host1&code=x", {}, ""},
        {"cmd=sendhost&arg1=room/nhhost1.php&newCode=new&id=host1&code=bad", {}, "room/nhhost1.php"},
    };
    for (const auto& c : cases) {
        const Reply r = Request(Nftp(c.query), c.extra);
        EXPECT_EQ("ERROR: not authorized", r.body) << c.query;
        if (!c.mustNotExist.empty()) {
            EXPECT_FALSE(FileExists(site.Path(c.mustNotExist))) << c.query;
        }
    }
    EXPECT_EQ("alpha", ReadBytes(site.Path("room/a.txt")));
    EXPECT_TRUE(FileExists(site.Path("room/sub/b.xml")));

    // The room's own host file authorises work inside the room only.
    EXPECT_EQ("OK", Request(Nftp("cmd=mkdir&arg1=room/new&arg2=&arg3=&id=77&code=77")).body);
    EXPECT_EQ("ERROR: not authorized", Request(Nftp("cmd=mkdir&arg1=other&arg2=&arg3=&id=77&code=77")).body);
    // One ending in another block (a form only builds before the one source
    // of the block wrote) is no host file.
    WriteBytes(site.Path("room/nh78.php"), "<?php $code='78'; ?>" + kOtherHostFileAnswer);
    EXPECT_EQ("ERROR: not authorized", Request(Nftp("cmd=mkdir&arg1=room/new78&arg2=&arg3=&id=78&code=78")).body);
}

TEST_P(SiteScriptsTest, UploadsNeverCreateScriptsOrServerConfiguration)
{
    const std::string file = "-Fuserfile=@" + site.Path("room/a.txt");
    for (const char* name : {"x.php", "x.PHP", "x.php5", "x.phtml", "x.phar", "x.php.txt", "x.pl", "x.cgi",
                             "x.asp", "x.sh", ".htaccess", ".htpasswd", ".user.ini", "x.php.", "nhhost2.php", "pas7.php"}) {
        const Reply r = Request(Nftp(std::string("cmd=mpost&arg1=room/") + name + "&arg2=", true), {file});
        EXPECT_EQ(0u, r.body.rfind("ERROR", 0)) << name << " -> " << r.body;
        EXPECT_FALSE(FileExists(site.Path(std::string("room/") + name)) && std::string(name) != ".htaccess")
            << name;
    }
    EXPECT_EQ("# the server's rules\n", ReadBytes(site.Path("room/.htaccess")));
    // Neither by renaming, nor as the default page of a new folder.
    EXPECT_EQ(0u, Request(Nftp("cmd=rename&arg1=room/a.txt&arg2=room/a.php", true)).body.rfind("ERROR", 0));
    EXPECT_EQ(0u, Request(Nftp("cmd=mkdir&arg1=room/d&arg2=index.php&arg3=", true)).body.rfind("ERROR", 0));
    EXPECT_EQ(0u, Request(Nftp("cmd=sendhost&arg1=room/evil.php&newCode=1", true)).body.rfind("ERROR", 0));
    EXPECT_FALSE(FileExists(site.Path("room/a.php")));
    EXPECT_FALSE(FileExists(site.Path("room/evil.php")));
    // A link inside the site is not written through.
    EXPECT_EQ(0u, Request(Nftp("cmd=mpost&arg1=room/secret-link.txt&arg2=", true), {file}).body.rfind("ERROR", 0));
    EXPECT_EQ(0u, Request(Nftp("cmd=mpost&arg1=room/out/new.txt&arg2=", true), {file}).body.rfind("ERROR", 0));
    EXPECT_EQ("secret", ReadBytes(outside.File("secret.txt")));
    EXPECT_FALSE(FileExists(outside.File("new.txt")));
}

// No folder takes a private file's name, by mkdir or as a folder an upload
// makes, so that none stands beside the file it mimics; and a folder of a
// kept file's random name made over FTP is never taken for the file: newer,
// it would be kept as the stem's file and the host file itself removed.
TEST_P(SiteScriptsTest, NoFolderTakesThePlaceOfAKeptFile)
{
    const std::string file = "-Fuserfile=@" + site.Path("room/a.txt");
    const std::string random = "~0123456789abcdef0123456789abcdef.php";
    for (const std::string& name : {"nhhost1" + random, "nmhost" + random, "pas123" + random, std::string("nh77.php"),
                                    std::string("NMHOST.PHP"), std::string("pas5.php."), std::string("var0a.inf")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ("ERROR: invalid name", Request(Nftp("cmd=mkdir&arg2=&arg3=&arg1=room/" + name, true)).body);
        EXPECT_EQ("ERROR: invalid name",
                  Request(Nftp("cmd=mpost&arg2=&arg1=room/" + name + "/x.txt", true), {file}).body);
        EXPECT_FALSE(fs::is_directory(site.Path("room/" + name)));
    }
    // A file still takes such a name where the program writes one: the
    // host's viewer parameter file.
    EXPECT_EQ("OK", Request(Nftp("cmd=mpost&arg2=&arg1=room/var0a.inf", true), {file}).body);
    EXPECT_EQ("alpha", ReadBytes(site.Path("room/var0a.inf")));
    ASSERT_EQ("OK", Request(Nftp("cmd=login", true)).body);
    const std::string hostFile = KeyedFile(site.Path(""), "nhhost1.php");
    ASSERT_NE(std::string::npos, hostFile.find('~'));
    const std::string folder = site.Path("nhhost1" + random);
    ASSERT_TRUE(fs::create_directory(folder));
    fs::last_write_time(folder, fs::last_write_time(hostFile) + std::chrono::minutes(1));
    EXPECT_EQ("OK", Request(Nftp("cmd=login", true)).body);
    EXPECT_EQ("OK", Request(Nftp("cmd=login", true)).body);
    EXPECT_TRUE(FileExists(hostFile));
}

// A meeting is made in a room only: its stub reaches the scripts beside the
// room folder. Asked through the site folder's own stub (or a folder deeper
// than a room) the script refuses and makes nothing, where it answered OK
// and wrote a meeting whose every request failed with a server error.
TEST_P(SiteScriptsTest, AMeetingIsMadeInARoomOnly)
{
    const std::string query = "?s=nnewmeeting&dir=nmeetings/mt5&version=" + site.Settings().version +
                              "&ext=php&id=host1&code=code1";
    ASSERT_TRUE(site.WriteHostFile("room", "host1", "code1"));
    ASSERT_TRUE(site.WriteHostFile("room/sub", "host1", "code1"));
    ASSERT_TRUE(site.WriteStub("room/sub"));
    ASSERT_EQ("OK", Request(site.Url(site.StubName() + "?s=nnewroom&dir=room&ext=php&id=host1&code=code1&version=" +
                                     site.Settings().version))
                        .body);
    for (const std::string& folder : {std::string(), std::string("room/sub/")}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ("ERROR: not a room folder", Request(site.Url(folder + site.StubName() + query)).body);
        EXPECT_FALSE(fs::exists(site.Path(folder + "nmeetings")));
    }
    ASSERT_EQ("OK", Request(site.Url("room/" + site.StubName() + query)).body);
    const Reply time = Request(site.Url("room/nmeetings/mt5/" + site.StubName() + "?s=ngettime"));
    EXPECT_EQ(200, time.status);
    EXPECT_FALSE(time.body.empty());
}

// What a visitor without a code may learn: files that another application
// keeps in the site folder are neither served nor listed, and private names
// answer exactly as missing ones.
TEST_P(SiteScriptsTest, ScriptsDotFilesAndPrivateNamesAreNeverShownOrConfirmed)
{
    WriteBytes(site.Path("room/config.php"), "<?php $db_password='s3cret'; ?>");
    WriteBytes(site.Path("room/old.PHP5"), "<?php // s3cret");
    WriteBytes(site.Path("room/.env"), "DB_PASSWORD=s3cret");
    fs::create_directories(site.Path("room/.git"));
    WriteBytes(site.Path("room/.git/config"), "[remote] url=https://user:s3cret@host/");
    fs::create_symlink(site.Path("room/config.php"), site.Path("room/config.txt"));
    for (const char* path : {"room/config.php", "room/old.PHP5", "room/.env", "room/.git/config", "room/config.txt"}) {
        SCOPED_TRACE(path);
        const Reply got = Request(Nftp(std::string("cmd=get&arg1=") + path));
        EXPECT_EQ(404, got.status);
        EXPECT_EQ("ERROR: file not found", got.body);
        EXPECT_EQ("ERROR: not found", Request(Nftp(std::string("cmd=getsize&arg1=") + path)).body);
    }
    for (const char* level : {"0", "1", "2"}) {
        const Reply listed = Request(Nftp(std::string("cmd=listdir&arg1=room&arg2=&arg3=") + level));
        for (const char* hidden : {"config", "old.PHP5", ".env", ".git"})
            EXPECT_EQ(std::string::npos, listed.body.find(hidden)) << hidden << " in\n" << listed.body;
    }
    // A hidden folder is not listed either, by any spelling or through a link,
    // even with the room's code: it answers as a missing folder.
    fs::create_directory_symlink(site.Path("room/.git"), site.Path("room/gitlink"));
    for (const bool auth : {false, true}) {
        const Reply missing = Request(Nftp("cmd=listdir&arg2=&arg3=2&arg1=room/nothere", auth));
        ASSERT_EQ("ERROR: folder not found", missing.body);
        for (const char* folder : {"room/.git", "room/.git/", "room/./.git", "room//.git", "room/gitlink"}) {
            const Reply listed = Request(Nftp(std::string("cmd=listdir&arg2=&arg3=2&arg1=") + folder, auth));
            EXPECT_EQ(missing.body, listed.body) << folder << (auth ? " with the code" : "");
        }
    }

    // Each private name gets the missing name's answer, word for word.
    const struct {
        const char* command;
        const char* missing;
        bool auth;
    } probes[] = {
        {"cmd=iswritable&arg1=room/", "nothere.php", true},
        {"cmd=getsize&arg1=room/", "nothere.php", false},
        {"cmd=rmdir&arg2=500&arg1=room/", "nothere.php", false},
    };
    for (const auto& p : probes) {
        const Reply missing = Request(Nftp(std::string(p.command) + p.missing, p.auth));
        for (const char* name : {"nh77.php", "nmhost.php", "pas123.inf", "pas123.php", "config.php", ".htaccess"}) {
            const Reply probed = Request(Nftp(std::string(p.command) + name, p.auth));
            EXPECT_EQ(missing.body, probed.body) << p.command << name;
            EXPECT_EQ(missing.status, probed.status) << p.command << name;
        }
    }
    EXPECT_TRUE(FileExists(site.Path("room/nh77.php")));
    EXPECT_TRUE(FileExists(site.Path("room/config.php")));
}

// Without the room's code, nothing in a folder of personal data is confirmed:
// a meeting that has registrations, a room that keeps logs and the names of
// their files answer exactly as missing ones, whatever the command.
TEST_P(SiteScriptsTest, PersonalDataIsNeverConfirmedWithoutTheRoomsCode)
{
    fs::create_directories(site.Path("room/mt1/nregistrations"));
    fs::create_directories(site.Path("room/nlogs"));
    WriteBytes(site.Path("room/mt1/nregistrations/nreg_0123456789abcdef.xml"), "<registrationlist/>");
    WriteBytes(site.Path("room/nlogs/2026-01-01-0123456789abcdef_1.xml"), "<logs/>");
    const struct {
        const char* existing;
        const char* missing;
    } paths[] = {
        {"room/mt1/nregistrations", "room/mt2/nregistrations"},
        {"room/mt1/nregistrations/nreg_0123456789abcdef.xml", "room/mt1/nregistrations/nreg_fedcba9876543210.xml"},
        {"room/mt1/nregistrations/nreg_0123456789abcdef.xml", "room/mt2/nregistrations/nreg_0123456789abcdef.xml"},
        {"room/nlogs", "room/sub/nlogs"},
        {"room/nlogs/2026-01-01-0123456789abcdef_1.xml", "room/nlogs/2026-01-01-fedcba9876543210_1.xml"},
    };
    for (const char* command :
         {"cmd=get&arg1=", "cmd=getsize&arg1=", "cmd=iswritable&arg1=", "cmd=listdir&arg2=&arg3=0&arg1=",
          "cmd=rmdir&arg2=500&arg1=", "cmd=rmfile&arg1=", "cmd=rename&arg2=room/x&arg1=", "cmd=rename&arg1=room/a.txt&arg2=",
          "cmd=sendhost&newCode=code2&arg1=", "cmd=mkdir&arg2=&arg3=&arg1=", "cmd=mpost&arg2=&arg1="}) {
        for (const auto& p : paths) {
            SCOPED_TRACE(std::string(command) + p.existing);
            const Reply missing = Request(Nftp(command + std::string(p.missing)));
            const Reply probed = Request(Nftp(command + std::string(p.existing)));
            EXPECT_EQ(missing.body, probed.body);
            EXPECT_EQ(missing.status, probed.status);
        }
    }
    EXPECT_TRUE(FileExists(site.Path("room/mt1/nregistrations/nreg_0123456789abcdef.xml")));
    EXPECT_TRUE(FileExists(site.Path("room/nlogs/2026-01-01-0123456789abcdef_1.xml")));
    // Listings show the folders (and when they changed) to the room's host alone.
    const struct {
        const char* folder;
        const char* kept;
    } listings[] = {{"room", "nlogs/"}, {"room/mt1", "nregistrations/"}};
    for (const auto& l : listings) {
        for (const char* level : {"0", "2"}) {
            const std::string query = std::string("cmd=listdir&arg2=&arg3=") + level + "&arg1=" + l.folder;
            const std::string listed = Request(Nftp(query)).body;
            EXPECT_EQ(std::string::npos, listed.find("nlogs")) << listed;
            EXPECT_EQ(std::string::npos, listed.find("nregistrations")) << listed;
            const std::string shown = Request(Nftp(query, true)).body;
            EXPECT_NE(std::string::npos, shown.find(l.kept)) << shown;
        }
    }
    // The room's host still removes them.
    EXPECT_EQ("OK", Request(Nftp("cmd=rmdir&arg2=500&arg1=room/mt1/nregistrations", true)).body);
    EXPECT_FALSE(fs::exists(site.Path("room/mt1/nregistrations")));
}

// Names that a Windows server reads as another file (a stream, or the part
// before ";") are refused for every created name.
TEST_P(SiteScriptsTest, CreatedNamesHoldNoColonOrSemicolon)
{
    const std::string file = "-Fuserfile=@" + site.Path("room/a.txt");
    for (const char* name : {"x.php::$DATA", "x.php;.jpg", "x.txt:stream", "x;.txt"}) {
        SCOPED_TRACE(name);
        const std::string encoded = EncodeQueryValue(name);
        EXPECT_EQ(0u, Request(Nftp("cmd=mpost&arg1=room/" + encoded + "&arg2=", true), {file}).body.rfind("ERROR", 0));
        EXPECT_EQ(0u, Request(Nftp("cmd=rename&arg1=room/a.txt&arg2=room/" + encoded, true)).body.rfind("ERROR", 0));
        EXPECT_EQ(0u, Request(Nftp("cmd=mkdir&arg1=room/" + encoded + "&arg2=&arg3=", true)).body.rfind("ERROR", 0));
        EXPECT_EQ(0u, Request(Nftp("cmd=mkdir&arg1=room/d&arg2=" + encoded + "&arg3=", true)).body.rfind("ERROR", 0));
        EXPECT_FALSE(fs::exists(site.Path(std::string("room/") + name)));
        EXPECT_FALSE(fs::exists(site.Path(std::string("room/d/") + name)));
    }
    EXPECT_EQ("alpha", ReadBytes(site.Path("room/a.txt")));
}

// Deleting a meeting after its end removes folders that the end removed
// already, their parents too: a folder that is not there is removed.
TEST_P(SiteScriptsTest, RmdirOfAFolderThatIsNotThereAtAnyDepthAnswersOk)
{
    for (const char* folder : {"room/gone", "room/gone/evt", "room/gone/evt/nevents", "room/a.txt/x"})
        EXPECT_EQ("OK", Request(Nftp(std::string("cmd=rmdir&arg2=500&arg1=") + folder, true)).body) << folder;
    EXPECT_EQ("alpha", ReadBytes(site.Path("room/a.txt")));
}

TEST_P(SiteScriptsTest, ChangingCommandsDoTheirWork)
{
    const std::string file = "-Fuserfile=@" + site.Path("room/a.txt");
    EXPECT_EQ("OK", Request(Nftp("cmd=mkdir&arg1=room/m/n&arg2=index.html&arg3=750", true)).body);
    EXPECT_TRUE(FileExists(site.Path("room/m/n/index.html")));
    EXPECT_EQ(0750u, static_cast<unsigned>(fs::status(site.Path("room/m/n")).permissions() & fs::perms::all));
    EXPECT_EQ("OK", Request(Nftp("cmd=mkdir&arg1=room/m/n&arg2=index.html&arg3=", true)).body);

    EXPECT_EQ("OK", Request(Nftp("cmd=mpost&arg1=room/m/q%20%26%3D%23%25.txt&arg2=640", true), {file}).body);
    EXPECT_EQ("alpha", ReadBytes(site.Path("room/m/q &=#%.txt")));
    EXPECT_EQ("OK", Request(Nftp("cmd=mpost&arg1=room/new/deep/x.xml&arg2=", true), {file}).body);
    EXPECT_EQ("alpha", ReadBytes(site.Path("room/new/deep/x.xml")));

    fs::create_directories(site.Path("room/mt1/evt55"));
    EXPECT_EQ("OK", Request(Nftp("cmd=rename&arg1=room/mt1/evt*&arg2=room/mt1/evt", true)).body);
    EXPECT_TRUE(fs::is_directory(site.Path("room/mt1/evt")));
    EXPECT_EQ("OK", Request(Nftp("cmd=rename&arg1=room/m/n/index.html&arg2=room/m/n/i.htm", true)).body);
    EXPECT_TRUE(FileExists(site.Path("room/m/n/i.htm")));

    for (const char* name : {"room/pas123.inf", "room/pas123.php"}) {
        EXPECT_EQ("OK", Request(Nftp(std::string("cmd=rmfile&arg1=") + name, true)).body);
        EXPECT_FALSE(FileExists(site.Path(name)));
    }
    EXPECT_EQ(0u, Request(Nftp("cmd=rmfile&arg1=room/sub", true)).body.rfind("ERROR", 0));
    EXPECT_EQ("OK", Request(Nftp("cmd=rmdir&arg1=room/notthere&arg2=500", true)).body);

    EXPECT_EQ("OK", Request(Nftp("cmd=sendhost&arg1=room/nhhost1.php&newCode=it's%5C", true)).body);
    EXPECT_EQ("OK", Request(Nftp("cmd=mkdir&arg1=room/byroom&arg2=&arg3=&id=host1&code=it's%5C")).body);
}

TEST_P(SiteScriptsTest, RmdirWorksInBatchesAndNeverLeavesTheSite)
{
    for (int i = 0; i < 6; ++i) WriteBytes(site.Path("room/sub/f" + std::to_string(i)), "x");
    fs::create_directories(site.Path("room/sub/deeper"));
    WriteBytes(site.Path("room/sub/deeper/g"), "x");
    fs::create_symlink(outside.Path(), site.Path("room/sub/link"));
    WriteBytes(site.Path("room/sub/nhhost1.php"), "<?php $code='code1'; ?>");

    int continues = 0;
    std::string last;
    for (int i = 0; i < 20; ++i) {
        // The room's own host file (kept until the end) authorises every batch.
        last = Request(Nftp("cmd=rmdir&arg1=room/sub&arg2=3&id=host1&code=code1")).body;
        if (last != "OK\nCONTINUE") break;
        ++continues;
    }
    EXPECT_EQ("OK", last);
    EXPECT_GE(continues, 3);
    EXPECT_FALSE(fs::exists(site.Path("room/sub")));
    EXPECT_EQ("secret", ReadBytes(outside.File("secret.txt")));

    for (const char* folder : {"", ".", "./", "room/.."})
        EXPECT_EQ(0u, Request(Nftp(std::string("cmd=rmdir&arg1=") + folder + "&arg2=500", true)).body.rfind("ERROR", 0))
            << folder;
    EXPECT_EQ("OK", Request(Nftp("cmd=rmdir&arg1=room/out&arg2=500", true)).body);
    EXPECT_FALSE(fs::is_symlink(site.Path("room/out")));
    EXPECT_EQ("secret", ReadBytes(outside.File("secret.txt")));
}

TEST_P(SiteScriptsTest, CombinedEntryAndPlainFormReachTheSameService)
{
    // The check names the version folder, then the digest of each of its files.
    const std::string check = Request(site.Url(site.StubName())).body;
    EXPECT_EQ(0u, check.rfind("OK\n2.0.31.0/\n", 0)) << check;
    std::string digest;
    ASSERT_EQ(0, RunCommand({"sha256sum", site.Path("2.0.31.0/nscript.php")}, &digest));
    EXPECT_NE(std::string::npos, check.find("\n" + digest.substr(0, 64) + " nscript.php\n")) << check;
    for (const char* s : {"ninclude", "nscript", "../nftp", "nnothing", "NFTP"})
        EXPECT_EQ(404, Request(site.Url(site.StubName() + "?s=" + s + "&cmd=getsize&arg1=room")).status) << s;

    ASSERT_TRUE(site.CopyScripts("room"));
    EXPECT_EQ("alpha", Request(site.Url("room/nftp.php?&cmd=get&arg1=a.txt")).body);
    // Called by name inside the room, the room folder is the site folder.
    EXPECT_EQ(0u, Request(site.Url("room/nftp.php?&cmd=get&arg1=../nhhost1.php")).body.rfind("ERROR", 0));
    EXPECT_EQ("OK", Request(site.Url("room/nftp.php?&cmd=mkdir&arg1=p&arg2=&arg3=&id=77&code=77")).body);
    EXPECT_EQ("ERROR: not authorized",
              Request(site.Url("room/nftp.php?&cmd=mkdir&arg1=q&arg2=&arg3=&id=host1&code=code1")).body);
}

TEST_P(SiteScriptsTest, UploadScriptStoresPiecesOfALiveMeetingOnly)
{
    fs::create_directories(site.Path("room/mt1"));
    ASSERT_TRUE(site.WriteStub("room/mt1"));
    WriteBytes(site.Path("piece.mp3"), std::string("ID3") + std::string(40, 'a'));
    const std::string file = "-Fuserfile=@" + site.Path("piece.mp3") + ";filename=temp.tmp";
    const std::string script = site.Url("room/mt1/" + site.StubName() + "?s=nuploadfile");

    const std::string key = std::string("&key=") + kTestMeetingKey;
    EXPECT_EQ("ERROR: not authorized", Request(script + "&dir=evt/nmedia&deleteOld=0&from=42" + key, {file}).body);
    WriteBytes(site.Path("room/mt1/nmhost.php"), MeetingHostScript("42", "$presenters='43,44';"));
    // The host's id is public: without the meeting's key it uploads nothing.
    for (const std::string& refused : {std::string("&from=42"), std::string("&from=42&key=1"),
                                      std::string("&from=42&key="), "&from=41" + key, "&from=" + key}) {
        EXPECT_EQ("ERROR: not authorized", Request(script + "&dir=evt/nmedia&deleteOld=0" + refused, {file}).body)
            << refused;
    }
    EXPECT_EQ(0u, Request(script + "&dir=../../x&deleteOld=0&from=42" + key, {file}).body.rfind("ERROR", 0));
    // No upload lands in a folder of personal data, at any depth.
    for (const char* folder : {"nregistrations", "evt/nattendees", "evt/NLogs/x", "evt/.hidden"})
        EXPECT_EQ("ERROR: invalid name",
                  Request(script + "&dir=" + folder + "&deleteOld=0&from=42" + key, {file}).body) << folder;
    EXPECT_FALSE(fs::exists(site.Path("room/mt1/nregistrations")));

    EXPECT_EQ("OK", Request(script + "&dir=evt/nmedia&deleteOld=0&from=42&silent=1" + key, {file}).body);
    EXPECT_EQ("OK", Request(script + "&dir=evt/nmedia&deleteOld=0&from=43" + key, {file}).body);
    // The pieces, beside the empty default page of the folders the upload made.
    const auto pieces = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(site.Path("room/mt1/evt/nmedia")))
            if (e.path().filename() != "index.html") names.push_back(e.path().filename().string());
        return names;
    };
    EXPECT_TRUE(fs::exists(site.Path("room/mt1/evt/nmedia/index.html")));
    EXPECT_TRUE(fs::exists(site.Path("room/mt1/evt/index.html")));
    ASSERT_EQ(2u, pieces().size());
    for (const auto& n : pieces()) EXPECT_EQ(".mp3", fs::path(n).extension()) << n;

    EXPECT_EQ("OK", Request(script + "&dir=evt/nmedia&deleteOld=1&from=42" + key, {file}).body);
    EXPECT_EQ(1u, pieces().size());
    EXPECT_TRUE(fs::exists(site.Path("room/mt1/evt/nmedia/index.html")));
}

TEST(SiteScriptsDeployTest, ScriptsRenamedToTheSiteExtensionStillWork)
{
    ASSERT_TRUE(HaveProgram("php") && HaveProgram("curl")) << "php and curl are needed";
    TestSite site;
    TestSite::Options o;
    o.ftp = false;
    o.phpExt = "php5";
    ASSERT_TRUE(site.Start(o)) << site.Error();
    EXPECT_TRUE(FileExists(site.Path("2.0.31.0/nftp.php5")));
    EXPECT_TRUE(FileExists(site.Path("2.0.31.0/ninclude.php")));
    EXPECT_EQ("OK\n2.0.31.0/ 0", Request(site.Url("nscript20310.php5?s=nftp&cmd=listdir&arg1=&arg2=2.0&arg3=1")).body);
}

// A site whose scripts run under another extension: neither that extension
// nor the one of the running script may be created, in any dotted part and
// any case, since a plain GET of such a file would run it.
TEST(SiteScriptsDeployTest, TheSitesOwnScriptExtensionIsNeverCreated)
{
    ASSERT_TRUE(HaveProgram("php") && HaveProgram("curl")) << "php and curl are needed";
    TestSite site;
    TestSite::Options o;
    o.ftp = false;
    o.phpExt = "inc";
    ASSERT_TRUE(site.Start(o)) << site.Error();
    ASSERT_TRUE(site.WriteHostFile("", "host1", "code1"));
    fs::create_directories(site.Path("room"));
    WriteBytes(site.Path("room/a.txt"), "<?php echo 'ran';");
    // What the refusal prevents: a file of that extension runs when fetched.
    WriteBytes(site.Path("room/probe.inc"), "<?php echo 'r', 'an';");
    EXPECT_EQ("ran", Request(site.Url("room/probe.inc")).body);

    const std::string nftp = site.Url(site.StubName() + "?s=nftp&id=host1&code=code1&");
    const std::string file = "-Fuserfile=@" + site.Path("room/a.txt");
    for (const char* name : {"evil.inc", "evil.INC", "evil.inc.txt", "evil.Inc.", "evil.php"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(0u, Request(nftp + "cmd=mpost&arg1=room/" + name + "&arg2=", {file}).body.rfind("ERROR", 0));
        EXPECT_EQ(0u, Request(nftp + "cmd=rename&arg1=room/a.txt&arg2=room/" + name).body.rfind("ERROR", 0));
        EXPECT_EQ(0u, Request(nftp + "cmd=mkdir&arg1=room/d&arg2=" + name + "&arg3=").body.rfind("ERROR", 0));
        EXPECT_FALSE(fs::exists(site.Path(std::string("room/") + name)));
        EXPECT_FALSE(fs::exists(site.Path(std::string("room/d/") + name)));
        EXPECT_EQ(404, Request(site.Url(std::string("room/") + name)).status);
    }
    EXPECT_EQ("OK", Request(nftp + "cmd=mpost&arg1=room/fine.txt&arg2=", {file}).body);
}

}  // namespace
