// The sharing frame's states against a real session: Tessrel and x11vnc on a
// private Xvfb display, the meeting's event script and upload script under
// php -S; the frame itself on the test program's display.
#include "SharedFrmSiteFixture.h"

#include "sharing/SharingSession.h"
#include "support/WxGuiTest.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace sharingtest;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

[[maybe_unused]] auto* const gui = AddWxGuiEnvironment();

class SharedFrmStatesTest : public SharedFrmSiteTest {};

TEST_F(SharedFrmStatesTest, StartPauseStartEnd)
{
    Init();
    SharingSession* session = frame->Session();
    ASSERT_TRUE(frame->InitSharing(SharingSessionInfo(), "43"));
    EXPECT_EQ(frame->Session(), session) << "a second InitSharing changes nothing";

    frame->Show(true);
    EXPECT_EQ(frame->GetState(), NSharedFrm::kStopped);
    EXPECT_EQ(frame->GetStatusText(), "Paused");
    ExpectMenus(true, false, true);

    frame->SetViewSize(0);  // Auto size still sends SetView, with scale 0
    frame->StartSharing();
    RunPendingEvents();
    // The server, once the commands that re-target it have gone.
    const auto server = [] {
        std::vector<int> running;
        WaitFor([&] { return (running = SharingDesk::Processes("Tessrel")).size() == 1; }, 30);
        return running;
    };
    const std::vector<int> first = server();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(frame->GetState(), NSharedFrm::kSharing);
    EXPECT_TRUE(frame->HasCaptureThread());
    EXPECT_TRUE(frame->IsCapturing());
    EXPECT_TRUE(IsServerRunning());
    EXPECT_EQ(frame->GetStatusText(), "Sharing");
    ExpectMenus(false, true, false);
    EXPECT_EQ(parent->started, 1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"StartScreenSharing", "SetView"}));
    EXPECT_NE(EventList().find("scale=\"0"), std::string::npos);

    frame->PauseSharing();
    RunPendingEvents();
    EXPECT_EQ(frame->GetState(), NSharedFrm::kPaused);
    EXPECT_FALSE(frame->HasCaptureThread());
    EXPECT_FALSE(frame->IsCapturing());
    EXPECT_TRUE(IsServerRunning()) << "pausing keeps the server";
    EXPECT_EQ(frame->GetStatusText(), "Paused");
    ExpectMenus(true, false, true);
    EXPECT_EQ(parent->paused, 1);

    // Starting again re-targets the running server instead of a second one.
    frame->SetViewSize(3);
    frame->StartSharing();
    EXPECT_EQ(frame->GetState(), NSharedFrm::kSharing);
    EXPECT_EQ(server(), first);

    frame->EndSharing();
    RunPendingEvents();
    EXPECT_EQ(frame->GetState(), NSharedFrm::kStopped);
    EXPECT_FALSE(frame->HasCaptureThread());
    EXPECT_FALSE(frame->IsShown());
    EXPECT_TRUE(SharingDesk::WaitForNone("Tessrel"));
    EXPECT_EQ(parent->closed, 1);
    ExpectMenus(true, false, true);
    EXPECT_EQ(Events(), (std::vector<std::string>{"StartScreenSharing", "SetView", "PauseScreenSharing",
                                                  "StartScreenSharing", "SetView", "EndScreenSharing"}));

    // A hidden frame is not ended again.
    frame->EndSharing();
    RunPendingEvents();
    EXPECT_EQ(parent->closed, 1);
}

