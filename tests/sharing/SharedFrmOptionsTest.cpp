// The sharing frame's options on a screen whose size can change: the whole
// test program runs on a private TigerVNC Xvnc display (Xvfb cannot change
// its size). The resolution program trovamel is also checked on Xvfb, where
// it must fail.
#include "FrameSettings.h"
#include "WindowChooser.h"
#include "engine/RfbTestSupport.h"
#include "platform/MenuItemWeight.h"
#include "sharing/SharedFrm.h"
#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"
#include "support/WxGuiTest.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <wx/fileconf.h>

using namespace sharingtest;
using namespace testsupport;

namespace {

// The Xvnc display, started before the toolkit so that the toolkit opens it.
class XvncEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A free port for the VNC side keeps this server from clashing with another one on the
        // same machine.
        const int port = FreeLoopbackPort();
        display = rfbtest::StartXServer(server, {"Xvnc", "-geometry", "1280x1024", "-depth", "24", "-SecurityTypes",
                                                 "None", "-rfbport", std::to_string(port), "-localhost", "-nolisten",
                                                 "tcp"});
        // An empty name means the server never came up. The assertion leaves SetUp before DISPLAY
        // is changed, and googletest runs no tests after a fatal failure in a global environment.
        ASSERT_FALSE(display.empty()) << "Xvnc did not come up: " << server.Output();
        setenv("DISPLAY", display.c_str(), 1);
        // The window chooser lists what the window manager manages.
        ASSERT_TRUE(windowManager.Start({"openbox", "--sm-disable"}));
        // The resolution program beside the other programs of the build.
        const char* path = getenv("PATH");
        // The build's directory goes in front, so its programs win over installed ones of the same
        // name. The fallback covers an unset PATH: getenv then returns null, which must not be
        // appended to a string.
        setenv("PATH", (RuntimeDir() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    }
    void TearDown() override
    {
        // The window manager is a client of the server, so it is stopped first.
        windowManager.Stop();
        server.Stop();
    }

    ChildProcess server;
    ChildProcess windowManager;
    // Tests read this through xvnc to query the screen with separate programs.
    std::string display;
};

// Registration order matters: googletest sets environments up in the order they were added, so
// this one must stay above the toolkit's. It also owns the object and deletes it at the end, so
// the pointer stays usable throughout the tests.
auto* const xvnc = static_cast<XvncEnvironment*>(::testing::AddGlobalTestEnvironment(new XvncEnvironment));
// The toolkit opens the Xvnc display set above.
[[maybe_unused]] auto* const gui = AddWxGuiEnvironment(WxGuiDisplay::kShared);

// The screen size xdpyinfo reports for the display, "WxH".
std::string ScreenOf(const std::string& display)
{
    std::string out;
    if (RunCommand({"xdpyinfo", "-display", display}, &out) != 0)
        return "no xdpyinfo";
    // The failure texts are returned in place of a size. They equal no "WxH" string, so a caller's
    // comparison fails and prints the reason.
    const size_t at = out.find("dimensions:");
    if (at == std::string::npos)
        return "no dimensions";
    // 11 is the length of "dimensions:". From "dimensions:    1280x1024 pixels" the blanks are
    // skipped and the text up to the next blank, "1280x1024", is returned.
    const size_t start = out.find_first_not_of(' ', at + 11);
    return out.substr(start, out.find(' ', start) - start);
}

int Trovamel(const std::vector<std::string>& args, const std::string& display)
{
    // env sets DISPLAY for the child alone, so one call can aim at the Xvfb display while this
    // process stays on Xvnc.
    std::vector<std::string> argv = {"env", "DISPLAY=" + display, RuntimeDir() + "/trovamel"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv);
}

TEST(TrovamelTest, SetsTheSizeOrLeavesTheScreenAlone)
{
    // The rows depend on their order, since each starts from the screen the one before it left.
    // The fourth row goes back from 1280x1024 to 1024x768, and that is the size each refused row
    // below must leave untouched. A new accepted row further down would change what the rows after
    // it have to expect.
    const std::string display = xvnc->display;
    const struct {
        std::vector<std::string> args;
        bool sets;
        const char* screen;  // afterwards
    } cases[] = {
        {{"1024,", "768"}, true, "1024x768"},
        {{"800, 600"}, true, "800x600"},
        {{"1280,1024"}, true, "1280x1024"},
        {{"1024", "768"}, true, "1024x768"},
        {{"1280x1024"}, false, "1024x768"},
        {{"0,", "768"}, false, "1024x768"},
        {{"-1280,", "1024"}, false, "1024x768"},
        {{"1280,", "1024", "5"}, false, "1024x768"},
        {{"1280;", "1024"}, false, "1024x768"},
        {{"1280,", "1024;xterm"}, false, "1024x768"},
        {{"1280,", "99999"}, false, "1024x768"},
        {{}, false, "1024x768"},
        {{"1000,", "700"}, false, "1024x768"},  // no such mode
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& a : c.args)
            joined += "[" + a + "]";
        SCOPED_TRACE(joined);
        const int code = Trovamel(c.args, display);
        // Exit code and screen are checked separately, so a run that reports failure but still
        // changes the size is caught, and so is one that reports success without changing it.
        EXPECT_EQ(code == 0, c.sets) << code;
        EXPECT_EQ(ScreenOf(display), c.screen);
    }
    // The refused rows leave the screen at 1024x768. The frame tests compute positions from
    // 1280x1024, so the size is put back here and verified.
    EXPECT_EQ(Trovamel({"1280,", "1024"}, display), 0);
    EXPECT_EQ(ScreenOf(display), "1280x1024");

