#include "WxTestEnvironment.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/app.h>

#include "TestSupport.h"
#include "WxGuiTest.h"

namespace testsupport {

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

bool DisplayReady(int number)
{
    struct stat info;
    return stat(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), &info) == 0;
}

class WxEnvironment : public ::testing::Environment {
public:
    explicit WxEnvironment(bool withWindowManager) : withWindowManager_(withWindowManager) {}

    void SetUp() override
    {
        if (withWindowManager_)
            StartDisplay();
        static char name[] = "quorvex-test";
        StartWxGui(new TestApp, name);
        if (::testing::Test::HasFatalFailure())
            return;
        // Any modal dialog that no wxTEST_DIALOG expects fails the test and is cancelled.
        noDialogs_ = std::make_unique<ForbidDialogs>();
        log_ = std::make_unique<CapturedLog>();
    }

    void TearDown() override
    {
        log_.reset();
        noDialogs_.reset();
        wxEntryCleanup();
        windowManager_.Stop();
        display_.Stop();
    }

private:
    // A display of our own, numbered after the process so that parallel
    // test programs do not meet.
    void StartDisplay()
    {
        if (!HaveProgram("Xvfb") || !HaveProgram("openbox"))
            return;
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int number = 200 + (getpid() + attempt * 37) % 700;
            if (DisplayReady(number) || FileExists("/tmp/.X" + std::to_string(number) + "-lock"))
                continue;
            const std::string display = ":" + std::to_string(number);
            if (!display_.Start({"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}))
                continue;
            for (int wait = 0; wait < 100 && !DisplayReady(number) && display_.Running(); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!DisplayReady(number)) {
                display_.Stop();
                continue;
            }
            setenv("DISPLAY", display.c_str(), 1);
            windowManager_.Start({"openbox"}, {}, {"DISPLAY=" + display});
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            return;
        }
    }

    bool withWindowManager_;
    ChildProcess display_;
    ChildProcess windowManager_;
    std::unique_ptr<ForbidDialogs> noDialogs_;
    std::unique_ptr<CapturedLog> log_;
};

}  // namespace

bool RegisterWxEnvironment(bool withWindowManager)
{
    ::testing::AddGlobalTestEnvironment(new WxEnvironment(withWindowManager));
    return true;
}

void PumpEvents()
{
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    wxTheApp->ProcessPendingEvents();
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxTheApp->Yield(true);
        PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

CapturedLog::CapturedLog() : previous_(wxLog::SetActiveTarget(this)) {}

CapturedLog::~CapturedLog()
{
    wxLog::SetActiveTarget(previous_);
}

void CapturedLog::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&)
{
    if (level <= wxLOG_Message)
        errors_.push_back(msg.utf8_string());
}

}  // namespace testsupport