// A start the site refuses is reported once it is known, and the frame goes
// back to where it was: no capture, nothing shared.
TEST_F(SharedFrmStatesTest, RefusedStartIsUndone)
{
    Init();
    frame->Show(true);
    UseSender("99");  // not the meeting's host: the event script refuses
    {
        LogCapture log;
        frame->StartSharing();
        Posted();
        // One refused start, one message: no view size follows it.
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_EQ(log.Errors()[0].rfind("Couldn't send event StartScreenSharing. Error=", 0), 0u) << log.Errors()[0];
    }
    RunPendingEvents();
    EXPECT_EQ(frame->GetState(), NSharedFrm::kStopped);
    EXPECT_FALSE(frame->HasCaptureThread());
    EXPECT_FALSE(frame->IsCapturing());
    EXPECT_EQ(frame->GetStatusText(), "Paused");
    EXPECT_TRUE(IsServerRunning()) << "the server started before the refusal keeps running";
    ExpectMenus(true, false, true);
    EXPECT_EQ(parent->paused, 1) << "the main window learns that nothing is shared";

    // Ending from the stopped state posts no event but stops the server.
    UseSender("42");
    frame->EndSharing();
    RunPendingEvents();
    EXPECT_TRUE(SharingDesk::WaitForNone("Tessrel"));
    EXPECT_EQ(parent->closed, 1);
    EXPECT_TRUE(Events().empty());
}

// The host's commands never wait for the site: with the site standing still
// (its server stopped), pausing, resuming, ending and sharing anew answer at
// once and the window goes on handling its events; the events reach the site
// in the host's order once it answers again.
TEST_F(SharedFrmStatesTest, CommandsNeverWaitForAStoppedSite)
{
    Init();
    frame->Show(true);
    frame->StartSharing();
    ASSERT_EQ(Events(), (std::vector<std::string>{"StartScreenSharing", "SetView"}));

    LogCapture log;
    StoppedSite stopped(site);
    ASSERT_TRUE(stopped.Stopped());
    // Far below the site's time-out, which a command waiting for the site would take.
    ASSERT_GE(UrlTransfer::GetTotalTimeout(), 30);
    const auto Menu = [&](int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        frame->ProcessWindowEvent(command);
    };
    const auto quick = [&](const char* name, const std::function<void()>& command) {
        const auto began = std::chrono::steady_clock::now();
        command();
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5)) << name;
        // The window handles an event meanwhile.
        bool handled = false;
        frame->CallAfter([&] { handled = true; });
        EXPECT_TRUE(WaitFor(
            [&] {
                RunPendingEvents();
                return handled;
            },
            5))
            << name;
    };
    quick("pause", [&] { Menu(ID_SHARE_PAUSE); });
    EXPECT_EQ(frame->GetState(), NSharedFrm::kPaused);
    EXPECT_FALSE(frame->HasCaptureThread()) << "the capture stops before the site knows";
    quick("resume", [&] { Menu(ID_SHARE_START); });
    EXPECT_EQ(frame->GetState(), NSharedFrm::kSharing);
    quick("end", [&] { Menu(ID_SHARE_CLOSE); });
    EXPECT_EQ(frame->GetState(), NSharedFrm::kStopped);
    EXPECT_FALSE(frame->IsShown());
    // A new share while the posts wait.
    quick("new share", [&] {
        frame->Show(true);
        frame->StartSharing();
    });
    EXPECT_EQ(frame->GetState(), NSharedFrm::kSharing);
    quick("end again", [&] { frame->EndSharing(); });
    EXPECT_TRUE(EventPostQueue::Get().IsBusy()) << "the site has not answered yet";

    stopped.Resume();
    Posted();
    EXPECT_EQ(Events(), (std::vector<std::string>{"StartScreenSharing", "SetView", "PauseScreenSharing",
                                                  "StartScreenSharing", "SetView", "EndScreenSharing",
                                                  "StartScreenSharing", "SetView", "EndScreenSharing"}));
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    EXPECT_EQ(parent->closed, 2);
    EXPECT_TRUE(SharingDesk::WaitForNone("Tessrel"));
}

// The next sharing starts where the host shared last: on the area, or the
// whole screen.
TEST_F(SharedFrmStatesTest, TheEndKeepsTheAreaAndTheWholeScreen)
{
    const wxSize screen = wxGetDisplaySize();
    frame->Show(true);
    frame->SetShareArea(10, 20, 300, 260);
    frame->EndSharing();
    frame->Show(true);
    wxRect area;
    frame->GetShareRect(area);
    EXPECT_EQ(area, wxRect(10, 20, 300, 260));

    wxCommandEvent whole(wxEVT_MENU, ID_SHARE_ENTIRE_SCREEN);
    frame->ProcessWindowEvent(whole);
    frame->EndSharing();
    frame->Show(true);
    EXPECT_TRUE(frame->IsWholeScreen());
    frame->GetShareRect(area);
    EXPECT_EQ(area, wxRect(0, 0, screen.x, screen.y));
    frame->EndSharing();
    RunPendingEvents();
    EXPECT_EQ(parent->closed, 3);
}