    VirtualDisplay xvfb;
    ASSERT_TRUE(xvfb.Start("1280x1024x24", false)) << xvfb.Error();
    EXPECT_NE(Trovamel({"1024,", "768"}, xvfb.Name()), 0) << "Xvfb keeps its one size";
    EXPECT_EQ(ScreenOf(xvfb.Name()), "1280x1024");
}

class SharedFrmOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { frame = new NSharedFrm(nullptr); }
    // Destroy on a top-level window only schedules the deletion, so pending events are run before
    // the next test creates its frame. A test that stopped early may have left a smaller screen,
    // which is reset here so that the failure does not spread.
    void TearDown() override
    {
        frame->Destroy();
        RunPendingEvents();
        if (ScreenOf(xvnc->display) != "1280x1024")
            Trovamel({"1280,", "1024"}, xvnc->display);
    }

    // Sends the menu command straight to the frame. The handler has finished on return, so results
    // can be checked at once. No real menu item is clicked, so the toolkit does not move check
    // marks itself; the frame's own code has to do it.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->ProcessWindowEvent(event);
    }

    wxRect Area() const
    {
        wxRect area;
        frame->GetShareRect(area);
        return area;
    }

    // Builds the window menu and hands it to the caller through the pointer. The result is the
    // window's index in GetWindowList, to be added to ID_SHARE_WINDOW_FIRST, and is negative if
    // the title is not offered.
    int Offered(const wxString& title, std::unique_ptr<wxMenu>& menu) { return OfferedWindow(*frame, title, menu); }

    // Runs the frame's idle handling until done holds, up to 30 seconds.
    bool IdleUntil(const std::function<bool()>& done)
    {
        // 600 rounds with a 50 ms pause make the 30 seconds. Idle events are sent by hand because
        // the test itself drives the event handling.
        for (int i = 0; i < 600; ++i) {
            RunPendingEvents();
            wxTheApp->ProcessIdle();
            if (done())
                return true;
            wxMilliSleep(50);
        }
        // One last look, since the final pause may have been just long enough.
        return done();
    }

    NSharedFrm* frame = nullptr;
};

