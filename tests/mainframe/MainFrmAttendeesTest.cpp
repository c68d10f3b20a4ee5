// The attendee list and the live-meeting notifications of the main window:
// every notification type posted through the window's event table with its
// record, its effects on the hidden lists, the message view, the header and
// the sharing mode, and the ownership of the records (each attendee deleted
// exactly once).
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "MainFrmFixture.h"
#include "features/NPollResultsDlg.h"
#include "meeting/PollQuestion.h"
#include "mainframe/MainFrmEvents.h"
#include "mainframe/PresentationChoice.h"
#include "mainframe/MeetingNotice.h"
#include "mainframe/TextCtrl.h"
#include "meeting/Attendee.h"
#include "meeting/MeetingEvent.h"
#include "meeting/NMeetingInfoDlg.h"
#include "meeting/PresentationItem.h"
#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "room/NRoomDlg.h"
#include "support/ErrorCapture.h"
#include "support/TestSite.h"

namespace {

// Converts to UTF-8 so that results compare with plain string literals and failed expectations
// print readable text.
std::string Narrow(const wxString& text) { return text.utf8_string(); }

// An attendee that counts its deletions.
int deletedAttendees = 0;
class CountedAttendee : public Attendee {
public:
    // The start time matters only to tests that sort by it; flags given here are the record's own,
    // and the window may add others when it lists the attendee.
    CountedAttendee(const char* id, const char* name, uint32_t flagBits = 0, int64_t start = 0)
    {
        userId = id;
        card.fullName = wxString::FromUTF8(name);
        flags = flagBits;
        startTime = start;
    }
    // The override compiles only because the base destructor is virtual, so a delete through an
    // Attendee pointer is counted too.
    ~CountedAttendee() override { ++deletedAttendees; }
};

}  // namespace

// The live-meeting state that starting a meeting sets up.
class MainFrmLiveState {
public:
    // Makes the given user both the local user and the presenter. A null meeting also clears
    // meetingRunning, which is how a test puts the window back into the state without a meeting.
    static void Start(NMainFrm& frame, NMeetingInfoDlg* meeting, const wxString& me)
    {
        frame.meetingRunning = meeting != nullptr;
        frame.currentMeeting = meeting;
        frame.userID = me;
        frame.presenterID = me;
    }
    static int SharingMode(const NMainFrm& frame) { return frame.sharingMode; }
    static bool AttendeesChanged(const NMainFrm& frame) { return frame.attendeesChanged; }
    static void SetAttendeesChanged(NMainFrm& frame, bool changed) { frame.attendeesChanged = changed; }
    static wxListCtrl& List(const NMainFrm& frame) { return *frame.attendeesList; }
    static wxTextCtrl& Messages(const NMainFrm& frame) { return *frame.messageView; }
    static wxStaticText& Count(const NMainFrm& frame) { return *frame.attendeeStatusText; }
    static wxChoice& Recipients(const NMainFrm& frame) { return *frame.recipientChoice; }
    // A presentation of count slides, chosen and shown in the slides list.
    static void ShowPresentation(NMainFrm& frame, const wxString& id, int count)
    {
        auto* item = new PresentationItem;
        item->id = id;
        item->slideType = "jpg";
        for (int i = 1; i <= count; ++i)
            item->titles.push_back(wxString::Format("Slide %d", i));
        // The index returned by AddPresentation goes straight into SetSelection, so the new
        // presentation is already the chosen one when the slides list is refilled below.
        frame.presentationChoice->SetSelection(frame.presentationChoice->AddPresentation(id, item));
        frame.FillSlidesView();
    }
    // The window owns its running question: the previous one is deleted here, and the caller gives
    // up the new one. Deleting null is harmless, so the first call needs no check.
    static void SetRunningQuestion(NMainFrm& frame, PollQuestion* question)
    {
        delete frame.runningPollQuestion;
        frame.runningPollQuestion = question;
    }
    static NPollResultsDlg* PollResults(const NMainFrm& frame) { return frame.pollResultsDlg; }
    static long SelectedSlide(const NMainFrm& frame)
    {
        return frame.GetSelectedSlide();
    }
    // The room list holds the room without owning it.
    static void SelectRoom(NMainFrm& frame, NRoomDlg* room)
    {
        // Clearing comes first in both cases, so passing null leaves an empty list and no pointer
        // to a room that is about to be destroyed.
        frame.roomCombo->Clear();
        if (room) {
            frame.roomCombo->Append("room", room);
            frame.roomCombo->SetSelection(0);
        }
    }
};

