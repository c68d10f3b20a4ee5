// Windows that open while an operation shows its progress (an error, an
// information, a question, the web login) sit above that progress display on
// a real window manager (openbox) and take the keys the user types.
#include "app/ToolkitSitePrompts.h"
#include "platform/X11Windows.h"
#include "room/NLoginDlg.h"
#include "util/DesktopWindows.h"
#include "util/Log.h"
#include "util/MessageBox.h"
#include "util/OperationProgress.h"
#include "util/ReportBox.h"

#include "support/WxGuiTest.h"
#include "support/WxTestEnvironment.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <thread>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/progdlg.h>

namespace {

const bool kEnvironment = testsupport::RegisterWxEnvironment(true);

const char kProgressTitle[] = "Importing (test)";

// Where the window titled title stands among the managed windows, topmost
// first; -1 while it is not shown.
int StackPlace(X11Windows& windows, const std::string& title)
{
    std::vector<DesktopWindowInfo> list;
    if (!windows.List(list)) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].title == title && list[i].shown) return int(i);
    return -1;
}

// Watches the display from a thread of its own while the window thread runs
// the dialog: once the window titled title is shown, notes whether it stands
// above the progress display, then types keys as the user would (into
// whatever has the keyboard). A window still there long after is closed, so
// that a dialog that takes no keys fails the test instead of hanging it.
class DialogWatch {
public:
    DialogWatch(std::string title, std::vector<std::string> keys)
        : thread_([this, title = std::move(title), keys = std::move(keys)] { Watch(title, keys); })
    {
    }
    ~DialogWatch()
    {
        if (thread_.joinable()) thread_.join();
    }
    // Ends the watch; what it saw.
    void Join() { thread_.join(); }
    bool seen = false;
    bool above = false;
    bool closedByWatch = false;

private:
    void Watch(const std::string& title, const std::vector<std::string>& keys)
    {
        X11Windows windows;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int place = -1;
        while ((place = StackPlace(windows, title)) < 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (place < 0) return;
        seen = true;
        // The window manager stacks a window it has just mapped a moment later.
        const auto stacked = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(above = place >= 0 && place < StackPlace(windows, kProgressTitle)) &&
               std::chrono::steady_clock::now() < stacked) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            place = StackPlace(windows, title);
        }
        // The window manager gives the new window the keyboard as it maps it.
        std::vector<std::string> typing{"xdotool", "sleep", "0.3"};
        for (const std::string& key : keys) typing.insert(typing.end(), {"key", "--clearmodifiers", key});
        testsupport::RunCommand(typing);
        const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (StackPlace(windows, title) >= 0) {
            if (std::chrono::steady_clock::now() > gone) {
                std::vector<DesktopWindowInfo> list;
                windows.List(list);
                for (const DesktopWindowInfo& info : list)
                    if (info.title == title) windows.Close(info.window);
                closedByWatch = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::thread thread_;
};

class PromptStacking : public ::testing::Test {
protected:
    void SetUp() override
    {
        wxTheApp->SetAppDisplayName("Dravo Test");
        frame_ = new wxFrame(nullptr, wxID_ANY, "Main window (test)", wxPoint(100, 100), wxSize(600, 400));
        frame_->Show();
        SetMainWindowInfo(frame_, "en");
        ASSERT_TRUE(testsupport::PumpUntil([this] { return frame_->IsShownOnScreen(); }));
    }
    void TearDown() override
    {
        SetMainWindowInfo(nullptr, "en");
        frame_->Destroy();
        testsupport::PumpEvents();
    }

    wxFrame* frame_ = nullptr;
};

// Each progress display an operation shows, and each window as the program
// opens it meanwhile, with the keys that answer it and what the answer must
// be.
TEST_F(PromptStacking, AWindowOpenedDuringAnOperationIsAboveItsProgressAndTakesKeys)
{
    ToolkitSitePrompts prompts;
    ScopedSitePrompts installed(prompts);
    std::unique_ptr<ReportLog> boxes(new ReportLog);
    wxLog* previous = wxLog::SetActiveTarget(boxes.get());
    // A second frame of the program, as the sharing frame that restarts its
    // remote control.
    auto* sharing = new wxFrame(nullptr, wxID_ANY, "Sharing (test)", wxPoint(150, 150), wxSize(500, 300));
    sharing->Show();
    ASSERT_TRUE(testsupport::PumpUntil([sharing] { return sharing->IsShownOnScreen(); }));
    const long noCancel = wxPD_APP_MODAL | wxPD_AUTO_HIDE;
    const struct {
        const char* name;
        std::function<std::shared_ptr<void>()> open;  // shown, at its fourth step
    } displays[] = {
        {"a site operation (import, export, deploy)",
         [&prompts] {
             std::shared_ptr<SiteProgress> display = prompts.OpenProgress(kProgressTitle, "Importing...", 10);
             EXPECT_TRUE(display->Update(3));
             return display;
         }},
        {"meeting start and end, reports, the messenger link",
         [noCancel] {
             auto dialog = std::make_shared<OperationProgressDialog>(kProgressTitle, "Starting...", 6, noCancel);
             dialog->Update(3);
             return dialog;
         }},
        {"the remote control's restart, over the sharing frame",
         [noCancel, sharing] {
             auto dialog =
                 std::make_shared<OperationProgressDialog>(kProgressTitle, "Connecting...", 6, noCancel, sharing);
             dialog->Update(3);
             return dialog;
         }},
    };
    const struct {
        const char* name;
        std::string title;
        std::vector<std::string> keys;
        std::function<bool()> open;  // true once answered as the keys say
    } windows[] = {
        {"error box", "Dravo Test Error", {"Return"},
         [] {
             ReportErrorText("Couldn't import 'copy.html'");
             return true;
         }},
        {"information box", "Dravo Test Information", {"Return"},
         [] {
             wxLogMessage("The imported recording has a password of its own.");
             return true;
         }},
        {"message box", "Dravo Test", {"Return"},
         [] { return ShowMessageBox("The meeting is already started.", wxOK | wxICON_INFORMATION) == wxOK; }},
        {"message box question", "Dravo Test", {"alt+y"},
         [] { return ShowMessageBox("Do you want to end the meeting?", wxYES_NO | wxNO_DEFAULT) == wxYES; }},
        {"message box with a choice", "Dravo Test", {"Escape"},
         [] {
             return ShowMessageBoxWithChoice("Audio input is off.", wxOK | wxCANCEL, "Audio Devices...") == wxCANCEL;
         }},
        {"transfer question", "Confirmation", {"Return"},
         [] { return AskResumeTransfer("Timeout was reached", "Confirmation"); }},
        {"web login", "Login", {"Tab", "s", "e", "c", "r", "e", "t", "Return"},
         [this] {
             wxString user = "host", password;
             return AskSiteLogin(frame_, "http://127.0.0.1/site/", user, password, nullptr) && user == "host" &&
                    password == "secret";
         }},
    };
    for (const auto& d : displays) {
        for (const auto& w : windows) {
            SCOPED_TRACE(std::string(d.name) + ": " + w.name);
            // In the program an operation starts from an event: the GUI's loop runs.
            wxGUIEventLoop loop;
            wxEventLoopActivator running(&loop);
            std::shared_ptr<void> display = d.open();
            wxWindow* dialog = nullptr;
            for (wxWindow* window : wxTopLevelWindows)
                if (dynamic_cast<wxProgressDialog*>(window)) dialog = window;
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(testsupport::PumpUntil([dialog] { return dialog->IsShownOnScreen(); }));
            testsupport::LetDialogsRun run;
            DialogWatch watch(w.title, w.keys);
            const bool answered = w.open();
            watch.Join();
            EXPECT_TRUE(watch.seen) << "the window never showed";
            EXPECT_TRUE(watch.above) << "the progress display stands above the window";
            EXPECT_FALSE(watch.closedByWatch) << "the window took no keys";
            EXPECT_TRUE(answered);
            display.reset();
        }
    }
    sharing->Destroy();
    wxLog::SetActiveTarget(previous);
}

}  // namespace

