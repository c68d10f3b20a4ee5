// The Meetings page of the main window: the rows of a room's meetings,
// sorting, the context menu, the information panel, and, against a test
// site running the real scripts, New Meeting, renaming, properties,
// deletion and invitations.
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <dlfcn.h>

#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "MainFrmFixture.h"
#include "audio/NMikeCheckDlg.h"
#include "features/InviteDlg.h"
#include "meeting/MeetingDialogIds.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/NMeetingInfoDlg.h"
#include "net/InitFile.h"
#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "platform/SettingsStore.h"
#include "room/NRoomDlg.h"
#include "room/RoomSiteFiles.h"
#include "room/RoomSiteFixture.h"
#include "support/ErrorCapture.h"
#include "support/TestSite.h"

namespace {

using roomtest::Narrow;
using roomtest::Wide;

const char kHostId[] = "4711";
const char kHostCode[] = "90210";
// Both room builders save a room with this id and then look its list index up by the same id, so
// the stored value and the looked-up value have to stay equal.
constexpr int kRoomId = 0x4d;

// Answers every modal dialog in turn with a step of the test; each step sees
// the dialog and gives the code it returns. A dialog beyond the steps fails
// the test and is cancelled.
class DialogScript : public wxModalDialogHook {
public:
    using Step = std::function<int(wxDialog*)>;
    // The hook works from construction on, so a script has to exist before the command that opens
    // the dialog. Tests wrap the script and the command in one block for that reason.
    explicit DialogScript(std::deque<Step> steps) : steps_(std::move(steps)) { Register(); }
    ~DialogScript() override
    {
        // A step left over means an expected dialog was not opened, and it is reported here, at
        // the end of the script's block. A script with no steps therefore states the opposite: the
        // commands in its block must open no dialog.
        Unregister();
        EXPECT_TRUE(steps_.empty()) << steps_.size() << " dialogs did not come";
    }
    // One entry per dialog in the order they came, written before the step runs, so it is filled
    // for an unexpected dialog too.
    std::vector<std::string> titles;

protected:
    int Enter(wxDialog* dialog) override
    {
        // Message boxes are told apart by their text, since that is what tests compare. Other
        // dialogs are recorded by their window title.
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        titles.push_back(Narrow(box ? box->GetMessage() : dialog->GetTitle()));
        if (steps_.empty()) {
            ADD_FAILURE() << "unexpected dialog \"" << titles.back() << "\"";
            return wxID_CANCEL;
        }
        // The step leaves the queue before it runs. If it opens another dialog, that one enters
        // this method again and must get the next step, not the same one.
        Step step = std::move(steps_.front());
        steps_.pop_front();
        // A returned code other than wxID_NONE makes ShowModal return it at once without showing
        // the dialog. Steps therefore set the dialog's members themselves instead of pressing its
        // buttons.
        return step(dialog);
    }
    void Exit(wxDialog*) override {}

private:
    std::deque<Step> steps_;
};

// A step that does not look at the dialog. It serves for questions and messages whose text is
// checked afterwards through titles.
DialogScript::Step Answer(int code)
{
    return [code](wxDialog*) { return code; };
}

// Tests build a room with LocalRoom, add meetings by hand with AddMeeting, call Refill to bring
// the rows up to date and then send events as the user's clicks would. List and the commands
// address the current frame, so nothing here works before LocalRoom or Build has run.
class MainFrmMeetingsTest : public MainFrmStoreTest {
protected:

    // A room selected in the list without a site: its meetings are made by the test.
    NRoomDlg* LocalRoom(bool host)
    {
        // The settings must hold the room before the frame is initialized, because the room is
        // then selected by its id. This object on the stack just writes the settings; the room
        // handed back is the frame's own object, and its fields are set separately below.
        NRoomDlg stored(nullptr);
        stored.RoomID = kRoomId;
        stored.RoomURL = "http://example.invalid/room1";
        stored.roomname = "Local Room";
        EXPECT_TRUE(stored.SaveSettings());
        Build();
        frame->Initialize(true);
        frame->SelectRoom(frame->FindRoomIndex(kRoomId));
        NRoomDlg* room = frame->GetRoom(-1);
        room->LoginAsHost = host;
        // These two flags put the room into the state of a finished entry without contacting a
        // site. With openPending still set the meeting list stays empty, as the end of the first
        // test shows.
        room->entered = true;
        room->openPending = false;
        room->RoomURL = "http://example.invalid/room1";
        room->roomname = "Local Room";
        return room;
    }
    static NMeetingInfoDlg* AddMeeting(NRoomDlg& room, int id, const wxString& title, int status = MeetingPending)
    {
        // The test does not free the meeting. It goes into the room's own list, and its object is
        // destroyed together with the others when the room list is loaded again, so a test must
        // not use the pointer after that.
        auto* meeting = new NMeetingInfoDlg(&room);
        meeting->room = &room;
        meeting->id = id;
        meeting->SetMeetingTitle(title);
        meeting->status = status;
        room.meetings.push_back(meeting);
        return meeting;
    }
    void Refill()
    {
        // Putting a meeting into the room's vector does not touch the list control. Marking the
        // meetings as changed and updating at once makes the rows follow before the test reads
        // them.
        frame->SetUpdateMask(NMainFrm::UPDATE_MEETINGS);
        frame->UpdateControls();
    }
    // The control is looked up on each call instead of being kept, so tests that destroy the frame
    // and build another in a loop get the new list.
    wxListCtrl& List() const { return *static_cast<wxListCtrl*>(frame->FindWindow(10098)); }
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        for (long row = 0; row < List().GetItemCount(); ++row) titles.push_back(Narrow(List().GetItemText(row)));
        return titles;
    }
    int HeaderPicture(int column) const
    {
        // GetColumn fills in just what the mask asks for. Without the image bit the picture would
        // keep its default of -1, which reads as a column without a picture.
        wxListItem item;
        item.SetMask(wxLIST_MASK_IMAGE);
        List().GetColumn(column, item);
        return item.GetImage();
    }
    void Select(long row)
    {
        // The third argument limits the change to the selected flag and leaves the row's other
        // states alone. The events are pumped so that handlers of the selection have run when the
        // test goes on.
        List().SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        testsupport::PumpEvents();
    }
    // Column clicks concern no row and pass -1 for it; row events leave the column at 0.
    void SendListEvent(wxEventType type, long row, int column = 0)
    {
        wxListEvent event(type, 10098);
        event.m_itemIndex = row;
        event.m_col = column;
        Send(event);
    }
    // The command goes out as an event and does not pass through a menu item. A disabled item is
    // therefore no obstacle, and the tests can check that the handler itself refuses a visitor or
    // a running meeting.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        Send(event);
    }

};

