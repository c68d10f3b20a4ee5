// Every menu item, tool, control event and own event type reaches its
// handler, and the busy flag keeps the guarded ones from starting.
#include <functional>
#include <thread>

#include <unistd.h>

#include <wx/html/htmlwin.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/testing.h>

#include "MainFrmFixture.h"
#include "mainframe/MainFrmEvents.h"
#include "mainframe/MainStatusBar.h"
#include "options/AboutDlg.h"
#include "options/HtmWindow.h"

namespace {

enum class Kind { Menu, Button, Combo, Choice, Text, TextEnter, Url, ListSelected, ListDeselected,
                  ListActivated, ListKeyDown, ListRightClick, ListColumn, ListBeginEdit, ListEndEdit, Own };

struct RouteCase {
    Kind kind;
    int id;
    const char* handler;
    bool guarded;
    // The table is built before the event types are allocated: it keeps their address.
    const wxEventTypeTag<wxCommandEvent>* ownType = nullptr;
};

std::unique_ptr<wxEvent> MakeEvent(const RouteCase& c)
{
    static const std::map<Kind, wxEventType> types = {
        {Kind::Menu, wxEVT_MENU},
        {Kind::Button, wxEVT_BUTTON},
        {Kind::Combo, wxEVT_COMBOBOX},
        {Kind::Choice, wxEVT_CHOICE},
        {Kind::Text, wxEVT_TEXT},
        {Kind::TextEnter, wxEVT_TEXT_ENTER},
        {Kind::ListSelected, wxEVT_LIST_ITEM_SELECTED},
        {Kind::ListDeselected, wxEVT_LIST_ITEM_DESELECTED},
        {Kind::ListActivated, wxEVT_LIST_ITEM_ACTIVATED},
        {Kind::ListKeyDown, wxEVT_LIST_KEY_DOWN},
        {Kind::ListRightClick, wxEVT_LIST_ITEM_RIGHT_CLICK},
        {Kind::ListColumn, wxEVT_LIST_COL_CLICK},
        {Kind::ListBeginEdit, wxEVT_LIST_BEGIN_LABEL_EDIT},
        {Kind::ListEndEdit, wxEVT_LIST_END_LABEL_EDIT},
    };
    if (c.kind == Kind::Url)
        return std::make_unique<wxTextUrlEvent>(c.id, wxMouseEvent(wxEVT_LEFT_DOWN), 0, 1);
    if (c.kind == Kind::Own)
        return std::make_unique<wxCommandEvent>(*c.ownType, 0);
    if (c.kind >= Kind::ListSelected)
        return std::make_unique<wxListEvent>(types.at(c.kind), c.id);
    return std::make_unique<wxCommandEvent>(types.at(c.kind), c.id);
}

const RouteCase kRoutes[] = {
    // File, Edit, Meeting, Tools and Help menus.
    {Kind::Menu, 10045, "OnNewMeeting", true},
    {Kind::Menu, 10016, "OnImportRecording", true},
    {Kind::Menu, 10017, "OnExportRecording", true},
    {Kind::Menu, 10022, "OnLoadLanguageFile", true},
    {Kind::Menu, 17800, "OnSelectLanguage", true},
    {Kind::Menu, 17899, "OnSelectLanguage", true},
    {Kind::Menu, 10023, "OnNewLanguageFile", true},
    {Kind::Menu, 10025, "OnDelete", true},
    {Kind::Menu, 10035, "OnMeetingProperties", true},
    {Kind::Menu, 10037, "OnProfile", true},
    {Kind::Menu, 10039, "OnOptions", true},
    {Kind::Menu, 10055, "OnStartMeeting", true},
    {Kind::Menu, 10057, "OnEndMeeting", true},
    {Kind::Menu, 10056, "OnSendInvitation", false},
    {Kind::Menu, 10012, "OnShowViewer", false},
    {Kind::Menu, 10061, "OnShareScreen", true},
    {Kind::Menu, 10062, "OnShareWhiteboard", true},
    {Kind::Menu, 10049, "OnSharePicture", true},
    {Kind::Menu, 10069, "OnSendScreenshot", true},
    {Kind::Menu, 10030, "OnSendFile", true},
    {Kind::Menu, 10050, "OnAudioDevices", true},
    {Kind::Menu, 10087, "OnFaq", false},
    {Kind::Menu, 10092, "OnSendFeedback", false},
    {Kind::Menu, 10033, "OnCurrentLog", false},
    {Kind::Menu, 10063, "OnPreviousLog", false},
    // Context menus.
    {Kind::Menu, 10751, "OnSendInvitation", false},
    {Kind::Menu, 10752, "OnStartMeeting", true},
    {Kind::Menu, 10754, "OnEditMeeting", false},
    {Kind::Menu, 10755, "OnDelete", true},
    {Kind::Menu, 10756, "OnViewWebPage", false},
    {Kind::Menu, 10757, "OnExportRecording", true},
    {Kind::Menu, 10770, "OnAttendeeActivated", false},
    {Kind::Menu, 10771, "OnPromoteToPresenter", false},
    {Kind::Menu, 10772, "OnAllowDrawing", false},
    {Kind::Menu, 10774, "OnSkypeCall", false},
    {Kind::Menu, 10775, "OnUnraiseHand", false},
    // Main toolbar: tools run their menu command's handler.
    {Kind::Menu, 10010, "OnNewMeeting", true},
    {Kind::Menu, 10002, "OnSendInvitation", false},
    {Kind::Menu, 10051, "OnStartMeeting", true},
    {Kind::Menu, 10005, "OnEndMeeting", true},
    {Kind::Menu, 10083, "OnShowViewer", false},
    {Kind::Menu, 10008, "OnShareScreen", true},
    {Kind::Menu, 10007, "OnWhiteboardTool", true},
    {Kind::Menu, 10004, "OnSharePicture", true},
    {Kind::Menu, 10009, "OnSendScreenshot", true},
    {Kind::Menu, 10053, "OnSendFile", true},
    // Meetings page.
    {Kind::ListSelected, 10098, "OnMeetingSelected", false},
    {Kind::ListDeselected, 10098, "OnMeetingDeselected", false},
    {Kind::ListBeginEdit, 10098, "OnMeetingLabelEditBegin", true},
    {Kind::ListEndEdit, 10098, "OnMeetingLabelEditEnd", true},
    {Kind::ListActivated, 10098, "OnMeetingActivated", true},
    {Kind::ListKeyDown, 10098, "OnMeetingsListKeyDown", true},
    {Kind::ListRightClick, 10098, "OnMeetingsListRightClick", false},
    {Kind::ListColumn, 10098, "OnMeetingsColumnClick", false},
    // Address and message texts.
    // Attendees and Messages pages.
    {Kind::ListSelected, 10100, "OnAttendeeSelected", true},
    {Kind::ListDeselected, 10100, "OnAttendeeDeselected", true},
    {Kind::ListActivated, 10100, "OnAttendeeActivated", false},
    {Kind::ListRightClick, 10100, "OnAttendeeRightClick", false},
    {Kind::ListColumn, 10100, "OnAttendeeColumnClick", false},
    // The Presentations page, the poll and the address and chat handlers
    // are checked with their work in MainFrmPresentationsTest and
    // MainFrmLinksTest.
    // The Registrations and Reports pages are checked in MainFrmPagesTest.
    // The window's own event types.
    {Kind::Own, 0, "OnMeetingStarted", false, &EVT_MEETING_STARTED},
    {Kind::Own, 0, "OnDocumentSent", false, &EVT_DOCUMENT_SENT},
    {Kind::Own, 0, "OnAttendeeJoined", false, &EVT_ATTENDEE_JOINED},
    {Kind::Own, 0, "OnMessageReceived", false, &EVT_MESSAGE_RECEIVED},
    {Kind::Own, 0, "OnScreenShared", false, &EVT_SCREEN_SHARED},
    {Kind::Own, 0, "OnScreenSharingEnded", false, &EVT_SCREEN_SHARING_ENDED},
    {Kind::Own, 0, "OnAttendeesChanged", false, &EVT_ATTENDEES_CHANGED},
    {Kind::Own, 0, "OnUrlSent", false, &EVT_URL_SENT},
    {Kind::Own, 0, "OnSlideSent", false, &EVT_SLIDE_SENT},
    {Kind::Own, 0, "OnCloseViewer", false, &EVT_CLOSE_VIEWER},
    {Kind::Own, 0, "OnAttendeeLeft", false, &EVT_ATTENDEE_LEFT},
    {Kind::Own, 0, "OnQuestionReceived", false, &EVT_QUESTION_RECEIVED},
    {Kind::Own, 0, "OnQuestionEnded", false, &EVT_QUESTION_ENDED},
    {Kind::Own, 0, "OnPollResults", false, &EVT_POLL_RESULTS},
    {Kind::Own, 0, "OnRemoteControlRequest", false, &EVT_REMOTE_CONTROL_REQUEST},
    {Kind::Own, 0, "OnAttendeeState", false, &EVT_ATTENDEE_STATE},
    {Kind::Own, 0, "OnAttendeeStatus", false, &EVT_ATTENDEE_STATUS},
    {Kind::Own, 0, "OnViewerShown", false, &EVT_VIEWER_SHOWN},
    {Kind::Own, 0, "OnHandRaised", false, &EVT_HAND_RAISED},
    {Kind::Own, 0, "OnSharingStarted", false, &EVT_SHARING_STARTED},
    {Kind::Own, 0, "OnSharingPaused", false, &EVT_SHARING_PAUSED},
    {Kind::Own, 0, "OnSharingClosed", false, &EVT_SHARING_CLOSED},
    {Kind::Own, 0, "OnSharingModeCleared", false, &EVT_SHARING_MODE_CLEARED},
    {Kind::Own, 0, "OnSharingModeCleared", false, &EVT_VIEW_MODE_CLEARED},
};

}  // namespace

