// External commands as records: every command is answered once, into the
// response file named with it, and a command line that came as a link asks
// before it starts, shares, sends or opens anything.
#include <functional>
#include <map>
#include <set>

#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "MainFrmFixture.h"
#include "MainFrmSiteFixture.h"
#include "mainframe/MainFrmIds.h"
#include "support/WxGuiTest.h"
#include "util/MessageBox.h"
#include "util/ReentryGuard.h"

using mainframetest::DialogAnswers;
using namespace mainframe_ids;

namespace {

class MainFrmCommandRecordTest : public MainFrmTest {
protected:
    void SetUp() override
    {
        MainFrmTest::SetUp();
        Build();
        frame->Show();
        frame->Initialize(true);
    }

    // The menu state of a running meeting (or of none).
    void SetMeetingRunning(bool running)
    {
        if (running == running_)
            return;
        running_ = running;
        frame->SetLiveMeetingState(running, nullptr, wxString(), wxString(), 0);
        frame->SetUpdateMask(running ? NMainFrm::UPDATE_MEETING_STARTED : NMainFrm::UPDATE_MEETING_ENDED);
        frame->UpdateControls();
    }

    static std::string Read(const wxString& file)
    {
        const std::string path = file.utf8_string();
        return testsupport::FileExists(path) ? testsupport::ReadBytes(path) : "(none)";
    }

    void Carry(const wxString& word, const wxString& argument, const wxString& file, bool fromLink)
    {
        frame->SetCommand(word, argument, file, fromLink);
        testsupport::PumpEvents();
        testsupport::PumpEvents();
    }

private:
    bool running_ = false;
};

// The poll dialog of "poll" is cancelled; any other dialog fails the test.
int CancelPoll(wxDialog* dialog)
{
    if (dynamic_cast<wxMessageDialog*>(dialog))
        ADD_FAILURE() << "unexpected question";
    return wxID_CANCEL;
}

}  // namespace

// In a Wayland session Share Screen says why it cannot share before
// anything starts, from the menu or as a command; nothing is shared.
TEST_F(MainFrmCommandRecordTest, ShareScreenRefusesUpFrontInAWaylandSession)
{
    SetMeetingRunning(true);
    testsupport::EnvGuard env;
    env.Set("WAYLAND_DISPLAY", "wayland-0");
    testsupport::MessageBoxRecorder boxes;
    const wxString file = temp.File("screen.txt");
    Carry("screen", "", file, false);
    EXPECT_EQ(Read(file).rfind("ERROR Your desktop session uses Wayland", 0), 0u) << Read(file);
    wxCommandEvent chosen(wxEVT_MENU, ID_SHARE_SCREEN);
    chosen.SetInt(1);
    frame->GetEventHandler()->ProcessEvent(chosen);
    ASSERT_EQ(boxes.messages.size(), 2u);
    for (const std::string& message : boxes.messages)
        EXPECT_EQ(message.rfind("Your desktop session uses Wayland", 0), 0u) << message;
    EXPECT_FALSE(frame->GetMenuBar()->IsChecked(ID_SHARE_SCREEN));
    EXPECT_EQ(frame->GetSharingMode(), 0);
}

TEST_F(MainFrmCommandRecordTest, EachCommandIsAnsweredOnceIntoItsOwnFile)
{
    struct Case {
        const char* word;
        bool busy;             // a guarded handler holds the window while the command arrives
        const char* response;  // the answer in the command's own file
    };
    // Words whose handler never answers are answered "OK" once it ran; a
    // handler that leaves early answers "ERROR" instead of leaving the
    // answer to whatever the user does next. An end waits for the task that
    // holds the window (AWaitingQuitOrEndOutlastsWhatArrivesBehindIt).
    const Case cases[] = {
        {"snapshot", false, "OK"}, {"picture", false, "OK"}, {"file", false, "OK"},
        {"poll", false, "OK"},     {"whiteboard", true, "ERROR"}, {"screen", true, "ERROR"},
        {"whiteboard", false, "OK"},
    };
    SetMeetingRunning(true);
    DialogAnswers answers(CancelPoll);
    std::vector<wxString> files;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + (c.busy ? " busy" : ""));
        const wxString file = temp.File(std::string(c.word) + std::to_string(files.size()) + ".txt");
        files.push_back(file);
        frame->ClearPendingCalls();
        MainFrameBusy = c.busy;
        Carry(c.word, "", file, false);
        MainFrameBusy = false;
        EXPECT_EQ(Read(file), c.response);
        frame->GetMenuBar()->Check(ID_SHARE_SCREEN, false);
    }
    EXPECT_EQ(Response(), "(none)") << "the application's response file belongs to no record here";

    // The user's own Start, End and whiteboard afterwards answer nothing.
    for (const wxString& file : files)
        wxRemoveFile(file);
    for (int id : {ID_SHARE_WHITEBOARD, ID_END_MEETING, ID_START_MEETING}) {
        wxCommandEvent chosen(wxEVT_MENU, id);
        frame->GetEventHandler()->ProcessEvent(chosen);
    }
    testsupport::PumpEvents();
    for (const wxString& file : files)
        EXPECT_EQ(Read(file), "(none)") << file;
    EXPECT_EQ(Response(), "(none)");
}

