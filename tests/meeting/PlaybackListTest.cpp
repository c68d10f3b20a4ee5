// The Playback page of a recording: its event list loaded from a test site
// running the real site scripts, what the list shows, the label switch, the
// edit of an event's time and label, Cancel giving the list back, and the
// saved list read back after OK.
#include "meeting/MeetingDialogIds.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/NEditEventDlg.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/UrlTransfer.h"
#include "PropertiesTestSupport.h"
#include "support/ScriptedSitePrompts.h"
#include "support/TestMeetingRoom.h"
#include "support/TestMeetingSite.h"
#include "support/TestSite.h"
#include "support/WxGuiTest.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

using namespace testsupport;
using namespace propertiestest;

namespace {

// The initializer runs before main, so the GUI environment is registered ahead of the first test.
// The variable exists only to make that call happen.
auto* const gui = AddWxGuiEnvironment();

std::string Narrow(const wxString& text) { return text.utf8_string(); }

const char kRoom[] = "room";

// One row as the list shows it: time, label, and "+" when the check image shows.
std::vector<std::string> Rows(NMeetingInfoDlg& meeting)
{
    auto* list = Find<wxListCtrl>(meeting, ID_MEETING_EVENT_LIST);
    std::vector<std::string> rows;
    for (long row = 0; row < list->GetItemCount(); ++row) {
        wxListItem item;
        item.SetId(row);
        item.SetColumn(0);
        item.SetMask(wxLIST_MASK_IMAGE | wxLIST_MASK_TEXT);
        list->GetItem(item);
        rows.push_back(Narrow(list->GetItemText(row, 0)) + " " + Narrow(list->GetItemText(row, 1)) +
                       (item.GetImage() == 0 ? " +" : ""));
    }
    return rows;
}

// Each test starts from a recording uploaded to the test site by one dialog object and works on a
// second, empty one, so what it sees has gone through the site. Open fills the dialog, Select and
// Menu act on a row as a user would, and dialogs opened by a command are answered by handlers
// queued beforehand.
class PlaybackListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UrlTransfer::GlobalInit("quorvex-test"); }
    static void TearDownTestSuite() { UrlTransfer::GlobalCleanup(); }

    void SetUp() override
    {
        ASSERT_TRUE(ServeMeetingRoom(site, room, kRoom, "host1", "code-1"));
        room.publishing.meetingTemplate = wxString::FromUTF8(SourceDir() + "/res/meeting_template.html");
        // The recording as the site holds it: 0 start, 60 sharing starts,
        // 90 a hidden slide inside the span, 120 sharing ends, 300 a label, 900 end.
        auto recorded = NewRecording();
        Add(*recorded, "StartMeeting", 1000, true, "");
        Add(*recorded, "StartScreenSharing", 1060, true, "");
        Add(*recorded, "RaiseHand", 1090, false, "");
        Add(*recorded, "EndScreenSharing", 1120, true, "");
        Add(*recorded, "AddLabel", 1300, true, "Questions");
        Add(*recorded, "EndMeeting", 1900, true, "");
        ASSERT_TRUE(recorded->UploadEvents());
        // A fresh object with no events of its own: the list can only come from what was uploaded
        // above.
        meeting = NewRecording();
    }

    // Every call gives the same room and id, so separate objects address the same stored
    // recording. The id must be set before SetFolderFromId, which works from it; 0x3e8 is the
    // "mt3e8" in the saved path. No events are loaded here.
    std::unique_ptr<NMeetingInfoDlg> NewRecording()
    {
        auto m = std::make_unique<NMeetingInfoDlg>(nullptr);
        m->room = &room;
        m->id = 0x3e8;
        m->status = MeetingRecorded;
        m->SetFolderFromId();
        return m;
    }
    static void Add(NMeetingInfoDlg& m, const char* type, int64_t time, bool shown, const char* label)
    {
        auto event = CreateMeetingEvent(type);
        event->time = time;
        event->showLabel = shown;
        // Set for hidden events too, so that a false showLabel counts as a given value. The label
        // flag below is set only for a non-empty label; events without one are listed by their
        // type in brackets.
        event->presentFlags |= EventHasShowLabel;
        if (*label) {
            event->label = label;
            event->presentFlags |= EventHasLabel;
        }
        m.events.push_back(std::move(event));
    }
    // Fills the dialog without showing it modally. A failed assertion here returns from this
    // helper only; the calling test goes on.
    void Open() { ASSERT_TRUE(meeting->TransferDataToWindow()); }
    wxListCtrl* List() { return Find<wxListCtrl>(*meeting, ID_MEETING_EVENT_LIST); }
    // The row counts what the list currently shows, not the position in events. While hidden
    // events are off, row 3 is events[4]; once they are shown the two numbers agree.
    void Select(long row) { List()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED); }
    void Menu(int id)
    {
        // The event is processed before Menu returns, so results can be checked on the next line.
        // For the same reason, answers to a dialog the command opens must be queued before the
        // call.
        wxCommandEvent event(wxEVT_MENU, id);
        meeting->ProcessWindowEvent(event);
    }
    void ShowHidden(bool on) { Tick(Find<wxCheckBox>(*meeting, ID_MEETING_HIDDEN_EVENTS), on); }
    // Answers the edit dialog: checks its fields as opened, types the given
    // texts (null leaves a field) and presses OK, which its own checks may refuse.
    static ScriptedDialogs::Handler Edit(std::vector<std::string> expected, std::vector<const char*> typed,
                                         bool* timeEnabled = nullptr)
    {
        // The vectors are captured by copy because the handler runs after Edit has returned.
        // timeEnabled is a plain pointer, so its target must still exist when the dialog opens.
        // Both vectors follow the order of ids, and typed needs all four entries.
        return [expected, typed, timeEnabled](wxDialog& dialog) {
            auto& edit = dynamic_cast<NEditEventDlg&>(dialog);
            EXPECT_EQ(Narrow(edit.GetTitle()), "Edit Event");
            edit.TransferDataToWindow();
            const int ids[] = {ID_EDIT_EVENT_HOURS, ID_EDIT_EVENT_MINUTES, ID_EDIT_EVENT_SECONDS, ID_EDIT_EVENT_LABEL};
            std::vector<std::string> shown;
            for (int i = 0; i < 4; ++i) {
                auto* field = Find<wxTextCtrl>(edit, ids[i]);
                shown.push_back(Narrow(field->GetValue()));
                // SetValue also changes a disabled field, which lets a case put a new time into an
                // event whose time is locked and reach the range check.
                if (typed[i]) field->SetValue(wxString::FromUTF8(typed[i]));
            }
            EXPECT_EQ(shown, expected);
            if (timeEnabled) *timeEnabled = Find<wxTextCtrl>(edit, ID_EDIT_EVENT_HOURS)->IsEnabled();
            return edit.Validate() && edit.TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
        };
    }

    // Members are destroyed in reverse order, so meeting goes first, while the room it points to
    // and the site still exist. Keep it last.
    TestSite site;
    TestMeetingRoom room;
    TestHosts hosts;
    ScriptedSitePrompts prompts;
    std::unique_ptr<NMeetingInfoDlg> meeting;
};