TEST_F(SharedFrmOptionsTest, MissingGroupLeavesTheInitialValuesAndWritesNothing)
{
    TempDir dir;
    wxFileConfig store("t", "t", wxString::FromUTF8(dir.File("settings.conf")), "", wxCONFIG_USE_LOCAL_FILE);
    // A path other than the settings group shows that loading puts the caller's path back.
    // wxFileConfig creates a group when its path is entered, so the HasGroup check below catches a
    // load that merely steps into the missing group.
    store.SetPath("/Other");
    EXPECT_TRUE(frame->LoadSettings(&store));
    EXPECT_EQ(store.GetPath(), "/Other");
    EXPECT_FALSE(store.HasGroup("/ShareFrame"));
    EXPECT_EQ(frame->GetRefreshRate(), 1);
    EXPECT_EQ(frame->GetQuality(), 1);
    EXPECT_EQ(frame->GetResolution(), 0);
    EXPECT_FALSE(frame->IsWholeScreen());
}

TEST_F(SharedFrmOptionsTest, StoredValuesAreNormalisedWhereTheRulesSay)
{
    TempDir dir;
    wxFileConfig store("t", "t", wxString::FromUTF8(dir.File("settings.conf")), "", wxCONFIG_USE_LOCAL_FILE);
    // Both values lie above the highest choice, 2, but are corrected at different moments: quality
    // becomes 2 on loading, while the rate stays 5 until Show turns it into 1, the medium setting.
    // Code running between the two steps can therefore see a rate outside 0 to 2.
    store.Write("/ShareFrame/Quality", 5L);
    store.Write("/ShareFrame/RefreshRate", 5L);
    frame->LoadSettings(&store);
    EXPECT_EQ(frame->GetQuality(), 2) << "quality is capped when read";
    EXPECT_EQ(frame->GetRefreshRate(), 5) << "the rate stays until the frame is shown";
    HideHint(*frame);
    frame->Show(true);
    EXPECT_EQ(frame->GetRefreshRate(), 1);
    EXPECT_TRUE(frame->GetMenu().IsChecked(ID_SHARE_REFRESH_MEDIUM));
    EXPECT_TRUE(frame->GetMenu().IsChecked(ID_SHARE_QUALITY_HIGH));
    frame->Show(false);
}

TEST_F(SharedFrmOptionsTest, SettingsRoundTripThroughTheFile)
{
    TempDir dir;
    const std::string file = dir.File("settings.conf");
    // Rate 2 and quality 0 both differ from the initial 1, so the second frame below cannot pass
    // on its defaults.
    Command(ID_SHARE_REFRESH_HIGH);
    Command(ID_SHARE_QUALITY_LOW);
    Command(ID_SHARE_PEN_BLUE);
    Command(ID_SHARE_PEN_BOLD);
    Command(ID_SHARE_PEN_HIGHLIGHT);
    {
        // The inner scope matters: wxFileConfig writes its changes out when destroyed, so the file
        // is complete before Python opens it.
        wxFileConfig store("t", "t", wxString::FromUTF8(file), "", wxCONFIG_USE_LOCAL_FILE);
        frame->SaveSettings(&store);
    }
    // Another program reads the same file.
    std::string out;
    // configparser lowercases keys unless optionxform is replaced. It lists items in file order,
    // so the expected string fixes the order of the entries as well as their values.
    ASSERT_EQ(RunCommand({"python3", "-c",
                          "import configparser,sys\n"
                          "c=configparser.ConfigParser(); c.optionxform=str; c.read(sys.argv[1])\n"
                          "print(' '.join(k+'='+v for k,v in c['ShareFrame'].items()))",
                          file},
                         &out),
              0)
        << out;
    EXPECT_EQ(out, "PenSize=2 PenColor=2 PenStyle=0 ShowTool=1 ShowHelp=1 FullScreen=0 RefreshRate=2 Quality=0 "
                   "Resolution=0\n");

    NSharedFrm* second = new NSharedFrm(nullptr);
    wxFileConfig store("t", "t", wxString::FromUTF8(file), "", wxCONFIG_USE_LOCAL_FILE);
    second->LoadSettings(&store);
    EXPECT_EQ(second->GetRefreshRate(), 2);
    EXPECT_EQ(second->GetQuality(), 0);
    TempDir again;
    wxFileConfig copy("t", "t", wxString::FromUTF8(again.File("copy.conf")), "", wxCONFIG_USE_LOCAL_FILE);
    second->SaveSettings(&copy);
    // This store is still alive when the files are compared, so it has to be written out
    // explicitly.
    copy.Flush();
    second->Destroy();
    EXPECT_EQ(ReadBytes(again.File("copy.conf")), ReadBytes(file));
}