// A quit or an end that waits for a task holding the window stays: a second
// start, a clicked link or a line that only shows the window changes nothing,
// and each command that came behind it is refused at once, unasked.
TEST_F(MainFrmCommandRecordTest, AWaitingQuitOrEndOutlastsWhatArrivesBehindIt)
{
    struct Case {
        const char* leave;
        bool closes;  // the window is gone once the leave is carried out
    };
    const Case cases[] = {{"end", false}, {"Quit", true}, {"quit", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leave);
        if (!frame) {
            Build();
            frame->Show();
            frame->Initialize(true);
        }
        testsupport::MessageBoxRecorder boxes;
        const wxString leave = temp.File(std::string(c.leave) + ".txt");
        const wxString start = temp.File(std::string(c.leave) + "-start.txt");
        const wxString link = temp.File(std::string(c.leave) + "-link.txt");
        const wxString show = temp.File(std::string(c.leave) + "-show.txt");
        MainFrameBusy = true;
        Carry(c.leave, "", leave, false);
        Carry("start", "", start, false);
        Carry("start", "", link, true);
        Carry("", "", show, false);
        EXPECT_TRUE(frame->IsLeavePending());
        EXPECT_EQ(Read(leave), "(none)");
        EXPECT_EQ(Read(start), "ERROR");
        EXPECT_EQ(Read(link), "ERROR");
        EXPECT_EQ(Read(show), "(none)") << "the caller answered a line that only shows the window";
        EXPECT_TRUE(boxes.messages.empty()) << "a refused link asks nothing";

        MainFrameBusy = false;
        wxWakeUpIdle();
        EXPECT_TRUE(testsupport::PumpUntil([&] { return Read(leave) != "(none)"; }));
        EXPECT_EQ(Read(leave), "OK");
        EXPECT_EQ(!frame, c.closes);
    }
}

// A command that is replaced before its turn hears so; a quit behind an end
// is carried out after it; a quit behind another quit is answered as well.
TEST_F(MainFrmCommandRecordTest, EveryWaitingCommandIsAnswered)
{
    const wxString replaced = temp.File("replaced.txt");
    const wxString open = temp.File("open.txt");
    frame->SetCommand("whiteboard", "", replaced, false);
    frame->SetCommand("open", "", open, false);
    EXPECT_EQ(Read(replaced), "ERROR");
    testsupport::PumpEvents();
    EXPECT_EQ(Read(open), "OK");

    const wxString before = temp.File("before-end.txt");
    const wxString end = temp.File("end.txt");
    const wxString quit = temp.File("quit.txt");
    const wxString again = temp.File("quit-again.txt");
    frame->SetCommand("open", "", before, false);
    frame->SetCommand("end", "", end, false);
    frame->SetCommand("quit", "", quit, false);
    frame->SetCommand("quit", "", again, false);
    EXPECT_EQ(Read(before), "ERROR");
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !frame; }));
    for (const wxString& file : {end, quit, again})
        EXPECT_EQ(Read(file), "OK") << file;
}

TEST_F(MainFrmCommandRecordTest, TheAnswerGoesToTheFileNamedWithTheCommand)
{
    // A later command line naming another file does not move an answer
    // that is still owed.
    const wxString first = temp.File("first.txt");
    const wxString second = temp.File("second.txt");
    SetMeetingRunning(true);
    frame->SetCommand("presentation", "", first, false);
    testsupport::PumpEvents();
    Carry("open", "", second, false);
    EXPECT_EQ(Read(first), "(none)");
    EXPECT_EQ(Read(second), "OK");
    frame->AnswerPresentationCommand(true);
    EXPECT_EQ(Read(first), "OK");
    wxRemoveFile(first);
    frame->AnswerPresentationCommand(false);
    EXPECT_EQ(Read(first), "(none)") << "answered twice";
}