TEST_F(PlaybackListTest, ListLoadedFromTheSiteAndHiddenEvents)
{
    Open();
    ASSERT_EQ(meeting->events.size(), 6u);
    // Times are seconds from the first event: 1060 - 1000 = 60 gives 00:01:00, and 1900 - 1000 =
    // 900 gives 00:15:00.
    const std::vector<std::string> shown{"00:00:00 [StartMeeting] +", "00:01:00 [StartScreenSharing] +",
                                         "00:02:00 [EndScreenSharing] +", "00:05:00 Questions +",
                                         "00:15:00 [EndMeeting] +"};
    EXPECT_EQ(Rows(*meeting), shown);
    ShowHidden(true);
    std::vector<std::string> all = shown;
    // The hidden event at 90 seconds belongs between those at 60 and 120, hence position 2.
    all.insert(all.begin() + 2, "00:01:30 [RaiseHand]");
    EXPECT_EQ(Rows(*meeting), all) << "hidden events without the check image";
    ShowHidden(false);
    EXPECT_EQ(Rows(*meeting), shown);
    EXPECT_FALSE(meeting->eventsChanged);
}

TEST_F(PlaybackListTest, ShowSwitchesALabel)
{
    Open();
    Select(3);  // Questions
    Menu(ID_MEETING_SHOW_LABEL);
    EXPECT_TRUE(meeting->eventsChanged);
    EXPECT_FALSE(meeting->events[4]->showLabel);
    EXPECT_EQ(Rows(*meeting).size(), 4u) << "a hidden label leaves the list while hidden events are not shown";
    ShowHidden(true);
    // With the hidden events back, RaiseHand takes row 2 and Questions moves from row 3 to row 4.
    Select(4);
    EXPECT_EQ(Rows(*meeting)[4], "00:05:00 Questions");
    Menu(ID_MEETING_SHOW_LABEL);
    EXPECT_EQ(Rows(*meeting)[4], "00:05:00 Questions +");
    EXPECT_NE(meeting->events[4]->presentFlags & EventHasShowLabel, 0u);
    // Without a selection the commands do nothing.
    List()->SetItemState(4, 0, wxLIST_STATE_SELECTED);
    ForbidDialogs none;
    // Had this acted on the last row used, showLabel would have flipped to false and the check
    // below would fail.
    Menu(ID_MEETING_SHOW_LABEL);
    Menu(ID_MEETING_EDIT_EVENT);
    EXPECT_TRUE(meeting->events[4]->showLabel);
}

