#include "DesktopEnvironment.h"

#include "util/ReportBox.h"
#include "util/Shell.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace testsupport;
using namespace desktoptest;

namespace {

// Between checks for a launched program's report: its end arrives as an event.
void RunEvents() { wxTheApp->Yield(true); }

// A desktop of fakes: recording programs first on PATH (xdg-open, a text
// editor, a browser named like the one the program treats specially) and
// XDG tables that associate text and web pages with them.
class FakeDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        bin_ = dir_.File("bin");
        mkdir(bin_.c_str(), 0755);
        for (const char* name : {"xdg-open", "texteditor", "iexplore.exe", "qv prog"})
            AddRecorder(bin_ + "/" + name, 0);
        record_ = dir_.File("record");
        env_.Set("QV_RECORD", record_);
        env_.Set("PATH", bin_ + ":" + getenv("PATH"));

        std::string data = dir_.File("data"), config = dir_.File("config");
        for (const auto& folder : {data, data + "/mime", data + "/applications", config})
            mkdir(folder.c_str(), 0755);
        WriteBytes(data + "/mime/globs2", "# weight:type:glob\n50:text/plain:*.txt\n50:text/html:*.htm\n");
        WriteBytes(data + "/applications/qv-editor.desktop",
                   "[Desktop Entry]\nType=Application\nName=Editor\nExec=texteditor %f\n");
        WriteBytes(data + "/applications/qv-browser.desktop",
                   "[Desktop Entry]\nType=Application\nName=Browser\nExec=\"iexplore.exe\" %u\n");
        mimeapps_ = config + "/mimeapps.list";
        WriteBytes(mimeapps_, "[Default Applications]\ntext/plain=qv-missing.desktop;qv-editor.desktop\n"
                              "text/html=qv-browser.desktop\n");
        env_.Set("XDG_DATA_HOME", data);
        env_.Set("XDG_DATA_DIRS", dir_.File("none"));
        env_.Set("XDG_CONFIG_HOME", config);
        env_.Set("XDG_CONFIG_DIRS", dir_.File("none"));
    }

    // A script that appends its name and each argument in brackets to the record.
    static void AddRecorder(const std::string& path, int exitCode)
    {
        WriteBytes(path, "#!/bin/sh\n{ basename \"$0\"; for a; do printf '[%s]\\n' \"$a\"; done; } >> \"$QV_RECORD\"\n"
                         "exit " + std::to_string(exitCode) + "\n");
        chmod(path.c_str(), 0755);
    }

    std::string File(const std::string& name)
    {
        std::string path = dir_.File(name);
        WriteBytes(path, "content\n");
        return path;
    }

    // The launched programs' record, once it is the one expected: they run as
    // processes of their own. With nothing expected (a program that ran to
    // its end, or none), the record as it is.
    std::string Recorded(const std::string& expected = {})
    {
        std::string got = expected.empty() ? ReadBytes(record_)
                                           : WaitForRecord(
                                                 record_, [&](const std::string& text) { return text == expected; },
                                                 RunEvents);
        unlink(record_.c_str());
        return got;
    }

    wxString Bin(const std::string& name) const { return wxString::FromUTF8((bin_ + "/" + name).c_str()); }

    TempDir dir_;
    EnvGuard env_;
    std::string bin_, record_, mimeapps_;
    Capture capture_;
};

