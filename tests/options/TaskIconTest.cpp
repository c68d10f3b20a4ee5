// The notification-area icon in a real tray (trayer on the test program's own
// display, which takes the toolkit's icon): it sits there, blinks on timer
// events, and its menu opens the main window or asks it to exit.
#include "options/NTaskIcon.h"
#include "support/TestSupport.h"
#include "support/WxTestEnvironment.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>

namespace {

// Initialising this constant registers the wxWidgets environment before main starts the tests.
const bool environment = testsupport::RegisterWxEnvironment(true);

using testsupport::PumpUntil;
using testsupport::RunCommand;

// The tray's panel window and everything embedded in it.
std::string TrayTree()
{
    std::string panel;
    // The search may print several window ids, one to a line; only the first is used below.
    if (RunCommand({"xdotool", "search", "--name", "^panel$"}, &panel) != 0 || panel.empty())
        return {};
    std::string tree;
    RunCommand({"xwininfo", "-tree", "-id", panel.substr(0, panel.find('\n'))}, &tree);
    return tree;
}

// The id of our icon's window inside the tray, empty when it is not there.
std::string IconWindowInTray()
{
    const std::string tree = TrayTree();
    const size_t name = tree.find("\"quorvex-test\"");
    if (name == std::string::npos)
        return {};
    // In the tree each line has the window's id before its quoted name, so searching backwards
    // from the name finds the id of the same line, which ends at the next space.
    const size_t id = tree.rfind("0x", name);
    return tree.substr(id, tree.find(' ', id) - id);
}

// How much redder than green the icon's window looks in the tray (0 to 1).
double RedExcess(const std::string& window, const testsupport::TempDir& dir)
{
    // For RedIcon's colour 230, 0, 0 a fully covered window gives 230/255 - 0, about 0.90. Paler
    // pixels have more green and lower the value. A failed capture gives -1.
    const std::string shot = dir.File("icon.png");
    std::string output;
    if (RunCommand({"import", "-window", window, shot}, &output) != 0)
        return -1;
    RunCommand({"convert", shot, "-format", "%[fx:mean.r-mean.g]", "info:"}, &output);
    return std::atof(output.c_str());
}

wxIcon RedIcon()
{
    wxImage image(32, 32);
    image.SetRGB(wxRect(0, 0, 32, 32), 230, 0, 0);
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    return icon;
}

// One tray process serves the whole suite, while each test gets its own frame and icon. The frame
// counts the exit commands that reach it instead of closing.
class TaskIcon : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tray = new testsupport::ChildProcess;
        ASSERT_TRUE(tray->Start({"trayer", "--widthtype", "request", "--heighttype", "pixel", "--height", "32"}));
        // Starting the process is not enough: the tray must first have claimed the notification
        // area, which is only noticed while events are pumped.
        ASSERT_TRUE(PumpUntil([] { return wxTaskBarIcon::IsAvailable(); }))
            << "trayer took no notification area";
    }
    static void TearDownTestSuite()
    {
        delete tray;
        tray = nullptr;
    }

    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Main");
        frame->Bind(wxEVT_MENU, [this](wxCommandEvent&) { ++exitCommands; }, NTaskIcon::ID_MAIN_EXIT);
    }
    void TearDown() override
    {
        // The icon was given the frame, so it goes first. The events are pumped last because a
        // destroyed top-level window is deleted only when the event loop comes round to it.
        icon.reset();
        frame->Destroy();
        testsupport::PumpEvents();
    }

    static testsupport::ChildProcess* tray;
    wxFrame* frame = nullptr;
    std::unique_ptr<NTaskIcon> icon;
    int exitCommands = 0;
};

testsupport::ChildProcess* TaskIcon::tray = nullptr;

void Tick(NTaskIcon& icon)
{
    // The timer is never started; it only lends its id and owner to the event, so each call is
    // exactly one blink step without waiting.
    wxTimer timer(&icon, NTaskIcon::ID_BLINK_TIMER);
    wxTimerEvent tick(timer);
    icon.ProcessEvent(tick);
}

void Command(NTaskIcon& icon, int id, const wxString& text = wxString())
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetString(text);
    icon.ProcessEvent(event);
}