namespace {

class MainFrmAttendeesTest : public MainFrmTest {
protected:
    void SetUp() override
    {
        MainFrmTest::SetUp();
        // The counter is global and outlives a test: records deleted while the previous window was
        // torn down would otherwise be counted here.
        deletedAttendees = 0;
        Build();
        meeting_ = new NMeetingInfoDlg(frame.get());
        // The host id equals the user id passed to Start below, so the window under test acts as
        // host and presenter at once.
        meeting_->SetHostID("100");
        // Documents are announced with paths relative to this folder; the expected message lines
        // are built from this address.
        meeting_->SetFolderURL("http://site.example/room/nmeetings/mt3e8");
        MainFrmLiveState::Start(*frame, meeting_, "100");
    }

    // The handler takes over the record, so a test must not use or delete it after posting.
    // Notifications without a record pass null.
    void Post(const wxEventTypeTag<wxCommandEvent>& type, void* record)
    {
        wxCommandEvent event(type, 0);
        event.SetClientData(record);
        Send(event);
    }

    // Returns a raw pointer meant for Post, which hands it to the window. Callers set any further
    // fields before posting.
    static MeetingNotice* Notice(const char* sender, const char* subject = "", const char* content = "")
    {
        auto* notice = new MeetingNotice;
        notice->senderId = sender;
        notice->subjectId = subject;
        notice->content = wxString::FromUTF8(content);
        notice->time = 3600;
        notice->quiet = true;
        return notice;
    }

    // The attendee travels inside the notice. If the window lists it, the list holds it from then
    // on; if not, it is deleted along with the notice, which the deletion counter shows.
    void Join(const char* id, const char* name, uint32_t flags = 0, int64_t start = 0)
    {
        MeetingNotice* notice = Notice(id);
        notice->attendee.reset(new CountedAttendee(id, name, flags, start));
        Post(EVT_ATTENDEE_JOINED, notice);
    }

    // Reads the rows from top to bottom, so comparing the result checks the order of the list as
    // well as its content.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        const wxListCtrl& list = MainFrmLiveState::List(*frame);
        for (long i = 0; i < list.GetItemCount(); ++i) names.push_back(Narrow(list.GetItemText(i)));
        return names;
    }

    // An id that is not listed yields all bits set, which fails every check that a bit is clear,
    // so a missing row is not mistaken for a cleared flag.
    uint32_t Flags(const char* id) const
    {
        const Attendee* attendee = frame->FindAttendee(id);
        return attendee ? attendee->flags : 0xffffffff;
    }

    NMeetingInfoDlg* meeting_ = nullptr;
};

TEST_F(MainFrmAttendeesTest, JoinedAttendeesAreListedOnceAndLeftOnesRemoved)
{
    Join("100", "Host Hanna");
    Join("201", "Ann");
    Join("201", "Ann again");  // already listed: the second record is dropped
    Join("202", "Bob", Attendee::FlagRaisedHand);
    // Bob joined last but with a raised hand, so he stands above Ann and still below the host.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Host Hanna", "Bob", "Ann"}));
    EXPECT_EQ(deletedAttendees, 1);
    EXPECT_EQ(Narrow(MainFrmLiveState::Count(*frame).GetLabel()), "3");
    // Join passed no flags for 100: the window adds both bits itself because the id is that of the
    // meeting's host and presenter.
    EXPECT_EQ(Flags("100") & (Attendee::FlagHost | Attendee::FlagPresenter),
              uint32_t(Attendee::FlagHost | Attendee::FlagPresenter));
    EXPECT_EQ(Flags("201") & Attendee::FlagHost, 0u);
    EXPECT_EQ(Narrow(frame->GetAttendeeName("202")), "Bob");
    EXPECT_EQ(frame->GetAttendeeName("999"), "");

    // A second record with the same id as the listed one: the row is found by id, not by pointer.
    // Both records are then deleted, which takes the count from 1 to 3.
    auto* leaving = new CountedAttendee("201", "Ann");
    Post(EVT_ATTENDEE_LEFT, leaving);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Host Hanna", "Bob"}));
    EXPECT_EQ(deletedAttendees, 3) << "the listed record and the received one";
    EXPECT_EQ(Narrow(MainFrmLiveState::Count(*frame).GetLabel()), "2");

    // Meeting end keeps the rows without records; the window's end deletes none twice.
    frame->ClearAttendeeList();
    // Hanna and Bob were still listed, so clearing adds two to the three deletions before.
    EXPECT_EQ(deletedAttendees, 5);
    EXPECT_EQ(frame->FindAttendee("202"), nullptr);
    // Destroy only schedules a top-level window for deletion; the pending events have to run
    // before the destructors do and the count means anything.
    frame->Destroy();
    testsupport::PumpEvents();
    EXPECT_EQ(deletedAttendees, 5);
}

