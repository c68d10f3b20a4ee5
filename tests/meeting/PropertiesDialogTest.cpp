// The meeting properties dialog without a site: the rules of its texts and
// login controls, what an opening shows for each record and deployment, the
// OK rules with the calendar entries read back from plandrix's file, the
// proposals for the voice fields, the scheduled-start question, the
// edit-event dialog, the viewer page and pictures of the six pages.
#include "meeting/MeetingDialogIds.h"
#include "meeting/MeetingDialogRules.h"
#include "meeting/MeetingEventBodiless.h"
#include "meeting/MeetingEventContent.h"
#include "meeting/NEditEventDlg.h"
#include "meeting/NMeetingInfoDlg.h"
#include "PropertiesTestSupport.h"
#include "support/ErrorCapture.h"
#include "support/ShippedFiles.h"
#include "support/TestMeetingRoom.h"
#include "support/TestSupport.h"
#include "support/WxGuiTest.h"
#include "util/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/calctrl.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

using namespace testsupport;
using namespace propertiestest;

namespace {

// Openings hold Control down (xdotool), which every program on a shared
// display would see: the program has a display of its own.
auto* const gui = AddWxGuiEnvironment(WxGuiDisplay::kOwn);

// Compares go through UTF-8 std::string so that gtest prints readable text on a mismatch and so
// that expected values can be plain literals.
std::string Narrow(const wxString& text) { return text.utf8_string(); }

// Reads the titles in tab order, so comparing the result with a list checks which pages exist,
// where each one sits and that none is there twice.
std::vector<std::string> PageTitles(NMeetingInfoDlg& dialog)
{
    auto* notebook = Find<wxNotebook>(dialog, ID_MEETING_NOTEBOOK);
    std::vector<std::string> titles;
    for (size_t i = 0; i < notebook->GetPageCount(); ++i) titles.push_back(Narrow(notebook->GetPageText(i)));
    return titles;
}

// --- Rules without windows ---------------------------------------------------

TEST(MeetingDialogRules, HourMinuteTexts)
{
    // In the refused rows the two numbers are placeholders: the loop below expects the untouched
    // starting values there instead.
    struct Case {
        const char* text;
        bool ok;
        int hours;
        int minutes;
    } cases[] = {
        {"09:00", true, 9, 0},  {"9:05", true, 9, 5},    {"23:59", true, 23, 59}, {" 00:30 ", true, 0, 30},
        {"24:00", false, 0, 0}, {"12:60", false, 0, 0},  {"1230", false, 0, 0},   {"", false, 0, 0},
        {"12:5", false, 0, 0},  {"-1:00", false, 0, 0},  {"ab:cd", false, 0, 0},  {"123:00", false, 0, 0},
        {":30", false, 0, 0},   {"10:30:00", false, 0, 0},
    };
    for (const Case& c : cases) {
        // No case yields -7, so it shows whether the outputs were written. A refused text must
        // leave both alone: for "12:60" the readable 12 may not end up in hours, though only the
        // minutes are out of range.
        int hours = -7;
        int minutes = -7;
        EXPECT_EQ(ReadHourMinute(c.text, hours, minutes), c.ok) << c.text;
        EXPECT_EQ(hours, c.ok ? c.hours : -7) << c.text;
        EXPECT_EQ(minutes, c.ok ? c.minutes : -7) << c.text;
    }
}

// New meetings, recordings and imported copies are told apart in the list
// by one rule: the base title while it is free, else the first free number.
TEST(MeetingDialogRules, FreeTitlesFollowOneRule)
{
    struct Case {
        const char* base;
        std::vector<std::string> listed;
        const char* title;
    } cases[] = {
        {"My Meeting Recording", {}, "My Meeting Recording"},
        {"My Meeting Recording", {"My Meeting Recording"}, "My Meeting Recording 1"},
        {"My Meeting Recording", {"My Meeting Recording", "My Meeting Recording 1"}, "My Meeting Recording 2"},
        // a gap is filled; another title's number does not count
        {"Weekly", {"Weekly", "Weekly 2", "Weekly Recording 1"}, "Weekly 1"},
        {"Weekly", {"Weekly 1"}, "Weekly"},
    };
    // The callback answers whether a title is taken, and the rule asks it about one candidate
    // after another. With "Weekly", "Weekly 2" and "Weekly Recording 1" listed, "Weekly" is taken
    // and "Weekly 1" is free, so the result is "Weekly 1" although a higher number is in use.
    for (const Case& c : cases) {
        const wxString title = FreeMeetingTitle(c.base, [&](const wxString& taken) {
            return std::find(c.listed.begin(), c.listed.end(), taken.utf8_string()) != c.listed.end();
        });
        EXPECT_EQ(title.utf8_string(), c.title) << c.base;
    }
}

// Each row is read in both directions, so the five modes and their pairs of choice and password
// must stay one to one. A mode that shared its pair with another would come back from the controls
// as the wrong one.
TEST(MeetingDialogRules, LoginModeAgainstChoiceAndPasswordBothWays)
{
    struct Case {
        int mode;
        int choice;
        bool password;
    } cases[] = {{0, 0, false}, {1, 0, true}, {2, 1, false}, {3, 2, false}, {4, 1, true}};
    for (const Case& c : cases) {
        const LoginControls controls = LoginControlsForMode(c.mode);
        EXPECT_EQ(controls.choice, c.choice) << c.mode;
        EXPECT_EQ(controls.password, c.password) << c.mode;
        EXPECT_EQ(LoginModeForControls(c.choice, c.password), c.mode) << c.mode;
    }
    // Playback needs no login, so the password switch does not count there.
    EXPECT_EQ(LoginModeForControls(2, true), 3);
}

// Builds a list from type names alone. The position in the call is the index that the label rule
// is asked about, and the list owns the events.
MeetingEventList Events(std::initializer_list<const char*> types)
{
    MeetingEventList list;
    for (const char* type : types) list.push_back(CreateMeetingEvent(type));
    return list;
}

TEST(MeetingDialogRules, LabelSwitchOutsideScreenSharingSpans)
{
    const MeetingEventList events =
        Events({"StartMeeting", "StartScreenSharing", "SendSlide", "PauseScreenSharing", "AddLabel",
                "EndScreenSharing", "AddLabel", "StartScreenSharing", "RaiseHand"});
    // Traced by index: 1 opens a span, so the slide at 2 is fixed. The pause at 3 may switch but
    // does not end the span, so the label at 4 is still fixed. After the end at 5 the label at 6
    // is free again. The span opened at 7 has no end, so it reaches to the end of the list and
    // fixes 8.
    const bool expected[] = {true, true, false, true, false, true, true, true, false};
    for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(IsLabelSwitchable(events, i), expected[i]) << i;
    // An index equal to the size is one past the last event. The rule has to answer for it without
    // reading the list there.
    EXPECT_TRUE(IsLabelSwitchable(events, events.size())) << "an event not in the list";
    // The first event may always switch, even a span's own start.
    EXPECT_TRUE(IsLabelSwitchable(Events({"StartScreenSharing", "AddLabel"}), 0));
    // The same list as above, one event further: the label follows the start of a span that is
    // never closed, so it is fixed.
    EXPECT_FALSE(IsLabelSwitchable(Events({"StartScreenSharing", "AddLabel"}), 1));
}

TEST(MeetingDialogRules, CopiedEventsEqualTheirOriginals)
{
    // The slide sets fields of its own class as well as common ones, and its title holds
    // characters that are special in XML, so a copy that went through text without escaping would
    // show up here.
    auto slide = std::make_unique<SendSlideEvent>();
    slide->title = "Slide & <one>";
    slide->time = 75;
    slide->label = "shown";
    slide->showLabel = true;
    slide->presentFlags = EventHasShowLabel | EventHasSenderId;
    slide->senderId = "u1";
    auto label = std::make_unique<AddLabelEvent>();
    // Contrasts with the slide: here no present flag is set by hand, yet the label still has to
    // reach the copy.
    label->label = "[AddLabel]";  // a display label that is never stored
    MeetingEventList events;
    events.push_back(std::move(slide));
    events.push_back(std::move(label));

    const MeetingEventList copies = CopyMeetingEvents(events);
    ASSERT_EQ(copies.size(), 2u);
    for (size_t i = 0; i < copies.size(); ++i) {
        // Different addresses mean real copies: a change to a copied event cannot reach the
        // original, which matters when an edit is given up.
        EXPECT_NE(copies[i].get(), events[i].get());
        EXPECT_EQ(copies[i]->time, events[i]->time);
        EXPECT_EQ(copies[i]->presentFlags, events[i]->presentFlags);
        EXPECT_EQ(copies[i]->label, events[i]->label);
        EXPECT_EQ(copies[i]->showLabel, events[i]->showLabel);
        EXPECT_EQ(copies[i]->eventId, events[i]->eventId);
        EXPECT_STREQ(copies[i]->GetType(), events[i]->GetType());
    }
    // The loop compares only what the common event type offers. The title belongs to the slide
    // class, so a copy that kept just the common part would pass the loop and fail here. The cast
    // relies on the copy having kept its concrete type, which the loop compares through GetType.
    EXPECT_EQ(static_cast<const SendSlideEvent&>(*copies[0]).title, "Slide & <one>");
}

// --- The dialog ----------------------------------------------------------------

class PropertiesDialogTest : public ::testing::Test {
protected:
    // Sets up a record with a room and an id but opens nothing. Tests change the record first and
    // then call Open, since the controls do not exist before that and take their contents from the
    // record at that moment.
    void SetUp() override
    {
        room.site.SetSiteUrl("http://example.test/room");
        meeting = std::make_unique<NMeetingInfoDlg>(nullptr);
        meeting->room = &room;
        meeting->id = 4321;
        // The folder name carries the id in hexadecimal: 4321 is 0x10e1, which is why the
        // addresses expected further down contain "mt10e1". It has to run after the id is set.
        meeting->SetFolderFromId();
    }

