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
const std::vector<std::string> kRoadFiles = {"src/util/Log.cpp", "src/util/ReportBox.cpp", "src/util/MessageBox.cpp"};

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

// Where the program's sources outside the files of the road match pattern.
std::vector<Finding> SecondRoads(const std::string& root, const std::regex& pattern,
                                 const std::vector<std::string>& roadFiles)
{
    std::vector<Finding> found;
    for (const auto& entry : fs::recursive_directory_iterator(root + "/src")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string relative = fs::relative(entry.path(), root).string();
        bool road = false;
        for (const std::string& file : roadFiles) road = road || relative == file;
        if (road) continue;
        const std::string text = testsupport::ReadBytes(entry.path().string());
        const auto end = std::sregex_iterator();
        for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != end; ++it) {
            const size_t at = size_t(it->position());
            const int line = 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
            found.push_back({relative, line, it->str().substr(0, 80)});
        }
    }
    return found;
}

// A window of the toolkit's class made (or a function called) past its one
// maker: an object, a member, a temporary, a smart pointer or new; a
// pointer, a declaration or a cast to the class is no such making.
std::regex MadeDirectly(const std::string& classes)
{
    return std::regex(R"(\b)" + classes + R"(\s*(\w+\s*[;({]|>\s*\(|[({]))" + R"(|\bnew\s+)" + classes + R"(\b)");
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
    const std::vector<Finding> found = SecondRoads(testsupport::SourceDir(), kSecondRoad, kRoadFiles);
    for (const Finding& f : found) ADD_FAILURE() << f.file << ":" << f.line << ": " << f.text;
}

// An operation's progress shows in the operation display
// (util/OperationProgress.h), which the windows that open meanwhile sit on
// and which holds the window's thread; a progress dialog made past it would
// stand over them or let queued calls run inside the operation.
TEST(ReportRoad, EveryOperationShowsItsProgressThroughTheOperationDisplay)
{
    const std::regex madeDirectly = MadeDirectly("wx(Generic)?ProgressDialog");
    for (const char* made : {"wxProgressDialog progress(_(\"Progress\"), text, 6, this, style);",
                             "auto p = std::make_unique<wxProgressDialog>(title, text, 1, this, style);",
                             "dialog = new wxProgressDialog(title, text);", "wxProgressDialog dialog_;",
                             "wxGenericProgressDialog dialog_{"})
        EXPECT_TRUE(std::regex_search(made, madeDirectly)) << made;
    for (const char* use : {"bool Wait(wxProgressDialog* dialog, int* step);", "class wxProgressDialog;",
                            "OperationProgressDialog dialog(title, text, 6, style);"})
        EXPECT_FALSE(std::regex_search(use, madeDirectly)) << use;
    const std::vector<Finding> found =
        SecondRoads(testsupport::SourceDir(), madeDirectly, {"src/util/OperationProgress.h", "src/util/OperationProgress.cpp"});
    for (const Finding& f : found) ADD_FAILURE() << f.file << ":" << f.line << ": " << f.text;
}

// Every message box goes through the one function of util/MessageBox.h,
// which parents it on an operation's display and, once it is answered, sends
// the display the requests that take it off the screen; a box made past it
// would hide under the display or stay on the screen while the work goes on.
TEST(ReportRoad, EveryMessageBoxGoesThroughTheOneFunction)
{
    const std::regex madeDirectly = MadeDirectly("wx(Generic|Rich)?Message(Dialog|Box)");
    for (const char* made : {"wxMessageDialog question(mainWindow, text, MessageBoxTitle(), wxYES_NO);",
                             "wxMessageDialog dialog(parent, question, caption, wxYES_NO | wxCANCEL);",
                             "if (wxMessageBox(text, title, wxYES_NO, this) == wxYES)",
                             "auto box = std::make_unique<wxRichMessageDialog>(this, text);",
                             "box = new wxGenericMessageDialog(this, text);", "wxMessageDialog box_;",
                             "wxMessageDialog(this, text).ShowModal();"})
        EXPECT_TRUE(std::regex_search(made, madeDirectly)) << made;
    for (const char* use : {"int RunBox(wxMessageDialog& box);", "auto* box = dynamic_cast<wxMessageDialog*>(dialog);",
                            "// Answers as wxMessageBox does.", "ShowMessageBox(question, wxYES_NO | wxNO_DEFAULT, this);",
                            "#include <wx/msgdlg.h>"})
        EXPECT_FALSE(std::regex_search(use, madeDirectly)) << use;
    const std::vector<Finding> found = SecondRoads(testsupport::SourceDir(), madeDirectly, {"src/util/MessageBox.cpp"});
    for (const Finding& f : found) ADD_FAILURE() << f.file << ":" << f.line << ": " << f.text;
}