TEST_F(PlaybackListTest, EditEventCases)
{
    // The range takes in both neighbours' times: between 60 and 120 seconds, 60 and 120 themselves
    // pass while 59 and 121 are refused. The last event has its own time as both limits, so 960 is
    // refused against 900 to 900. time and label are what the event must hold afterwards; a
    // refused edit leaves both as they were.
    struct Case {
        const char* name;
        long row;  // with hidden events shown
        std::vector<std::string> opened;
        std::vector<const char*> typed;
        bool timeEditable;
        std::vector<std::string> boxes;  // the edit dialog's refusals
        bool changed;
        int64_t time;
        const char* label;
    } cases[] = {
        {"inner event moved", 2, {"0", "1", "30", "[RaiseHand]"}, {"0", "1", "45", "Hand"}, true, {}, true, 105,
         "Hand"},
        {"inner event to the previous one's time", 2, {"0", "1", "30", "[RaiseHand]"}, {"0", "1", "0", nullptr},
         true, {}, true, 60, "[RaiseHand]"},
        {"inner event to the next one's time", 2, {"0", "1", "30", "[RaiseHand]"}, {"0", "2", "0", nullptr}, true,
         {}, true, 120, "[RaiseHand]"},
        {"inner event before the previous one", 2, {"0", "1", "30", "[RaiseHand]"}, {"0", "0", "59", nullptr},
         true, {"Time code must be between 00:01:00 and 00:02:00."}, false, 90, "[RaiseHand]"},
        {"inner event after the next one", 2, {"0", "1", "30", "[RaiseHand]"}, {"0", "2", "1", nullptr}, true,
         {"Time code must be between 00:01:00 and 00:02:00."}, false, 90, "[RaiseHand]"},
        {"first event keeps its time", 0, {"0", "0", "0", "[StartMeeting]"}, {nullptr, nullptr, nullptr, "Go"},
         false, {}, true, 0, "Go"},
        {"last event keeps its time", 5, {"0", "15", "0", "[EndMeeting]"}, {nullptr, nullptr, nullptr, "Bye"}, false,
         {}, true, 900, "Bye"},
        {"last event cannot move", 5, {"0", "15", "0", "[EndMeeting]"}, {"0", "16", "0", nullptr}, false,
         {"Time code must be between 00:15:00 and 00:15:00."}, false, 900, "[EndMeeting]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Edits live only in the dialog object until a save, so a new object starts each case from
        // the uploaded list again.
        meeting = NewRecording();
        Open();
        ShowHidden(true);
        Select(c.row);
        bool timeEnabled = false;
        // The edit handler comes first and the message box answers after it, because a refusal box
        // opens while that handler is still validating.
        ScriptedDialogs dialogs({Edit(c.opened, c.typed, &timeEnabled)});
        for (size_t i = 0; i < c.boxes.size(); ++i) dialogs.Add(ScriptedDialogs::Answer(wxID_OK));
        Menu(ID_MEETING_EDIT_EVENT);
        EXPECT_EQ(timeEnabled, c.timeEditable);
        EXPECT_EQ(std::vector<std::string>(dialogs.messages.begin(), dialogs.messages.end()), c.boxes);
        const MeetingEvent& event = *meeting->events[size_t(c.row)];
        EXPECT_EQ(event.time, c.time);
        EXPECT_EQ(Narrow(event.label), c.label);
        EXPECT_EQ(meeting->eventsChanged, c.changed);
        // An accepted edit marks the label as present even when the bracketed text was left alone;
        // a refused one leaves the flag unset.
        EXPECT_EQ((event.presentFlags & EventHasLabel) != 0, c.changed || c.row == 4);
    }
}

TEST_F(PlaybackListTest, ActivatingARowEditsIt)
{
    Open();
    Select(1);
    ScriptedDialogs dialogs({Edit({"0", "1", "0", "[StartScreenSharing]"}, {nullptr, nullptr, nullptr, nullptr})});
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, ID_MEETING_EVENT_LIST);
    activated.SetEventObject(List());
    List()->GetEventHandler()->ProcessEvent(activated);
    // Runs whatever the activation has queued before the titles are checked.
    RunPendingEvents();
    EXPECT_EQ(dialogs.titles, std::vector<std::string>{"Edit Event"});
}

