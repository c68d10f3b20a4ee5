// Failures the user must see have one road, the report function of
// util/Log.h: the program's sources call the toolkit's error log or an error
// box nowhere else. A second road would show its box later (wxLogError waits
// for the next idle time), leave the log file without the line, or slip past
// the tests' capture of reports.
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The files that are the road itself.
const char* const kRoadFiles[] = {"src/util/Log.cpp", "src/util/ReportBox.cpp", "src/util/MessageBox.cpp"};

// A failure told past the report function: the toolkit's error and fatal
// logs, a "Couldn't ..." sent as a warning or an information, and a message
// box or dialog with the error icon.
const std::regex kSecondRoad(
    R"(\bwxLog(Error|FatalError|SysError)\s*\()"
    R"(|\bwxLog(Warning|Message)\s*\(\s*("%s",\s*)?(_\(\s*)?"Couldn't)"
    R"(|\bwx(MessageBox|MessageDialog)\b[^;]*wxICON_ERROR)");

struct Finding {
    std::string file;
    int line;
    std::string text;
};

std::vector<Finding> SecondRoads(const std::string& root)
{
    std::vector<Finding> found;
    for (const auto& entry : fs::recursive_directory_iterator(root + "/src")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string relative = fs::relative(entry.path(), root).string();
        bool road = false;
        for (const char* file : kRoadFiles) road = road || relative == file;
        if (road) continue;
        const std::string text = testsupport::ReadBytes(entry.path().string());
        const auto end = std::sregex_iterator();
        for (auto it = std::sregex_iterator(text.begin(), text.end(), kSecondRoad); it != end; ++it) {
            const size_t at = size_t(it->position());
            const int line = 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
            found.push_back({relative, line, it->str().substr(0, 80)});
        }
    }
    return found;
}

}  // namespace

TEST(ReportRoad, TheScanFindsEachFormOfASecondRoad)
{
    const char* const second[] = {
        "wxLogError(_(\"Couldn't read file '%s'.\"), path);",
        "wxLogError(\"%s\", text);",
        "wxLogSysError(\"open\");",
        "wxLogWarning(\"%s\", _(\"Couldn't register the program's command service.\"));",
        "wxLogMessage(_(\"Couldn't add '%s' to the calendar\"), title_);",
        "wxMessageBox(why, _(\"Error\"), wxOK | wxICON_ERROR, this);",
    };
    for (const char* line : second) EXPECT_TRUE(std::regex_search(line, kSecondRoad)) << line;
    const char* const road[] = {
        "ReportError(_(\"Couldn't read file '%s'.\"), path);",
        "wxLogMessage(_(\"'%s' has been added to your calendar\"), title_);",
        "wxLogWarning(_(\"The meeting scripts in the directory %s differ\"), folder);",
        "ShowMessageBox(question, wxYES_NO | wxNO_DEFAULT, this);",
    };
    for (const char* line : road) EXPECT_FALSE(std::regex_search(line, kSecondRoad)) << line;
}

TEST(ReportRoad, TheProgramReportsFailuresOnlyThroughTheReportFunction)
{
    const std::vector<Finding> found = SecondRoads(testsupport::SourceDir());
    for (const Finding& f : found) ADD_FAILURE() << f.file << ":" << f.line << ": " << f.text;
}
