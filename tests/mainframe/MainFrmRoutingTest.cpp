// Events reach the main window's handlers: the own event types, posted
// notifications, queued clicks, and commands held back by the busy flag.
#include <functional>
#include <thread>

#include <unistd.h>

#include <wx/html/htmlwin.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/testing.h>

#include "MainFrmFixture.h"
#include "mainframe/MainFrmEvents.h"
#include "mainframe/MainStatusBar.h"
#include "options/AboutDlg.h"
#include "options/HtmWindow.h"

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

TEST_F(MainFrmTest, SharingNotificationsFromAnotherThreadRunOnTheWindow)
{
    Build();
    frame->Show();
    // Started minimises the window, paused brings it back.
    for (auto [type, iconized] : {std::pair{EVT_SHARING_STARTED, true}, {EVT_SHARING_PAUSED, false}}) {
        std::thread poster([this, type = type] { wxQueueEvent(frame.get(), new wxCommandEvent(type, 0)); });
        poster.join();
        EXPECT_TRUE(testsupport::PumpUntil([this, iconized = iconized] { return frame->IsIconized() == iconized; }));
    }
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
            // Guarded commands that show a dialog when they run (Profile, and
            // Start Meeting through its tool twice) show nothing: a second
            // dialog here would be an unexpected one for this test.
            for (int id : {10037, 10051, 10051}) {
                wxCommandEvent command(wxEVT_MENU, id);
                Send(command);
            }
            testsupport::PumpEvents();
            // The box shows the product page, the version and no vendor.
            EXPECT_EQ(dialog->GetTitle(), "About Dravo");
            EXPECT_EQ(dialog->GetHtmlWindow()->GetOpenedPageTitle(), "Dravo");
            EXPECT_EQ(dialog->GetVersionText()->GetLabel(), "2.0.31.0");
            EXPECT_EQ(dialog->GetVendorText()->GetLabel(), "");
        }));
    EXPECT_TRUE(probed);
    EXPECT_FALSE(MainFrameBusy);
    // Once the flag is clear, the same command runs.
    class CountDialogs : public wxModalDialogHook {
    public:
        CountDialogs() { Register(); }
        ~CountDialogs() override { Unregister(); }
        std::vector<wxString> titles;

    protected:
        int Enter(wxDialog* dialog) override
        {
            titles.push_back(dialog->GetTitle());
            return wxID_CANCEL;
        }
        void Exit(wxDialog*) override {}
    } dialogs;
    wxCommandEvent profile(wxEVT_MENU, 10037);
    Send(profile);
    EXPECT_EQ(dialogs.titles.size(), 1u);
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
    wxCommandEvent mute2(wxEVT_MENU, 10078);
    Send(mute2);
    Send(mute2);
    testsupport::PumpEvents();
    EXPECT_FALSE(bar->IsMute2());

    for (auto [id, choice] : {std::pair{10085, 1}, {10086, 2}, {10084, 0}}) {
        wxCommandEvent record(wxEVT_MENU, id);
        Send(record);
        EXPECT_EQ(frame->GetRecordChoice(), choice);
    }
}