TEST_F(PlaybackListTest, SingleEventRecordingEditsItsLabelOnly)
{
    auto single = NewRecording();
    Add(*single, "StartMeeting", 500, true, "Only");
    // Uploaded under the same id, so this one event replaces the six from SetUp.
    ASSERT_TRUE(single->UploadEvents());
    meeting = NewRecording();
    Open();
    Select(0);
    // Starts as true so that the false expected below can only have come from the handler.
    bool timeEnabled = true;
    ScriptedDialogs dialogs({Edit({"0", "0", "0", "Only"}, {nullptr, nullptr, nullptr, "Just one"}, &timeEnabled)});
    Menu(ID_MEETING_EDIT_EVENT);
    EXPECT_FALSE(timeEnabled);
    EXPECT_EQ(Narrow(meeting->events[0]->label), "Just one");
    // Uploaded at 500 and read back as 0: times count from the recording's own first event.
    EXPECT_EQ(meeting->events[0]->time, 0);
}

TEST_F(PlaybackListTest, CancelledEditChangesNothing)
{
    Open();
    Select(3);
    ScriptedDialogs dialogs({ScriptedDialogs::Answer(wxID_CANCEL)});
    Menu(ID_MEETING_EDIT_EVENT);
    EXPECT_FALSE(meeting->eventsChanged);
    EXPECT_EQ(Narrow(meeting->events[4]->label), "Questions");
    EXPECT_EQ(Rows(*meeting)[3], "00:05:00 Questions +");
}

TEST_F(PlaybackListTest, CancelGivesTheListBackAndKeptEditsStayMarked)
{
    Open();
    Select(3);
    Menu(ID_MEETING_SHOW_LABEL);
    ASSERT_TRUE(meeting->eventsChanged);
    Command(Find<wxWindow>(*meeting, ID_MEETING_CANCEL), wxEVT_BUTTON);
    EXPECT_EQ(meeting->GetReturnCode(), wxID_CANCEL);
    EXPECT_TRUE(meeting->events[4]->showLabel) << "the edit is undone";
    EXPECT_FALSE(meeting->eventsChanged);

    // An edit kept by OK stays marked across the next opening until a save.
    Open();
    Select(3);
    Menu(ID_MEETING_SHOW_LABEL);
    // Clears the code left by the Cancel above, so the OK checked next comes from this press.
    meeting->SetReturnCode(0);
    Command(Find<wxWindow>(*meeting, ID_MEETING_OK), wxEVT_BUTTON);
    ASSERT_EQ(meeting->GetReturnCode(), wxID_OK);
    meeting->Show();  // an opening, as a modal showing begins
    EXPECT_TRUE(meeting->eventsChanged);
    Select(0);
    Menu(ID_MEETING_SHOW_LABEL);
    // The close box works as Cancel.
    meeting->Close();
    EXPECT_EQ(meeting->GetReturnCode(), wxID_CANCEL);
    EXPECT_TRUE(meeting->eventsChanged) << "Cancel gives back the mark as it was at the opening";
    // Cancel goes back to the state at the latest opening, not to the site's copy: the label
    // hidden before OK stays hidden, while the switch on row 0 is undone.
    EXPECT_FALSE(meeting->events[4]->showLabel);
    EXPECT_TRUE(meeting->events[0]->showLabel);
}

