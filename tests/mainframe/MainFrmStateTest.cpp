// Control state, the information panel, the status bar and the window's settings.
#include <wx/config.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "MainFrmFixture.h"
#include "mainframe/MainFrmEvents.h"
#include "mainframe/MainStatusBar.h"
#include "platform/SettingsStore.h"

// Start without a deployment or a room: Initialize itself has to bring menu and toolbar into this
// state, as the test never calls UpdateControls.
TEST_F(MainFrmTest, StartupLeavesTheNoRoomState)
{
    Build();
    frame->Initialize(true);
    wxMenuBar* bar = frame->GetMenuBar();
    EXPECT_EQ(frame->GetTitle(), "Dravo");
    for (int id : {10011, 10013, 10044, 10050, 10024, 10039, 10037})
        EXPECT_TRUE(bar->IsEnabled(id)) << id;
    for (int id : {10055, 10057, 10061, 10062, 10045, 10015, 10029, 10025, 10016, 10042})
        EXPECT_FALSE(bar->IsEnabled(id)) << id;
    for (int id : {10010, 10002, 10051, 10005, 10008, 10006})
        EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(id)) << id;
    // An empty mask shows that Initialize has applied its own requests, so the states checked
    // above are not waiting for a later update.
    EXPECT_EQ(frame->GetUpdateMask(), 0u);
    EXPECT_EQ(static_cast<wxListCtrl*>(frame->FindWindow(10098))->GetItemCount(), 0);
}

TEST_F(MainFrmTest, DeploymentSwitchesShapeTheTitleUpdate)
{
    // Set before Build, so that the window is built and initialized with these switches.
    host.hasDeployment = true;
    host.deployment.canRecord = false;
    host.deployment.canAudio = false;
    host.deployment.canRegister = false;
    host.deployment.roomName = "fixed";
    Build();
    frame->Initialize(true);
    wxMenuBar* bar = frame->GetMenuBar();
    // Compared with a start without a deployment, 10044, 10050 and 10013 are now disabled, while
    // 10011 stays enabled.
    EXPECT_FALSE(bar->IsEnabled(10044));
    EXPECT_FALSE(bar->IsEnabled(10050));
    EXPECT_TRUE(bar->IsEnabled(10011));
    EXPECT_FALSE(bar->IsEnabled(10013));
    auto* notebook = wxDynamicCast(frame->FindWindow(10093), wxNotebook);
    // One page fewer than the four a window has without a meeting; "Reports" moves up to be the
    // last, at index 2.
    ASSERT_EQ(notebook->GetPageCount(), 3u);
    EXPECT_EQ(notebook->GetPageText(2), "Reports");
    // Removing a page that is gone already does nothing.
    frame->SetUpdateMask(NMainFrm::UPDATE_TITLE);
    // Runs the title update a second time; taking pages out by position would leave two here.
    frame->UpdateControls();
    EXPECT_EQ(notebook->GetPageCount(), 3u);
}

TEST_F(MainFrmTest, MeetingPageComesAndGoesWithTheMeeting)
{
    Build();
    auto* notebook = wxDynamicCast(frame->FindWindow(10093), wxNotebook);
    // No meeting is started: the bit in the mask is enough to make UpdateControls add the page.
    frame->SetUpdateMask(NMainFrm::UPDATE_MEETING_STARTED);
    frame->UpdateControls();
    ASSERT_EQ(notebook->GetPageCount(), 5u);
    EXPECT_EQ(notebook->GetPage(4)->GetId(), 10031);
    // The page is appended and selected at once, index 4 of five; when it goes, the selection
    // returns to the first page.
    EXPECT_EQ(notebook->GetSelection(), 4);
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(10057));
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(10055));
    frame->SetUpdateMask(NMainFrm::UPDATE_MEETING_ENDED);
    frame->UpdateControls();
    EXPECT_EQ(notebook->GetPageCount(), 4u);
    EXPECT_EQ(notebook->GetSelection(), 0);
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(10057));
}