// Four meetings give four different row states: plain, scheduled and published, recorded with
// webcast, and running. The rows are compared with a table, then the lookup methods are checked on
// the same room, and at the end the selection and the empty list of a room that is not open.
TEST_F(MainFrmMeetingsTest, RowsShowTitleTimeStatusAndPicture)
{
    NRoomDlg* room = LocalRoom(true);
    NMeetingInfoDlg* plain = AddMeeting(*room, 1001, "Plain");
    NMeetingInfoDlg* scheduled = AddMeeting(*room, 1002, "");
    scheduled->SetMeetingTitle(wxString::FromUTF8("Scheduled & <quoted> \"x\" \xF0\x9F\x98\x80"));
    scheduled->scheduled = true;
    const wxDateTime start(14, wxDateTime::Dec, 2026, 18, 30);
    // The start is kept in milliseconds since 1970: the first GetValue gives the toolkit's long
    // number, the second its plain 64-bit value. Durations use the same unit.
    scheduled->start = start.GetValue().GetValue();
    scheduled->publish = true;
    NMeetingInfoDlg* recording = AddMeeting(*room, 1003, "Rec", MeetingRecorded);
    recording->webcast = true;
    recording->publish = true;
    AddMeeting(*room, 1004, "Live", MeetingStarted);
    (void)plain;
    Refill();

    ASSERT_EQ(List().GetItemCount(), 4);
    struct Row {
        const char* time;
        const char* status;
        int picture;
    };
    // A null time marks the scheduled row. Its text depends on the locale's date format, so the
    // loop compares it with the start formatted the same way instead of with a fixed string.
    const Row rows[] = {{"", "", 0}, {nullptr, "", 2}, {"", "recorded", 7}, {"", "in progress", 0}};
    for (long row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        // The row's data is the meeting's id. The meetings were added in the order of their ids,
        // so row 2 must carry 1003.
        EXPECT_EQ(static_cast<int>(List().GetItemData(row)), 1001 + row);
        const std::string time = Narrow(List().GetItemText(row, 1));
        if (rows[row].time)
            EXPECT_EQ(time, rows[row].time);
        else
            EXPECT_EQ(time, Narrow(start.Format("%x %H:%M")));
        EXPECT_EQ(Narrow(List().GetItemText(row, 2)), rows[row].status);
        wxListItem item;
        item.SetId(row);
        item.SetMask(wxLIST_MASK_IMAGE);
        List().GetItem(item);
        EXPECT_EQ(item.GetImage(), rows[row].picture);
    }
    EXPECT_EQ(List().GetItemText(1), scheduled->GetMeetingTitle()) << "shown as typed";

    // Accessors.
    int position = -1;
    // The second argument receives the index in the room's vector: 1003 was added third, so it is
    // 2. The variable starts at -1 to show that it was written.
    EXPECT_EQ(frame->FindMeeting(1003, &position), recording);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(frame->FindMeeting(0), nullptr);
    EXPECT_EQ(frame->FindMeeting(4242), nullptr);
    EXPECT_EQ(frame->FindMeetingRow(1002), 1);
    EXPECT_EQ(frame->FindMeetingRow(4242), -1);
    // A row past the end gives 0, and FindMeeting answers 0 with null, so the two calls can be
    // chained for a row that does not exist.
    EXPECT_EQ(frame->GetMeetingIdOfRow(7), 0);
    EXPECT_EQ(frame->GetSelectedMeeting(), nullptr);
    // A row given as second argument is answered for that row although nothing is selected.
    EXPECT_EQ(frame->GetSelectedMeeting(nullptr, 2), recording);
    // A title twice: the later meeting in the room is found.
    NMeetingInfoDlg* twin = AddMeeting(*room, 1005, "Rec");
    EXPECT_EQ(frame->FindMeetingByName("Rec"), twin);
    // Upper and lower case count in the comparison. The sorting test builds on this: it has both
    // "Alpha" and "alpha" and finds their meetings by name.
    EXPECT_EQ(frame->FindMeetingByName("rec"), nullptr);

    // The selection survives a refill; a room whose entry failed shows nothing.
    Select(2);
    Refill();
    EXPECT_EQ(frame->GetSelectedMeeting(), recording);
    room->openPending = true;
    Refill();
    EXPECT_EQ(List().GetItemCount(), 0);
}

// The first click on a column sorts it upwards, the second turns the order round, and a click on
// another column starts upwards again. The five meetings have titles differing in case, two
// without a start and two with the same status, so that the handling of case and of equal keys
// shows.
TEST_F(MainFrmMeetingsTest, ColumnClicksSortBothWaysAndMoveTheHeaderPicture)
{
    NRoomDlg* room = LocalRoom(true);
    const wxDateTime base(14, wxDateTime::Dec, 2026, 10, 0);
    // Gives a meeting a start some hours after 10:00: gamma begins at 11:00, beta at 12:00 and
    // alpha at 13:00, which is the order expected for an upward sort by time.
    auto at = [&](NMeetingInfoDlg* m, int hours) {
        m->scheduled = true;
        m->start = (base + wxTimeSpan::Hours(hours)).GetValue().GetValue();
    };
    at(AddMeeting(*room, 1001, "beta"), 2);
    AddMeeting(*room, 1002, "Alpha");
    at(AddMeeting(*room, 1003, "gamma", MeetingRecorded), 1);
    AddMeeting(*room, 1004, "Delta", MeetingStarted);
    at(AddMeeting(*room, 1005, "alpha", MeetingStopped), 3);
    Refill();

    struct Click {
        int column;
        std::vector<std::string> order;
        int asc;  // picture of the clicked column
    };
    // Titles sort by character code, so "Alpha" and "Delta" come before "alpha". The status column
    // runs from recorded through pending and running to stopped. Picture 14 belongs to the upward
    // order and 15 to the downward one.
    const Click clicks[] = {
        {0, {"Alpha", "Delta", "alpha", "beta", "gamma"}, 14},
        {0, {"gamma", "beta", "alpha", "Delta", "Alpha"}, 15},
        // Unscheduled first (in their present order), then by start.
        {1, {"Delta", "Alpha", "gamma", "beta", "alpha"}, 14},
        {1, {"alpha", "beta", "gamma", "Delta", "Alpha"}, 15},
        {2, {"gamma", "Alpha", "beta", "Delta", "alpha"}, 14},
        {2, {"alpha", "Delta", "Alpha", "beta", "gamma"}, 15},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.column);
        SendListEvent(wxEVT_LIST_COL_CLICK, -1, c.column);
        const std::vector<std::string> titles = Titles();
        // Equal keys may come in any order: compare the keys' order only.
        if (c.column == 0) {
            EXPECT_EQ(titles, c.order);
        } else {
            // Both the shown and the expected titles are turned into the values sorted by, and
            // those are compared. Alpha and beta are both pending, for example, so either may
            // stand first in the status order without failing the test.
            std::vector<int> keys, expected;
            for (size_t i = 0; i < titles.size(); ++i) {
                const NMeetingInfoDlg* m = frame->FindMeetingByName(Wide(titles[i]));
                const NMeetingInfoDlg* e = frame->FindMeetingByName(Wide(c.order[i]));
                // The start is divided down to seconds so that it fits an int: December 2026 is
                // about 1.8 billion seconds, below the limit of about 2.1 billion, while the
                // milliseconds would overflow. Unscheduled meetings get 0 and so sort before the
                // others.
                keys.push_back(c.column == 1 ? (m->scheduled ? static_cast<int>(m->start / 1000) : 0) : m->status);
                expected.push_back(c.column == 1 ? (e->scheduled ? static_cast<int>(e->start / 1000) : 0) : e->status);
            }
            EXPECT_EQ(keys, expected);
        }
        // The other two columns must be without a picture. This catches a picture left behind when
        // the click moves to another column.
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(HeaderPicture(column), column == c.column ? c.asc : -1) << column;
    }
    // A refill keeps the array order and the header picture.
    Refill();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"beta", "Alpha", "gamma", "Delta", "alpha"}));
    EXPECT_EQ(HeaderPicture(2), 15);
}

// Closes the list's context menu once the toolkit shows it (the toolkit's
// own call, found in the loaded library).
void CloseMenuSoon(const wxWeakRef<NMainFrm>& frame)
{
    // Showing a popup menu blocks until it closes, so the closing has to be queued before the
    // click is sent and then runs while the menu is up. The weak reference turns null if the frame
    // is gone by then.
    wxTheApp->CallAfter([frame] {
        wxMenu* menu = frame ? frame->GetMeetingPopupMenu() : nullptr;
        using Popdown = void (*)(void*);
        // The function is searched by name among the libraries already loaded and kept for later
        // calls. On a toolkit without it the pointer is null, which fails the test here instead of
        // crashing in the call.
        static const auto popdown = reinterpret_cast<Popdown>(dlsym(RTLD_DEFAULT, "gtk_menu_popdown"));
        ASSERT_NE(popdown, nullptr);
        if (menu && menu->m_menu)
            popdown(menu->m_menu);
    });
}