TEST_F(SharedFrmOptionsTest, CaptureOptionsSetTheFieldsTheThreadReads)
{
    const struct {
        int id;
        int rate, quality;
    } cases[] = {
        {ID_SHARE_REFRESH_LOW, 0, 1},  {ID_SHARE_REFRESH_HIGH, 2, 1},  {ID_SHARE_REFRESH_MEDIUM, 1, 1},
        {ID_SHARE_QUALITY_LOW, 1, 0},  {ID_SHARE_QUALITY_HIGH, 1, 2},  {ID_SHARE_QUALITY_MEDIUM, 1, 1},
    };
    // The rows share one frame. Each sets one field and expects the other still at 1, which is why
    // both groups end with the medium choice: the rate goes 0, 2, 1 before the quality rows start.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Command(c.id);
        EXPECT_EQ(frame->Controls().refreshRate.load(), c.rate);
        EXPECT_EQ(frame->Controls().imageQuality.load(), c.quality);
        EXPECT_TRUE(frame->GetMenu().IsChecked(c.id));
    }
}

TEST_F(SharedFrmOptionsTest, ResolutionRecentresTheAreaAndIsUndoneWhenHidden)
{
    HideHint(*frame);
    frame->Show(true);
    RunPendingEvents();
    frame->Controls().notCapturing = false;  // as while sharing

    Command(ID_SHARE_RESOLUTION_1024);
    EXPECT_EQ(ScreenOf(xvnc->display), "1024x768");
    // The margins come to 112 and 84 pixels, with the 800x600 size kept.
    EXPECT_EQ(Area(), wxRect((1024 - 800) / 2, (768 - 600) / 2, 800, 600)) << "a rectangular area is recentred";
    EXPECT_FALSE(frame->Controls().notCapturing.load()) << "capture goes on";

    Command(ID_SHARE_ENTIRE_SCREEN);
    EXPECT_EQ(Area(), wxRect(0, 0, 1024, 768));
    Command(ID_SHARE_RESOLUTION_800);
    EXPECT_EQ(ScreenOf(xvnc->display), "800x600");
    // The window manager may push the frame about as the screen shrinks;
    // the frame goes back to the whole screen.
    for (int round = 0; round < 100; ++round) {
        // Waits a fixed two seconds or so instead of stopping at the first match, because the area
        // must still be right after late moves by the window manager.
        RunPendingEvents();
        wxTheApp->ProcessIdle();
        wxMilliSleep(20);
    }
    EXPECT_EQ(Area(), wxRect(0, 0, 800, 600)) << "the whole screen at its new size";

    // A size the screen cannot take changes neither area nor capture.
    EXPECT_FALSE(frame->SetResolution(1000, 700));
    EXPECT_EQ(ScreenOf(xvnc->display), "800x600");
    EXPECT_EQ(Area(), wxRect(0, 0, 800, 600));
    EXPECT_FALSE(frame->Controls().notCapturing.load());

    frame->Show(false);
    EXPECT_EQ(ScreenOf(xvnc->display), "1280x1024") << "back to the size the frame was shown at";
    // Hiding restores the screen but keeps the chosen option: 2 still stands for the 800x600
    // choice, and the refused 1000x700 did not replace it.
    EXPECT_EQ(frame->GetResolution(), 2);
}