TEST_F(MainFrmAttendeesTest, StateNotificationsSetTheirFlagBits)
{
    Join("201", "Ann");
    Join("202", "Bob");
    // The cases run in order on the same two rows: each bit is first set and then cleared, so
    // every "off" case starts from a set bit.
    struct Case {
        const char* what;
        const wxEventTypeTag<wxCommandEvent>* type;
        const char* sender;
        const char* subject;
        bool state;
        const char* id;
        uint32_t bit;
        bool set;
    } cases[] = {
        {"drawing on", &EVT_ATTENDEE_STATE, "100", "201", true, "201", Attendee::FlagDrawing, true},
        {"drawing off", &EVT_ATTENDEE_STATE, "100", "201", false, "201", Attendee::FlagDrawing, false},
        {"presenter on", &EVT_ATTENDEE_STATUS, "100", "202", true, "202", Attendee::FlagPresenter, true},
        {"presenter off", &EVT_ATTENDEE_STATUS, "100", "202", false, "202", Attendee::FlagPresenter, false},
        {"hand raised", &EVT_HAND_RAISED, "202", "", true, "202", Attendee::FlagRaisedHand, true},
        {"hand lowered", &EVT_HAND_RAISED, "202", "", false, "202", Attendee::FlagRaisedHand, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset in each round, so that the check below proves this very notification marked the
        // list as changed and not an earlier one.
        MainFrmLiveState::SetAttendeesChanged(*frame, false);
        // For drawing and presenting the host is the sender and the subject is the attendee
        // concerned; for a raised hand the sender is that attendee and the subject stays empty.
        MeetingNotice* notice = Notice(c.sender, c.subject);
        notice->state = c.state;
        Post(*c.type, notice);
        EXPECT_EQ((Flags(c.id) & c.bit) != 0, c.set);
        EXPECT_TRUE(MainFrmLiveState::AttendeesChanged(*frame));
        // Presenter changes must also leave their own update bit: 0x10 when presenting is granted,
        // 0x20 when it is withdrawn.
        if (c.type == &EVT_ATTENDEE_STATUS) {
            EXPECT_EQ(frame->GetUpdateMask(), c.state ? 0x10u : 0x20u);
        }
        if (c.type == &EVT_HAND_RAISED && c.state) {
            EXPECT_EQ(Names().front(), "Bob") << "a raised hand moves to the top";
        }
    }
    // Changing flags and moving Bob's row keeps the same records, so nothing may have been deleted
    // on the way.
    EXPECT_EQ(deletedAttendees, 0);
}

TEST_F(MainFrmAttendeesTest, MessagesAreShownAsText)
{
    // The name contains a percent sequence, as do some contents and a file name below: they must
    // appear unchanged, which fails if any of them is ever used as a format string.
    Join("201", "Ann %s");
    struct Case {
        const char* what;
        const wxEventTypeTag<wxCommandEvent>* type;
        const char* subject;
        const char* content;
        const char* fileName;
        // Size in bytes, shown in whole kilobytes: 1536 bytes are 1.5 KB and appear as 2 KB, and
        // an empty document appears as 1 KB, not 0.
        int size;
        std::string line;
    } cases[] = {
        {"message to everyone", &EVT_MESSAGE_RECEIVED, "", "hello %s %n", "", 0,
         "Ann %s says to everyone:\nhello %s %n\n"},
        {"message to the host", &EVT_MESSAGE_RECEIVED, "100", "hi", "", 0, "Ann %s says to 100:\nhi\n"},
        {"page", &EVT_URL_SENT, "", "http://a.example/?q=%d", "", 0,
         "Ann %s sends a Web page to everyone:\nhttp://a.example/?q=%d\n"},
        {"empty document", &EVT_DOCUMENT_SENT, "", "evt1/ndocuments/a.txt", "a%d.txt", 0,
         "Ann %s sends 'a%d.txt' (1 KB) to everyone:\n"
         "http://site.example/room/nmeetings/mt3e8/evt1/ndocuments/a.txt\n"},
        {"document rounded", &EVT_DOCUMENT_SENT, "", "d/b.pdf", "b.pdf", 1536,
         "Ann %s sends 'b.pdf' (2 KB) to everyone:\nhttp://site.example/room/nmeetings/mt3e8/d/b.pdf\n"},
    };
    wxTextCtrl& view = MainFrmLiveState::Messages(*frame);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied each round, because the comparison below takes the whole text of the view as
        // this one message.
        view.Clear();
        MeetingNotice* notice = Notice("201", c.subject, c.content);
        notice->fileName = c.fileName;
        notice->size = c.size;
        Post(*c.type, notice);
        const std::string text = Narrow(view.GetValue());
        // Each message starts with an 11-character prefix that opens with a bracket. The length is
        // asserted first because substr throws when its start lies beyond the end of the string.
        ASSERT_GE(text.size(), 11u);
        EXPECT_EQ(text.substr(0, 1), "[");
        EXPECT_EQ(text.substr(11), c.line);
    }
}