TEST_F(SharedFrmStatesTest, ViewSizeCommandsSendTheirScaleInAnyState)
{
    Init();
    for (int id = ID_SHARE_VIEW_FIRST; id <= ID_SHARE_VIEW_LAST; ++id) {
        wxCommandEvent command(wxEVT_MENU, id);
        frame->ProcessWindowEvent(command);
        EXPECT_TRUE(frame->GetMenu().IsChecked(id)) << id;
    }
    EXPECT_EQ(frame->GetViewSize(), 6);
    const std::string list = EventList();
    std::vector<double> scales;
    const std::string key = "scale=\"";
    for (size_t at = list.find(key); at != std::string::npos; at = list.find(key, at + 1))
        scales.push_back(std::stod(list.substr(at + key.size())));
    EXPECT_EQ(scales, (std::vector<double>{0, 0.5, 0.75, 1, 1.5, 2, 3}));

    UseSender("99");  // refused
    LogCapture log;
    wxCommandEvent command(wxEVT_MENU, ID_SHARE_VIEW_FIRST + 3);
    frame->ProcessWindowEvent(command);
    Posted();
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0].rfind("Couldn't send event SetView. Error=", 0), 0u) << log.Errors()[0];
    EXPECT_EQ(frame->GetViewSize(), 3);
}

// Pausing while annotating lets the desktop repaint, and nothing else:
// commands queued meanwhile, of this frame or another, run after the pause.
TEST_F(SharedFrmStatesTest, CommandsQueuedWhilePauseWaitsRunAfterIt)
{
    Init();
    frame->Show(true);
    frame->StartSharing();
    ASSERT_EQ(frame->GetState(), NSharedFrm::kSharing);
    wxCommandEvent annotate(wxEVT_MENU, ID_SHARE_ANNOTATION);
    frame->ProcessWindowEvent(annotate);
    ASSERT_TRUE(frame->IsAnnotating());
    RunPendingEvents();
    const std::vector<std::string> before = Events();

    NSharedFrm* other = new NSharedFrm(parent);
    struct Chosen {
        NSharedFrm* target;
        int id;
        int seenInsidePause = 0;
        int seen = 0;
    } chosen[] = {
        {frame, ID_SHARE_START},       {frame, ID_SHARE_CLOSE},       {frame, ID_SHARE_VIEW_FIRST + 5},
        {frame, ID_SHARE_ANNOTATION},  {frame, ID_SHARE_PAUSE},       {other, ID_SHARE_VIEW_FIRST + 1},
        {other, ID_SHARE_SHOW_TOOLBAR},
    };
    for (Chosen& c : chosen) {
        // Seen first by a handler of the test: the capture thread is joined,
        // the state not yet paused, so the pause is still running.
        c.target->Bind(
            wxEVT_MENU,
            [this, &c](wxCommandEvent& event) {
                c.seenInsidePause += frame->GetState() == NSharedFrm::kSharing && !frame->HasCaptureThread();
                ++c.seen;
                event.Skip();
            },
            c.id);
        c.target->GetEventHandler()->AddPendingEvent(wxCommandEvent(wxEVT_MENU, c.id));
    }
    wxCommandEvent pause(wxEVT_MENU, ID_SHARE_PAUSE);
    frame->ProcessWindowEvent(pause);
    // The pause itself passes the test's handler of its command once.
    const auto direct = [this](const Chosen& c) { return c.target == frame && c.id == ID_SHARE_PAUSE ? 1 : 0; };
    for (const Chosen& c : chosen) EXPECT_EQ(c.seen, direct(c)) << c.id;
    EXPECT_EQ(frame->GetState(), NSharedFrm::kPaused);
    EXPECT_FALSE(frame->HasCaptureThread());
    EXPECT_FALSE(frame->IsAnnotating());
    std::vector<std::string> expected = before;
    expected.push_back("PauseScreenSharing");
    EXPECT_EQ(Events(), expected);

    // Afterwards each runs once, none of them inside the pause.
    RunPendingEvents();
    for (const Chosen& c : chosen) {
        EXPECT_EQ(c.seen, direct(c) + 1) << c.id;
        EXPECT_EQ(c.seenInsidePause, 0) << c.id;
    }
}