TEST_F(SharedFrmOptionsTest, MenuStatesAtPopup)
{
    const struct {
        const char* name;
        const char *relayServer, *relayClient, *userId, *userName;
        bool annotating;
        bool remote, user, select;
        const char* userLabel;
    } cases[] = {
        {"no relay", "", "", "7", "Ann", false, false, true, true, "User"},
        {"relay server only", "relay", "", "7", "Ann", false, false, true, true, "User"},
        {"relay, no user", "relay", "view", "", "", false, true, false, true, "User"},
        {"user id without name", "relay", "view", "7", "", false, true, false, false, "User"},
        {"named user, preset", "relay", "view", "7", "Tom & Ann", false, true, true, false, "Tom & Ann"},
        {"annotating", "relay", "view", "7", "Ann", true, false, true, false, "User"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new frame, so a user label set by one row cannot leak into the next. The
        // fixture's pointer is replaced too, so TearDown destroys the last frame.
        frame->Destroy();
        frame = new NSharedFrm(nullptr);
        SharingSessionInfo info;
        info.relayServer = c.relayServer;
        info.relayClient = c.relayClient;
        info.remoteUserId = c.userId;
        info.remoteUserName = c.userName;
        ASSERT_TRUE(frame->InitSharing(info, "42"));
        HideHint(*frame);
        frame->Show(true);
        frame->SetAnnotation(c.annotating);
        // Disabled by hand first, so the check below proves that UpdateMenuStates enables the
        // entry again.
        frame->GetMenu().Enable(ID_SHARE_RESOLUTION, false);  // as while sharing
        frame->UpdateMenuStates();
        wxMenu& menu = frame->GetMenu();
        EXPECT_EQ(menu.IsEnabled(ID_SHARE_REMOTE_CONTROL), c.remote);
        EXPECT_EQ(menu.IsEnabled(ID_SHARE_REMOTE_USER), c.user);
        // GetLabelText strips mnemonic markers, so "Tom & Ann" comes back whole only if the frame
        // escaped the ampersand.
        EXPECT_EQ(menu.GetLabelText(ID_SHARE_REMOTE_USER), c.userLabel);
        // The select column counts only where remote control is enabled; in the other rows its
        // value is not checked. In the checked rows it is true just for the empty user id.
        if (c.remote) {
            EXPECT_EQ(menu.IsEnabled(ID_SHARE_REMOTE_SELECT), c.select);
        }
        EXPECT_EQ(menu.IsEnabled(ID_SHARE_RESOLUTION), !c.annotating) << "usable while sharing";
        EXPECT_EQ(menu.IsEnabled(ID_SHARE_HELP), !c.annotating);
        EXPECT_EQ(menu.IsEnabled(ID_SHARE_SHOW_TOOLBAR), !c.annotating);
        frame->SetAnnotation(false);
        frame->Show(false);
    }
    Command(ID_SHARE_SHOW_TOOLBAR);
    EXPECT_FALSE(frame->IsToolbarShown());
    EXPECT_FALSE(frame->GetMenu().IsChecked(ID_SHARE_SHOW_TOOLBAR));
}

TEST_F(SharedFrmOptionsTest, WindowLabelsAreCutByCharactersAndShownAsTheyAre)
{
    // An accented letter takes two bytes in UTF-8, so 41 of them are 82 bytes. A cut counted in
    // bytes would give a different label or split a letter. A title of 40 characters stays whole,
    // while 41 become 37 plus three dots, again 40. The ampersand is doubled and the tab replaced
    // because menus read them as a mnemonic and the start of a shortcut.
    const std::wstring e41(41, L'\u00e9');
    const struct {
        wxString title;
        wxString label;
    } cases[] = {
        {wxString(40, 'a'), wxString(40, 'a')},
        {wxString(41, 'a'), wxString(37, 'a') + "..."},
        {wxString(e41), wxString(e41.substr(0, 37)) + "..."},
        {"Tom & Jerry", "Tom && Jerry"},
        {"name\tCtrl+Q", "name Ctrl+Q"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.utf8_string());
        EXPECT_EQ(NSharedFrm::WindowMenuLabel(c.title), c.label);
    }
}

TEST_F(SharedFrmOptionsTest, ChosenWindowIsSharedInsideTheScreenAndAStaleEntryDoesNothing)
{
    // A small xterm (one side at least 100 pixels, to be offered) near the
    // screen's right edge.
    ChildProcess xterm;
    ASSERT_TRUE(xterm.Start({"xterm", "-T", "small one", "-geometry", "20x6+1200+100"}));
    std::unique_ptr<wxMenu> menu;
    const int index = Offered("small one", menu);
    ASSERT_GE(index, 0) << "the xterm is not offered";
    EXPECT_TRUE(menu->IsChecked(ID_SHARE_AREA));

    const wxRect before = Area();
    // Valid indices end at size - 1, so this is the first one past the list, as from a menu entry
    // that has outlived its window.
    Command(ID_SHARE_WINDOW_FIRST + int(frame->GetWindowList().size()));
    EXPECT_EQ(Area(), before) << "an index beyond the list";
    EXPECT_EQ(frame->GetSharedWindow(), 0u);

    Command(ID_SHARE_WINDOW_FIRST + index);
    EXPECT_EQ(frame->GetSharedWindow(), frame->GetWindowList()[size_t(index)]);
    const wxRect area = Area();
    // This small window gets an area of 240 by 240. Starting near x = 1200 that would run past the
    // 1280-pixel screen, so the area moves left to x = 1040, where its last column is 1040 + 239 =
    // 1279. The vertical position still follows the window.
    EXPECT_EQ(area.GetSize(), wxSize(240, 240));
    EXPECT_EQ(area.GetRight(), 1279) << "moved back inside the screen";
    EXPECT_EQ(area.y, GetWindowRectangle(frame->GetSharedWindow()).y);
    // Building the menu also refreshes the window list, and the order may change. The shared
    // window is therefore looked up by its handle from here on, not by the earlier index.
    menu.reset(frame->MakeWindowMenu());
    const std::vector<DesktopWindow>& listed = frame->GetWindowList();
    EXPECT_NE(std::find(listed.begin(), listed.end(), frame->GetSharedWindow()), listed.end());
    for (size_t i = 0; i < frame->GetWindowList().size(); ++i)
        EXPECT_EQ(IsMenuItemBold(menu->FindItem(ID_SHARE_WINDOW_FIRST + int(i))),
                  frame->GetWindowList()[i] == frame->GetSharedWindow())
            << "only the shared window's entry is bold: " << i;
    EXPECT_FALSE(menu->IsChecked(ID_SHARE_AREA)) << "a shared window checks neither mode";
    EXPECT_FALSE(menu->IsChecked(ID_SHARE_ENTIRE_SCREEN));

    Command(ID_SHARE_AREA);
    EXPECT_EQ(frame->GetSharedWindow(), 0u);
    EXPECT_EQ(Area(), wxRect((1280 - 800) / 2, (1024 - 600) / 2, 800, 600));
    xterm.Stop();
}

TEST_F(SharedFrmOptionsTest, SharedWindowIsFollowedAndLetGoWhenMinimised)
{
    ChildProcess xterm;
    ASSERT_TRUE(xterm.Start({"xterm", "-T", "follow me", "-geometry", "60x20+100+100"}));
    HideHint(*frame);
    frame->Show(true);
    std::unique_ptr<wxMenu> menu;
    const int index = Offered("follow me", menu);
    ASSERT_GE(index, 0) << "the xterm is not offered";
    Command(ID_SHARE_WINDOW_FIRST + index);
    const DesktopWindow window = frame->GetSharedWindow();
    ASSERT_NE(window, 0u);

    const std::string id = std::to_string(window);
    ASSERT_EQ(RunCommand({"xdotool", "windowmove", id, "300", "250"}), 0);
    // The x > 250 condition makes sure the move has really happened. At the old place, near x =
    // 100, area and window already agree, and the wait would end at once. The exact 300 is not
    // required, as the window manager's border can shift the window.
    EXPECT_TRUE(IdleUntil([&] {
        const wxRect now = GetWindowRectangle(window);
        return now.x > 250 && Area().GetPosition() == now.GetPosition();
    })) << "the area follows the moved window";
    EXPECT_EQ(Area().GetSize(), GetWindowRectangle(window).GetSize());

    // The shared window's ring is not dragged: a press starts nothing.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(wxPoint(2, 60));
    frame->GetEventHandler()->ProcessEvent(press);
    EXPECT_FALSE(frame->HasCapture()) << "a drag started on a shared window's ring";
    wxMouseEvent release(wxEVT_LEFT_UP);
    frame->GetEventHandler()->ProcessEvent(release);

    // Installed before the window is minimised, so that the error raised by letting it go is
    // captured.
    LogCapture log;  // no meeting here: the pause it asks for is refused
    ASSERT_EQ(RunCommand({"xdotool", "windowminimize", id}), 0);
    EXPECT_TRUE(IdleUntil([&] { return frame->GetSharedWindow() == 0; })) << "a minimised window is let go";
    EXPECT_EQ(Area(), wxRect((1280 - 800) / 2, (1024 - 600) / 2, 800, 600));
    EXPECT_TRUE(IdleUntil([&] { return !log.Errors().empty(); })) << "the refusal is reported";
    // Exactly one error: the idle rounds that follow must not repeat the request.
    ASSERT_EQ(log.Errors().size(), 1u);
    // rfind with position 0 tests for a prefix, leaving the rest of the message open.
    EXPECT_EQ(log.Errors()[0].rfind("Couldn't send event PauseScreenSharing.", 0), 0u) << log.Errors()[0];
    frame->Show(false);
    xterm.Stop();
}

TEST_F(SharedFrmOptionsTest, ChooserOffersAtMost99Windows)
{
    // One program with 150 titled windows of 150 x 150.
    ChildProcess windows;
    ASSERT_TRUE(windows.Start({"/usr/bin/python3", "-c",
                               "import tkinter\n"
                               "root = tkinter.Tk(); root.title('window 0'); root.geometry('150x150+10+10')\n"
                               "for i in range(1, 150):\n"
                               "    w = tkinter.Toplevel(root); w.title('window %d' % i); w.geometry('150x150+%d+%d' % (10 + i * 5, 10 + i * 5))\n"
                               "root.mainloop()\n"}));
    std::unique_ptr<wxMenu> menu(frame->MakeWindowMenu());
    // Windows appear gradually, so the menu is rebuilt every 100 ms for up to about 30 seconds;
    // each rebuild refreshes the list being counted.
    for (int tries = 0; tries < 300 && frame->GetWindowList().size() < 150; ++tries) {
        wxMilliSleep(100);
        menu.reset(frame->MakeWindowMenu());
    }
    // The list holds all the windows and only the menu is cut, so the list can be longer than the
    // range of usable entries. The 99 entries have offsets 0 to 98, which the two lookups below
    // check at the boundary.
    ASSERT_GE(frame->GetWindowList().size(), 150u) << windows.Output();
    EXPECT_EQ(menu->GetMenuItemCount(), 3u + 99u) << "two modes, a separator and 99 windows";
    EXPECT_TRUE(menu->FindItem(ID_SHARE_WINDOW_FIRST + 98));
    EXPECT_FALSE(menu->FindItem(ID_SHARE_WINDOW_FIRST + 99));
    windows.Stop();
}

}  // namespace
