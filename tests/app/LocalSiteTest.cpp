// scripts/prepare-site, which writes a meeting site for script mode (the
// README's "Your own site", and the local site of scripts/run): the folder
// it writes, served by php -S, answers the program's stub check and takes
// changes only with the login and password it was given.
#include "support/PhpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

const char kStub[] = "nscript20310.php";

// The reply to url; a form body (its secrets, as the program sends them)
// makes the request a POST.
std::string Get(const std::string& url, const std::string& form = std::string())
{
    std::string output;
    if (form.empty())
        RunCommand({"curl", "-s", "-g", url}, &output);
    else
        RunCommand({"curl", "-s", "-g", "-d", form, url}, &output);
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
    // The host file's name carries a random part.
    const std::string hostFile = KeyedFile(site, "nhhost.php");
    EXPECT_NE(hostFile.find("/nhhost~"), std::string::npos) << hostFile;
    for (const char* file : {kStub, "2.0.31.0/nscript.php", "2.0.31.0/nftp.php", "2.0.31.0/dravo.swf",
                             "2.0.31.0/locale/en.xml", "2.0.31.0/.htaccess", "2.0.31.0/index.html",
                             "2.0.31.0/locale/index.html"})
        EXPECT_TRUE(FileExists(site + "/" + file)) << file;
    // What is not for the site stays behind.
    EXPECT_FALSE(FileExists(site + "/2.0.31.0/README.md"));

    PhpServer server(site);
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(Get(server.Url(kStub)).rfind("OK\n2.0.31.0/", 0), 0u) << Get(server.Url(kStub));
    const std::string mkdir = server.Url(std::string(kStub) + "?s=nftp&cmd=mkdir&arg1=room1&arg2=&arg3=&id=host");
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
        EXPECT_EQ(Get(mkdir, "code=" + c.code), c.reply);
    }
    EXPECT_TRUE(std::filesystem::is_directory(site + "/room1"));
    // The host file is never served.
    EXPECT_EQ(Get(server.Url(std::filesystem::path(hostFile).filename().string())).find("pa'ss"), std::string::npos);
    // Prepared again, the login keeps one host file, with the new password.
    ASSERT_EQ(Prepare(site, "host", "second", &output), 0) << output;
    int hostFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(site))
        hostFiles += entry.path().filename().string().rfind("nhhost", 0) == 0;
    EXPECT_EQ(hostFiles, 1);
    EXPECT_NE(ReadBytes(KeyedFile(site, "nhhost.php")).find("'second'"), std::string::npos);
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

// Options come before anything is done: help goes to standard output with
// success, whatever follows it, and makes no folder; an unknown option is
// refused; "--" lets a folder's name begin with "-".
TEST(PrepareSiteTest, OptionsAreRecognisedBeforeAnythingIsWritten)
{
    TempDir dir;
    const std::string script = SourceDir() + "/scripts/prepare-site";
    struct Case {
        std::vector<std::string> arguments;
        int code;
        const char* out;  // begins standard output
        const char* err;  // begins standard error
    } cases[] = {
        {{"--help"}, 0, "Usage: prepare-site FOLDER LOGIN", ""},
        {{"-h", "me"}, 0, "Usage: prepare-site FOLDER LOGIN", ""},
        {{"--help", "me"}, 0, "Usage: prepare-site FOLDER LOGIN", ""},
        {{"site", "--help"}, 0, "Usage: prepare-site FOLDER LOGIN", ""},
        {{"--force", "site", "host"}, 2, "", "prepare-site: unknown option '--force'"},
        {{"site"}, 2, "", "Usage: prepare-site FOLDER LOGIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
        std::vector<std::string> argv = {"sh", "-c", "printf 'pw\\n' | \"$0\" \"$@\" 2> err", script};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string out;
        EXPECT_EQ(RunCommand(argv, &out, dir.Path()), c.code);
        EXPECT_EQ(out.rfind(c.out, 0), 0u) << out;
        const std::string err = ReadBytes(dir.File("err"));
        EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
        if (!*c.err) {
            EXPECT_EQ(err, "");
        }
        std::filesystem::remove(dir.File("err"));
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "nothing written";
    }
    std::string out;
    ASSERT_EQ(RunCommand({"sh", "-c", "printf 'pw\\n' | \"$0\" -- -site host", script}, &out, dir.Path()), 0) << out;
    EXPECT_TRUE(FileExists(KeyedFile(dir.File("-site"), "nhhost.php")));
}

// The man pages never break a path, a file or command name or an option
// across lines, at any width: those are marked unbreakable in the source.
TEST(ManPagesTest, NamesAndPathsStayWholeAtEveryWidth)
{
    for (const auto& entry : std::filesystem::directory_iterator(SourceDir() + "/doc/man")) {
        for (int width = 30; width <= 90; width += 4) {
            SCOPED_TRACE(entry.path().filename().string() + " at " + std::to_string(width));
            std::string page;
            ASSERT_EQ(RunCommand({"groff", "-man", "-Tutf8", "-P-cbou", "-rLL=" + std::to_string(width) + "n",
                                  entry.path().string()},
                                 &page),
                      0);
            // A line that ends in a hyphenation mark: the word it splits, once
            // joined, is no path, file name, option or command name.
            std::istringstream lines(page);
            std::string line, next;
            std::getline(lines, line);
            while (std::getline(lines, next)) {
                const std::string mark = "\u2010";  // U+2010, groff's hyphenation mark
                if (line.size() >= mark.size() && line.compare(line.size() - mark.size(), mark.size(), mark) == 0) {
                    const std::string head = line.substr(line.find_last_of(' ') + 1, line.size() - mark.size() -
                                                                                          line.find_last_of(' ') - 1);
                    const size_t start = next.find_first_not_of(' ');
                    std::string word = head + next.substr(start, next.find(' ', start) - start);
                    while (!word.empty() && std::string(".,;:)").find(word.back()) != std::string::npos) word.pop_back();
                    EXPECT_TRUE(word.find_first_of("/.~$") == std::string::npos && word[0] != '-' &&
                                word.rfind("quorvex", 0) == std::string::npos)
                        << word;
                }
                line = next;
            }
        }
    }
}

}  // namespace