    // Opening the dialog runs the transfer to the controls.
    void Open() { ASSERT_TRUE(meeting->TransferDataToWindow()); }
    // Clicks OK; true when the dialog ended with OK.
    bool ClickOk()
    {
        // The return code outlasts a click. Without the reset, an OK refused after an earlier
        // accepted one on the same dialog would still read wxID_OK and count as accepted.
        meeting->SetReturnCode(0);
        Command(Find<wxWindow>(*meeting, ID_MEETING_OK), wxEVT_BUTTON);
        return meeting->GetReturnCode() == wxID_OK;
    }
    // Looks the control up at each call instead of keeping pointers, because several tests replace
    // the record, and its controls with it, in the middle of a loop.
    template <class T> T* Control(int id) { return Find<T>(*meeting, id); }

    // The order of these members matters. The record holds a plain pointer to the room, and
    // members are destroyed in reverse order, so the record goes first, then the room, then the
    // hosts.
    TestHosts hosts;
    TestMeetingRoom room;
    std::unique_ptr<NMeetingInfoDlg> meeting;
};

// The record's dialog is made at its first opening, over the window the
// record was given, or over none when that window has gone since; Hide of a
// record never opened does nothing.
TEST_F(PropertiesDialogTest, DialogMadeAtTheFirstOpeningOverItsParent)
{
    // Both rounds ask the record for its window before and after Hide, so a Hide that made the
    // dialog just to hide it would be noticed.
    for (bool parentGone : {false, true}) {
        SCOPED_TRACE(parentGone ? "parent gone" : "parent there");
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Main");
        auto record = std::make_unique<NMeetingInfoDlg>(frame, wxID_ANY, "Edit the meeting");
        record->SetMeetingTitle("Weekly");
        EXPECT_FALSE(record->HasWindow());
        EXPECT_FALSE(record->Hide());
        EXPECT_FALSE(record->HasWindow());
        // The frame goes between the making of the record and its first opening. The record must
        // notice this by itself, as a kept raw pointer would now point to freed memory.
        if (parentGone) delete frame;
        ASSERT_TRUE(record->TransferDataToWindow());
        EXPECT_TRUE(record->HasWindow());
        EXPECT_EQ(record->GetParent(), parentGone ? nullptr : frame);
        EXPECT_EQ(Narrow(record->GetTitle()), "Edit the meeting");
        EXPECT_EQ(Narrow(Find<wxTextCtrl>(*record, ID_MEETING_TITLE_FIELD)->GetValue()), "Weekly");
        // The dialog is a child of the frame when the frame still exists, and wxWidgets deletes
        // children with their parent. The record therefore has to go before the frame.
        record.reset();
        if (!parentGone) delete frame;
    }
}

TEST_F(PropertiesDialogTest, LoginModeShowsAndComesBack)
{
    // The columns after the mode say what the controls must show. Registration can be chosen only
    // with login choice 1, which modes 2 and 4 have in common.
    struct Case {
        int mode;
        int selection;
        bool password;
        bool registrationEnabled;
    } cases[] = {{0, 0, false, false}, {1, 0, true, false}, {2, 1, false, true}, {3, 2, false, false},
                 {4, 1, true, true}};
    // The same dialog is opened again for each row, so an opening must replace what the row before
    // left in the controls and not only set what is switched on.
    for (const Case& c : cases) {
        meeting->loginMode = c.mode;
        // The password is given in each mode, also in those that use none. Only so can the check
        // after OK show that modes 0, 2 and 3 clear it.
        meeting->AssignPassword("pw");
        Open();
        EXPECT_EQ(Control<wxRadioBox>(ID_MEETING_LOGIN_CHOICE)->GetSelection(), c.selection) << c.mode;
        EXPECT_EQ(Control<wxCheckBox>(ID_MEETING_PASSWORD_SWITCH)->GetValue(), c.password) << c.mode;
        EXPECT_EQ(Control<wxRadioBox>(ID_MEETING_REGISTRATION_CHOICE)->IsEnabled(), c.registrationEnabled) << c.mode;
        // Minus one is none of the modes, so the value found after OK can only have been worked
        // out from the controls.
        meeting->loginMode = -1;
        ASSERT_TRUE(ClickOk()) << c.mode;
        EXPECT_EQ(meeting->loginMode, c.mode);
        EXPECT_EQ(Narrow(meeting->GetPassword()), c.password ? "pw" : "") << "modes 0, 2 and 3 clear the password";
    }
    // "Login not required" is shown for a pending meeting though it cannot be chosen there.
    EXPECT_FALSE(Control<wxRadioBox>(ID_MEETING_LOGIN_CHOICE)->IsItemEnabled(2));
}

TEST_F(PropertiesDialogTest, LoginChoiceHandlers)
{
    Open();
    auto* choice = Control<wxRadioBox>(ID_MEETING_LOGIN_CHOICE);
    auto* password = Control<wxCheckBox>(ID_MEETING_PASSWORD_SWITCH);
    auto* registration = Control<wxRadioBox>(ID_MEETING_REGISTRATION_CHOICE);
    // SetValue of a wxCheckBox sends no event, so this prepares the state without running a
    // handler. What changes from here on comes from the choices made below.
    password->SetValue(true);
    Choose(choice, 1);
    EXPECT_TRUE(registration->IsEnabled());
    EXPECT_TRUE(password->GetValue());
    Choose(choice, 0);
    EXPECT_FALSE(registration->IsEnabled());
    // Goes back to choice 1 first, because choice 0 has already switched the registration box off.
    // Without this step the check after choice 2 would hold even if its handler did nothing.
    Choose(choice, 1);
    Choose(choice, 2);
    EXPECT_FALSE(registration->IsEnabled());
    EXPECT_FALSE(password->GetValue());
}

TEST_F(PropertiesDialogTest, DeploymentSwitches)
{
    // The first row has no settings object at all and expects each feature to be on: a missing
    // deployment file restricts nothing. The other rows switch features off alone and then
    // together, to show that they do not influence each other.
    struct Case {
        bool init;
        bool canAudio;
        bool canVoip;
        bool canRegister;
    } cases[] = {{false, true, true, true},  {true, true, true, true},  {true, false, true, true},
                 {true, true, false, true},  {true, true, true, false}, {true, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.init << c.canAudio << c.canVoip << c.canRegister);
        hosts.init.reset();
        if (c.init) {
            hosts.init = std::make_unique<InitFile>(wxString());
            hosts.init->canAudio = c.canAudio;
            hosts.init->canVoip = c.canVoip;
            hosts.init->canRegister = c.canRegister;
        }
        // The record is made after the host's settings are in place, and anew for each row, so
        // nothing from the row before can show in the controls.
        meeting = std::make_unique<NMeetingInfoDlg>(nullptr);
        meeting->loginMode = LoginRegistration;
        Open();
        EXPECT_EQ(Control<wxCheckBox>(ID_MEETING_WEBCAST_SWITCH)->IsEnabled(), c.canAudio);
        EXPECT_EQ(Control<wxRadioBox>(ID_MEETING_LOGIN_CHOICE)->IsItemEnabled(1), c.canRegister);
        // The switch, the service and the user id go together: without VoIP in the deployment not
        // even the switch can be used, so the two fields cannot be enabled through it.
        for (int id : {ID_MEETING_VOIP_SWITCH, ID_MEETING_VOIP_SERVICE, ID_MEETING_VOIP_USER_ID})
            EXPECT_EQ(Control<wxWindow>(id)->IsEnabled(), c.canVoip) << id;
    }
}

TEST_F(PropertiesDialogTest, PendingAgainstRecordedPages)
{
    struct Case {
        int status;
        std::vector<std::string> pages;
        bool scheduleEnabled;
        bool playbackChoice;
    } cases[] = {
        {MeetingPending, {"Info", "Schedule", "Voice", "Login"}, true, false},
        {MeetingRecorded, {"Info", "Schedule", "Voice", "Login", "Playback"}, false, true},
    };
    for (const Case& c : cases) {
        meeting = std::make_unique<NMeetingInfoDlg>(nullptr);
        meeting->status = c.status;
        // The meeting counts as scheduled in both rows. The schedule panel of the recording is
        // then disabled because of the status and not because there is no schedule.
        meeting->scheduled = true;
        // The first GetValue gives a wxLongLong with the milliseconds since the epoch, the second
        // the plain integer that the record stores. The constructor takes local time, so the
        // controls show 14:30 in whatever time zone the test runs.
        meeting->start = wxDateTime(6, wxDateTime::May, 2030, 14, 30).GetValue().GetValue();
        Open();
        EXPECT_EQ(PageTitles(*meeting), c.pages) << c.status;
        EXPECT_EQ(Control<wxWindow>(ID_MEETING_SCHEDULE_PAGE)->IsEnabled(), c.scheduleEnabled);
        EXPECT_EQ(Control<wxWindow>(ID_MEETING_VOICE_PAGE)->IsEnabled(), c.scheduleEnabled);
        EXPECT_EQ(Control<wxWindow>(ID_MEETING_SCHEDULE_PANEL)->IsEnabled(), c.scheduleEnabled);
        EXPECT_EQ(Control<wxRadioBox>(ID_MEETING_LOGIN_CHOICE)->IsItemEnabled(2), c.playbackChoice);
        // A second opening changes nothing.
        Open();
        EXPECT_EQ(PageTitles(*meeting), c.pages) << c.status;
    }
}

TEST_F(PropertiesDialogTest, OpeningShowsTheRecord)
{
    meeting->SetMeetingTitle("Review");
    meeting->scheduled = true;
    meeting->start = wxDateTime(6, wxDateTime::May, 2030, 14, 30).GetValue().GetValue();
    // Durations are milliseconds as well: 90 * 60 * 1000 is 5,400,000, shown as "01:30".
    meeting->duration = 90 * 60 * 1000;
    meeting->telephoneOn = false;
    // A room keeps a record per meeting: the controls wait for the first opening.
    EXPECT_EQ(meeting->FindWindow(ID_MEETING_TITLE_FIELD), nullptr);
    Open();
    EXPECT_EQ(Narrow(Control<wxTextCtrl>(ID_MEETING_URL_FIELD)->GetValue()),
              "http://example.test/room/nlogin.php?id=4321");
    EXPECT_EQ(Narrow(Control<wxTextCtrl>(ID_MEETING_ID_FIELD)->GetValue()), "4321");
    EXPECT_EQ(Narrow(Control<wxTextCtrl>(ID_MEETING_TITLE_FIELD)->GetValue()), "Review");
    EXPECT_EQ(Narrow(Control<wxComboBox>(ID_MEETING_START_TIME)->GetValue()), "14:30");
    EXPECT_EQ(Narrow(Control<wxComboBox>(ID_MEETING_DURATION)->GetValue()), "01:30");
    // The "%x" form depends on the locale, so the expected text is formatted in the same way
    // instead of being written out.
    EXPECT_EQ(Control<wxTextCtrl>(ID_MEETING_START_DATE)->GetValue(), wxDateTime(6, wxDateTime::May, 2030).Format("%x"));
    EXPECT_FALSE(Control<wxTextCtrl>(ID_MEETING_PHONE_FIELD)->IsEnabled());

    auto* times = Control<wxComboBox>(ID_MEETING_START_TIME);
    // Half-hour steps through a whole day give 48 entries, and the list begins at 06:00, not at
    // midnight. Entry 36 lies 18 hours later and so is 00:00, and entry 47 lies 23.5 hours later
    // and so is 05:30.
    ASSERT_EQ(times->GetCount(), 48u);
    EXPECT_EQ(Narrow(times->GetString(0)), "06:00");
    EXPECT_EQ(Narrow(times->GetString(36)), "00:00");
    EXPECT_EQ(Narrow(times->GetString(47)), "05:30");
    auto* durations = Control<wxComboBox>(ID_MEETING_DURATION);
    // Half-hour steps again, but without a zero duration: entry i is (i + 1) * 30 minutes, so
    // entry 15 is 480 minutes or "08:00".
    ASSERT_EQ(durations->GetCount(), 16u);
    EXPECT_EQ(Narrow(durations->GetString(0)), "00:30");
    EXPECT_EQ(Narrow(durations->GetString(15)), "08:00");

    // Unscheduled: the panel goes off and keeps its texts.
    meeting->scheduled = false;
    Open();
    EXPECT_FALSE(Control<wxWindow>(ID_MEETING_SCHEDULE_PANEL)->IsEnabled());
    EXPECT_EQ(Narrow(Control<wxComboBox>(ID_MEETING_START_TIME)->GetValue()), "14:30");
    // Here the handler of the switch has to enable the panel, since no opening follows that could
    // do it.
    Tick(Control<wxCheckBox>(ID_MEETING_SCHEDULED_SWITCH), true);
    EXPECT_TRUE(Control<wxWindow>(ID_MEETING_SCHEDULE_PANEL)->IsEnabled());
}

// Holds a key down on the X display (xdotool) while it lives.
class HeldKey {
public:
    explicit HeldKey(const char* key) : key_(key)
    {
        EXPECT_EQ(RunCommand({"xdotool", "keydown", key_}), 0);
        // The key press reaches the display through another program. The short wait gives the
        // server time to take it in before the key state is asked for.
        wxMilliSleep(50);
    }
    // The release is tied to the scope so that it also happens when a failed ASSERT leaves the
    // test early. Otherwise later openings on this display would find Control held and insert the
    // HTML page.
    ~HeldKey() { RunCommand({"xdotool", "keyup", key_}); }

private:
    // Only the pointer is kept and it is used again in the destructor, so the name has to outlive
    // the object. The callers pass literals.
    const char* key_;
};

TEST_F(PropertiesDialogTest, CtrlAtOpeningInsertsTheHtmlPageOnce)
{
    meeting->status = MeetingRecorded;
    // The room's site is not there: its event list is asked for once, and
    // the failure said once.
    testsupport::ErrorCapture errors;
    Open();
    ASSERT_EQ(errors.errors.size(), 1u);
    // With position 0 as its start, rfind finds the text only at the very beginning, so this is a
    // prefix check. The rest of the message is left open.
    EXPECT_EQ(Narrow(errors.errors[0]).rfind("Couldn't connect to the site 'http://example.test/room", 0), 0u)
        << Narrow(errors.errors[0]);
    EXPECT_EQ(PageTitles(*meeting), (std::vector<std::string>{"Info", "Schedule", "Voice", "Login", "Playback"}));
    {
        HeldKey ctrl("Control_L");
        ASSERT_TRUE(wxGetKeyState(WXK_CONTROL)) << "the display does not report the held key";
        // Opened twice on purpose with the key still down: the second opening must find the page
        // already there and not insert another.
        Open();
        Open();
    }
    // Two more openings of the recording have passed by now. The count of one shows that a failed
    // request for the event list is not repeated, so the user does not see the box at each
    // opening.
    EXPECT_EQ(errors.errors.size(), 1u);
    // HTML goes in before Playback and not at the end, so Playback stays the last page of a
    // recording.
    const std::vector<std::string> withHtml{"Info", "Schedule", "Voice", "Login", "HTML", "Playback"};
    EXPECT_EQ(PageTitles(*meeting), withHtml);
    Open();
    EXPECT_EQ(PageTitles(*meeting), withHtml) << "an opening without Ctrl keeps the page";

    // A meeting that is no recording: HTML at its place, Playback gone once.
    meeting = std::make_unique<NMeetingInfoDlg>(nullptr);
    {
        HeldKey ctrl("Control_L");
        Open();
    }
    EXPECT_EQ(PageTitles(*meeting), (std::vector<std::string>{"Info", "Schedule", "Voice", "Login", "HTML"}));
    Open();
    EXPECT_EQ(PageTitles(*meeting), (std::vector<std::string>{"Info", "Schedule", "Voice", "Login", "HTML"}));
}

TEST_F(PropertiesDialogTest, RefusedOkKeepsTheRecordAsItWas)
{
    // Each row has exactly one thing wrong: the password rows carry valid times, and the time rows
    // use no password. The expected message thus names the one rule that refused the OK.
    struct Case {
        const char* name;
        int choice;
        bool password;
        const char* start;
        const char* duration;
        const char* message;
    } cases[] = {
        {"user name and password", 0, true, "10:00", "01:00", "Password cannot be empty"},
        {"registration and password", 1, true, "10:00", "01:00", "Password cannot be empty"},
        {"start", 0, false, "25:00", "01:00", "The start time '25:00' is not a time of day in the form HH:MM."},
        {"start text", 0, false, "ten", "01:00", "The start time 'ten' is not a time of day in the form HH:MM."},
        {"duration", 0, false, "10:00", "1h", "The duration '1h' is not hours and minutes in the form HH:MM."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        meeting = std::make_unique<NMeetingInfoDlg>(nullptr);
        meeting->SetMeetingTitle("Old");
        meeting->scheduled = true;
        meeting->start = wxDateTime(6, wxDateTime::May, 2030, 9, 0).GetValue().GetValue();
        meeting->duration = 3600 * 1000;
        // A changed start would normally turn a stopped meeting into a pending one. Starting from
        // "stopped" therefore shows that a refused OK does not get as far as that step.
        meeting->status = MeetingStopped;
        Open();
        // The new title is valid in each row. It must not be taken over all the same: the checks
        // have to come before the first write to the record, or a refused OK would leave it half
        // changed.
        Control<wxTextCtrl>(ID_MEETING_TITLE_FIELD)->SetValue("New");
        Choose(Control<wxRadioBox>(ID_MEETING_LOGIN_CHOICE), c.choice);
        Control<wxCheckBox>(ID_MEETING_PASSWORD_SWITCH)->SetValue(c.password);
        Control<wxComboBox>(ID_MEETING_START_TIME)->SetValue(c.start);
        Control<wxComboBox>(ID_MEETING_DURATION)->SetValue(c.duration);
        MessageCapture log;
        EXPECT_FALSE(ClickOk());
        // Comparing the whole list also demands that the box appears once and that no second
        // message follows it.
        EXPECT_EQ(log.texts, std::vector<std::string>{c.message});
        EXPECT_EQ(Narrow(meeting->GetMeetingTitle()), "Old");
        EXPECT_EQ(meeting->loginMode, LoginNameOnly);
        EXPECT_EQ(meeting->start, wxDateTime(6, wxDateTime::May, 2030, 9, 0).GetValue().GetValue());
        EXPECT_EQ(meeting->status, MeetingStopped);
        // Cancel afterwards leaves it so.
        Command(Control<wxWindow>(ID_MEETING_CANCEL), wxEVT_BUTTON);
        EXPECT_EQ(meeting->GetReturnCode(), wxID_CANCEL);
        EXPECT_EQ(Narrow(meeting->GetMeetingTitle()), "Old");
    }
}

TEST_F(PropertiesDialogTest, ChangedStartRearmsTheTimerAndOtherChangesDoNot)
{
    // Tomorrow keeps the start in the future at whatever hour the test runs. A fixed hour today
    // could already be over, and no timer could be expected for it.
    const wxDateTime tomorrow = wxDateTime::Today() + wxDateSpan::Day();
    meeting->scheduled = true;
    // SetHour changes the object it is called on, so it works on a copy here. "tomorrow" itself
    // stays at midnight for the calculations below.
    meeting->start = wxDateTime(tomorrow).SetHour(9).GetValue().GetValue();
    meeting->duration = 3600 * 1000;
    meeting->status = MeetingStopped;

    // Only the description changes: status and timer stay.
    Open();
    Control<wxTextCtrl>(ID_MEETING_DESCRIPTION_FIELD)->SetValue("new words");
    ASSERT_TRUE(ClickOk());
    EXPECT_EQ(meeting->status, MeetingStopped);
    // No timer has been armed so far, and an OK without a new start must not arm one.
    EXPECT_FALSE(meeting->startTimer);
    EXPECT_EQ(Narrow(meeting->GetDescription()), "new words");

    // The start time changes: pending, timer 60001 armed for it.
    Open();
    Control<wxComboBox>(ID_MEETING_START_TIME)->SetValue("10:30");
    Control<wxComboBox>(ID_MEETING_DURATION)->SetValue("02:30");
    ASSERT_TRUE(ClickOk());
    EXPECT_EQ(meeting->start, wxDateTime(tomorrow).SetHour(10).SetMinute(30).GetValue().GetValue());
    // "02:30" is 150 minutes, that is 9,000,000 milliseconds.
    EXPECT_EQ(meeting->duration, 150LL * 60 * 1000);
    EXPECT_EQ(meeting->status, MeetingPending);
    ASSERT_TRUE(meeting->startTimer);
    EXPECT_EQ(meeting->startTimer->GetId(), kMeetingStartTimerId);
    EXPECT_TRUE(meeting->startTimer->IsRunning());

    // The calendar picks another day.
    Open();
    // The cast goes to the common base class because wxWidgets may use a native or a generic
    // calendar depending on the platform, and both derive from it.
    auto* calendar = dynamic_cast<wxCalendarCtrlBase*>(meeting->FindWindow(ID_MEETING_CALENDAR));
    ASSERT_TRUE(calendar);
    calendar->SetDate(wxDateTime(tomorrow) + wxDateSpan::Day());
    // SetDate does not send the selection event that a user's click would cause, so the event is
    // built and sent by hand to run the handler that fills the date field.
    wxCalendarEvent changed(calendar, calendar->GetDate(), wxEVT_CALENDAR_SEL_CHANGED);
    calendar->GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(Control<wxTextCtrl>(ID_MEETING_START_DATE)->GetValue(), calendar->GetDate().Format("%x"));
    ASSERT_TRUE(ClickOk());
    // The calendar supplies only the day. The time of day comes from the time field, so the 10:30
    // of the step before must survive the change.
    EXPECT_EQ(meeting->start,
              (wxDateTime(tomorrow) + wxDateSpan::Day()).SetHour(10).SetMinute(30).GetValue().GetValue());
}

// The calendar file read with python3-icalendar: one line per event.
const char kCalendarReader[] = R"(
import sys, icalendar
for event in icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read()).walk('VEVENT'):
    print(repr((str(event['SUMMARY']), event.decoded('DTSTART').strftime('%Y-%m-%d %H:%M'),
                int(event.decoded('DURATION').total_seconds() // 60), str(event['DESCRIPTION']))))
)";

// Sends the calendar data to a folder of its own and reads the file back with an independent
// iCalendar library. Comparing raw text could repeat a mistake of the writer, while a parser shows
// whether the escaping really works.
class PropertiesCalendarTest : public PropertiesDialogTest {
protected:
    void SetUp() override
    {
        PropertiesDialogTest::SetUp();
        const char* path = std::getenv("PATH");
        // The run-time folder goes first so that programs in it are found before installed ones of
        // the same name. The old path stays behind it, as other commands are still needed.
        env.Set("PATH", RuntimeDir() + ":" + (path ? path : "/usr/bin:/bin"));
        env.Set("XDG_DATA_HOME", data.Path());
        WriteBytes(data.File("read.py"), kCalendarReader);
    }
    // Tells two kinds of nothing apart: "(no file)" when no calendar was ever written, and an
    // empty text when the file is there but holds no event.
    std::string Entries()
    {
        const std::string calendar = data.Path() + "/plandrix/calendar.ics";
        if (!FileExists(calendar)) return "(no file)";
        std::string output;
        EXPECT_EQ(RunCommand({"/usr/bin/python3", data.File("read.py"), calendar}, &output), 0) << output;
        return output;
    }

    TempDir data;
    EnvGuard env;
};

TEST_F(PropertiesCalendarTest, EntryAddedRemadeAndRemoved)
{
    // Each title is awkward in an iCalendar file: comma and semicolon are separators there, a raw
    // line break would end the property, and "END:VEVENT" is the text that closes an event.
    const std::string titles[] = {"Plan, A; B", "Two\nlines", "END:VEVENT"};
    for (const std::string& title : titles) {
        SCOPED_TRACE(title);
        meeting = std::make_unique<NMeetingInfoDlg>(nullptr);
        meeting->room = &room;
        meeting->id = 4321;
        meeting->SetMeetingTitle(wxString::FromUTF8(title));
        meeting->SetPhone("+1 555");
        meeting->start = wxDateTime(6, wxDateTime::May, 2030, 9, 0).GetValue().GetValue();
        meeting->duration = 3600 * 1000;
        const std::string shown = "'" + title + "' has been added to your calendar";
        Open();
        {
            MessageCapture log;
            Tick(Control<wxCheckBox>(ID_MEETING_SCHEDULED_SWITCH), true);
            Control<wxCheckBox>(ID_MEETING_CALENDAR_SWITCH)->SetValue(true);
            Control<wxComboBox>(ID_MEETING_START_TIME)->SetValue("14:30");
            Control<wxComboBox>(ID_MEETING_DURATION)->SetValue("01:30");
            ASSERT_TRUE(ClickOk());
            EXPECT_EQ(log.texts, std::vector<std::string>{shown});
        }
        const std::string url = "http://example.test/room/nlogin.php?id=4321";
        // The date is taken from the record after OK, so the test does not fix it. Only the time
        // of day is pinned, in the next check.
        const std::string start = meeting->GetStartDateTime().Format("%Y-%m-%d %H:%M").utf8_string();
        // The date takes ten characters and the space one, so the time begins at position 11.
        EXPECT_EQ(start.substr(11), "14:30");
        // Builds the line that the Python reader prints: the repr of a tuple of title, start,
        // minutes and description. In a repr a line break appears as a backslash and an "n", which
        // is why the title with two lines is written out separately and the description holds
        // doubled backslashes. The 90 is "01:30" in minutes.
        const auto entry = [&](const std::string& description) {
            std::string line = "(" + std::string(title.find('\n') != std::string::npos ? "'Two\\nlines'" : "'" + title + "'") +
                               ", '" + start + "', 90, 'URL for Attendees: " + url +
                               "\\nTelephone:+1 555\\nAccess Code:\\nDescription: " + description + "')\n";
            return line;
        };
        // The comparison covers the whole output, so a second or left-over event would fail it
        // too.
        EXPECT_EQ(Entries(), entry(""));

        // A new description: the one entry is made again, the notice shown once.
        Open();
        // The same awkward characters as in the titles, now in the description, which stands among
        // other lines in the entry.
        Control<wxTextCtrl>(ID_MEETING_DESCRIPTION_FIELD)->SetValue("agenda; items, END:VEVENT");
        {
            MessageCapture log;
            ASSERT_TRUE(ClickOk());
            EXPECT_EQ(log.texts, std::vector<std::string>{shown});
        }
        EXPECT_EQ(Entries(), entry("agenda; items, END:VEVENT"));

        // Nothing changed: nothing done.
        Open();
        {
            MessageCapture log;
            ASSERT_TRUE(ClickOk());
            EXPECT_TRUE(log.texts.empty());
        }
        EXPECT_EQ(Entries(), entry("agenda; items, END:VEVENT"));

        // Unscheduled: removed, the switch kept as it shows.
        Open();
        Tick(Control<wxCheckBox>(ID_MEETING_SCHEDULED_SWITCH), false);
        {
            MessageCapture log;
            ASSERT_TRUE(ClickOk());
            EXPECT_EQ(log.texts, std::vector<std::string>{"'" + title + "' has been removed from your calendar"});
        }
        // Empty and not "(no file)": the event is gone but the calendar file itself stays.
        EXPECT_EQ(Entries(), "");
        EXPECT_TRUE(meeting->addToCalendar);
    }
}

TEST_F(PropertiesDialogTest, VoiceProposalsFillOnlyEmptyFields)
{
    // The first columns are what the host proposes and what the record already holds, the last two
    // what the fields must show. A proposal is made for each field on its own, so a typed phone
    // still gets the proposed code and the other way round.
    struct Case {
        const char* name;
        const char* conferencePhone;
        const char* typedPhone;
        const char* typedCode;
        const char* phone;
        const char* code;
    } cases[] = {
        {"conference number", "+1 800 100", "", "", "+1 800 100", "7788"},
        {"profile phone", "", "", "", "+49 30 1", ""},
        {"typed phone kept", "+1 800 100", "+44 20", "", "+44 20", "7788"},
        {"typed code kept", "+1 800 100", "", "11", "+1 800 100", "11"},
        {"both kept", "+1 800 100", "+44 20", "11", "+44 20", "11"},
    };
    // The code is on offer in each row, but the "profile phone" row expects none: the code belongs
    // to the conference number and is not proposed with another phone.
    hosts.conferenceCode = "7788";
    hosts.profilePhone = "+49 30 1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hosts.conferencePhone = c.conferencePhone;
        meeting->telephoneOn = false;
        meeting->SetPhone(c.typedPhone);
        meeting->SetAccessCode(c.typedCode);
        Open();
        auto* phone = Control<wxTextCtrl>(ID_MEETING_PHONE_FIELD);
        auto* code = Control<wxTextCtrl>(ID_MEETING_ATTENDEE_CODE);
        // The opening alone fills nothing: the proposals come when the switch is turned on, so the
        // telephone is off in the record beforehand.
        Tick(Control<wxCheckBox>(ID_MEETING_TELEPHONE_SWITCH), true);
        EXPECT_EQ(Narrow(phone->GetValue()), c.phone);
        EXPECT_EQ(Narrow(code->GetValue()), c.code);
        EXPECT_TRUE(phone->IsEnabled());
        Tick(Control<wxCheckBox>(ID_MEETING_TELEPHONE_SWITCH), false);
        EXPECT_FALSE(phone->IsEnabled());
        EXPECT_FALSE(code->IsEnabled());
        EXPECT_EQ(Narrow(phone->GetValue()), c.phone) << "switching off clears nothing";
    }

    hosts.profileVoipService = "sip";
    hosts.profileVoipId = "ann@sip";
    struct VoipCase {
        const char* service;
        const char* id;
        const char* shownService;
        const char* shownId;
    } voipCases[] = {{"", "", "sip", "ann@sip"}, {"Skype", "", "Skype", "ann@sip"}, {"", "me", "sip", "me"}};
    // The same rule for VoIP. With "Skype" typed and no id, the service stays and only the id
    // comes from the profile, even though the profile's id was meant for its own service.
    for (const VoipCase& c : voipCases) {
        meeting->voipOn = false;
        meeting->SetVoIPService(c.service);
        meeting->SetVoIPUserID(c.id);
        Open();
        Tick(Control<wxCheckBox>(ID_MEETING_VOIP_SWITCH), true);
        EXPECT_EQ(Narrow(Control<wxComboBox>(ID_MEETING_VOIP_SERVICE)->GetValue()), c.shownService);
        EXPECT_EQ(Narrow(Control<wxTextCtrl>(ID_MEETING_VOIP_USER_ID)->GetValue()), c.shownId);
        EXPECT_TRUE(Control<wxWindow>(ID_MEETING_VOIP_USER_ID)->IsEnabled());
        Tick(Control<wxCheckBox>(ID_MEETING_VOIP_SWITCH), false);
        EXPECT_FALSE(Control<wxWindow>(ID_MEETING_VOIP_SERVICE)->IsEnabled());
    }
}

TEST_F(PropertiesDialogTest, OneClickUrlFollowsTheLoginControls)
{
    room.phpExt = "php";
    Open();
    Choose(Control<wxRadioBox>(ID_MEETING_LOGIN_CHOICE), 1);
    // The password is only set in the controls and never confirmed with OK, so the address has to
    // be put together from what the dialog shows at the moment.
    Control<wxCheckBox>(ID_MEETING_PASSWORD_SWITCH)->SetValue(true);
    Control<wxTextCtrl>(ID_MEETING_PASSWORD_FIELD)->SetValue("a&b#c");
    ScriptedDialogs dialogs({[](wxDialog& dialog) {
        auto* text = dynamic_cast<wxTextEntryDialog*>(&dialog);
        // EXPECT with a separate test instead of ASSERT: an ASSERT returns without a value and
        // cannot be used in a function that has to return an answer.
        EXPECT_TRUE(text);
        if (text) {
            // The password is percent-encoded: "&" becomes %26 and "#" becomes %23. Left as they
            // are, the first would begin a new parameter and the second would cut off the rest of
            // the address as a fragment.
            EXPECT_EQ(Narrow(text->GetValue()),
                      "http://example.test/room/nmeetings/mt10e1/dravo.php?email=EMAIL&pass=a%26b%23c");
        }
        return wxID_OK;
    }});
    Command(Control<wxWindow>(ID_MEETING_ONE_CLICK_URL), wxEVT_BUTTON);
    EXPECT_EQ(dialogs.titles, std::vector<std::string>{"One-Click URL"});
    EXPECT_EQ(meeting->GetPassword(), "") << "nothing is taken over";
}

class StartTimerTest : public PropertiesDialogTest {
protected:
    void SetUp() override
    {
        PropertiesDialogTest::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "main");
        frame->Show();
        hosts.mainWindow = frame;
        meeting->SetMeetingTitle("Weekly");
        // One hour ahead is far enough that the real timer does not run out during a test. The
        // tests deliver its event themselves through Fire.
        meeting->start = (wxDateTime::Now() + wxTimeSpan::Hour()).GetValue().GetValue();
        meeting->ScheduleStart(true);
        ASSERT_TRUE(meeting->startTimer);
    }
    void TearDown() override
    {
        // The host's pointer is cleared before the frame goes, so nothing can reach the window
        // through it afterwards.
        hosts.mainWindow = nullptr;
        frame->Destroy();
    }
    void Fire()
    {
        // The event is built from the record's real timer and so carries its id, which the handler
        // is bound to. It is handled at once, without waiting and without an event loop.
        wxTimerEvent event(*meeting->startTimer);
        meeting->ProcessWindowEvent(event);
    }
    wxFrame* frame = nullptr;
};

TEST_F(StartTimerTest, NothingWhileAMeetingRuns)
{
    ForbidDialogs none;
    hosts.meetingRunning = true;
    // Sending the event by hand does not stop the timer as a real expiry of a one-shot timer
    // would. It is stopped first, so that a running timer after Fire can only mean that the
    // handler armed it again.
    meeting->startTimer->Stop();
    Fire();
    EXPECT_TRUE(hosts.started.empty());
    EXPECT_FALSE(meeting->startTimer->IsRunning()) << "not armed again";
}

TEST_F(StartTimerTest, AskedOnceTheMainWindowIsFree)
{
    hosts.busy = true;
    meeting->startTimer->Stop();
    {
        ForbidDialogs none;
        Fire();
    }
    // A busy main window only puts the question off, unlike a running meeting, which drops it.
    EXPECT_TRUE(meeting->startTimer->IsRunning()) << "asks again later";
    meeting->startTimer->Stop();
    hosts.busy = false;
    // The answers are used in order: No at the first Fire, which starts nothing, then Yes at the
    // second.
    ScriptedDialogs dialogs({ScriptedDialogs::Answer(wxID_NO), ScriptedDialogs::Answer(wxID_YES)});
    Fire();
    EXPECT_TRUE(hosts.started.empty());
    // Minimised on purpose, to see that a Yes brings the main window back before the meeting
    // starts in it.
    frame->Iconize(true);
    Fire();
    EXPECT_EQ(dialogs.titles, (std::vector<std::string>{MessageBoxTitle().utf8_string(), MessageBoxTitle().utf8_string()}));
    EXPECT_EQ(dialogs.messages[0], "'Weekly' is scheduled to start. Do you want to start it now?");
    EXPECT_EQ(hosts.started, std::vector<NMeetingInfoDlg*>{meeting.get()});
    EXPECT_FALSE(frame->IsIconized());
    EXPECT_FALSE(meeting->startTimer->IsRunning());
}

TEST_F(PropertiesDialogTest, ViewWebPageWritesAFreshFileInThePrivateFolder)
{
    TempDir dir;
    EnvGuard env;
    // The XDG rules ask for a run-time directory that only its owner can enter, so the mode is set
    // explicitly instead of being left to the umask.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0700), 0);
    env.Set("XDG_RUNTIME_DIR", dir.Path());
    const std::string bin = dir.File("bin");
    mkdir(bin.c_str(), 0755);
    const std::string record = dir.File("record");
    // Stands in for the desktop's opener: it appends its first argument as one line to the record
    // file, so each opening can be counted and read back later.
    WriteBytes(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record + "'\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    env.Set("PATH", bin + ":" + std::getenv("PATH"));

    // A link planted where the page goes must not lead the write elsewhere.
    const std::string folder = dir.File("dravo_tmp");
    mkdir(folder.c_str(), 0700);
    const std::string victim = dir.File("victim");
    WriteBytes(victim, "keep");
    ASSERT_EQ(symlink(victim.c_str(), (folder + "/viewer.html").c_str()), 0);

    // The embed template is read from the program's folder.
    Open();
    {
        ShippedFolder program(SourceDir());
        LogCapture errors;
        Command(Control<wxWindow>(ID_MEETING_VIEW_WEB_PAGE), wxEVT_BUTTON);
        // This button fills the embed field but opens nothing, which is why the record below must
        // still hold a single line after both buttons.
        Command(Control<wxWindow>(ID_MEETING_SHOW_HTML), wxEVT_BUTTON);
        EXPECT_TRUE(errors.Errors().empty());
    }
    EXPECT_EQ(ReadBytes(victim), "keep");
    struct stat info {};
    // lstat looks at the entry itself. stat would follow a link and report on the file it leads
    // to, so a link left in place would pass as a regular file.
    ASSERT_EQ(lstat((folder + "/viewer.html").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string page = ReadBytes(folder + "/viewer.html");
    EXPECT_NE(page.find("http://example.test/room/dravo.swf?VarsFile=http://example.test/room/nmeetings/mt10e1/"
                        "nparams.inf"),
              std::string::npos)
        << page;
    // The stand-in opener makes its record before it writes the line.
    const auto lines = [&] {
        const std::string text = ReadBytes(record);
        return std::count(text.begin(), text.end(), '\n');
    };
    // The opener is a process of its own and may still be running when the click returns, so the
    // test waits for a complete line and not just for the file.
    WaitForReport([&] { return lines() >= 1; });
    EXPECT_EQ(ReadBytes(record), folder + "/viewer.html\n");
    EXPECT_EQ(Narrow(Control<wxTextCtrl>(ID_MEETING_EMBED_FIELD)->GetValue()), page);

    // Help and a left click on the meeting's address open them the same way.
    unlink(record.c_str());
    Command(Control<wxWindow>(ID_MEETING_HELP), wxEVT_BUTTON);
    auto* url = Control<wxTextCtrl>(ID_MEETING_URL_FIELD);
    // The text control reports mouse movement over the address as a URL event too. It is sent
    // before the click to show that only the click opens something: an opening by movement would
    // add a line to the record.
    wxTextUrlEvent moved(ID_MEETING_URL_FIELD, wxMouseEvent(wxEVT_MOTION), 0, url->GetLastPosition());
    url->GetEventHandler()->ProcessEvent(moved);
    wxTextUrlEvent clicked(ID_MEETING_URL_FIELD, wxMouseEvent(wxEVT_LEFT_DOWN), 0, url->GetLastPosition());
    url->GetEventHandler()->ProcessEvent(clicked);
    WaitForReport([&] { return lines() >= 2; });
    std::vector<std::string> opened;
    std::istringstream text(ReadBytes(record));
    for (std::string line; std::getline(text, line);) opened.push_back(line);
    // The two openers run side by side and may write in either order, so the lines are sorted
    // before the comparison.
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.test/room/nlogin.php?id=4321",
                                                "http://help.test/?topic=EditMeeting"}));
}

// --- The edit-event dialog -----------------------------------------------------------

class EditEventDialogTest : public ::testing::Test {
protected:
    EditEventDialogTest() : dialog(nullptr, 11700, "Edit Event", wxDefaultPosition, wxSize(400, 300)) {}
    wxTextCtrl* Field(int id) { return Find<wxTextCtrl>(dialog, id); }
    // Replaces the three time parts only. The label and the bounds stay as the last SetTimeCode
    // and transfer left them.
    void Enter(const char* hours, const char* minutes, const char* seconds)
    {
        Field(ID_EDIT_EVENT_HOURS)->SetValue(hours);
        Field(ID_EDIT_EVENT_MINUTES)->SetValue(minutes);
        Field(ID_EDIT_EVENT_SECONDS)->SetValue(seconds);
    }
    NEditEventDlg dialog;
};

TEST_F(EditEventDialogTest, FieldsFromTheTimeCode)
{
    // 3725 seconds are 1 * 3600 + 2 * 60 + 5, and the fields show the parts without leading zeros.
    dialog.SetTimeCode(wxTimeSpan::Seconds(3725), wxTimeSpan::Seconds(0), wxTimeSpan::Hours(2), true);
    dialog.SetEventLabel("Intro");
    ASSERT_TRUE(dialog.TransferDataToWindow());
    EXPECT_EQ(Field(ID_EDIT_EVENT_HOURS)->GetValue(), "1");
    EXPECT_EQ(Field(ID_EDIT_EVENT_MINUTES)->GetValue(), "2");
    EXPECT_EQ(Field(ID_EDIT_EVENT_SECONDS)->GetValue(), "5");
    EXPECT_EQ(Field(ID_EDIT_EVENT_LABEL)->GetValue(), "Intro");
    EXPECT_TRUE(Field(ID_EDIT_EVENT_HOURS)->IsEnabled());
    // At most two characters a field.
    Field(ID_EDIT_EVENT_HOURS)->SetValue("");
    // Three characters are written into a field for two. The check below allows the field to cut
    // the text or to refuse it, so it asks only for the length.
    Field(ID_EDIT_EVENT_HOURS)->WriteText("100");
    EXPECT_LE(Field(ID_EDIT_EVENT_HOURS)->GetValue().length(), 2u);
    Field(ID_EDIT_EVENT_HOURS)->SetValue("");
    Field(ID_EDIT_EVENT_HOURS)->WriteText("12");
    EXPECT_EQ(Field(ID_EDIT_EVENT_HOURS)->GetValue(), "12");

    // With the last argument false the time is fixed: the time fields are disabled, while the
    // label can still be edited.
    dialog.SetTimeCode(wxTimeSpan::Seconds(60), wxTimeSpan::Seconds(60), wxTimeSpan::Seconds(60), false);
    ASSERT_TRUE(dialog.TransferDataToWindow());
    EXPECT_FALSE(Field(ID_EDIT_EVENT_SECONDS)->IsEnabled());
    EXPECT_TRUE(Field(ID_EDIT_EVENT_LABEL)->IsEnabled());
}

TEST_F(EditEventDialogTest, TimeCodeChecks)
{
    // The bounds are one and two minutes, so 60 and 120 seconds are the first and last values
    // accepted, and 59 and 121 fall just outside. The sum decides, not the single parts: "90"
    // seconds with zero minutes makes 90 and is accepted.
    struct Case {
        const char* hours;
        const char* minutes;
        const char* seconds;
        const char* message;  // empty: accepted
        long long accepted;
    } cases[] = {
        {"0", "1", "0", "", 60},
        {"0", "2", "0", "", 120},
        {"0", "1", "30", "", 90},
        {"0", "0", "90", "", 90},  // parts are not checked on their own
        {"0", "2", "1", "Time code must be between 00:01:00 and 00:02:00.", 0},
        {"0", "0", "59", "Time code must be between 00:01:00 and 00:02:00.", 0},
        {"0", "1", "", "Invalid time code entered.", 0},
        {"0", "x", "0", "Invalid time code entered.", 0},
        {"0", "1 ", "0", "Invalid time code entered.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hours << ":" << c.minutes << ":" << c.seconds);
        // The starting time of 75 seconds lies within the bounds but equals none of the accepted
        // results, so an accepted row must have taken the typed time.
        dialog.SetTimeCode(wxTimeSpan::Seconds(75), wxTimeSpan::Minutes(1), wxTimeSpan::Minutes(2), true);
        ASSERT_TRUE(dialog.TransferDataToWindow());
        Enter(c.hours, c.minutes, c.seconds);
        ScriptedDialogs boxes;
        // An answer is queued only where a box is expected.
        if (*c.message) boxes.Add(ScriptedDialogs::Answer(wxID_OK));
        const bool ok = dialog.TransferDataFromWindow();
        EXPECT_EQ(ok, *c.message == 0);
        if (*c.message) {
            EXPECT_EQ(boxes.messages, std::vector<std::string>{c.message});
            EXPECT_EQ(boxes.titles, std::vector<std::string>{MessageBoxTitle().utf8_string()});
        } else {
            wxTimeSpan time;
            ASSERT_TRUE(dialog.GetTimeCode(time));
            EXPECT_EQ(time.GetSeconds().GetValue(), c.accepted);
        }
    }
    // A fixed time is still checked against its own bounds.
    dialog.SetTimeCode(wxTimeSpan::Seconds(75), wxTimeSpan::Seconds(75), wxTimeSpan::Seconds(75), false);
    ASSERT_TRUE(dialog.TransferDataToWindow());
    EXPECT_TRUE(dialog.TransferDataFromWindow());
}

TEST(EditEventDialogParts, NumbersInTimeFields)
{
    // A minus sign is read as part of the number, since the range check on the whole time deals
    // with values that are too small. A plus sign, a space, a point or any letter refuses the
    // text, where a bare strtol would accept some of them or stop half way.
    struct Case {
        const char* text;
        bool ok;
        long value;
    } cases[] = {{"0", true, 0}, {"07", true, 7}, {"-5", true, -5}, {"", false, 0},  {"-", false, 0},
                 {" 5", false, 0}, {"5a", false, 0}, {"+5", false, 0}, {"1.0", false, 0}};
    for (const Case& c : cases) {
        long value = -99;
        EXPECT_EQ(ReadTimeCodePart(c.text, value), c.ok) << c.text;
        // The value is compared only after a success: what a refused text leaves in it is not part
        // of the rule here, unlike for the hour and minute texts.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// --- Pictures of the pages ---------------------------------------------------------

TEST_F(PropertiesDialogTest, PicturesOfTheSixPages)
{
    // QUORVEX_SCREENSHOTS names a folder that keeps the pictures for a look.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    TempDir scratch;
    const char* keep = std::getenv("QUORVEX_SCREENSHOTS");
    // A variable that is set but empty counts as not set, so the pictures then go to the scratch
    // folder and not to the root of the file system.
    const std::string folder = keep && *keep ? keep : scratch.Path();
    meeting->status = MeetingRecorded;
    meeting->SetMeetingTitle("Quarterly review");
    meeting->SetPhone("+1 555 0100");
    meeting->telephoneOn = true;
    // The events lie at 0, 95 and 190 seconds. The middle one opens a screen sharing span that
    // never ends, so the last one is inside it and the event list gets both labels that can be
    // switched and one that cannot.
    for (int i = 0; i < 3; ++i) {
        auto event = CreateMeetingEvent(i == 1 ? "StartScreenSharing" : "AddLabel");
        event->time = i * 95;
        event->label = wxString::Format("Event %d", i);
        event->showLabel = true;
        meeting->events.push_back(std::move(event));
    }
    {
        // Control adds the HTML page and the recorded status adds Playback. Together with the
        // usual four this gives the six pages.
        HeldKey ctrl("Control_L");
        Open();
    }
    meeting->Show();
    auto* notebook = Find<wxNotebook>(*meeting, ID_MEETING_NOTEBOOK);
    ASSERT_EQ(notebook->GetPageCount(), 6u);
    {
        ShippedFolder program(SourceDir());
        // Fills the embed field from the template in the program's folder, so the picture of the
        // HTML page shows real text and not an empty field.
        Command(Control<wxWindow>(ID_MEETING_SHOW_HTML), wxEVT_BUTTON);
    }
    for (size_t page = 0; page < notebook->GetPageCount(); ++page) {
        notebook->SetSelection(page);
        // The page is read back from the screen once it has been drawn: an
        // undrawn page is one flat colour, which compresses to a few bytes.
        const std::string path = folder + "/meeting-page-" + std::to_string(page) + ".png";
        int shownAgain = 0;
        // At least 10 ms a round makes a limit of 30 seconds or more for each page. The loop
        // normally ends much earlier, with the first picture that is large enough.
        for (int round = 0; round < 3000; ++round) {
            RunPendingEvents();
            wxMilliSleep(10);
            // The first 20 rounds, about 200 ms, take no picture, because the page before may
            // still be on the screen and would pass the size check under the new page's name.
            if (round < 20 || !meeting->IsShownOnScreen()) {
                // On GTK a top-level window counts as shown from Show() on,
                // whether or not the X server has mapped it yet: not shown
                // means something hid it since (its Cancel, Escape and close
                // box do). It is shown again, and the message below says so.
                if (round % 500 == 499 && !meeting->IsShownOnScreen()) {
                    // Reached at rounds 499, 999 and so on, about every five seconds at the
                    // earliest, so the window gets time to appear before it is asked for again.
                    ++shownAgain;
                    meeting->Show();
                    meeting->Raise();
                }
                continue;
            }
            const wxSize size = meeting->GetClientSize();
            wxBitmap bitmap(size);
            {
                // The block ends both device contexts before the bitmap is used: a bitmap still
                // selected into a wxMemoryDC should not be read or converted.
                wxClientDC screen(meeting.get());
                wxMemoryDC memory(bitmap);
                memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
            }
            // Each round writes to the same path, so the file that stays is the last picture
            // taken, also when the limit is reached without a drawn page.
            ASSERT_TRUE(bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG)) << path;
            if (ReadBytes(path).size() > 1000u)
                break;
        }
        // Runs after an early end of the loop as well as after the limit. On a failure the message
        // tells a page that was never drawn from a window that was hidden or closed, the return
        // code showing which button ended it.
        EXPECT_GT(ReadBytes(path).size(), 1000u)
            << path << (meeting->IsShown() ? " shown" : " hidden")
            << (meeting->IsShownOnScreen() ? ", on screen" : ", not on screen") << ", shown again " << shownAgain
            << " times, return code " << meeting->GetReturnCode();
    }
    meeting->Hide();
}

}  // namespace