TEST_F(MainFrmAttendeesTest, SharingNotificationsSwitchTheMode)
{
    wxToolBar* tools = frame->GetToolBar();
    // The mode carries over from case to case. The viewer is shown twice so that each of the two
    // clearing events has a mode 2 to bring back to 0. Only mode 3 disables the share command, and
    // the toolbar and the menu must agree on it.
    struct Case {
        const wxEventTypeTag<wxCommandEvent>* type;
        int mode;
        bool shareEnabled;
    } cases[] = {
        {&EVT_SCREEN_SHARED, 3, false}, {&EVT_SCREEN_SHARING_ENDED, 0, true}, {&EVT_VIEWER_SHOWN, 2, true},
        {&EVT_SHARING_MODE_CLEARED, 0, true}, {&EVT_VIEWER_SHOWN, 2, true}, {&EVT_VIEW_MODE_CLEARED, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Post(*c.type, nullptr);
        EXPECT_EQ(MainFrmLiveState::SharingMode(*frame), c.mode);
        EXPECT_EQ(tools->GetToolEnabled(10008), c.shareEnabled);
        EXPECT_EQ(frame->GetMenuBar()->IsEnabled(10061), c.shareEnabled);
    }
    // A slide from another attendee shows the viewer in presentation mode.
    Post(EVT_SLIDE_SENT, Notice("201", "", "http://site.example/nslides/abc_1.jpg"));
    // The last case above left mode 0, so the 1 comes from the slide alone.
    EXPECT_EQ(MainFrmLiveState::SharingMode(*frame), 1);

    // A slide of the chosen presentation is selected in the slides list; a
    // slide of another presentation, or a number that names no slide of this
    // one, leaves the selection alone.
    MainFrmLiveState::ShowPresentation(*frame, "abc", 3);
    // File names count slides from 1 and list rows from 0, so abc_2.jpg selects row 1. The refused
    // names follow while row 1 is selected: another presentation, numbers beyond 32 bits, one past
    // the three slides, zero and a negative one. The closing abc_3.jpg moves to row 2 and shows
    // that the selection still follows after them.
    const struct {
        const char* file;
        long selected;
    } slides[] = {
        {"abc_2.jpg", 1}, {"other_3.jpg", 1}, {"abc_99999999999.jpg", 1}, {"abc_4294967298.jpg", 1},
        {"abc_4.jpg", 1}, {"abc_0.jpg", 1},   {"abc_-1.jpg", 1},          {"abc_3.jpg", 2},
    };
    for (const auto& slide : slides) {
        SCOPED_TRACE(slide.file);
        Post(EVT_SLIDE_SENT, Notice("201", "", (std::string("http://site.example/nslides/") + slide.file).c_str()));
        EXPECT_EQ(MainFrmLiveState::SelectedSlide(*frame), slide.selected);
    }
}

TEST_F(MainFrmAttendeesTest, AttendeeListsRefillSortAndAreDroppedWhenStale)
{
    Join("202", "Bob");
    // Builds a new array with new records on every call, since the window takes over both. The
    // start times 30, 10 and 20 differ in order from the names, so sorting by either column gives
    // a different result.
    auto fresh = [] {
        return new AttendeeArray{new CountedAttendee("100", "Hanna", 0, 30), new CountedAttendee("203", "Cleo", 0, 10),
                                 new CountedAttendee("204", "Abe", Attendee::FlagPresenter, 20)};
    };
    // Changed by the host since the site's list was made: the list is stale.
    MainFrmLiveState::SetAttendeesChanged(*frame, true);
    Post(EVT_ATTENDEES_CHANGED, fresh());
    EXPECT_EQ(Names(), std::vector<std::string>{"Bob"});
    // All three records of the refused list are deleted and Bob's row stays.
    EXPECT_EQ(deletedAttendees, 3);
    // Refusing one list clears the mark, so the next one is accepted.
    EXPECT_FALSE(MainFrmLiveState::AttendeesChanged(*frame));

    Post(EVT_ATTENDEES_CHANGED, fresh());
    EXPECT_EQ(deletedAttendees, 4) << "Bob's old row";
    // An accepted list replaces the rows and keeps its own order; Abe's presenter flag does not
    // move him up.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Hanna", "Cleo", "Abe"}));
    EXPECT_EQ(Narrow(MainFrmLiveState::Count(*frame).GetLabel()), "3");
    wxChoice& recipients = MainFrmLiveState::Recipients(*frame);
    // Hanna has the local user's id, 100, and is left out of her own recipients.
    ASSERT_EQ(recipients.GetCount(), 3u) << "everyone and the two others";
    EXPECT_EQ(recipients.GetSelection(), 0);

    // The first click on a column sorts upwards and the second one reverses it. Column 1 orders by
    // start time: 10, 20, 30 gives Cleo, Abe, Hanna. A click on column 2 leaves the order of the
    // click before.
    struct Case {
        int column;
        std::vector<std::string> names;
    } cases[] = {
        {0, {"Abe", "Cleo", "Hanna"}}, {0, {"Hanna", "Cleo", "Abe"}}, {1, {"Cleo", "Abe", "Hanna"}},
        {1, {"Hanna", "Abe", "Cleo"}}, {2, {"Hanna", "Abe", "Cleo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        wxListEvent click(wxEVT_LIST_COL_CLICK, 10100);
        click.SetColumn(c.column);
        Send(click);
        EXPECT_EQ(Names(), c.names);
    }

    // Without a meeting a new list is dropped whole.
    MainFrmLiveState::Start(*frame, nullptr, "100");
    Post(EVT_ATTENDEES_CHANGED, fresh());
    // Four deletions before plus the three records of the dropped list.
    EXPECT_EQ(deletedAttendees, 7);
    // The attendee is deleted with its notice, although 205 is not listed yet.
    Post(EVT_ATTENDEE_JOINED, [] {
        auto* notice = new MeetingNotice;
        notice->attendee.reset(new CountedAttendee("205", "Dan"));
        return notice;
    }());
    EXPECT_EQ(deletedAttendees, 8);
    // Cleo is listed under this id, yet without a meeting her row stays: only the received record
    // is deleted, and three names remain.
    Post(EVT_ATTENDEE_LEFT, new CountedAttendee("203", "Cleo"));
    EXPECT_EQ(deletedAttendees, 9);
    EXPECT_EQ(Names().size(), 3u);
}

// The rights commands post their events to the meeting's event script on a
// test site; a recorder in front of the site's script keeps each query.
const char kMeetingFolder[] = "nmeetings/mt3e8";
// Numbers its files from 1 without gaps by counting those already there, which Queries relies on
// and which needs posts to arrive one after another. STUB is replaced by the name of the site's
// script in SetUp, so the request is still answered as usual.
const char kRecorder[] = R"(<?php
$dir = __DIR__ . '/rec';
@mkdir($dir);
$n = count(glob($dir . '/*.q')) + 1;
file_put_contents("$dir/$n.q", $_SERVER['QUERY_STRING']);
require __DIR__ . '/STUB';
)";

class MainFrmRightsTest : public MainFrmAttendeesTest {
protected:
    // Runs before the first fixture object is constructed, and so before any http_ member exists.
    static void SetUpTestSuite() { UrlTransfer::GlobalInit("quorvex-test"); }
    static void TearDownTestSuite() { UrlTransfer::GlobalCleanup(); }

    void SetUp() override
    {
        MainFrmAttendeesTest::SetUp();
        ASSERT_TRUE(site_.Start(false)) << site_.Error();
        ASSERT_TRUE(site_.WriteStub(kMeetingFolder));
        ASSERT_TRUE(testsupport::WriteBytes(site_.Path(std::string(kMeetingFolder) + "/nmhost.php"),
                                            testsupport::MeetingHostScript("100", "$presenters='201';")));
        std::string recorder = kRecorder;
        // The 4 is the length of the word STUB; if the word were missing from the recorder,
        // replace would throw.
        recorder.replace(recorder.find("STUB"), 4, site_.StubName());
        ASSERT_TRUE(testsupport::WriteBytes(site_.Path(std::string(kMeetingFolder) + "/nrec.php"), recorder));
        // The address already carries the start of a query, which is why each recorded query
        // begins with s=npostevent. The context keeps a pointer to http_, so TearDown has to reset
        // it before the fixture is destroyed.
        SetEventContext(&http_, "100",
                        wxString::FromUTF8(site_.Url(std::string(kMeetingFolder) + "/nrec.php?s=npostevent")),
                        "evt", testsupport::kTestMeetingKey);
        MainFrmLiveState::SelectRoom(*frame, &room_);
        meeting_->SetPresenterID("100");
        Join("201", "Ann");
        Join("202", "Bob");
    }
    // Also runs when an assertion in SetUp failed. The event context and the room list point to
    // members of this fixture, so both are emptied while those members still exist, and before the
    // base class tears down.
    void TearDown() override
    {
        SetEventContext(nullptr, "", "", "");
        if (frame)
            MainFrmLiveState::SelectRoom(*frame, nullptr);
        MainFrmAttendeesTest::TearDown();
    }

    // The queries recorded since the last call, without the event's id and
    // the random number at their end.
    std::vector<std::string> Queries()
    {
        std::vector<std::string> queries;
        // seen_ stops at the first file that does not exist yet, so the next call continues there
        // and returns only newer queries.
        for (;; ++seen_) {
            const std::string path = site_.Path(std::string(kMeetingFolder) + "/rec/" + std::to_string(seen_ + 1) + ".q");
            if (!testsupport::FileExists(path))
                break;
            std::string query = testsupport::ReadBytes(path);
            const size_t id = query.find("&id=");
            // When no further & follows, the computed count is larger than the rest of the string
            // and erase stops at its end.
            if (id != std::string::npos)
                query.erase(id, query.find('&', id + 1) - id);
            // The last field goes only if it is all digits: "&to=201&id=5&8431" becomes "&to=201",
            // and "to=201" itself stays because it contains letters.
            const size_t last = query.rfind('&');
            if (last != std::string::npos &&
                query.find_first_not_of("0123456789", last + 1) == std::string::npos)
                query.erase(last);
            queries.push_back(query);
        }
        return queries;
    }

    void Select(const char* id)
    {
        long row = -1;
        // A failed assertion leaves only this helper; the calling test continues.
        ASSERT_NE(frame->FindAttendee(id, &row), nullptr);
        MainFrmLiveState::List(*frame).SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }

    testsupport::TestSite site_;
    UrlTransfer http_;
    // Created without a parent window, so it belongs to the fixture alone.
    NRoomDlg room_{nullptr};
    int seen_ = 0;
};

TEST_F(MainFrmRightsTest, DrawingAndPresentingPostTheirEvents)
{
    // The host's program sends the meeting's key with every post, in its body:
    // the query, which servers log, names none.
    Select("201");
    // The cases build on each other: drawing is denied before the promotion, so that Ann then
    // holds the presenter bit only, and the withdrawal needs the promotion before it. Row -1
    // stands for the selected attendee, here 201.
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> queries;
        const char* presenter;
        uint32_t annFlags;
    } cases[] = {
        {"allow drawing", [&] { frame->SetDrawingPermission(true); },
         {"s=npostevent&evtdir=evt&type=AllowDrawing&from=100&to=201"}, "100", Attendee::FlagDrawing},
        {"deny drawing", [&] { frame->SetDrawingPermission(false); },
         {"s=npostevent&evtdir=evt&type=DenyDrawing&from=100&to=201"}, "100", 0},
        {"promote", [&] { EXPECT_TRUE(frame->SetPresenterPermission(true, -1)); },
         {"s=npostevent&evtdir=evt&type=AllowPresenting&from=100&to=201"}, "201", Attendee::FlagPresenter},
        {"withdraw", [&] { EXPECT_TRUE(frame->SetPresenterPermission(false, -1)); },
         {"s=npostevent&evtdir=evt&type=DenyPresenting&from=100&to=201"}, "100", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(Queries(), c.queries);
        // Promotion makes 201 the meeting's presenter; withdrawal gives the role back to the host,
        // 100.
        EXPECT_EQ(Narrow(meeting_->GetPresenterID()), c.presenter);
        EXPECT_EQ(Flags("201") & (Attendee::FlagDrawing | Attendee::FlagPresenter), c.annFlags);
        EXPECT_TRUE(MainFrmLiveState::AttendeesChanged(*frame));
    }

    // Presenting handed from one attendee to another withdraws it first.
    EXPECT_TRUE(frame->SetPresenterPermission(true, -1));
    // Discards the query of the preparing promotion, so that the comparison below sees only the
    // handover.
    Queries();
    long bob = -1;
    frame->FindAttendee("202", &bob);
    // Ann is still the selected row; the explicit row number takes precedence over the selection.
    EXPECT_TRUE(frame->SetPresenterPermission(true, bob));
    EXPECT_EQ(Queries(), (std::vector<std::string>{"s=npostevent&evtdir=evt&type=DenyPresenting&from=100&to=201",
                                                   "s=npostevent&evtdir=evt&type=AllowPresenting&from=100&to=202"}));
    EXPECT_EQ(Flags("201") & Attendee::FlagPresenter, 0u);
    EXPECT_EQ(Flags("202") & Attendee::FlagPresenter, uint32_t(Attendee::FlagPresenter));

    // Lowering a raised hand is sent in the attendee's name to everyone.
    wxCommandEvent unraise(wxEVT_MENU, 10775);
    // The command acts on the selected attendee, still Ann although Bob now presents. The query
    // therefore names 201 as sender and has no "to" field.
    Send(unraise);
    EXPECT_EQ(Queries(), std::vector<std::string>{"s=npostevent&evtdir=evt&type=UnraiseHand&from=201"});
}

// A call goes to the attendee's telephone id only when it is a plain id.
TEST_F(MainFrmAttendeesTest, CallsOnlyPlainTelephoneIds)
{
    Join("201", "Ann");
    long row = -1;
    // This is the listed record itself, not a copy: the ids written to its card below are what the
    // call command reads.
    Attendee* ann = frame->FindAttendee("201", &row);
    ASSERT_NE(ann, nullptr);
    MainFrmLiveState::List(*frame).SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Accepted are letters, digits, dot, underscore, comma and hyphen, as in the first id. A
    // space, &, / or ; refuses the whole id, and so does an empty one.
    struct Case {
        const char* id;
        bool tried;
    } cases[] = {
        {"live.ann_1,2-3", true}, {"ann bob", false}, {"a&b", false}, {"a/../b", false}, {"x;rm", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ann->card.voipId = c.id;
        // Created anew in every round, so that an error reported for one id does not count for the
        // next.
        testsupport::ErrorCapture errors;
        wxCommandEvent call(wxEVT_MENU, 10774);
        Send(call);
        // This system has no handler for these links: a tried call is reported.
        EXPECT_EQ(!errors.errors.empty(), c.tried);
    }
}

// A presenter's session file is named by the presenter's id: only an id of
// the user-id form names a file to delete.
TEST_F(MainFrmRightsTest, OnlyUserIdsNameSessionFilesToDelete)
{
    ASSERT_TRUE(site_.WriteStub(""));
    // The login written here has to match the one given to SetScriptLogin below.
    ASSERT_TRUE(site_.WriteHostFile("", "4711", "90210"));
    SiteScriptVersion = wxString::FromUTF8(site_.Settings().version);
    CombinedScriptMode = true;
    SitePhpExtension = "php";
    room_.GetSite().SetSiteUrl(wxString::FromUTF8(site_.Url("")));
    room_.GetSite().SetScriptLogin("4711", "90210");
    // A borrowed pointer to a member of the fixture, taken back at the end of the test.
    meeting_->room = &room_;
    meeting_->SetFolder(kMeetingFolder);
    const std::string annFile = site_.Path(std::string(kMeetingFolder) + "/201.xml");
    ASSERT_TRUE(testsupport::WriteBytes(annFile, "<dravosc/>"));
    Select("201");
    // Presenter ids from the site that are no user ids: their files stay.
    const struct {
        // Each file is where the presenter id would lead if it were used as a name in the
        // meeting's folder: "../x" climbs from nmeetings/mt3e8 to nmeetings/x.xml, while "abc"
        // stays inside the folder but is no user id.
        const char* presenter;
        const char* file;
    } others[] = {{"../x", "nmeetings/x.xml"}, {"abc", "nmeetings/mt3e8/abc.xml"}};
    for (const auto& other : others) {
        SCOPED_TRACE(other.presenter);
        const std::string file = site_.Path(other.file);
        ASSERT_TRUE(testsupport::WriteBytes(file, "<dravosc/>"));
        meeting_->SetPresenterID(other.presenter);
        // Promoting Ann withdraws the presenter set just above, and that withdrawal is the step
        // that would delete the file. The promotion itself must still succeed.
        EXPECT_TRUE(frame->SetPresenterPermission(true, -1));
        EXPECT_TRUE(testsupport::FileExists(file));
        EXPECT_EQ(Narrow(meeting_->GetPresenterID()), "201");
    }

    EXPECT_TRUE(frame->SetPresenterPermission(false, -1));
    EXPECT_FALSE(testsupport::FileExists(annFile)) << "a user id's session file goes";
    meeting_->room = nullptr;
}

TEST_F(MainFrmAttendeesTest, PollResultsSentByThePresenterAreShownWithTheirCounts)
{
    auto* question = new PollQuestion;
    question->id = 7;
    question->text = "Which day?";
    for (const char* choice : {"Monday", "Tuesday", "Friday"})
        question->choices.push_back(choice);
    MainFrmLiveState::SetRunningQuestion(*frame, question);
    MeetingNotice* notice = Notice("201");
    // A copy, because the window owns the running question and the notice owns its own; sharing
    // one object would delete it twice.
    notice->question = std::make_unique<PollQuestion>(*question);
    // Choices count from 0, so 2 means the third one, Friday, shown as the letter C.
    notice->question->correct = 2;
    notice->tally = std::make_unique<PollTally>();
    notice->tally->total = 4;
    // There are five counters for three choices, the unused ones zero; 1 + 0 + 3 makes the total
    // of 4.
    notice->tally->counts = {1, 0, 3, 0, 0};
    Post(EVT_POLL_RESULTS, notice);
    NPollResultsDlg* results = MainFrmLiveState::PollResults(*frame);
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->IsShown());
    EXPECT_EQ(results->GetRespondedCount(), 4);
    EXPECT_EQ(results->GetCounts()[2], 3);
    EXPECT_EQ(Narrow(results->respondedLine->GetLabel()), "4");
    EXPECT_EQ(Narrow(results->correctLetter->GetLabel()), "C");
    // Only the order of the bars is checked, 3 votes against 1, so the test does not depend on
    // their scale.
    EXPECT_GT(results->bars[2]->GetValue(), results->bars[0]->GetValue());
    results->Hide();
}

}  // namespace