// The eight cases are all combinations of three flags: host or visitor, recorded or not, a meeting
// running or not. The same expectations are then applied to the context menu and, for the items it
// shares, to the menu bar.
TEST_F(MainFrmMeetingsTest, ContextMenuStatesFollowHostRecordingAndRunningMeeting)
{
    struct Case {
        bool host;
        bool recording;
        bool running;
        const char* startLabel;
        bool start, exportItem, edit, invite, remove;
    };
    // The table follows simple rules. Starting and removing need the host and no running meeting,
    // exporting needs the host and a recording, editing and inviting need just the host. A visitor
    // has none of the five. The label of the first item depends on the recording alone.
    const Case cases[] = {
        {true, false, false, "Start Meeting", true, false, true, true, true},
        {true, true, false, "Play Recording", true, true, true, true, true},
        {true, false, true, "Start Meeting", false, false, true, true, false},
        {true, true, true, "Play Recording", false, true, true, true, false},
        {false, false, false, "Start Meeting", false, false, false, false, false},
        {false, true, false, "Play Recording", false, false, false, false, false},
        {false, false, true, "Start Meeting", false, false, false, false, false},
        {false, true, true, "Play Recording", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "host " << c.host << " recording " << c.recording << " running "
                                          << c.running);
        NRoomDlg* room = LocalRoom(c.host);
        AddMeeting(*room, 1001, "Row", c.recording ? MeetingRecorded : MeetingPending);
        NMeetingInfoDlg* other = AddMeeting(*room, 1002, "Other");
        // The current meeting is a different one from the clicked row, so a disabled Start or
        // Delete comes from some meeting running and not from this row being the one in progress.
        // It is current in the other cases too, with the flag false.
        frame->SetCurrentMeeting(other, c.running);
        Refill();
        // First click builds the menu; the second is checked.
        for (int round = 0; round < 2; ++round) {
            CloseMenuSoon(frame);
            SendListEvent(wxEVT_LIST_ITEM_RIGHT_CLICK, 0);
            testsupport::PumpEvents();
        }
        wxMenu* menu = frame->GetMeetingPopupMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Narrow(menu->GetLabel(10752)), c.startLabel);
        EXPECT_EQ(menu->IsEnabled(10752), c.start);
        EXPECT_EQ(menu->IsEnabled(10757), c.exportItem);
        EXPECT_EQ(menu->IsEnabled(10754), c.edit);
        EXPECT_EQ(menu->IsEnabled(10751), c.invite);
        EXPECT_EQ(menu->IsEnabled(10755), c.remove);
        EXPECT_TRUE(menu->IsEnabled(10756));

        // The menu bar follows the selected row alike.
        Select(0);
        wxMenuBar* bar = frame->GetMenuBar();
        // The menu bar's label may go on after the words, so this asks just whether it begins with
        // them: rfind from position 0 can match nowhere but at the start and then gives 0.
        EXPECT_EQ(Narrow(bar->GetLabel(10055)).rfind(c.startLabel, 0), 0u);
        EXPECT_EQ(bar->IsEnabled(10055), c.start);
        EXPECT_EQ(bar->IsEnabled(10017), c.exportItem);
        EXPECT_EQ(bar->IsEnabled(10056), c.host);
        EXPECT_EQ(bar->IsEnabled(10035), c.host);

        // Coming back to the Meetings page: Delete is the host's.
        auto* book = static_cast<wxNotebook*>(frame->FindWindow(10093));
        // ChangeSelection switches the page without sending a page event. The event is therefore
        // made and sent by hand below, with page 0 as the new one and 1 as the old.
        book->ChangeSelection(1);
        book->ChangeSelection(0);
        wxBookCtrlEvent changed(wxEVT_NOTEBOOK_PAGE_CHANGED, 10093, 0, 1);
        changed.SetEventObject(book);
        book->GetEventHandler()->ProcessEvent(changed);
        EXPECT_EQ(bar->IsEnabled(10025), c.host);
        frame->SetCurrentMeeting(nullptr, false);
        // Destroy on a top-level window puts the deletion off until the event loop runs. Pumping
        // the events finishes it before the next case builds its own frame through LocalRoom.
        frame->Destroy();
        testsupport::PumpEvents();
    }
}