TEST_F(PlaybackListTest, SavedListHoldsTheEdits)
{
    Open();
    ShowHidden(true);
    Select(2);
    ScriptedDialogs dialogs({Edit({"0", "1", "30", "[RaiseHand]"}, {"0", "1", "40", "Hand & <up>"})});
    Menu(ID_MEETING_EDIT_EVENT);
    // Selects the row again so the switch does not depend on the selection surviving the edit.
    Select(2);
    Menu(ID_MEETING_SHOW_LABEL);
    meeting->SetReturnCode(0);
    Command(Find<wxWindow>(*meeting, ID_MEETING_OK), wxEVT_BUTTON);
    ASSERT_EQ(meeting->GetReturnCode(), wxID_OK);
    ASSERT_TRUE(meeting->Save());
    // The mark is cleared by the save; OK alone leaves it set.
    EXPECT_FALSE(meeting->eventsChanged);

    const std::string path = site.Path(std::string(kRoom) + "/nmeetings/mt3e8/evt/nevents.xml");
    std::string output;
    // Needs xmllint on the machine; exit code 0 means the file is well-formed. The raw bytes are
    // then searched for the escaped label, and the reload below shows it decoded again.
    EXPECT_EQ(RunCommand({"xmllint", "--noout", path}, &output), 0) << output;
    EXPECT_NE(ReadBytes(path).find("Hand &amp; &lt;up&gt;"), std::string::npos) << ReadBytes(path);

    auto loaded = NewRecording();
    ASSERT_TRUE(loaded->LoadEvents());
    ASSERT_EQ(loaded->events.size(), 6u);
    // 0:01:40 is 60 + 40 = 100 seconds.
    EXPECT_EQ(loaded->events[2]->time, 100);
    EXPECT_EQ(Narrow(loaded->events[2]->label), "Hand & <up>");
    EXPECT_TRUE(loaded->events[2]->showLabel);
    EXPECT_EQ(Narrow(loaded->events[4]->label), "Questions");
}

TEST_F(PlaybackListTest, DormantCommandsAddAndDelete)
{
    Open();
    Select(3);
    Menu(ID_MEETING_ADD_LABEL);
    ASSERT_EQ(meeting->events.size(), 7u);
    // The new label goes in ahead of the selected event and takes its time, 300, so Questions
    // moves on to events[5].
    EXPECT_STREQ(meeting->events[4]->GetType(), L"AddLabel");
    EXPECT_EQ(meeting->events[4]->time, 300);
    EXPECT_EQ(Narrow(meeting->events[4]->label), "Label");
    EXPECT_EQ(Narrow(meeting->events[4]->senderId), "u77");
    EXPECT_EQ(meeting->events[4]->presentFlags, uint32_t(EventHasAll));
    EXPECT_EQ(Rows(*meeting)[3], "00:05:00 Label +");
    // No Select in between: the added row is the selected one, so deleting removes it and
    // Questions returns to row 3.
    Menu(ID_MEETING_DELETE_EVENT);
    EXPECT_EQ(meeting->events.size(), 6u);
    EXPECT_EQ(Rows(*meeting)[3], "00:05:00 Questions +");
    Select(0);
    Menu(ID_MEETING_ADD_LABEL);
    EXPECT_EQ(meeting->events.size(), 6u) << "nothing goes before the first event";
}

}  // namespace