// Requests add up until UpdateControls applies them; of two opposite ones
// the later stays.
TEST_F(MainFrmTest, RequestsAddUpAndTheLaterOfTwoOppositesStays)
{
    Build();
    using F = NMainFrm;
    // Traced for the third case: pending ENDED and MEETINGS, then a request for STARTED, drops
    // ENDED, adds STARTED and leaves MEETINGS alone.
    const struct {
        unsigned pending;
        unsigned request;
        unsigned expected;
    } cases[] = {
        {F::UPDATE_ROOM, F::UPDATE_MEETINGS, F::UPDATE_ROOM | F::UPDATE_MEETINGS},
        {F::UPDATE_MEETING_STARTED, F::UPDATE_MEETING_ENDED, F::UPDATE_MEETING_ENDED},
        {F::UPDATE_MEETING_ENDED | F::UPDATE_MEETINGS, F::UPDATE_MEETING_STARTED,
         F::UPDATE_MEETING_STARTED | F::UPDATE_MEETINGS},
        {F::UPDATE_PRESENTER_ON, F::UPDATE_PRESENTER_OFF, F::UPDATE_PRESENTER_OFF},
        {F::UPDATE_SHARING_ON | F::UPDATE_TITLE, F::UPDATE_SHARING_OFF, F::UPDATE_SHARING_OFF | F::UPDATE_TITLE},
        {F::UPDATE_SHARING_OFF, F::UPDATE_SHARING_ON | F::UPDATE_MEETINGS, F::UPDATE_SHARING_ON | F::UPDATE_MEETINGS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // SetUpdateMask replaces the whole mask, so nothing of the previous case is left over;
        // RequestUpdate is the one that merges.
        frame->SetUpdateMask(c.pending);
        frame->RequestUpdate(c.request);
        EXPECT_EQ(frame->GetUpdateMask(), c.expected);
    }

    // A meeting deselected before the next update keeps a pending
    // sharing-off: Share Screen is unchecked when the update comes.
    wxMenuBar* bar = frame->GetMenuBar();
    // Share Screen is checked first, so that finding it unchecked at the end proves a change.
    frame->SetUpdateMask(F::UPDATE_SHARING_ON);
    frame->UpdateControls();
    ASSERT_TRUE(bar->IsChecked(10061));
    frame->RequestUpdate(F::UPDATE_SHARING_OFF);
    wxListEvent deselected(wxEVT_LIST_ITEM_DESELECTED, 10098);
    deselected.SetEventObject(frame->FindWindow(10098));
    // ProcessEvent runs the handlers before it returns, so the mask can be read right away without
    // pumping events. A handler that overwrote the mask would lose the sharing-off here.
    frame->FindWindow(10098)->GetEventHandler()->ProcessEvent(deselected);
    EXPECT_EQ(frame->GetUpdateMask(), unsigned(F::UPDATE_SHARING_OFF));
    frame->UpdateControls();
    EXPECT_FALSE(bar->IsChecked(10061));
    EXPECT_FALSE(frame->GetToolBar()->GetToolState(10008));
}

TEST_F(MainFrmTest, InformationButtonTwiceGivesTheFormerHeight)
{
    Build();
    frame->Show();
    testsupport::PumpEvents();
    // Measured after the window is shown and its events have run, so that the layout has settled
    // before heights are compared.
    const int height = frame->GetClientSize().y;
    wxCommandEvent click(wxEVT_BUTTON, 10077);
    Send(click);
    EXPECT_TRUE(frame->FindWindow(10122)->IsShown());
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(10052));
    EXPECT_GT(frame->GetClientSize().y, height);
    Send(click);
    EXPECT_FALSE(frame->FindWindow(10122)->IsShown());
    EXPECT_FALSE(frame->GetMenuBar()->IsChecked(10052));
    EXPECT_EQ(frame->GetClientSize().y, height);
    // The menu item asks for the state it shows; asking twice changes nothing.
    wxCommandEvent item(wxEVT_MENU, 10052);
    // A new wxCommandEvent carries 0, which reads as unchecked: the item asks to hide a panel that
    // is hidden already, where a plain toggle would open it.
    Send(item);
    EXPECT_EQ(frame->GetClientSize().y, height);
}

