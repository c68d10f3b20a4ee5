// The toolkit's GUI for a test program (under Xvfb): brought up once before
// the first test and down after the last, with failed toolkit assertions and
// error messages turned into test results instead of dialogs. Header-only, so
// only test programs that link the toolkit use it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "support/TestSupport.h"

namespace testsupport {

// Brings the toolkit's GUI up with app (which it takes) as the application,
// named name; failed toolkit assertions, from the start-up on, fail the running
// test. A fatal test failure when there is no display. name must live for the run.
inline void StartWxGui(wxApp* app, char* name)
{
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
        ADD_FAILURE() << "toolkit assertion " << cond << " (" << msg << ") in " << func << " at " << file << ":"
                      << line;
    });
    static char* argv[2] = {nullptr, nullptr};
    argv[0] = name;
    int argc = 1;
    wxApp::SetInstance(app);
    ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display for the GUI tests";
    ASSERT_TRUE(wxTheApp->CallOnInit());
}

class WxGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static char name[] = "quorvex-test";
        StartWxGui(new wxApp, name);
    }
    void TearDown() override
    {
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
};

// Registers the environment; put "static auto* gui = testsupport::AddWxGuiEnvironment();"
// in one source file of the test program.
inline ::testing::Environment* AddWxGuiEnvironment()
{
    return ::testing::AddGlobalTestEnvironment(new WxGuiEnvironment);
}

// Collects the toolkit's log messages (error boxes among them) while it lives.
class LogCapture : public wxLog {
public:
    LogCapture() : old_(wxLog::SetActiveTarget(this)) {}
    ~LogCapture() override { wxLog::SetActiveTarget(old_); }
    const std::vector<std::string>& Errors() const { return errors_; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Error)
            errors_.push_back(msg.utf8_string());
    }

private:
    wxLog* old_;
    std::vector<std::string> errors_;
};

// Runs the toolkit's pending events (CallAfter among them) without a main loop.
inline void RunPendingEvents()
{
    if (wxTheApp) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

// The X server's picture of a rectangle of the screen (the part on the
// screen, cut from the root window with ImageMagick's import), in
// <build>/screenshots/<folder>/<name>.png.
inline void SaveScreenshot(const wxRect& rect, const std::string& folder, const std::string& name)
{
    const std::string path = BinaryDir() + "/screenshots/" + folder;
    ASSERT_EQ(0, RunCommand({"mkdir", "-p", path}));
    const wxRect shown = rect.Intersect(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
    ASSERT_FALSE(shown.IsEmpty());
    const std::string area = std::to_string(shown.width) + "x" + std::to_string(shown.height) + "+" +
                             std::to_string(shown.x) + "+" + std::to_string(shown.y);
    std::string output;
    EXPECT_EQ(0, RunCommand({"import", "-window", "root", "-crop", area, "+repage", path + "/" + name + ".png"},
                            &output))
        << output;
}

// The X server's picture of a shown window, in
// <build>/screenshots/<folder>/<name>.png.
inline void SaveScreenshot(wxWindow* window, const std::string& folder, const std::string& name)
{
    // The window is mapped first, then drawn: a few more rounds let it paint.
    for (int round = 0; round < 250 && (round < 20 || !window->IsShownOnScreen()); ++round) {
        RunPendingEvents();
        wxMilliSleep(20);
    }
    ASSERT_TRUE(window->IsShownOnScreen());
    SaveScreenshot(window->GetScreenRect(), folder, name);
}

}  // namespace testsupport

#include <wx/dialog.h>
#include <wx/modalhook.h>

namespace testsupport {

// While it lives, any modal dialog fails the test and is answered with Cancel
// instead of waiting for a user.
class ForbidDialogs : public wxModalDialogHook {
public:
    ForbidDialogs() { Register(); }
    ~ForbidDialogs() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        ADD_FAILURE() << "unexpected dialog \"" << dialog->GetTitle().utf8_string() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

}  // namespace testsupport