TEST_F(MainFrmMeetingsTest, InformationPanelDescribesRoomMeetingAndRecording)
{
    struct Case {
        bool host;
        int row;  // -1: the room
        std::string text;
    };
    // With no row selected the panel describes the room. The second and third cases differ in the
    // password line alone: the host sees it, a visitor does not, while telephone number and access
    // code are shown to both. The recording adds its contents list. A percent sign with an id
    // stands for the meeting's address.
    const Case cases[] = {
        {true, -1, "Meeting Room Local Room\nURL: http://example.invalid/room1\nRoom Host: Ann\nThe room\n"},
        {true, 0,
         "Meeting: Weekly & <all>\nURL: %1001\nMeeting ID: 1001\n"
         "Status: not in session\nAudio: phone\nPassword: s3cret\nTelephone: 555-1\nTelephone Access Code: 42\n"
         "About\n"},
        {false, 0,
         "Meeting: Weekly & <all>\nURL: %1001\nMeeting ID: 1001\n"
         "Status: not in session\nAudio: phone\nTelephone: 555-1\nTelephone Access Code: 42\nAbout\n"},
        {true, 1,
         "Meeting: Rec\nURL: %1002\nMeeting ID: 1002\n"
         "Status: recorded\nAudio: \n\nContents:\n00:05:07  Shown\n01:00:00  Late\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        NRoomDlg* room = LocalRoom(c.host);
        room->SetHostName("Ann");
        room->SetDescription("The room");
        NMeetingInfoDlg* meeting = AddMeeting(*room, 1001, "Weekly & <all>");
        meeting->loginMode = LoginNameAndPassword;
        meeting->AssignPassword("s3cret");
        meeting->telephoneOn = true;
        meeting->SetPhone("555-1");
        meeting->SetAccessCode("42");
        meeting->SetDescription("About");
        NMeetingInfoDlg* recording = AddMeeting(*room, 1002, "Rec", MeetingRecorded);
        // Times are in seconds: 307 is 5 minutes and 7 seconds and appears as 00:05:07, and 3600
        // appears as 01:00:00. The label at 600 has showLabel off and must be missing from the
        // list.
        for (auto [time, label, shown] : {std::tuple{307, "Shown", true}, {600, "Hidden", false}, {3600, "Late", true}}) {
            auto event = std::make_unique<AddLabelEvent>();
            event->time = time;
            event->label = label;
            event->showLabel = shown;
            recording->events.push_back(std::move(event));
        }
        Refill();
        frame->ShowInformation(true);
        if (c.row >= 0)
            Select(c.row);
        std::string expected = c.text;
        // The address is known just once the meeting exists, so the mark in the expected text is
        // replaced now. A text contains the mark of at most one of the two meetings; the other
        // search finds nothing and changes nothing.
        for (const NMeetingInfoDlg* m : {meeting, recording}) {
            const std::string mark = "%" + std::to_string(m->id);
            const size_t at = expected.find(mark);
            if (at != std::string::npos)
                expected.replace(at, mark.size(), Narrow(m->GetAttendeeUrl()));
        }
        EXPECT_EQ(Narrow(frame->GetInformationText()), expected);
        frame->Destroy();
        testsupport::PumpEvents();
    }
}

TEST_F(MainFrmMeetingsTest, ExportNamesAreCutByCharactersAndLoseSlashesAndBlanks)
{
    // Blanks and both kinds of slash become underscores, one for one, so " / " gives three. The
    // result stops at 30 characters counted as characters, not bytes: the French title keeps its
    // accented letters whole and ends in "équip", the thirtieth character. An empty title stays
    // empty.
    const std::pair<const char*, const char*> cases[] = {
        {"Sales review / Q3 results and the outlook for next year", "Sales_review___Q3_results_and_"},
        {"", ""},
        {"a\\b/c d", "a_b_c_d"},
        {"R\xC3\xA9union d'\xC3\xA9t\xC3\xA9 \xC3\xA0 Z\xC3\xBCrich \xE2\x80\x94 \xC3\xA9quipe compl\xC3\xA8te",
         "R\xC3\xA9union_d'\xC3\xA9t\xC3\xA9_\xC3\xA0_Z\xC3\xBCrich_\xE2\x80\x94_\xC3\xA9quip"},
        {"\xF0\x9F\x98\x80 x", "\xF0\x9F\x98\x80_x"},
    };
    for (const auto& [title, name] : cases)
        EXPECT_EQ(Narrow(NMainFrm::SuggestExportName(Wide(title))), name) << title;
}

// The process's time zone for the guard's life.
class ZoneGuard {
public:
    explicit ZoneGuard(const std::string& zone)
    {
        // Changing the variable alone is not enough: tzset makes the C library read it again, and
        // the time conversions follow from then on.
        env_->Set("TZ", zone);
        tzset();
    }
    ~ZoneGuard()
    {
        // The variable has to be restored before tzset reads it. Left to the member's own
        // destruction, the restoring would come after this body, and the library would keep the
        // test's zone for the tests that follow.
        env_.reset();
        tzset();
    }

private:
    // Held by pointer so that the destructor can end the guard at a chosen moment, before its call
    // of tzset.
    std::unique_ptr<testsupport::EnvGuard> env_ = std::make_unique<testsupport::EnvGuard>();
};

TEST_F(MainFrmMeetingsTest, InvitationDetailsListScheduleAccessTelephoneAndVoip)
{
    // The zone is the one in force at the start: winter and summer differ.
    ZoneGuard zone("Europe/Berlin");
    NRoomDlg* room = LocalRoom(true);
    const wxDateTime winter(14, wxDateTime::Dec, 2026, 18, 30);
    const wxDateTime summer(2, wxDateTime::Jul, 2027, 9, 5);
    const std::string open = "No password or registration is needed to enter.\r\n";
    struct Case {
        const char* name;
        wxDateTime start;
        bool scheduled, telephone, voip;
        int login;
        std::string details;
    };
    // Start, telephone number, access code and Internet phone data are set in all five cases; the
    // flags decide which lines appear. An unscheduled meeting thus shows no time although it has a
    // start. The text is plain, so "42 & <7>" comes out unescaped, and lines end in carriage
    // return and line feed.
    const Case cases[] = {
        {"nothing", winter, false, false, false, LoginNameOnly, open},
        {"scheduled in winter with telephone", winter, true, true, false, LoginNameOnly,
         "Meeting Time: " + Narrow(winter.Format("%x")) + " 18:30 (UTC+01:00)\r\nDuration: 01:30\r\n" + open +
             "Telephone: 555-1\r\nTelephone Access Code: 42 & <7>\r\n"},
        {"scheduled in summer with a password", summer, true, false, false, LoginNameAndPassword,
         "Meeting Time: " + Narrow(summer.Format("%x")) + " 09:05 (UTC+02:00)\r\nDuration: 01:30\r\n"
         "The meeting password is needed to enter.\r\n"},
        {"registration", winter, false, false, false, LoginRegistration,
         "Registration on the meeting's page is needed to enter.\r\n"},
        {"registration and password, voip", winter, false, false, true, LoginRegistrationAndPassword,
         "Registration and the meeting password are needed to enter.\r\nInternet Phone: Skype bob\r\n"},
    };
    for (const Case& c : cases) {
        NMeetingInfoDlg* m = AddMeeting(*room, 1001, "x");
        m->scheduled = c.scheduled;
        m->start = c.start.GetValue().GetValue();
        // Ninety minutes in milliseconds, 5,400,000, which the details show as 01:30.
        m->duration = 90 * 60 * 1000;
        m->loginMode = c.login;
        m->telephoneOn = c.telephone;
        m->SetPhone("555-1");
        m->SetAccessCode("42 & <7>");
        m->voipOn = c.voip;
        m->SetVoIPService("Skype");
        m->SetVoIPUserID("bob");
        // The method gets the meeting itself and does not look it up, so the repeated id 1001 of
        // the meetings added in this loop does not matter.
        EXPECT_EQ(Narrow(NMainFrm::InvitationDetails(*m)), c.details) << c.name;
    }
}

// What an invitation dialog was given, read while it is up.
struct InvitationSeen {
    std::string title, leadIn, roomUrl, meetingUrl, password, pageUrl, details;
    int meetingId = 0;
    size_t pages = 0;
};

DialogScript::Step ReadInvitation(InvitationSeen& seen)
{
    // The result is written through a reference, so the variable must outlive the script that
    // holds this step. The same variable can be reused; a later dialog overwrites the whole of it.
    return [&seen](wxDialog* dialog) {
        auto* invite = dynamic_cast<NInviteDlg*>(dialog);
        EXPECT_NE(invite, nullptr);
        if (!invite)
            return int(wxID_CANCEL);
        const InvitationTexts& texts = invite->GetTexts();
        // The values are matched to the members by position: seven strings, then the id, then the
        // page count. Two strings in the wrong order would still compile, so a change in the
        // struct has to be repeated here.
        seen = {Narrow(texts.title), Narrow(texts.leadIn), Narrow(invite->GetRoomUrl()), Narrow(texts.meetingUrl),
                Narrow(texts.password), Narrow(invite->GetInvitationPageUrl()), Narrow(texts.details),
                invite->GetMeetingId(), invite->GetPageCount()};
        EXPECT_EQ(invite->GetId(), 13790);
        return int(wxID_CANCEL);
    };
}

// The same meeting is invited to from the context menu and the menu bar, then another one while it
// is running, and last with the messenger page allowed. Each dialog is read by a step and
// cancelled, so nothing is sent.
TEST_F(MainFrmMeetingsTest, InvitationCarriesTheChosenMeetingsTexts)
{
    InitFile init("unused.xml");
    init.canVoip = false;
    // The host gets a pointer and not a copy. Setting canVoip on the same object further down is
    // therefore seen by the next invitation without building the frame again.
    host.initFile = &init;
    NRoomDlg* room = LocalRoom(true);
    NMeetingInfoDlg* first = AddMeeting(*room, 1001, "");
    first->SetMeetingTitle(wxString::FromUTF8("Q&A <1> \"x\"\n\xF0\x9F\x98\x80"));
    first->loginMode = LoginNameAndPassword;
    first->AssignPassword("p&w d");
    NMeetingInfoDlg* second = AddMeeting(*room, 1002, "Second");
    Refill();

    // Nothing selected: no dialog.
    {
        // The menu bar's command with no row selected and no meeting running has nothing to invite
        // to, and it must return without asking.
        DialogScript none({});
        Command(10056);
    }
    Select(0);
    InvitationSeen seen;
    {
        DialogScript script({ReadInvitation(seen)});
        Command(10751);
    }
    EXPECT_EQ(seen.title, Narrow(first->GetMeetingTitle()));
    EXPECT_EQ(seen.leadIn, "\r\nPlease click on the following link:\r\n");
    EXPECT_EQ(seen.roomUrl, "http://example.invalid/room1");
    EXPECT_EQ(seen.meetingUrl, Narrow(first->GetAttendeeUrl()));
    EXPECT_EQ(seen.password, "p&w d");
    EXPECT_EQ(seen.pageUrl, "");
    EXPECT_EQ(seen.details, "The meeting password is needed to enter.\r\n");
    EXPECT_EQ(seen.meetingId, 1001);
    EXPECT_EQ(seen.pages, 1u) << "no messenger page without VoIP";

    // A meeting runs: on another page the invitation is for it, on the
    // Meetings page for the selected row.
    frame->SetCurrentMeeting(second, true);
    auto* book = static_cast<wxNotebook*>(frame->FindWindow(10093));
    book->ChangeSelection(1);
    {
        DialogScript script({ReadInvitation(seen)});
        Command(10002);
    }
    EXPECT_EQ(seen.meetingId, 1002);
    book->ChangeSelection(0);
    {
        DialogScript script({ReadInvitation(seen)});
        Command(10056);
    }
    EXPECT_EQ(seen.meetingId, 1001);
    frame->SetCurrentMeeting(nullptr, false);

    // With VoIP allowed the messenger page stays.
    init.canVoip = true;
    {
        DialogScript script({ReadInvitation(seen)});
        Command(10056);
    }
    EXPECT_EQ(seen.pages, 2u);
}

// Whether a static text under the window shows the text.
bool ShowsLabel(const wxWindow& window, const wxString& text)
{
    for (const wxWindow* child : window.GetChildren()) {
        const auto* label = dynamic_cast<const wxStaticText*>(child);
        // GetLabelText leaves out mnemonic markers. A label set to "Q&A" without doubling the '&'
        // would read back as "QA" and not match, so this check shows that the title was escaped.
        // The search goes on into the children's own children.
        if ((label && label->GetLabelText() == text) || ShowsLabel(*child, text))
            return true;
    }
    return false;
}

// Titles as the user wrote them show whole in labels and on the live tab:
// their '&' is no mnemonic marker, a German title keeps its last letters;
// only a title longer than a tab row holds is cut.
TEST_F(MainFrmMeetingsTest, TitlesShowAsWrittenOnTheLiveTab)
{
    // The limit lies at 40 characters. The title ending in "Nord" has exactly 40 and shows whole;
    // the one ending in "Nordost" has 43 and keeps its first 39, with the ellipsis as the
    // fortieth.
    const struct {
        const char* title;
        const char* tab;
    } cases[] = {
        {"Q&A", "Q&A"},
        {"Meine Besprechung", "Meine Besprechung"},
        {"Quartalsbericht der Vertriebsregion Nord", "Quartalsbericht der Vertriebsregion Nord"},
        {"Quartalsbericht der Vertriebsregion Nordost", "Quartalsbericht der Vertriebsregion Nor\u2026"},
    };
    NRoomDlg* room = LocalRoom(true);
    room->roomname = "Board & Co";
    int id = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        NMeetingInfoDlg* meeting = AddMeeting(*room, ++id, Wide(c.title));
        frame->SetCurrentMeeting(meeting, true);
        frame->SetUpdateMask(NMainFrm::UPDATE_ROOM | NMainFrm::UPDATE_MEETING_STARTED);
        frame->UpdateControls();
        EXPECT_TRUE(ShowsLabel(*frame, "Board & Co"));
        EXPECT_TRUE(ShowsLabel(*frame, Wide(c.title)));
        auto* book = static_cast<wxNotebook*>(frame->FindWindow(10093));
        // The live tab is the last page of the notebook, so it is found by the page count and not
        // by a fixed index.
        EXPECT_EQ(Narrow(book->GetPageText(book->GetPageCount() - 1)), c.tab);
        frame->SetCurrentMeeting(nullptr, false);
        // RemovePage takes the tab off without deleting its window. Without this the last page in
        // the next round could still be the one of the previous title.
        book->RemovePage(book->GetPageCount() - 1);
    }
}

// A room whose every meeting id is taken.
class FullRoom : public NRoomDlg {
public:
    FullRoom() : NRoomDlg(nullptr) {}
    // 0 stands for no id, which is also why FindMeeting(0) finds nothing.
    int NewMeetingID() override { return 0; }
};

