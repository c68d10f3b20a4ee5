/*
 * Gives a GUI test program its own X display, a running toolkit and ways to drive events without a
 * main loop. The registered environment starts display, toolkit, dialog guard and log capture in
 * that order, and takes them down in reverse. Tests then pump events themselves, since nothing
 * else dispatches them.
 */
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
#include "VirtualDisplay.h"
#include "WxGuiTest.h"

namespace testsupport {

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

class WxEnvironment : public ::testing::Environment {
public:
    explicit WxEnvironment(bool withWindowManager) : withWindowManager_(withWindowManager) {}

    void SetUp() override
    {
        StartDisplay();
        // A failed ASSERT in a helper returns only from that helper, so the failure has to be
        // checked here before going on.
        if (::testing::Test::HasFatalFailure())
            return;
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
        // Puts the previous log target back while the toolkit still exists; the X server goes
        // last, after the toolkit has let go of its display.
        log_.reset();
        noDialogs_.reset();
        wxEntryCleanup();
        display_.Stop();
    }

private:
    // A display of our own, numbered by the X server itself: keys pressed on
    // another program's display never reach our windows.
    void StartDisplay()
    {
        ASSERT_TRUE(display_.Start("1024x768x24", withWindowManager_)) << display_.Error();
        setenv("DISPLAY", display_.Name().c_str(), 1);
    }

    bool withWindowManager_;
    VirtualDisplay display_;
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
    // Idle handlers may queue new events; this second pass runs them in the same call.
    wxTheApp->ProcessPendingEvents();
}

void PumpOnce()
{
    wxTheApp->Yield(true);
    PumpEvents();
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so success in the last round still counts, even
    // past the deadline.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpOnce();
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
    // Lower levels are more severe: this keeps errors, warnings and plain messages, and drops
    // status, info and debug output.
    if (level <= wxLOG_Message)
        errors_.push_back(msg.utf8_string());
}

}  // namespace testsupport
