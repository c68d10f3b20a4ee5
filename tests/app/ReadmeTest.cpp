// The README's commands as a newcomer types them: every script a command
// block names exists and runs, the build folder it installs from is the one
// that scripts/run leaves, the source paths it names exist, and the commands
// that change nothing outside a temporary folder are run as written.
#include "support/ServerProcess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace testsupport;

namespace {

// The lines of the README's code blocks (indented by four spaces or more
// after a blank line or another such line), without their comments.
std::vector<std::string> CommandLines(const std::string& readme)
{
    std::vector<std::string> commands;
    std::istringstream lines(readme);
    bool afterBlank = false;
    bool inBlock = false;
    for (std::string line; std::getline(lines, line);) {
        const bool indented = line.rfind("    ", 0) == 0 && line.find_first_not_of(' ') != std::string::npos;
        inBlock = indented && (afterBlank || inBlock);
        afterBlank = line.find_first_not_of(' ') == std::string::npos;
        if (!inBlock)
            continue;
        std::string command = line.substr(line.find_first_not_of(' '));
        command = command.substr(0, command.find(" #"));
        commands.push_back(command.substr(0, command.find_last_not_of(' ') + 1));
    }
    return commands;
}

std::vector<std::string> Words(const std::string& command)
{
    std::istringstream in(command);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

bool Executable(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

// The build folder scripts/run makes, relative to the source folder.
std::string RunBuildFolder()
{
    std::smatch match;
    const std::string run = ReadBytes(SourceDir() + "/scripts/run");
    return std::regex_search(run, match, std::regex("qv_build \"\\$QV_ROOT/([^\"]+)\"")) ? match[1].str()
                                                                                       : std::string();
}

class ReadmeTest : public ::testing::Test {
protected:
    const std::string readme_ = ReadBytes(SourceDir() + "/README.md");
    const std::vector<std::string> commands_ = CommandLines(readme_);
};

TEST_F(ReadmeTest, EveryScriptItRunsExistsAndTheInstallUsesTheRunBuild)
{
    ASSERT_GE(commands_.size(), 5u) << readme_;
    const std::string build = RunBuildFolder();
    ASSERT_FALSE(build.empty());
    int installs = 0;
    for (const std::string& command : commands_) {
        SCOPED_TRACE(command);
        const std::vector<std::string> words = Words(command);
        for (size_t i = 0; i < words.size(); ++i) {
            if (words[i].rfind("scripts/", 0) == 0) {
                EXPECT_TRUE(Executable(SourceDir() + "/" + words[i])) << words[i];
            }
            // The folder that "cmake --install" and "cd ... && cpack" name.
            if ((words[i] == "--install" || words[i] == "cd") && i + 1 < words.size()) {
                EXPECT_EQ(words[i + 1], build);
                ++installs;
            }
        }
    }
    EXPECT_EQ(installs, 2);
}

TEST_F(ReadmeTest, SourcePathsItNamesExist)
{
    std::regex quoted("`((scripts|files|fuzz|doc|src)/[^`<> ]*)`");
    int named = 0;
    for (auto it = std::sregex_iterator(readme_.begin(), readme_.end(), quoted); it != std::sregex_iterator(); ++it) {
        const std::string path = (*it)[1].str();
        SCOPED_TRACE(path);
        ++named;
        EXPECT_TRUE(FileExists(SourceDir() + "/" + path)) << path;
    }
    EXPECT_GT(named, 3);
}

// "scripts/prepare-site FOLDER LOGIN" with the password on standard input, as
// the README says, writes a site with the stub and host file it names.
TEST_F(ReadmeTest, PrepareSiteRunsAsWritten)
{
    std::string written;
    for (const std::string& command : commands_) {
        if (command.rfind("scripts/prepare-site ", 0) == 0)
            written = command;
    }
    ASSERT_EQ(written, "scripts/prepare-site FOLDER LOGIN");
    TempDir dir;
    std::string output;
    ASSERT_EQ(RunCommand({"sh", "-c", "cd \"$0\" && FOLDER=\"$1\" LOGIN=host; printf 'pw\\n' | " +
                                          std::regex_replace(written, std::regex("FOLDER|LOGIN"), "\"$$$&\""),
                          SourceDir(), dir.File("site")},
                         &output),
              0)
        << output;
    EXPECT_TRUE(FileExists(dir.File("site") + "/nscript20310.php"));
    EXPECT_TRUE(FileExists(KeyedFile(dir.File("site"), "nhhost.php")));
}


// The command that serves a prepared folder on this computer, run as written
// on a free port, answers the site's script calls from that folder.
TEST_F(ReadmeTest, ThePreparedFolderIsServedAsWritten)
{
    std::string serve;
    for (const std::string& command : commands_) {
        if (command.rfind("php ", 0) == 0 && command.find(" -t FOLDER ") != std::string::npos)
            serve = command;
    }
    ASSERT_NE(serve.find("127.0.0.1:8080"), std::string::npos) << serve;
    TempDir dir;
    std::string output;
    ASSERT_EQ(RunCommand({"sh", "-c", "printf 'pw\\n' | \"$0/scripts/prepare-site\" \"$1\" host", SourceDir(),
                          dir.File("site")},
                         &output),
              0)
        << output;
    ServerProcess server;
    ASSERT_TRUE(server.Start(
        [&](int port) {
            std::string command = std::regex_replace(serve, std::regex("8080"), std::to_string(port));
            command = std::regex_replace(command, std::regex("FOLDER"), "\"$$0\"");
            return std::vector<std::string>{"sh", "-c", "exec " + command, dir.File("site")};
        },
        SourceDir()))
        << server.Output();
    const std::string address = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    ASSERT_EQ(RunCommand({"curl", "-sS", address + "nscript20310.php"}, &output), 0) << output;
    EXPECT_EQ(output.rfind("OK", 0), 0u) << output;
    // What the folder holds besides the site stays unlisted and unread.
    ASSERT_EQ(RunCommand({"curl", "-sS", "-o", "/dev/null", "-w", "%{http_code}", address + "nhhost.php"}, &output),
              0);
    EXPECT_EQ(output, "404");
}

}  // namespace