// Such a room makes no meeting and asks nothing of its site (a request would
// report more than the one error).
TEST_F(MainFrmMeetingsTest, ARoomWithoutAFreeIdCreatesNoMeeting)
{
    Build();
    auto* room = new FullRoom;
    room->RoomID = kRoomId;
    room->RoomURL = "http://127.0.0.1:1/room1";
    {
        // The failed opening is expected and gets its own captures in this block. The error
        // capture made afterwards starts empty, so the count of one below belongs to the meeting's
        // creation alone.
        testsupport::ErrorCapture entry;  // nothing answers there
        testsupport::MessageCapture messages;
        DialogScript network({Answer(wxID_OK)});  // the network box says so
        // The frame takes over the room object it is given, as the check after the block shows.
        // That is how a room with its own NewMeetingID gets into the frame, and why the test does
        // not delete it.
        frame->OpenRoomAddress(wxString(), room, 1);
        ASSERT_EQ(network.titles.size(), 1u);
        EXPECT_NE(network.titles[0].find("network connection"), std::string::npos) << network.titles[0];
    }
    ASSERT_EQ(frame->GetRoom(-1), room);
    room->entered = true;
    room->openPending = false;
    testsupport::ErrorCapture errors;
    EXPECT_EQ(frame->CreateMeeting(wxString(), nullptr, 0, false), nullptr);
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0], "Couldn't create meeting.");
    EXPECT_TRUE(room->meetings.empty());
}

// A visitor looks only: no properties, no renaming.
TEST_F(MainFrmMeetingsTest, AVisitorCanNeitherEditNorRename)
{
    NRoomDlg* room = LocalRoom(false);
    AddMeeting(*room, 1001, "Theirs");
    Refill();
    Select(0);
    // The script has no steps and lives to the end of the test, so a dialog from either command or
    // from the double click fails it.
    DialogScript none({});
    Command(10035);
    Command(10754);
    SendListEvent(wxEVT_LIST_ITEM_ACTIVATED, 0);
    // This event is built here and not with SendListEvent because the answer is read from it: the
    // handler refuses the renaming by vetoing the event, and IsAllowed then turns false.
    wxListEvent begin(wxEVT_LIST_BEGIN_LABEL_EDIT, 10098);
    begin.m_itemIndex = 0;
    Send(begin);
    EXPECT_FALSE(begin.IsAllowed());
}

// A title editor open when the rows are filled again ends with its title
// given to its own meeting, and leaves no editor over another row.
TEST_F(MainFrmMeetingsTest, ARefillEndsAnOpenTitleEditor)
{
    NRoomDlg* room = LocalRoom(true);
    NMeetingInfoDlg* first = AddMeeting(*room, 1001, "First");
    AddMeeting(*room, 1002, "Second");
    Refill();
    Select(0);
    // Opens the list's real in-place editor, so the test covers what the toolkit does with it
    // during a refill. The text is set in the control without finishing the edit; it is the refill
    // that has to end it and store the title.
    wxTextCtrl* editor = List().EditLabel(0);
    ASSERT_NE(editor, nullptr);
    editor->ChangeValue("First Renamed");
    DialogScript none({});
    testsupport::ErrorCapture saved;  // the local room has no site to save to
    Refill();
    EXPECT_EQ(List().GetEditControl(), nullptr);
    EXPECT_EQ(Narrow(first->GetMeetingTitle()), "First Renamed");
}

TEST_F(MainFrmMeetingsTest, ACurrentMeetingThatIsDestroyedIsForgotten)
{
    NRoomDlg* room = LocalRoom(true);
    NMeetingInfoDlg* meeting = AddMeeting(*room, 1001, "Ended");
    Refill();
    frame->SetCurrentMeeting(meeting, false);
    EXPECT_EQ(frame->GetCurrentMeeting(), meeting);
    // Reloading the room list destroys every meeting object.
    frame->LoadRooms();
    EXPECT_EQ(frame->GetCurrentMeeting(), nullptr);
    // Nothing reads the gone meeting: the panel on another page, an invitation.
    frame->SelectRoom(frame->FindRoomIndex(kRoomId));
    // The running flag is set while there is no meeting object. The panel, the change of page and
    // the invitation that follow must cope with the null, and the empty script requires that the
    // invitation opens nothing.
    frame->SetCurrentMeeting(nullptr, true);
    frame->ShowInformation(true);
    static_cast<wxNotebook*>(frame->FindWindow(10093))->ChangeSelection(1);
    wxListEvent deselect(wxEVT_LIST_ITEM_DESELECTED, 10098);
    Send(deselect);
    DialogScript none({});
    Command(10056);
    frame->SetCurrentMeeting(nullptr, false);
}


// A room published on a test site running the real scripts, entered as host.
class MainFrmMeetingSiteTest : public MainFrmMeetingsTest {
protected:
    void SetUp() override
    {
        MainFrmMeetingsTest::SetUp();
        testsupport::TestSiteOptions options;
        options.routed = true;
        ASSERT_TRUE(site.Start(options)) << site.Error();
        // The published room's version script echoes this same setting, so the version the program
        // expects and the one the site reports come from one source and agree.
        SiteScriptVersion = Wide(site.Settings().version);
        CombinedScriptMode = true;
    }

    NRoomDlg* EnterSiteRoom()
    {
        // A failed entry is recorded as a failure but does not stop the test, so the result can be
        // null or a room that is not entered. Callers check for null before they use it.
        PublishSiteRoom();
        testsupport::MessageCapture messages;
        EXPECT_TRUE(frame->EnterRoom(1));
        NRoomDlg* room = frame->GetRoom(-1);
        EXPECT_TRUE(room && room->entered);
        frame->UpdateControls();
        return room;
    }
    // The room on the site and in the settings, selected and not entered yet.
    void PublishSiteRoom()
    {
        // The folder is made with the same host id and code that go into the stored settings below
        // as FTPLogin and FTPPassword. The two places have to match, since the room is entered
        // with what the settings hold.
        EXPECT_TRUE(site.MakeRoomFolder("room1", kHostId, kHostCode));
        EXPECT_TRUE(testsupport::WriteBytes(site.Path("room1/ngetversion.php"),
                                            "<?php header('Content-Type: text/plain'); echo '" +
                                                site.Settings().version + "';"));
        for (const char* work : {"nlogs", "nslides", "nmeetings"})
            std::filesystem::create_directories(site.Path(std::string("room1/") + work));
        {
            NRoomDlg room(nullptr);
            room.roomname = "Site Room";
            room.RoomID = kRoomId;
            // The room's record comes from the program's own writer and not from a fixed text. The
            // document has an empty path; its text is taken after Save and written into the site's
            // folder directly, without going through the scripts.
            MeetingRoomFile document(wxString(), nullptr, false, &room);
            EXPECT_TRUE(document.Save());
            EXPECT_TRUE(testsupport::WriteBytes(site.Path("room1/nmeetingroom.xml"), Narrow(document.GetLastText())));
        }
        NRoomDlg stored(nullptr);
        stored.RoomID = kRoomId;
        stored.RoomURL = Wide(site.Url("room1"));
        stored.ftpEnabled = false;
        stored.FTPServer = "nftp";
        stored.FTPLogin = kHostId;
        stored.FTPPassword = kHostCode;
        EXPECT_TRUE(stored.SaveSettings());
        Build();
        frame->Initialize(true);
        frame->SelectRoom(frame->FindRoomIndex(kRoomId));
    }
    // Enters the room and makes its one meeting with New Meeting; null when that failed.
    NMeetingInfoDlg* NewMeetingInSiteRoom()
    {
        NRoomDlg* room = EnterSiteRoom();
        if (!room)
            return nullptr;
        Command(10045);
        // Anything but exactly one meeting gives null, so a command that made none or several is
        // caught by the caller's check.
        return room->meetings.size() == 1 ? room->meetings[0] : nullptr;
    }
    // The path in the site's folder on disk, so tests can look at the files behind the scripts.
    // Without a name it is the meeting's folder itself, with no slash at the end.
    std::string MeetingPath(const NMeetingInfoDlg& meeting, const std::string& name = {}) const
    {
        return site.Path("room1/" + Narrow(meeting.GetFolder()) + (name.empty() ? "" : "/" + name));
    }
    void Rename(long row, const wxString& title, bool allowed)
    {
        Select(row);
        // This is the event that ends an in-place edit; the new title travels in its item. A
        // refused title shows as a veto, so the caller says which outcome it expects, and the
        // meeting's own title is checked separately.
        wxListEvent event(wxEVT_LIST_END_LABEL_EDIT, 10098);
        event.m_itemIndex = row;
        event.m_item.m_text = title;
        Send(event);
        EXPECT_EQ(event.IsAllowed(), allowed) << Narrow(title);
    }

    testsupport::TestSite site;
};

