// The toolkit's GUI for a test program (under Xvfb): brought up once before
// the first test and down after the last, with failed toolkit assertions and
// error messages turned into test results instead of dialogs. Header-only, so
// only test programs that link the toolkit use it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "support/TestSupport.h"
#include "support/ToolkitAssertions.h"
#include "support/VirtualDisplay.h"

namespace testsupport {

// Brings the toolkit's GUI up with app (which it takes) as the application,
// named name; failed toolkit assertions, from the start-up on, fail the running
// test. A fatal test failure when there is no display. name must live for the run.
inline void StartWxGui(wxApp* app, char* name)
{
    FailOnToolkitAssertions();
    static char* argv[2] = {nullptr, nullptr};
    argv[0] = name;
    int argc = 1;
    wxApp::SetInstance(app);
    ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display for the GUI tests";
    ASSERT_TRUE(wxTheApp->CallOnInit());
}

// The run's log target under the tests' own captures: what the toolkit
// would show in an error box goes to standard error instead. A box would wait
// for a click that never comes, at the next idle time or at the end of the
// run, after a failed case left a late report (a program it opened ending
// with an error) behind.
class BoxlessLog : public wxLog {
protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Warning)
            std::fprintf(stderr, "Not shown in a box: %s\n", msg.utf8_str().data());
    }
};

// Where a test program's windows go. A program has a display of its own
// unless it says otherwise: on one display shared by the programs of a run,
// the keys one program presses (xdotool) reach whichever window another
// program last focused, and its Escape or Return answers that program's dialog.
enum class WxGuiDisplay {
    // $DISPLAY, which the test run may share among many programs at once;
    // only for a program that sets $DISPLAY to a server of its own first.
    kShared,
    // An Xvfb display of the program's own, without a window manager: what
    // the program reads from the screen is only its own windows, and keys it
    // presses (xdotool) reach no other program.
    kOwn,
    // The same with openbox on it.
    kOwnWithWindowManager,
};

class WxGuiEnvironment : public ::testing::Environment {
public:
    explicit WxGuiEnvironment(WxGuiDisplay display = WxGuiDisplay::kOwn) : displayKind_(display) {}
    void SetUp() override
    {
        if (displayKind_ != WxGuiDisplay::kShared) {
            ASSERT_TRUE(display_.Start(kScreen, displayKind_ == WxGuiDisplay::kOwnWithWindowManager))
                << display_.Error();
            setenv("DISPLAY", display_.Name().c_str(), 1);
        }
        static char name[] = "quorvex-test";
        StartWxGui(new wxApp, name);
        delete wxLog::SetActiveTarget(new BoxlessLog);
    }
    void TearDown() override
    {
        if (wxTheApp) {
            wxTheApp->OnExit();
            wxEntryCleanup();
        }
        display_.Stop();
    }

    // The display of the program's own (":N"); empty on a shared one.
    const std::string& Display() const { return display_.Name(); }

    static constexpr const char* kScreen = "1280x1024x24";

private:
    WxGuiDisplay displayKind_;
    VirtualDisplay display_;
};