TEST_F(MainFrmTest, EveryEventReachesItsHandlerAndGuardedOnesWaitForTheBusyFlag)
{
    Build();
    for (const RouteCase& c : kRoutes) {
        SCOPED_TRACE(wxString::Format("%s (id %d)", c.handler, c.id).utf8_string());
        frame->ClearPendingCalls();
        MainFrameBusy = false;
        std::unique_ptr<wxEvent> event = MakeEvent(c);
        Send(*event);
        EXPECT_TRUE(Ran(c.handler));
        EXPECT_FALSE(MainFrameBusy) << "the handler kept the busy flag";

        frame->ClearPendingCalls();
        MainFrameBusy = true;
        event = MakeEvent(c);
        Send(*event);
        EXPECT_EQ(Ran(c.handler), !c.guarded);
        EXPECT_TRUE(MainFrameBusy) << "a handler cleared a flag it did not take";
    }
    MainFrameBusy = false;
}

TEST_F(MainFrmTest, TheOwnEventTypesAreDistinctAndAllocatedInOrder)
{
    const wxEventType types[] = {
        EVT_MEETING_STARTED, EVT_RESERVED_1, EVT_DOCUMENT_SENT, EVT_ATTENDEE_JOINED, EVT_MESSAGE_RECEIVED,
        EVT_SCREEN_SHARED, EVT_SCREEN_SHARING_ENDED, EVT_ATTENDEES_CHANGED, EVT_URL_SENT, EVT_SLIDE_SENT,
        EVT_CLOSE_VIEWER, EVT_ATTENDEE_LEFT, EVT_QUESTION_RECEIVED, EVT_QUESTION_ENDED, EVT_POLL_RESULTS,
        EVT_REMOTE_CONTROL_REQUEST, EVT_ATTENDEE_STATE, EVT_ATTENDEE_STATUS, EVT_VIEWER_SHOWN, EVT_RESERVED_2,
        EVT_HAND_RAISED, EVT_SHARING_STARTED, EVT_SHARING_PAUSED, EVT_SHARING_CLOSED, EVT_SHARING_MODE_CLEARED,
        EVT_VIEW_MODE_CLEARED, EVT_AUDIO_LEVEL,
    };
    for (size_t i = 1; i < sizeof(types) / sizeof(types[0]); ++i)
        EXPECT_EQ(types[i], types[i - 1] + 1) << i;
}