// A room whose meetings the site cannot list is not entered, and says so in
// one box: what failed, with the listing's own cause under it.
TEST_F(MainFrmMeetingSiteTest, AnUnlistedRoomSaysWhyInOneBox)
{
    PublishSiteRoom();
    // This call removes a folder just when it is empty, which it is in a room without meetings. A
    // plain file then takes its name, so the listing fails while the rest of the room still
    // answers.
    std::filesystem::remove(site.Path("room1/nmeetings"));
    ASSERT_TRUE(testsupport::WriteBytes(site.Path("room1/nmeetings"), "not a folder"));
    testsupport::MessageCapture messages;
    testsupport::ErrorCapture errors;
    frame->EnterRoom(1);
    EXPECT_FALSE(frame->GetRoom(-1)->entered);
    std::string all;
    for (const wxString& error : errors.errors)
        all += Narrow(error) + " | ";
    ASSERT_EQ(errors.errors.size(), 1u) << all;
    EXPECT_TRUE(errors.errors[0].StartsWith("Couldn't download information from server.\n")) << all;
    EXPECT_TRUE(errors.errors[0].Contains("Couldn't list directory 'nmeetings'")) << all;
}

TEST_F(MainFrmMeetingSiteTest, NewMeetingsRenamingAndDeletionReachTheSite)
{
    NRoomDlg* room = EnterSiteRoom();
    ASSERT_NE(room, nullptr);
    // Captures errors for the whole test. They are turned into failures at the end, so an
    // unexpected message is shown with its text and not lost in the capture.
    testsupport::ErrorCapture errors;
    Command(10045);
    Command(10010);  // the toolbar's New
    ASSERT_EQ(room->meetings.size(), 2u);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"My Meeting", "My Meeting 1"}));
    EXPECT_EQ(frame->GetSelectedMeeting(), room->meetings[1]) << "the new row is selected";
    for (const NMeetingInfoDlg* m : room->meetings) {
        // The folder's name is the id in lower-case hexadecimal: a meeting with the id 1001 would
        // be in nmeetings/mt3e9.
        EXPECT_EQ(m->GetFolder(), wxString::Format("nmeetings/mt%x", m->id));
        EXPECT_TRUE(testsupport::FileExists(MeetingPath(*m, "nmeeting.xml"))) << Narrow(m->GetFolder());
    }
    // The third is numbered after the first free title.
    room->meetings[1]->SetMeetingTitle("Other");
    // An empty title asks for a default one. The second meeting has just given up "My Meeting 1",
    // so that number is free again and is used before a higher one. The call comes from the test
    // and not from a command, so the rows are refilled by hand.
    NMeetingInfoDlg* third = frame->CreateMeeting(wxString(), nullptr, 0, false);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetMeetingTitle(), "My Meeting 1");
    Refill();

    // Renamed in place: the record on the site follows; a blank title is refused.
    NMeetingInfoDlg* first = room->meetings[0];
    const wxString title = wxString::FromUTF8("Q&A <Review> \"x\" \xF0\x9F\x98\x80");
    Rename(0, title, true);
    EXPECT_EQ(first->GetMeetingTitle(), title);
    // The record is read from the disk to see what arrived: markup characters must be escaped as
    // XML, while the emoji stays as its UTF-8 bytes.
    const std::string record = testsupport::ReadBytes(MeetingPath(*first, "nmeeting.xml"));
    EXPECT_NE(record.find("Q&amp;A &lt;Review&gt;"), std::string::npos) << record;
    EXPECT_NE(record.find("\xF0\x9F\x98\x80"), std::string::npos);
    for (const char* blank : {"", "   ", "\t"}) {
        Rename(0, blank, false);
        EXPECT_EQ(first->GetMeetingTitle(), title);
    }

    // Delete: No keeps it; Yes removes folder and row and selects the next row.
    Select(0);
    // The path is taken now because the meeting object is gone after the deletion and can no
    // longer be asked for its folder. The question's text below likewise uses the copied title.
    const std::string folder = MeetingPath(*first);
    {
        DialogScript script({Answer(wxID_NO)});
        Command(10025);
    }
    EXPECT_TRUE(std::filesystem::exists(folder));
    EXPECT_EQ(room->meetings.size(), 3u);
    frame->SetCurrentMeeting(first, false);  // ended earlier
    {
        DialogScript script({Answer(wxID_YES)});
        Command(10025);
        ASSERT_EQ(script.titles.size(), 1u);
        EXPECT_EQ(script.titles[0], "Are you sure you want to delete '" + Narrow(title) + "'?");
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(room->meetings.size(), 2u);
    EXPECT_EQ(frame->GetCurrentMeeting(), nullptr) << "the deleted meeting is forgotten";
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Other", "My Meeting 1"}));
    // Deleting row 0 moves "Other" up into its place, so the selection stays at the same index and
    // lands on the next meeting.
    EXPECT_EQ(List().GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0);
    // The last row deleted: the new last row is selected.
    Select(1);
    {
        DialogScript script({Answer(wxID_YES)});
        Command(10025);
    }
    EXPECT_EQ(List().GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0);
    for (const wxString& e : errors.errors) ADD_FAILURE() << Narrow(e);
}

TEST_F(MainFrmMeetingSiteTest, ARefusedMeetingFolderAddsNoMeeting)
{
    NRoomDlg* room = EnterSiteRoom();
    ASSERT_NE(room, nullptr);
    // The refusal starts after the room is entered, since entering needs the site's answers
    // itself.
    ASSERT_TRUE(site.FailPaths(site.StubName()));
    testsupport::ErrorCapture errors;
    Command(10045);
    EXPECT_TRUE(room->meetings.empty());
    EXPECT_EQ(List().GetItemCount(), 0);
    // One message: the site's refusal, then what could not be done.
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_TRUE(errors.errors[0].StartsWith("The ")) << Narrow(errors.errors[0]);
    EXPECT_TRUE(errors.errors[0].EndsWith("\nCouldn't create the meeting's folder on the site."))
        << Narrow(errors.errors[0]);
    // The site must be left without a half-made folder, not just the list without a row.
    EXPECT_TRUE(std::filesystem::is_empty(site.Path("room1/nmeetings")));
    ASSERT_TRUE(site.ClearRoutes());
}

TEST_F(MainFrmMeetingSiteTest, DeletionRefusedForRunningMeetingVisitorAndCancel)
{
    // One capture serves the whole test. It must still be empty after the cancelled deletion, and
    // then hold exactly the one message of the last step, so an extra message from the steps
    // between would show in the count.
    testsupport::ErrorCapture errors;
    NMeetingInfoDlg* meeting = NewMeetingInSiteRoom();
    ASSERT_NE(meeting, nullptr);
    NRoomDlg* room = frame->GetRoom(-1);
    const std::string folder = MeetingPath(*meeting);

    // The running meeting: a message, nothing deleted, also with the Delete key.
    frame->SetCurrentMeeting(meeting, true);
    {
        DialogScript script({Answer(wxID_OK)});
        Command(10025);
        ASSERT_EQ(script.titles.size(), 1u);
        EXPECT_EQ(script.titles[0], "You cannot delete the meeting when it is in progress.");
    }
    frame->SetCurrentMeeting(meeting, false);
    // Cancel in the deletion's progress: the meeting stays, nothing is reported.
    {
        testsupport::ScriptedSitePrompts prompts;
        prompts.cancelOpenedAfter = 0;
        DialogScript script({Answer(wxID_YES)});
        // The Delete key in the list has to lead to the same question as the command, which is why
        // the script holds a Yes for it.
        wxListEvent key(wxEVT_LIST_KEY_DOWN, 10098);
        key.m_code = WXK_DELETE;
        Send(key);
    }
    EXPECT_TRUE(std::filesystem::exists(folder));
    EXPECT_EQ(room->meetings.size(), 1u);
    EXPECT_TRUE(errors.errors.empty()) << Narrow(errors.errors.front());
    // A visitor is not asked and deletes nothing.
    room->LoginAsHost = false;
    {
        DialogScript none({});
        Command(10025);
    }
    EXPECT_TRUE(std::filesystem::exists(folder));
    room->LoginAsHost = true;
    // The site refuses: one box names the meeting's folder and the site's answer.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(testsupport::WriteBytes(folder, "not a folder"));
    {
        DialogScript script({Answer(wxID_YES)});
        Command(10025);
    }
    EXPECT_EQ(room->meetings.size(), 1u);
    std::string all;
    for (const wxString& error : errors.errors)
        all += Narrow(error) + " | ";
    ASSERT_EQ(errors.errors.size(), 1u) << all;
    EXPECT_TRUE(errors.errors[0].StartsWith(
        wxString::Format("Couldn't delete meeting directory '%s'.\n", meeting->GetFolder())))
        << all;
}