TEST_F(MainFrmCommandRecordTest, LinksAskBeforeTheyAct)
{
    struct Case {
        const char* word;
        const char* argument;
        bool meeting;
        int id;               // the menu command posted once allowed
        const char* named;    // the question names the action
    };
    // (A session file asks once it is read: the sharing tests show it.)
    const Case cases[] = {
        {"start", "", false, ID_START_MEETING, "start a meeting"},
        {"Start", "", false, ID_START_MEETING, "start a meeting"},
        {"open", "/tmp/rooms/room.nrm", false, ID_OPEN_ROOM_FILE, "room.nrm"},
        {"whiteboard", "", true, ID_SHARE_WHITEBOARD, "whiteboard"},
        {"screen", "", true, ID_SHARE_SCREEN, "share your screen"},
        {"snapshot", "", true, ID_SEND_SCREENSHOT, "every attendee"},
    };
    // The menu commands are caught before their handlers: only whether the
    // command was let through matters here.
    std::set<int> posted;
    for (int id : {ID_START_MEETING, ID_OPEN_ROOM_FILE, ID_SHARE_WHITEBOARD, ID_SHARE_SCREEN, ID_SEND_SCREENSHOT})
        frame->Bind(wxEVT_MENU, [&posted, id](wxCommandEvent&) { posted.insert(id); }, id);
    for (const Case& c : cases) {
        SetMeetingRunning(c.meeting);
        for (int reply : {wxID_NO, wxID_YES}) {
            for (bool fromLink : {true, false}) {
                SCOPED_TRACE(std::string(c.word) + (fromLink ? " link" : " typed") +
                             (reply == wxID_YES ? " allowed" : " refused"));
                std::vector<wxString> questions;
                DialogAnswers answers([&](wxDialog* dialog) {
                    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
                        questions.push_back(box->GetMessage());
                        // A page's question: Enter must not let it through.
                        EXPECT_TRUE(box->GetMessageDialogStyle() & wxNO_DEFAULT);
                        EXPECT_EQ(box->GetTitle(), MessageBoxTitle());
                    }
                    return reply;
                });
                frame->ClearPendingCalls();
                posted.clear();
                frame->GetMenuBar()->Check(ID_SHARE_SCREEN, false);
                const wxString file = temp.File("answer.txt");
                wxRemoveFile(file);
                testsupport::CapturedLog log;
                Carry(c.word, c.argument, file, fromLink);
                ASSERT_EQ(questions.size(), fromLink ? 1u : 0u);
                if (fromLink) {
                    EXPECT_NE(questions[0].Find(c.named), wxNOT_FOUND) << questions[0];
                }
                const bool allowed = !fromLink || reply == wxID_YES;
                EXPECT_EQ(posted.count(c.id) == 1, allowed);
                if (!allowed) {
                    EXPECT_EQ(Read(file), "ERROR");
                }
            }
        }
    }
    SetMeetingRunning(false);
}

TEST_F(MainFrmCommandRecordTest, EndAndQuitFromALinkAskAsEndAndQuitDo)
{
    // The value a posted End Meeting or Exit carries: 1 means "without asking".
    std::map<int, int> carried;
    for (int id : {ID_END_MEETING, ID_EXIT})
        frame->Bind(wxEVT_MENU, [&carried, id](wxCommandEvent& event) { carried[id] = event.GetInt(); }, id);
    SetMeetingRunning(true);
    struct Case {
        const char* word;
        bool fromLink;
        int id;
        int value;
    };
    const Case cases[] = {
        {"End", false, ID_END_MEETING, 1}, {"End", true, ID_END_MEETING, 0}, {"end", true, ID_END_MEETING, 0},
        {"Quit", false, ID_EXIT, 1},       {"Quit", true, ID_EXIT, 0},       {"quit", true, ID_EXIT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + (c.fromLink ? " link" : ""));
        carried.clear();
        Carry(c.word, "", wxString(), c.fromLink);
        ASSERT_EQ(carried.count(c.id), 1u);
        EXPECT_EQ(carried[c.id], c.value);
    }
    SetMeetingRunning(false);
}