TEST_F(MainFrmTest, PostedEventsFromAnotherThreadRunOnTheWindow)
{
    Build();
    std::thread poster([this] {
        wxQueueEvent(frame.get(), new wxCommandEvent(EVT_SHARING_STARTED, 0));
        wxQueueEvent(frame.get(), new wxCommandEvent(EVT_REMOTE_CONTROL_REQUEST, 0));
    });
    poster.join();
    EXPECT_TRUE(testsupport::PumpUntil([this] { return Ran("OnRemoteControlRequest"); }));
    EXPECT_TRUE(Ran("OnSharingStarted"));
}

namespace {

// Runs a probe while the About box is up, then closes it.
class WhileAboutIsShown : public wxExpectModalBase<NAboutDlg, WhileAboutIsShown> {
public:
    explicit WhileAboutIsShown(std::function<void(NAboutDlg*)> probe) : probe_(std::move(probe)) {}

protected:
    int OnInvoked(NAboutDlg* dialog) const override
    {
        probe_(dialog);
        return wxID_CANCEL;
    }

private:
    std::function<void(NAboutDlg*)> probe_;
};

}  // namespace

TEST_F(MainFrmTest, CommandsWaitWhileAGuardedHandlerShowsADialog)
{
    testsupport::EnvGuard env;
    ASSERT_EQ(chdir(testsupport::RuntimeDir().c_str()), 0);
    Build();
    bool probed = false;
    wxTEST_DIALOG(
        {
            wxCommandEvent about(wxEVT_MENU, 10091);
            Send(about);
        },
        WhileAboutIsShown([&](NAboutDlg* dialog) {
            probed = true;
            EXPECT_TRUE(MainFrameBusy);
            // A guarded menu command, the same through its tool twice, and an
            // unguarded one.
            for (int id : {10022, 10051, 10051, 10056}) {
                wxCommandEvent command(wxEVT_MENU, id);
                Send(command);
            }
            EXPECT_FALSE(Ran("OnLoadLanguageFile"));
            EXPECT_FALSE(Ran("OnStartMeeting"));
            EXPECT_TRUE(Ran("OnSendInvitation"));
            // The box shows the product page, the version and no vendor.
            EXPECT_EQ(dialog->GetTitle(), "About Dravo");
            EXPECT_EQ(dialog->GetHtmlWindow()->GetOpenedPageTitle(), "Dravo");
            EXPECT_EQ(dialog->GetVersionText()->GetLabel(), "2.0.31.0");
            EXPECT_EQ(dialog->GetVendorText()->GetLabel(), "");
        }));
    EXPECT_TRUE(probed);
    EXPECT_FALSE(MainFrameBusy);
    frame->ClearPendingCalls();
    wxCommandEvent loadLanguage(wxEVT_MENU, 10022);
    Send(loadLanguage);
    EXPECT_TRUE(Ran("OnLoadLanguageFile"));
}

TEST_F(MainFrmTest, QueuedClicksOfTheMuteItemsArrive)
{
    Build();
    // The menu item clicks the status bar's button; a button without a muted
    // picture keeps its picture.
    auto* bar = frame->GetMainStatusBar();
    wxCommandEvent mute(wxEVT_MENU, 10076);
    Send(mute);
    testsupport::PumpEvents();
    EXPECT_TRUE(bar->IsMute1());
    EXPECT_TRUE(Ran("SetMute(0, true)"));
    wxCommandEvent mute2(wxEVT_MENU, 10078);
    Send(mute2);
    Send(mute2);
    testsupport::PumpEvents();
    EXPECT_FALSE(bar->IsMute2());
    EXPECT_TRUE(Ran("SetMute(1, true)"));
    EXPECT_TRUE(Ran("SetMute(1, false)"));

    for (auto [id, choice] : {std::pair{10085, 1}, {10086, 2}, {10084, 0}}) {
        wxCommandEvent record(wxEVT_MENU, id);
        Send(record);
        EXPECT_EQ(frame->GetRecordChoice(), choice);
    }
}