TEST_F(FakeDesktop, AssociatedProgramByExtensionOrName)
{
    struct Case {
        const char* name;
        wxString expected;
    } cases[] = {
        {".txt", Bin("texteditor")}, {".TXT", Bin("texteditor")}, {".htm", Bin("iexplore.exe")},
        {"texteditor", Bin("texteditor")}, {"qv prog", Bin("qv prog")}, {".nothing", ""},
        {"no-such-program", ""}, {"", ""}, {".", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetAssociatedProgram(c.name), c.expected) << c.name;
}

TEST_F(FakeDesktop, OpenUrlOrFileChoosesTheProgram)
{
    std::string log = File("notes.log"), upperLog = File("notes.LOG"), swf = File("movie.swf"),
                swfMixed = File("movie.Swf"), pdf = File("report.pdf"), odd = File("my file;$(id)&.log");
    struct Case {
        std::string text;
        bool preferBrowser, forceText;
        std::string program;
    } cases[] = {
        {"see http://x.org/a?b=1&c=2", false, false, "xdg-open"},
        {"see http://x.org/a?b=1&c=2", true, false, "iexplore.exe"},
        {"mailto:someone@example.org", false, false, "xdg-open"},
        {log, false, false, "texteditor"},
        {odd, false, false, "texteditor"},
        {upperLog, false, false, "xdg-open"},
        {swf, true, false, "iexplore.exe"},
        {swfMixed, true, false, "xdg-open"},
        {swf, false, false, "xdg-open"},
        {pdf, false, false, "xdg-open"},
        {pdf, true, true, "texteditor"},
        {"https://x.org/", false, true, "texteditor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(OpenUrlOrFile(wxString::FromUTF8(c.text.c_str()), c.preferBrowser, c.forceText));
        std::string expected = c.program + "\n[" + c.text + "]\n";
        EXPECT_EQ(Recorded(expected), expected);
    }
    EXPECT_TRUE(capture_.errors.empty());
}

TEST_F(FakeDesktop, OpenUrlOrFileFailuresAreReported)
{
    std::string missing = dir_.File("nothere.pdf");
    EXPECT_FALSE(OpenUrlOrFile(missing, false, false));

    std::string pdf = File("report.pdf");
    WriteBytes(mimeapps_, "[Default Applications]\n");
    EXPECT_FALSE(OpenUrlOrFile(pdf, false, true));

    env_.Set("PATH", dir_.File("none"));
    EXPECT_FALSE(OpenUrlOrFile("http://x.org/", false, false));

    EXPECT_EQ(Recorded(), "");
    std::vector<std::string> expected{
        "Couldn't open '" + missing + "'.", "Couldn't open '" + pdf + "'.",
        "Couldn't open 'http://x.org/'.\n'xdg-open' was not found: no program is set up to open it."};
    EXPECT_EQ(capture_.errors, expected);
}

// xdg-open starts at once and says only by its exit code why it could not
// open the page (no browser, say): that is reported when it ends, not lost,
// its code in words.
TEST_F(FakeDesktop, AnOpenerThatFailsLaterIsReported)
{
    const struct {
        int code;
        const char* why;
    } cases[] = {
        {1, "'xdg-open' ended with code 1: it did not understand the request."},
        {2, "'xdg-open' ended with code 2: the file was not found."},
        {3, "'xdg-open' ended with code 3: no program is set up to open it."},
        // a program was found, and it failed
        {4, "'xdg-open' ended with code 4: the program that opens it failed."},
        {9, "'xdg-open' ended with code 9."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        capture_.errors.clear();
        AddRecorder(bin_ + "/xdg-open", c.code);
        EXPECT_TRUE(OpenUrlOrFile("file:///usr/share/doc/quorvex/index.html", false, false));
        EXPECT_TRUE(WaitForReport([&] { return !capture_.errors.empty(); }, RunEvents));
        EXPECT_EQ(capture_.errors,
                  std::vector<std::string>{"Couldn't open 'file:///usr/share/doc/quorvex/index.html'.\n" +
                                           std::string(c.why)});
        EXPECT_EQ(Recorded(), "xdg-open\n[file:///usr/share/doc/quorvex/index.html]\n");
    }
}

// An opener that fails while the host types in a field is told in a box
// beside the field's window, and the keyboard stays with the field: keys
// typed for real through the X server (XTest, as a keyboard's are) before
// the box appears, while it is up and after it was closed by a click all
// land in the field, at its caret, none in the box and none replacing the
// text. Both ways an opener fails: not found at all (told at once), and
// ending with an error later.
TEST(OpenerFailure, KeysTypedMeanwhileStayInTheField)
{
    TempDir dir;
    EnvGuard env;
    const std::string gate = dir.File("gate");
    mkdir(dir.File("bin").c_str(), 0755);
    const std::string opener = dir.File("bin/xdg-open");
    const std::string path = getenv("PATH");
    // xdg-open ends whatever the test's outcome.
    struct Gate {
        std::string path;
        ~Gate() { WriteBytes(path, ""); }
    } opened{gate};
    // The program's own target shows the boxes, as it does for the user.
    struct ShownReports : ReportLog {
        wxLog* previous = wxLog::SetActiveTarget(this);
        ~ShownReports() override { wxLog::SetActiveTarget(previous); }
    } boxes;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Your name");
    auto* field = new wxTextCtrl(frame, wxID_ANY);
    frame->Show();
    const auto xFocus = [] {
        std::string name;
        RunCommand({"xdotool", "getwindowfocus", "getwindowname"}, &name);
        return name;
    };
    // The window manager gives the frame the keyboard when it is raised.
    const auto focusField = [&] {
        return WaitFor([&] {
            if (wxWindow::FindFocus() == field && xFocus() == "Your name\n")
                return true;
            frame->Raise();
            // GTK selects a field's whole text when it is given the focus by
            // a call (a user's keys would then replace it): the test's own
            // call leaves the caret where the text ends, as the user left it.
            field->SetFocus();
            field->SetInsertionPointEnd();
            return false;
        });
    };
    if (!focusField()) {
        frame->Destroy();
        FAIL() << "the field never had the keyboard; the X focus is on " << xFocus();
    }
    // Typed as a keyboard types: to whatever window has the X focus.
    const auto type = [](const char* text) { return RunCommand({"xdotool", "type", "--delay", "20", text}); };
    auto shownBox = []() -> ReportBox* {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* box = dynamic_cast<ReportBox*>(window); box && box->IsShownOnScreen())
                return box;
        return nullptr;
    };

    const struct {
        const char* name;
        const char* opener;  // none: not on the path
        bool started;
        const char* cause;
    } cases[] = {
        {"not found", nullptr, false, "'xdg-open' was not found: no program is set up to open it."},
        {"fails later", "exit 4", true, "'xdg-open' ended with code 4: the program that opens it failed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unlink(opener.c_str());
        unlink(gate.c_str());
        if (c.opener) {
            WriteBytes(opener, "#!/bin/sh\nPATH=/usr/bin:/bin\nwhile [ ! -e '" + gate + "' ]; do sleep 0.05; done\n" +
                                   c.opener + "\n");
            chmod(opener.c_str(), 0755);
        }
        field->ChangeValue("Nora");
        field->SetInsertionPointEnd();
        ASSERT_TRUE(focusField());
        // Typed before the box can appear: the keys wait in the display's
        // queue while the command runs.
        ASSERT_EQ(type(" New"), 0);
        // Only the stand-in, if any, is there to be found.
        env.Set("PATH", dir.File("bin"));
        EXPECT_EQ(OpenUrlOrFile("file:///usr/share/doc/quorvex/index.html", false, false), c.started);
        env.Set("PATH", path);
        ASSERT_EQ(type("co"), 0);
        WriteBytes(gate, "");
        EXPECT_TRUE(WaitFor([&] { return shownBox() != nullptr; }));
        ReportBox* box = shownBox();
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->IsModal());
        wxString shown = box->GetTextControl()->GetLabelText();
        shown.Replace("\n", " ");
        EXPECT_EQ(shown.utf8_string(), "Couldn't open 'file:///usr/share/doc/quorvex/index.html'. " + std::string(c.cause));
        // Any key the box got would reach it here first (a space or Return
        // would also answer it and close it).
        std::vector<int> boxKeys;
        box->Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& event) {
            boxKeys.push_back(event.GetKeyCode());
            event.Skip();
        });
        ASSERT_EQ(type("mer"), 0);
        EXPECT_TRUE(WaitFor([&] { return field->GetValue() == "Nora Newcomer"; })) << field->GetValue();
        EXPECT_EQ(xFocus(), "Your name\n");
        EXPECT_TRUE(boxKeys.empty());

        // Its OK clicked, the box goes and the field has the keys again,
        // its text and caret as they were.
        wxWeakRef<ReportBox> gone(box);
        const wxRect ok = box->FindWindow(wxID_OK)->GetScreenRect();
        ASSERT_EQ(RunCommand({"xdotool", "mousemove", "--sync", std::to_string(ok.x + ok.width / 2),
                              std::to_string(ok.y + ok.height / 2), "click", "1"}),
                  0);
        EXPECT_TRUE(WaitFor([&] { return !gone; }));
        ASSERT_TRUE(focusField());
        ASSERT_EQ(type(" Jr"), 0);
        EXPECT_TRUE(WaitFor([&] { return field->GetValue() == "Nora Newcomer Jr"; })) << field->GetValue();
        if (gone)
            gone->Destroy();
    }
    frame->Destroy();
}

