// External commands: stored by SetCommand, carried out when the window is
// idle, answered in the response file.
#include <wx/app.h>
#include <wx/menu.h>

#include "MainFrmFixture.h"

namespace {

struct CommandCase {
    const char* word;
    const char* argument;
    const char* response;  // "(none)" when nothing is written
    const char* handler;   // the handler that must have run, or ""
    bool reportsError;     // "Couldn't process command." shown
};

// After start-up no room is selected and no meeting runs, so the live
// commands are refused and the menu commands meet their stand-ins.
const CommandCase kCommands[] = {
    {"open", "", "OK", "", false},
    {"open", "/home/u/My Room.NRM", "ERROR", "", false},
    // Joining needs the user id option, which is not given here.
    {"open", "http://example.com/room/session.xml", "ERROR", "", false},
    {"open", "/home/u/slides.ppt", "ERROR", "", true},
    // Without a room nothing starts, and the waiting command learns it.
    {"start", "", "ERROR", "", false},
    {"Start", "", "ERROR", "", false},
    {"end", "", "OK", "", false},
    {"End", "", "OK", "", false},
    {"whiteboard", "", "ERROR", "", false},
    {"screen", "", "ERROR", "", false},
    {"snapshot", "", "ERROR", "", false},
    {"presentation", "", "ERROR", "", false},
    {"picture", "", "ERROR", "", false},
    {"file", "", "ERROR", "", false},
    {"poll", "", "ERROR", "", false},
    {"show", "", "(none)", "", false},
    {"unknown", "", "(none)", "", false},
};

}  // namespace

TEST_F(MainFrmTest, CommandsAreCarriedOutWhenIdleAndAnswered)
{
    Build();
    frame->Show();
    frame->Initialize(true);
    for (const CommandCase& c : kCommands) {
        SCOPED_TRACE(std::string(c.word) + " " + c.argument);
        testsupport::CapturedLog log;
        std::remove(host.responseFile.utf8_str());
        frame->ClearPendingCalls();
        frame->SetCommand(c.word, c.argument);
        EXPECT_EQ(Response(), "(none)") << "carried out before the window was idle";
        testsupport::PumpEvents();
        testsupport::PumpEvents();
        EXPECT_EQ(Response(), c.response);
        if (*c.handler) {
            EXPECT_TRUE(Ran(c.handler));
        }
        EXPECT_EQ(!log.Errors().empty() && log.Errors()[0] == "Couldn't process command.", c.reportsError);
    }
}

TEST_F(MainFrmTest, ALaterCommandReplacesOneNotYetCarriedOut)
{
    Build();
    frame->Initialize(true);
    frame->SetCommand("whiteboard", "");
    frame->SetCommand("open", "");
    testsupport::PumpEvents();
    EXPECT_EQ(Response(), "OK");
}

TEST_F(MainFrmTest, ResponseIsUtf8WithoutLineEnd)
{
    Build();
    const wxString file = host.responseFile;
    EXPECT_TRUE(NMainFrm::WriteCommandResult(file, true, wxString::FromUTF8("http://example.com/Z\xc3\xbcrich \xf0\x9f\x93\x85")));
    EXPECT_EQ(Response(), "OK http://example.com/Z\xc3\xbcrich \xf0\x9f\x93\x85");
    EXPECT_TRUE(NMainFrm::WriteCommandResult(file, false, ""));
    EXPECT_EQ(Response(), "ERROR");

    EXPECT_FALSE(NMainFrm::WriteCommandResult(temp.File("missing/folder/response.txt"), true, ""));
    EXPECT_FALSE(NMainFrm::WriteCommandResult(wxString(), true, ""));
}

TEST_F(MainFrmTest, QuitClosesTheWindowAndAnswers)
{
    for (const char* word : {"quit", "Quit"}) {
        SCOPED_TRACE(word);
        std::remove(host.responseFile.utf8_str());
        host.destroyedFrames = 0;
        Build();
        frame->Show();
        frame->SetCommand(word, "");
        EXPECT_TRUE(testsupport::PumpUntil([this] { return !frame; }));
        EXPECT_EQ(host.destroyedFrames, 1);
        EXPECT_EQ(Response(), "OK");
    }
}

// A quit that arrives while a guarded handler holds the busy flag waits for
// that task to end and is then carried out, as it would have been without it.
TEST_F(MainFrmTest, QuitWhileBusyWaitsForTheTaskAndThenQuits)
{
    Build();
    frame->Show();
    std::remove(host.responseFile.utf8_str());
    frame->SetCommand("quit", "");
    MainFrameBusy = true;
    testsupport::PumpEvents();
    EXPECT_TRUE(frame);
    EXPECT_EQ(Response(), "(none)");
    MainFrameBusy = false;
    wxWakeUpIdle();
    EXPECT_TRUE(testsupport::PumpUntil([this] { return !frame; }));
    EXPECT_EQ(Response(), "OK");
}

TEST_F(MainFrmTest, HideMinimisesAndShowBringsTheWindowBack)
{
    Build();
    frame->Show();
    ASSERT_TRUE(testsupport::PumpUntil([this] { return frame->IsShownOnScreen(); }));

    frame->SetCommand("hide", "");
    EXPECT_TRUE(testsupport::PumpUntil([this] { return frame->IsIconized(); }));
    frame->SetCommand("show", "");
    EXPECT_TRUE(testsupport::PumpUntil([this] { return !frame->IsIconized(); }));

    // A window never shown (started with "hide") is shown by "show".
    frame->Hide();
    ASSERT_TRUE(testsupport::PumpUntil([this] { return !frame->IsShown(); }));
    frame->SetCommand("show", "");
    EXPECT_TRUE(testsupport::PumpUntil([this] { return frame->IsShownOnScreen(); }));
    EXPECT_EQ(Response(), "(none)") << "show and hide answer nothing";
}