// The question names what goes with the meeting and cannot be made again.
TEST_F(MainFrmMeetingSiteTest, DeletionSaysWhenARecordingOrRegistrationsGoToo)
{
    testsupport::ErrorCapture errors;
    NMeetingInfoDlg* meeting = NewMeetingInSiteRoom();
    ASSERT_NE(meeting, nullptr);
    const std::string ask = "Are you sure you want to delete '" + Narrow(meeting->GetMeetingTitle()) + "'?";
    const std::string recording = "\nIts recording will be deleted with it.";
    const std::string registrations = "\nThe registrations it holds will be deleted with it.";
    const struct {
        const char* name;
        bool recorded, registered;
        std::string question;
    } cases[] = {
        {"plain", false, false, ask},
        {"recorded", true, false, ask + recording},
        {"registrations", false, true, ask + registrations},
        {"both", true, true, ask + recording + registrations},
    };
    for (const auto& c : cases) {
        // The two parts of the question have different sources: the recording is set through the
        // meeting's status in memory, the registrations are files in its folder on the site. The
        // folder is cleared first so that one case leaves nothing for the next.
        meeting->status = c.recorded ? MeetingRecorded : MeetingPending;
        std::filesystem::remove_all(MeetingPath(*meeting, "nregistrations"));
        if (c.registered) {
            std::filesystem::create_directories(MeetingPath(*meeting, "nregistrations"));
            ASSERT_TRUE(testsupport::WriteBytes(MeetingPath(*meeting, "nregistrations/r4711.xml"),
                                                "<registrations></registrations>"));
        }
        Select(0);
        // Answering No keeps the meeting for the next case. The script is made anew in each round,
        // so a round that asks nothing fails by itself.
        DialogScript script({Answer(wxID_NO)});
        Command(10025);
        ASSERT_EQ(script.titles.size(), 1u) << c.name;
        EXPECT_EQ(script.titles[0], c.question) << c.name;
    }
    EXPECT_TRUE(std::filesystem::exists(MeetingPath(*meeting, "nmeeting.xml")));
    for (const wxString& e : errors.errors) ADD_FAILURE() << Narrow(e);
}

TEST_F(MainFrmMeetingSiteTest, PropertiesScheduleAndPasswordReachTheSite)
{
    testsupport::ErrorCapture errors;
    NMeetingInfoDlg* meeting = NewMeetingInSiteRoom();
    ASSERT_NE(meeting, nullptr);
    // Makes a step out of a change to the meeting. The properties dialog and the meeting are the
    // same class, so the change is made on the dialog's members and OK then lets the command save
    // it.
    auto edit = [](std::function<void(NMeetingInfoDlg&)> change) {
        return [change](wxDialog* dialog) {
            auto* m = dynamic_cast<NMeetingInfoDlg*>(dialog);
            EXPECT_NE(m, nullptr);
            if (m)
                change(*m);
            return int(wxID_OK);
        };
    };
    const wxDateTime start = wxDateTime::Now() + wxTimeSpan::Hours(1);
    {
        DialogScript script({edit([&](NMeetingInfoDlg& m) {
            m.scheduled = true;
            m.start = start.GetValue().GetValue();
            m.loginMode = LoginNameAndPassword;
            m.AssignPassword("first");
        })});
        Command(10035);
    }
    frame->UpdateControls();
    EXPECT_EQ(List().GetItemText(0, 1), start.Format("%x %H:%M"));
    // The password is represented on the site by a file whose name is derived from it. Changing
    // the password must therefore remove the old file and add a new one, and a login without
    // password must leave neither.
    const std::string first = testsupport::KeyedFile(MeetingPath(*meeting, ""), Narrow(GetPasswordFileName("first")));
    EXPECT_TRUE(testsupport::FileExists(first));
    {
        DialogScript script({edit([](NMeetingInfoDlg& m) { m.AssignPassword("second"); })});
        Command(10035);
    }
    const std::string second = testsupport::KeyedFile(MeetingPath(*meeting, ""), Narrow(GetPasswordFileName("second")));
    EXPECT_FALSE(testsupport::FileExists(first));
    EXPECT_TRUE(testsupport::FileExists(second));
    {
        DialogScript script({edit([](NMeetingInfoDlg& m) { m.loginMode = LoginNameOnly; })});
        Command(10035);
    }
    EXPECT_FALSE(testsupport::FileExists(second));
    // A recording's events follow its password into the new event folder.
    NMeetingInfoDlg* recording = frame->CreateMeeting("Recorded", nullptr, 2, false);
    ASSERT_NE(recording, nullptr);
    Refill();
    std::filesystem::create_directories(MeetingPath(*recording, "evt"));
    ASSERT_TRUE(testsupport::WriteBytes(MeetingPath(*recording, "evt/nevents.xml"), "<eventlist></eventlist>\n"));
    Select(frame->GetMeetingRow(recording));
    {
        DialogScript script({edit([](NMeetingInfoDlg& m) {
            m.loginMode = LoginNameAndPassword;
            m.AssignPassword("third");
        })});
        Command(10035);
    }
    // The new folder is random: nothing of the password names it.
    const std::string moved = Narrow(recording->GetEventFolder());
    EXPECT_EQ(moved.rfind("evt_", 0), 0u) << moved;
    EXPECT_NE(moved, Narrow(GetEventFolderName("third")));
    EXPECT_TRUE(testsupport::FileExists(MeetingPath(*recording, moved + "/nevents.xml")));
    EXPECT_FALSE(std::filesystem::exists(MeetingPath(*recording, "evt")));
    // The properties command works on the selected row, and the steps above had selected the
    // recording.
    Select(frame->GetMeetingRow(meeting));

    // Cancel changes nothing; a running meeting's dialog has OK disabled.
    {
        DialogScript script({Answer(wxID_CANCEL)});
        Command(10035);
    }
    frame->SetCurrentMeeting(meeting, true);
    {
        // The step runs before the dialog would be shown, so the button must already be disabled
        // when the command opens it.
        DialogScript script({[](wxDialog* dialog) {
            wxWindow* ok = dialog->FindWindow(ID_MEETING_OK);
            EXPECT_TRUE(ok && !ok->IsEnabled());
            return int(wxID_CANCEL);
        }});
        Command(10035);
    }
    frame->SetCurrentMeeting(meeting, false);
    for (const wxString& e : errors.errors) ADD_FAILURE() << Narrow(e);
}


// Runs the room page checker on a copy of the page; empty when it passed.
// A room without a picture keeps the picture's marker, which is no concern here.
std::string CheckRoomPage(const std::string& page, const std::string& expectJson)
{
    std::string text = testsupport::ReadBytes(page);
    const std::string marker = "<!--MEETING_ROOM_PICTURE-->";
    // Cuts out the marker wherever it stands. Each round shortens the text by one marker, so the
    // loop ends when none is found.
    for (size_t at; (at = text.find(marker)) != std::string::npos;)
        text.erase(at, marker.size());
    // The checked text goes into a file beside the page. The published page stays as the site
    // wrote it and can be checked again after the next step.
    const std::string copy = page + ".checked.html";
    if (!testsupport::WriteBytes(copy, text))
        return "cannot write " + copy;
    std::string output;
    const int code = testsupport::RunCommand(
        {"/usr/bin/python3", testsupport::SourceDir() + "/tests/room/check_room_page.py", copy, expectJson}, &output);
    // Success gives an empty text and failure gives the exit code with the checker's output, so
    // comparing the result with "" prints the reason.
    return code == 0 ? std::string() : "checker exit " + std::to_string(code) + ": " + output;
}

bool ValidXml(const std::string& path)
{
    // Tests that the file is well-formed, not what it contains. A missing file gives an exit code
    // other than 0 as well and so counts as invalid.
    return testsupport::RunCommand({"/usr/bin/xmllint", "--noout", path}, nullptr) == 0;
}