TEST_F(FakeDesktop, OpenFileWithPassesTheFileAsOneArgument)
{
    EXPECT_GT(OpenFileWith(".txt", "a b;$(c).txt"), 0);
    EXPECT_EQ(Recorded("texteditor\n[a b;$(c).txt]\n"), "texteditor\n[a b;$(c).txt]\n");

    EXPECT_EQ(OpenFileWith(".nothing", "x y"), 0);
    EXPECT_EQ(capture_.errors, std::vector<std::string>{"Couldn't open 'x y'."});
}

TEST_F(FakeDesktop, RunProgramRunsTheArgumentsAsTheyAre)
{
    std::string odd = dir_.File("run me;$(touch pwned)");
    AddRecorder(odd, 7);
    wxArrayString args;
    for (const char* arg : {"a b", "$HOME", "*", "'q\"", ""})
        args.push_back(arg);
    args.insert(args.begin(), wxString::FromUTF8(odd.c_str()));
    EXPECT_EQ(RunProgram(args, 1), 7);
    std::string expected = "run me;$(touch pwned)\n[a b]\n[$HOME]\n[*]\n['q\"]\n[]\n";
    EXPECT_EQ(Recorded(), expected);
    EXPECT_FALSE(FileExists(dir_.File("pwned")));

    long pid = RunProgram(args, 0);
    EXPECT_GT(pid, 0);
    EXPECT_EQ(Recorded(expected), expected);

    // A bare name with a blank is looked up on the path as one name.
    EXPECT_EQ(RunProgram(wxArrayString(1, wxString("qv prog")), 1), 0);
    EXPECT_EQ(Recorded(), "qv prog\n");
    EXPECT_TRUE(capture_.LogLines().empty());
}