TEST_F(MainFrmTest, AudioLevelsMoveTheGaugeAndUploadFailuresShowText)
{
    struct Case {
        int level;
        int position;
    };
    // With a range of 100 the gauge is full from 6554 on, about a fifth of 32767 (6553.4), and
    // silence still shows 1.
    const Case cases[] = {{0, 1}, {1, 1}, {6553, 99}, {6554, 100}, {32767, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(NMainStatusBar::LevelToGaugePosition(c.level, 100), c.position) << c.level;

    Build();
    NMainStatusBar* bar = frame->GetMainStatusBar();
    wxCommandEvent level(EVT_AUDIO_LEVEL);
    // The number itself travels in the client data pointer: nothing is allocated or freed, and
    // intptr_t keeps the sign of the negative value sent below.
    level.SetClientData(reinterpret_cast<void*>(intptr_t{6553}));
    // wxQueueEvent takes ownership of a heap event, hence the clone; the bar handles it when the
    // events are pumped.
    wxQueueEvent(bar, level.Clone());
    testsupport::PumpEvents();
    EXPECT_EQ(bar->GetLevelGauge()->GetValue(), 99);
    // A negative value reports a failed upload: it sets the text and leaves the gauge at the 99 of
    // the last level.
    level.SetClientData(reinterpret_cast<void*>(intptr_t{-7}));
    wxQueueEvent(bar, level.Clone());
    testsupport::PumpEvents();
    EXPECT_EQ(bar->GetStatusText(0), "Couldn't upload audio");
    EXPECT_EQ(bar->GetLevelGauge()->GetValue(), 99);
}

TEST_F(MainFrmTest, StoredWindowValuesOutsideTheirRangeFallBack)
{
    struct Case {
        long x, y, width, height;
        wxRect expected;
    };
    // Each value falls back by itself: in the first case x -5 becomes 100 and width 5000 becomes
    // 400, while y 50 and height 400 stay. Zero and the upper limits, 4096 across and 2048 down,
    // still count as inside.
    const Case cases[] = {
        {-5, 50, 5000, 400, {100, 50, 400, 400}},
        {0, 0, 0, 0, {0, 0, 0, 0}},
        {4096, 2048, 4096, 2048, {4096, 2048, 4096, 2048}},
        {4097, 2049, -1, 2049, {100, 100, 400, 400}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NMainFrm::ClampWindowRect(c.x, c.y, c.width, c.height), c.expected) << c.x;
}

TEST_F(MainFrmTest, SettingsAreReadAndSavedWithoutThePanel)
{
    testsupport::EnvGuard env;
    // Must come before Open, so that the store lies in the test's temp folder and not among the
    // user's own settings.
    env.Set("XDG_CONFIG_HOME", temp.File("config"));
    std::unique_ptr<SettingsStore> store = SettingsStore::Open("dravo", "Olvessa");
    // The global config merely points at the store; the unique_ptr keeps ownership.
    wxConfigBase::Set(store.get());
    store->Write("/MainFrame/winX", -5L);
    store->Write("/MainFrame/winY", 50L);
    store->Write("/MainFrame/Record", 7L);
    store->Write("/MainFrame/UserID", "12345");
    store->Write("/MainFrame/SharingSize", 3L);

    Build();
    // The stored x of -5 is outside the range and gives 100; the stored y of 50 is kept.
    EXPECT_EQ(frame->GetPosition(), wxPoint(100, 50));
    EXPECT_EQ(frame->GetUserID(), "12345");
    EXPECT_EQ(frame->GetRecordChoice(), 7);
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(10086));

    // Saved with the panel open, the height is that of the window without it.
    const int height = frame->GetClientSize().y;
    wxCommandEvent click(wxEVT_BUTTON, 10077);
    Send(click);
    // Without a panel that really adds height, the comparison of the saved height below would
    // prove nothing.
    ASSERT_GT(frame->GetClientSize().y, height);
    frame->SaveSettings();
    long saved = 0;
    EXPECT_TRUE(store->Read("/MainFrame/winH", &saved));
    EXPECT_EQ(saved, height);
    // The entry written before Build is gone once the settings have been read and saved.
    EXPECT_FALSE(store->HasEntry("/MainFrame/SharingSize"));
    // Destroy may delete the window only when events run, so they are pumped while the store is
    // still set.
    frame->Destroy();
    testsupport::PumpEvents();
    // The store is deleted when the test returns; the global pointer must not outlive it.
    wxConfigBase::Set(nullptr);
}