TEST_F(MainFrmMeetingSiteTest, APublishedMeetingsTitleStaysValidAndItsDeletionRepublishesTheRoomPage)
{
    testsupport::ErrorCapture errors;
    NMeetingInfoDlg* meeting = NewMeetingInSiteRoom();
    ASSERT_NE(meeting, nullptr);
    NRoomDlg* room = frame->GetRoom(-1);
    const wxString title = wxString::FromUTF8("Q&A <1> \"x\" \xF0\x9F\x98\x80");
    {
        DialogScript script({[&](wxDialog*) {
            meeting->publish = true;
            meeting->SetMeetingTitle(title);
            return int(wxID_OK);
        }});
        Select(0);
        Command(10035);
    }
    EXPECT_TRUE(ValidXml(MeetingPath(*meeting, "nmeeting.xml")));
    EXPECT_TRUE(ValidXml(site.Path("room1/nmeetinglist.xml")));
    const std::string page = site.Path("room1/index.html");
    EXPECT_EQ(CheckRoomPage(page, "{\"titles\": [\"Q&A <1> \\\"x\\\" \xF0\x9F\x98\x80\"]}"), "");
    // Unticking the flag takes the meeting off the list and the page at
    // once; ticking it again puts it back.
    const std::string listed = site.Path("room1/nmeetinglist.xml");
    // The closing quote belongs to the searched text: without it the id 12 would also be found in
    // an entry for 123.
    const std::string entry = "id=\"" + std::to_string(meeting->id) + "\"";
    // The order matters: the meeting is unpublished first and published last, so it is on the list
    // and the page again for the steps with the line break and the deletion.
    for (const bool publish : {false, true}) {
        DialogScript script({[&](wxDialog*) {
            meeting->publish = publish;
            return int(wxID_OK);
        }});
        Select(0);
        Command(10035);
        EXPECT_EQ(testsupport::ReadBytes(listed).find(entry) != std::string::npos, publish) << publish;
        EXPECT_EQ(CheckRoomPage(page, publish ? "{\"titles\": [\"Q&A <1> \\\"x\\\" \xF0\x9F\x98\x80\"]}"
                                              : "{\"titles\": []}"),
                  "")
            << publish;
    }
    // A line break typed into the title keeps the record readable.
    Rename(0, title + "\nline two", true);
    EXPECT_TRUE(ValidXml(MeetingPath(*meeting, "nmeeting.xml")));
    EXPECT_TRUE(ValidXml(site.Path("room1/nmeetinglist.xml")));

    {
        DialogScript script({Answer(wxID_YES)});
        Command(10025);
    }
    EXPECT_TRUE(room->meetings.empty());
    EXPECT_EQ(CheckRoomPage(page, "{\"titles\": []}"), "");
    EXPECT_EQ(List().GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), -1) << "no row left to select";
    for (const wxString& e : errors.errors) ADD_FAILURE() << Narrow(e);
}

// Answers a file dialog with a path; keeps the name it suggested.
DialogScript::Step ChooseFile(const std::string& path, std::string* suggested = nullptr)
{
    return [path, suggested](wxDialog* dialog) {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        EXPECT_NE(files, nullptr);
        if (!files)
            return int(wxID_CANCEL);
        // The suggestion has to be read before SetPath, which puts the test's own path in its
        // place.
        if (suggested)
            *suggested = Narrow(files->GetFilename());
        // The toolkit's chooser takes the path once it has read the folder.
        files->SetPath(Wide(path));
        // The chooser takes the path over with a delay. Returning OK before that would let the
        // command read an empty path.
        testsupport::PumpUntil([files] { return !files->GetPath().empty(); });
        return int(wxID_OK);
    };
}

TEST_F(MainFrmMeetingSiteTest, RecordingExportedAsPageAndAudioAndImportedAgain)
{
    NRoomDlg* room = EnterSiteRoom();
    ASSERT_NE(room, nullptr);
    testsupport::ErrorCapture errors;
    NMeetingInfoDlg* recording =
        frame->CreateMeeting("Sales review / Q3 results and the outlook", nullptr, 2, false);
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(recording->status, MeetingRecorded);
    ASSERT_NE(frame->CreateMeeting("Zeta", nullptr, 0, false), nullptr);
    // The contents need not be real sound: the export is compared with the source byte for byte,
    // so any change on the way would show.
    const std::string audio(3000, 'a');
    const std::string events = MeetingPath(*recording, Narrow(recording->GetEventFolder()));
    std::filesystem::create_directories(events);
    ASSERT_TRUE(testsupport::WriteBytes(events + "/naudio.mp3", audio));
    ASSERT_TRUE(testsupport::WriteBytes(events + "/nevents.xml", "<eventlist></eventlist>\n"));
    ASSERT_TRUE(testsupport::WriteBytes(site.Path("room1/dravo.html"), "<html>view</html>"));
    Refill();
    Select(frame->GetMeetingRow(recording));

    std::string suggested;
    {
        testsupport::ScriptedSitePrompts prompts({false, false});
        // The chosen ending decides the kind of export: an mp3 name gives the audio file alone, an
        // html name gives the page with its sales_files folder beside it. The suggested name is
        // cut to 30 characters and carries no ending.
        DialogScript script({ChooseFile(temp.File("sales.mp3"), &suggested)});
        Command(10017);
    }
    EXPECT_EQ(suggested, "Sales_review___Q3_results_and_");
    EXPECT_EQ(testsupport::ReadBytes(temp.File("sales.mp3")), audio);
    {
        testsupport::ScriptedSitePrompts prompts({false, false});
        DialogScript script({ChooseFile(temp.File("sales.html"))});
        Command(10017);
    }
    ASSERT_TRUE(testsupport::FileExists(temp.File("sales.html")));
    EXPECT_TRUE(testsupport::FileExists(temp.File("sales_files/evt/naudio.mp3")));

    // Sorted newest title first; the imported copy still becomes the selected last row.
    SendListEvent(wxEVT_LIST_COL_CLICK, -1, 0);
    SendListEvent(wxEVT_LIST_COL_CLICK, -1, 0);
    {
        testsupport::ScriptedSitePrompts prompts({false, false});
        DialogScript script({ChooseFile(temp.File("sales.html"))});
        Command(10016);
    }
    ASSERT_EQ(room->meetings.size(), 3u);
    NMeetingInfoDlg* imported = room->meetings[2];
    EXPECT_EQ(imported->status, MeetingRecorded);
    // Told apart from its source as the program's own copies are.
    EXPECT_EQ(imported->GetMeetingTitle(), recording->GetMeetingTitle() + " 1");
    EXPECT_TRUE(testsupport::FileExists(MeetingPath(*imported, "nmeeting.xml")));
    EXPECT_EQ(List().GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 2);
    EXPECT_EQ(frame->GetSelectedMeeting(), imported);
    for (const wxString& e : errors.errors) ADD_FAILURE() << Narrow(e);

    // A failed import adds nothing.
    ASSERT_TRUE(site.FailPaths(site.StubName()));
    {
        // The folder request is refused, so the import fails after the file was chosen. Neither
        // the room's vector nor the rows may keep a trace of the attempt.
        testsupport::ScriptedSitePrompts prompts({false, false, false});
        DialogScript script({ChooseFile(temp.File("sales.html"))});
        Command(10016);
    }
    EXPECT_EQ(room->meetings.size(), 3u);
    EXPECT_EQ(List().GetItemCount(), 3);
    ASSERT_TRUE(site.ClearRoutes());
    // Only a host in an entered room where recording is allowed imports.
    host.hasDeployment = true;
    host.deployment.canRecord = false;
    {
        DialogScript none({});
        Command(10016);
    }
    // The recording limit is lifted before the host flag is cleared, so each of the two conditions
    // is tested alone.
    host.hasDeployment = false;
    room->LoginAsHost = false;
    {
        DialogScript none({});
        Command(10016);
    }
}
}  // namespace

namespace {

// Audio Devices with an input hints at the webcast switch, unless the
// selected meeting has the webcast on already.
TEST_F(MainFrmMeetingsTest, AudioDevicesHintsOnlyWhereTheWebcastIsOff)
{
    NRoomDlg* room = LocalRoom(true);
    AddMeeting(*room, 1001, "Plain");
    AddMeeting(*room, 1002, "Webcast")->webcast = true;
    Refill();
    const std::string hint =
        "To enable live audio webcast for a meeting,\ndouble-click the meeting and set its 'Voice' option.";
    const struct {
        long row;  // -1: none selected
        std::vector<std::string> dialogs;
    } cases[] = {
        {-1, {"Audio Devices", hint}},
        {0, {"Audio Devices", hint}},
        {1, {"Audio Devices"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Rows selected in the previous case are cleared by hand, since selecting another row is
        // not relied on to do it and the first case needs none selected.
        for (long row = 0; row < List().GetItemCount(); ++row)
            List().SetItemState(row, 0, wxLIST_STATE_SELECTED);
        if (c.row >= 0)
            Select(c.row);
        std::deque<DialogScript::Step> steps = {[](wxDialog* dialog) {
            auto* devices = dynamic_cast<NMikeCheckDlg*>(dialog);
            EXPECT_NE(devices, nullptr);
            // The input is written into the dialog, so the hint does not depend on whether the
            // machine running the test has a microphone.
            if (devices)
                devices->InputCount = 1;
            return wxID_OK;
        }};
        // The step for the hint is added just where one is expected. If the hint comes without it,
        // the script reports an unexpected dialog; if it is added and no hint comes, the script's
        // end reports it missing.
        if (c.dialogs.size() > 1)
            steps.push_back(Answer(wxID_OK));
        DialogScript script(std::move(steps));
        Command(10050);
        // The devices dialog is recorded by its title and the hint, a message box, by its text, so
        // one list checks both the order and the wording.
        EXPECT_EQ(script.titles, c.dialogs);
    }
}

}  // namespace