TEST_F(FakeDesktop, RunProgramLogsWhatCannotStart)
{
    wxArrayString args;
    args.push_back(dir_.File("missing prog"));
    args.push_back("x");
    EXPECT_EQ(RunProgram(args, 0), 0);
    EXPECT_EQ(RunProgram(args, 1), -1);
    EXPECT_EQ(RunProgram(wxArrayString(), 1), -1);
    std::string line = "Execution of '" + dir_.File("missing prog") + " x' failed.";
    EXPECT_EQ(capture_.LogLines(), (std::vector<std::string>{line, line, "Execution of '' failed."}));
    EXPECT_TRUE(capture_.errors.empty());
}

TEST_F(FakeDesktop, KillProcessEndsWhatRuns)
{
    wxArrayString sleep;
    sleep.push_back("sleep");
    sleep.push_back("60");
    long pid = RunProgram(sleep, 0);
    ASSERT_GT(pid, 0);
    KillProcess(pid, 9);
    EXPECT_TRUE(WaitFor([&] { return ProcessEnded(pid); }));

    // Nothing there: nothing to do, no waiting.
    auto start = std::chrono::steady_clock::now();
    KillProcess(0x7FFFFFF0, 9);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(capture_.LogLines().empty());

    // A refused signal is logged and followed by the pause.
    pid = RunProgram(sleep, 0);
    ASSERT_GT(pid, 0);
    start = std::chrono::steady_clock::now();
    KillProcess(pid, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
    EXPECT_EQ(capture_.LogLines(),
              std::vector<std::string>{"Couldn't kill process " + std::to_string(pid) + " error= 1"});
    KillProcess(pid, 9);
    EXPECT_TRUE(WaitFor([&] { return ProcessEnded(pid); }));
}

}  // namespace