TEST_F(TaskIcon, SitsInTheTrayAndBlinksThereOnTimerEvents)
{
    icon = std::make_unique<NTaskIcon>(frame, "Quorvex", RedIcon(), "Quorvex host");
    ASSERT_TRUE(PumpUntil([] { return !IconWindowInTray().empty(); }))
        << TrayTree();
    // The same window is measured throughout, so the blinking has to change the picture inside it.
    const std::string window = IconWindowInTray();
    testsupport::TempDir dir;
    EXPECT_TRUE(PumpUntil([&] { return RedExcess(window, dir) > 0.7; }));
    // Measured from the tray, as later limits are relative to it: at about 0.90 the dimmed icon
    // must fall below 0.60 and the restored one rise above 0.85.
    const double normal = RedExcess(window, dir);
    EXPECT_FALSE(icon->ShowsAlternateIcon());
    EXPECT_EQ(icon->GetShownTooltip(), "Quorvex host");

    icon->Blink(true, "Weekly meeting");
    EXPECT_TRUE(icon->IsBlinking());
    Tick(*icon);
    // Which icon the first tick shows is left open; the test only requires that the second tick
    // shows the other one.
    const bool first = icon->ShowsAlternateIcon();
    EXPECT_EQ(icon->GetShownTooltip(), "Quorvex host\nIn progress");
    Tick(*icon);
    EXPECT_NE(icon->ShowsAlternateIcon(), first);
    EXPECT_EQ(icon->GetShownTooltip(), "Quorvex host\nIn progress");
    // The two icons alternate, so one more tick at most is needed to reach the dimmed one.
    if (!icon->ShowsAlternateIcon())
        Tick(*icon);
    ASSERT_TRUE(icon->ShowsAlternateIcon());
    // The dimmed copy, paler, is what the tray shows now.
    EXPECT_TRUE(PumpUntil([&] { return RedExcess(window, dir) < normal - 0.3; }));

    // Stopping must bring back the normal icon and tooltip whichever phase the blinking was in;
    // here it stops in the dimmed one.
    icon->Blink(false, wxString());
    EXPECT_FALSE(icon->IsBlinking());
    EXPECT_FALSE(icon->ShowsAlternateIcon());
    EXPECT_EQ(icon->GetShownTooltip(), "Quorvex host");
    EXPECT_TRUE(PumpUntil([&] { return RedExcess(window, dir) > normal - 0.05; }));

    icon.reset();
    EXPECT_TRUE(PumpUntil([] { return IconWindowInTray().empty(); }));
}

// Commands are handed to the icon directly, without opening the menu in the tray. Open acts before
// ProcessEvent returns, but Exit only posts a command to the frame, so its effect shows after
// pumping.
TEST_F(TaskIcon, MenuOpensTheMainWindowOrAsksItToExit)
{
    icon = std::make_unique<NTaskIcon>(frame, "Quorvex Host", RedIcon(), "tip");
    wxMenu* menu = icon->GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 3u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), NTaskIcon::ID_OPEN);
    EXPECT_EQ(menu->GetLabel(NTaskIcon::ID_OPEN), "Open Quorvex Host");
    EXPECT_TRUE(menu->FindItemByPosition(1)->IsSeparator());
    EXPECT_EQ(menu->FindItemByPosition(2)->GetId(), NTaskIcon::ID_EXIT);
    EXPECT_EQ(menu->GetLabel(NTaskIcon::ID_EXIT), "Exit");

    // Rebuilt (after a change of language) it reads the same.
    icon->CreateMenu();
    EXPECT_EQ(icon->GetMenu()->GetLabel(NTaskIcon::ID_OPEN), "Open Quorvex Host");

    ASSERT_FALSE(frame->IsShown());
    Command(*icon, NTaskIcon::ID_OPEN);
    EXPECT_TRUE(frame->IsShown());

    Command(*icon, NTaskIcon::ID_EXIT);
    EXPECT_EQ(exitCommands, 0);  // posted, not sent
    EXPECT_TRUE(PumpUntil([this] { return exitCommands == 1; }));
}

TEST_F(TaskIcon, OpenHandsTheCarriedPathOn)
{
    std::vector<wxString> opened;
    // With a handler given, Open passes on the string of the command event. The second command
    // carries none, so the handler is still called, with an empty path.
    icon = std::make_unique<NTaskIcon>(frame, "Quorvex", RedIcon(), "tip",
                                       [&opened](const wxString& path) { opened.push_back(path); });
    Command(*icon, NTaskIcon::ID_OPEN, "/home/host/rooms/Sales.nrm");
    Command(*icon, NTaskIcon::ID_OPEN);
    EXPECT_EQ(opened, (std::vector<wxString>{"/home/host/rooms/Sales.nrm", ""}));
}

}  // namespace