// Registers the environment; put "static auto* gui = testsupport::AddWxGuiEnvironment();"
// in one source file of the test program.
inline ::testing::Environment* AddWxGuiEnvironment(WxGuiDisplay display = WxGuiDisplay::kOwn)
{
    return ::testing::AddGlobalTestEnvironment(new WxGuiEnvironment(display));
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

// Where a screenshot is kept: <build>/screenshots/<folder>/<name>.png.
inline std::string ScreenshotPath(const std::string& folder, const std::string& name)
{
    return BinaryDir() + "/screenshots/" + folder + "/" + name + ".png";
}

// The X server's picture of the screen, or of the area "WxH+X+Y" of it, cut
// from the root window with ImageMagick's import, at ScreenshotPath.
inline void SaveScreenArea(const std::string& folder, const std::string& name, const std::string& area = "")
{
    ASSERT_EQ(0, RunCommand({"mkdir", "-p", BinaryDir() + "/screenshots/" + folder}));
    std::vector<std::string> command{"import", "-window", "root"};
    if (!area.empty())
        command.insert(command.end(), {"-crop", area, "+repage"});
    command.push_back(ScreenshotPath(folder, name));
    std::string output;
    EXPECT_EQ(0, RunCommand(command, &output)) << output;
}

// Whether the picture shows the bitmap's opaque pixels (each colour within 8)
// somewhere within area.
inline bool ShowsBitmap(const wxImage& picture, const wxRect& area, const wxBitmap& bitmap)
{
    const wxImage image = bitmap.ConvertToImage();
    const auto near = [](int a, int b) { return std::abs(a - b) <= 8; };
    for (int top = area.y; top + image.GetHeight() <= area.GetBottom() + 1; ++top)
        for (int left = area.x; left + image.GetWidth() <= area.GetRight() + 1; ++left) {
            bool same = left >= 0 && top >= 0 && left + image.GetWidth() <= picture.GetWidth() &&
                        top + image.GetHeight() <= picture.GetHeight();
            for (int y = 0; same && y < image.GetHeight(); ++y)
                for (int x = 0; same && x < image.GetWidth(); ++x) {
                    if (image.HasAlpha() ? image.GetAlpha(x, y) < 128 : image.IsTransparent(x, y))
                        continue;
                    same = near(image.GetRed(x, y), picture.GetRed(left + x, top + y)) &&
                           near(image.GetGreen(x, y), picture.GetGreen(left + x, top + y)) &&
                           near(image.GetBlue(x, y), picture.GetBlue(left + x, top + y));
                }
            if (same)
                return true;
        }
    return false;
}

// A saved screenshot, to look at its pixels; not ok when there is none.
inline wxImage ReadScreenshot(const std::string& folder, const std::string& name)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage picture;
    wxLogNull quiet;
    picture.LoadFile(wxString::FromUTF8(ScreenshotPath(folder, name)), wxBITMAP_TYPE_PNG);
    return picture;
}

// The X server's picture of a rectangle of the screen (the part on the
// screen) at ScreenshotPath.
inline void SaveScreenshot(const wxRect& rect, const std::string& folder, const std::string& name)
{
    const wxRect shown = rect.Intersect(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
    ASSERT_FALSE(shown.IsEmpty());
    SaveScreenArea(folder, name,
                   std::to_string(shown.width) + "x" + std::to_string(shown.height) + "+" + std::to_string(shown.x) +
                       "+" + std::to_string(shown.y));
}

// The X server's picture of a shown window (its screen rectangle) at ScreenshotPath.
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
#include <wx/msgdlg.h>

namespace testsupport {

// While one lives, ForbidDialogs lets the modal dialogs pass and they run as
// for a user: a test that closes them itself once it has seen them on screen.
class LetDialogsRun {
public:
    LetDialogsRun() { ++Count(); }
    ~LetDialogsRun() { --Count(); }
    LetDialogsRun(const LetDialogsRun&) = delete;
    LetDialogsRun& operator=(const LetDialogsRun&) = delete;
    static int& Count()
    {
        static int count = 0;
        return count;
    }
};

// While it lives, any modal dialog fails the test and is answered with Cancel
// instead of waiting for a user.
class ForbidDialogs : public wxModalDialogHook {
public:
    ForbidDialogs() { Register(); }
    ~ForbidDialogs() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (LetDialogsRun::Count() > 0)
            return wxID_NONE;
        ADD_FAILURE() << "unexpected dialog \"" << dialog->GetTitle().utf8_string() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// While it lives, message boxes are kept (their texts) and answered with the
// given answer; every other modal dialog runs as usual.
class MessageBoxRecorder : public wxModalDialogHook {
public:
    explicit MessageBoxRecorder(int answer = wxID_OK) : answer_(answer) { Register(); }
    ~MessageBoxRecorder() override { Unregister(); }
    std::vector<std::string> messages;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return wxID_NONE;
        messages.push_back(box->GetMessage().utf8_string());
        return answer_;
    }
    void Exit(wxDialog*) override {}

private:
    int answer_;
};

}  // namespace testsupport