// Every message of the toolkit's log, with its level.
class AllLog : public wxLog {
public:
    AllLog() : old_(wxLog::SetActiveTarget(this)) {}
    ~AllLog() override { wxLog::SetActiveTarget(old_); }
    std::vector<std::pair<wxLogLevel, std::string>> messages;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        messages.emplace_back(level, msg.utf8_string());
    }

private:
    wxLog* old_;
};

TEST_F(SharedFrmStatesTest, CaptureFailureEndsSharingWithItsMessage)
{
    ASSERT_TRUE(WriteBytes(site.Path("room/mt1/refuse.php"), "<?php echo $_GET['say'];\n"));
    struct Case {
        const char* name;
        std::string script;
        std::string sender;
        bool killServer;
        wxLogLevel level;
        const char* message;
    } cases[] = {
        {"refused as not authorized", "refuse.php?say=ERROR:+not+authorized", "42", false, wxLOG_Message,
         "Screen sharing is stopped or not allowed."},
        {"unknown sender", "", "7", false, wxLOG_Message, "Screen sharing is stopped or not allowed."},
        {"upload error", "refuse.php?say=ERROR", "42", false, wxLOG_Error,
         "Screen sharing is stopped because of an error.\nPlease see program log for details."},
        {"server killed", "", "42", true, wxLOG_Error,
         "Screen sharing is stopped because of an error.\nPlease restart screen sharing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (frame)
            frame->Destroy();
        RunPendingEvents();
        frame = new NSharedFrm(parent);
        HideHint(*frame);
        parent->closed = 0;
        Init(c.script, c.sender);
        // The frame's map event is handled before anything can hide it again:
        // a late one marks a hidden frame shown.
        bool mapped = false;
        frame->Bind(wxEVT_SHOW, [&](wxShowEvent& event) {
            mapped = mapped || event.IsShown();
            event.Skip();
        });
        frame->Show(true);
        ASSERT_TRUE(WaitFor(
            [&] {
                RunPendingEvents();
                return mapped;
            },
            30));
        AllLog log;
        frame->StartSharing();
        ASSERT_EQ(frame->GetState(), NSharedFrm::kSharing);
        if (c.killServer) {
            // Movies arrive: the capture runs against the server before it is killed.
            ASSERT_TRUE(WaitFor(
                [&] {
                    RunPendingEvents();
                    return fs::exists(site.Path("room/mt1/evt/nframes")) || frame->GetState() != NSharedFrm::kSharing;
                },
                60));
            ASSERT_EQ(frame->GetState(), NSharedFrm::kSharing);
            for (int pid : SharingDesk::Processes("x11vnc"))
                kill(pid, SIGKILL);
        }
        ASSERT_TRUE(WaitFor(
            [&] {
                RunPendingEvents();
                return frame->GetState() == NSharedFrm::kStopped;
            },
            90));
        EXPECT_FALSE(frame->HasCaptureThread());
        EXPECT_FALSE(frame->IsShown());
        EXPECT_EQ(parent->closed, 1);
        EXPECT_TRUE(SharingDesk::WaitForNone("Tessrel"));
        std::vector<std::pair<wxLogLevel, std::string>> shown;
        for (const auto& m : log.messages)
            if (m.first <= wxLOG_Message)
                shown.push_back(m);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, c.level);
        EXPECT_EQ(shown[0].second, c.message);
    }
}

}  // namespace
