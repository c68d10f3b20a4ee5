// scripts/prepare-site, which writes a meeting site for script mode (the
// README's "Your own site", and the local site of scripts/run): the folder
// it writes, served by php -S, answers the program's stub check and takes
// changes only with the login and password it was given.
#include "support/PhpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace testsupport;

namespace {

const char kStub[] = "nscript20310.php";

std::string Get(const std::string& url)
{
    std::string output;
    RunCommand({"curl", "-s", "-g", url}, &output);
    return output;
}

int Prepare(const std::string& folder, const std::string& login, const std::string& password, std::string* output)
{
    return RunCommand({"sh", "-c", "printf '%s\\n' \"$2\" | \"$0\" \"$1\" \"$3\"", SourceDir() + "/scripts/prepare-site",
                       folder, password, login},
                      output);
}

TEST(PrepareSiteTest, PreparedFolderIsAWorkingScriptModeSite)
{
    TempDir dir;
    const std::string site = dir.File("site");
    const std::string password = "pa'ss\\word";
    std::string output;
    ASSERT_EQ(Prepare(site, "host", password, &output), 0) << output;
    for (const char* file : {kStub, "nhhost.php", "2.0.31.0/nscript.php", "2.0.31.0/nftp.php", "2.0.31.0/dravo.swf",
                             "2.0.31.0/locale/en.xml", "2.0.31.0/.htaccess", "2.0.31.0/index.html",
                             "2.0.31.0/locale/index.html"})
        EXPECT_TRUE(FileExists(site + "/" + file)) << file;
    // What is not for the site stays behind.
    EXPECT_FALSE(FileExists(site + "/2.0.31.0/README.md"));

    PhpServer server(site);
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(Get(server.Url(kStub)).rfind("OK\n2.0.31.0/", 0), 0u) << Get(server.Url(kStub));
    const std::string mkdir = server.Url(std::string(kStub) + "?s=nftp&cmd=mkdir&arg1=room1&arg2=&arg3=&id=host&code=");
    struct Case {
        const char* what;
        std::string code;
        const char* reply;
    } cases[] = {
        {"wrong password", "guess", "ERROR: not authorized"},
        {"the password given", "pa%27ss%5Cword", "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Get(mkdir + c.code), c.reply);
    }
    EXPECT_TRUE(std::filesystem::is_directory(site + "/room1"));
    // The host file is never served.
    EXPECT_EQ(Get(server.Url("nhhost.php")).find("pa'ss"), std::string::npos);
}

TEST(PrepareSiteTest, RefusesLoginsThatCannotNameAHostFileAndEmptyPasswords)
{
    TempDir dir;
    struct Case {
        const char* login;
        const char* password;
    } cases[] = {{"../x", "pw"}, {"a b", "pw"}, {"", "pw"}, {"host", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        std::string output;
        EXPECT_EQ(Prepare(dir.File("site"), c.login, c.password, &output), 2) << output;
        EXPECT_FALSE(FileExists(dir.File("site")));
    }
}

}  // namespace
