// The sharing frame's ring, pens, annotation switch and drags, on the test
// program's display without a session; the mouse is driven by xdotool.
#include "FrameSettings.h"
#include "PrivateDisplay.h"
#include "SharingDesk.h"

#include "platform/ScreenPixels.h"
#include "sharing/SharedFrm.h"
#include "support/TestSupport.h"
#include "support/WxGuiTest.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/utils.h>
#include <wx/frame.h>
#include <wx/bmpbuttn.h>
#include <wx/stattext.h>

#include "sharing/ShareToolsDlg.h"

using namespace sharingtest;
using namespace testsupport;

namespace {

// The ring is checked by reading the screen, so no other test program's
// window may cover it: the program brings up a display of its own first,
// with a window manager, which stacks the frame and its toolbar as it likes.
[[maybe_unused]] auto* const gui = ::testing::AddGlobalTestEnvironment(new PrivateDisplayEnvironment(true));

// The screen's pixel at (x, y).
wxColour ScreenPixel(int x, int y)
{
    std::vector<uint8_t> rgb;
    EXPECT_TRUE(ReadScreenRgb(static_cast<Display*>(wxGetX11Display()), x, y, 1, 1, rgb));
    return wxColour(rgb[0], rgb[1], rgb[2]);
}

// Whether a client of the display holds the pointer: a grab by a connection
// of our own is then refused.
bool PointerHeld()
{
    Display* other = XOpenDisplay(DisplayString(static_cast<Display*>(wxGetX11Display())));
    if (!other) {
        ADD_FAILURE() << "no second connection to the display";
        return false;
    }
    const int result = XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync,
                                    GrabModeAsync, None, None, CurrentTime);
    XCloseDisplay(other);  // lets go of a grab it got
    return result == AlreadyGrabbed;
}

class SharedFrmBorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = new wxFrame(nullptr, wxID_ANY, "parent");
        frame = new NSharedFrm(parent);
        HideHint(*frame);
    }
    void TearDown() override
    {
        parent->Destroy();
        RunPendingEvents();
    }

    void Command(int id, int checked = 0)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetInt(checked);
        frame->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* parent = nullptr;
    NSharedFrm* frame = nullptr;
};

TEST(SharedFrmViewScale, Table)
{
    const struct {
        int index;
        double scale;
    } cases[] = {{-1, -1}, {0, 0}, {1, 0.5}, {2, 0.75}, {3, 1}, {4, 1.5}, {5, 2}, {6, 3}, {7, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(NSharedFrm::ViewScale(c.index), c.scale) << c.index;
}

TEST_F(SharedFrmBorderTest, PenCommandsCheckTheirEntry)
{
    const int colours[] = {ID_SHARE_PEN_GREEN, ID_SHARE_PEN_YELLOW, ID_SHARE_PEN_BLUE, ID_SHARE_PEN_RED};
    for (int chosen : colours) {
        Command(chosen);
        for (int id : colours)
            EXPECT_EQ(frame->GetMenu().IsChecked(id), id == chosen) << chosen << " " << id;
    }
    Command(ID_SHARE_PEN_BOLD);
    EXPECT_TRUE(frame->GetMenu().IsChecked(ID_SHARE_PEN_BOLD));
    EXPECT_FALSE(frame->GetMenu().IsChecked(ID_SHARE_PEN_MEDIUM));
    Command(ID_SHARE_PEN_HIGHLIGHT);
    EXPECT_TRUE(frame->GetMenu().IsChecked(ID_SHARE_PEN_HIGHLIGHT));
    EXPECT_FALSE(frame->GetMenu().IsChecked(ID_SHARE_PEN_OPAQUE));
}

TEST_F(SharedFrmBorderTest, EscEndsAnnotationOnly)
{
    frame->Show(true);
    wxKeyEvent esc(wxEVT_KEY_DOWN);
    esc.m_keyCode = WXK_ESCAPE;
    frame->GetEventHandler()->ProcessEvent(esc);
    RunPendingEvents();
    EXPECT_FALSE(frame->IsAnnotating()) << "Esc outside annotation does nothing";

    Command(ID_SHARE_ANNOTATION, 0);  // the entry was clear before the click
    EXPECT_TRUE(frame->IsAnnotating());
    EXPECT_TRUE(frame->GetMenu().IsChecked(ID_SHARE_ANNOTATION));
    frame->GetEventHandler()->ProcessEvent(esc);
    RunPendingEvents();
    EXPECT_FALSE(frame->IsAnnotating());
    EXPECT_FALSE(frame->GetMenu().IsChecked(ID_SHARE_ANNOTATION));
}

TEST_F(SharedFrmBorderTest, HollowRingShowsTheDesktopInside)
{
    const wxColour before = ScreenPixel(640, 512);
    frame->Show(true);
    frame->CenterShareArea(400, 300);
    wxRect area;
    frame->GetShareRect(area);
    EXPECT_EQ(area, wxRect(440, 362, 400, 300));
    // Not capturing: a white ring with red stripes (drawn smoothed), six
    // pixels wide; the desktop right inside it.
    const auto ringRow = [&](int y) {
        std::string row;
        for (int x = area.x - 8; x < area.x + 2; ++x)
            row += ScreenPixel(x, y) == before ? '.' : ScreenPixel(x, y).Red() == 255 ? 'R' : '?';
        return row;
    };
    EXPECT_TRUE(Settle([&] { return ringRow(area.y + 100) == "..RRRRRR.."; })) << ringRow(area.y + 100);
    EXPECT_EQ(ScreenPixel(640, 512), before) << "the inside is the desktop";
}

TEST_F(SharedFrmBorderTest, DragsResizeAndMoveWithinTheScreen)
{
    frame->Show(true);
    frame->CenterShareArea(400, 300);
    RunPendingEvents();
    // The bottom-right handle, dragged far up and left: 240 outside measure.
    const wxRect outer = frame->GetRect();
    PressAt(outer.GetRight() - 3, outer.GetBottom() - 3);
    Pump();
    Mouse({"mousemove", "10", "10"});
    Pump();
    Mouse({"mouseup", "1"});
    EXPECT_TRUE(Settle([&] { return frame->GetSize() == wxSize(240, 240); })) << frame->GetSize().x << "x" << frame->GetSize().y;
    EXPECT_EQ(frame->GetPosition(), outer.GetPosition());

    // The ring away from the handles moves the frame (the hollow inside is
    // not the frame's); it stays whole on the screen.
    const wxPoint at = frame->GetPosition();
    PressAt(at.x + 1, at.y + 60);
    Pump();
    Mouse({"mousemove", "1270", "1020"});
    Pump();
    Mouse({"mouseup", "1"});
    EXPECT_TRUE(Settle([&] { return frame->GetPosition() == wxPoint(1280 - 240, 1024 - 240); }))
        << frame->GetPosition().x << "," << frame->GetPosition().y;
}

// The toolbar rides on the frame's upper-left corner. Wherever the frame
// is, at every edge of the screen and in its corners, the ring leaves the
// toolbar whole: none of the ring's stripes is drawn over its status or
// its play button, whichever way the window manager stacks the two.
TEST_F(SharedFrmBorderTest, TheRingNeverCoversTheToolbar)
{
    frame->Show(true);
    // Pixels of the ring's red stripes (drawn on white while paused) on the
    // status text, black on yellow, and the play button, black on grey.
    // Both on the screen where they belong: the ring's left side drawn at
    // the frame's place, the bar at its own.
    const auto placed = [&] {
        const wxRect outer = frame->GetScreenRect();
        bool side = false;
        for (int y = outer.y + outer.height / 2; y < outer.y + outer.height / 2 + 20; ++y)
            side = side || ScreenPixel(outer.x + 3, y).Red() > 200;
        return side && frame->Toolbar().GetScreenPosition() == frame->ToolbarPlace() &&
               frame->Toolbar().StatusLabel()->IsShownOnScreen();
    };
    const auto ringPixels = [&] {
        const wxRect at =
            frame->Toolbar().StatusLabel()->GetScreenRect().Union(frame->Toolbar().PlayButton()->GetScreenRect());
        std::vector<uint8_t> rgb;
        if (!ReadScreenRgb(static_cast<Display*>(wxGetX11Display()), at.x, at.y, at.width, at.height, rgb))
            return -1;
        int count = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
            const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
            count += r > 200 && g < 100 && b < 100;
        }
        return count;
    };
    const int w = 400, h = 300, right = 1280 - w - 6, bottom = 1024 - h - 6;
    const struct {
        const char* edge;
        int x, y;
    } cases[] = {
        {"top", 300, 6},      {"top left", 6, 6},       {"left", 6, 300},      {"bottom left", 6, bottom},
        {"bottom", 300, bottom}, {"bottom right", right, bottom}, {"right", right, 300}, {"top right", right, 6},
        {"near the top", 300, 20}, {"middle", 300, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        frame->SetShareArea(c.x, c.y, w, h);
        Pump();
        ASSERT_TRUE(Settle(placed));
        Pump();
        EXPECT_EQ(ringPixels(), 0) << "pixels of the ring on the status or play button";
    }

    // Dragged to the top edge by the ring, as the host drags it.
    frame->SetShareArea(300, 300, w, h);
    Pump();
    const wxPoint at = frame->GetPosition();
    PressAt(at.x + 1, at.y + 60);
    Pump();
    Mouse({"mousemove", std::to_string(at.x + 1), "0"});
    Pump();
    Mouse({"mouseup", "1"});
    ASSERT_TRUE(Settle([&] { return frame->GetPosition().y == 0 && placed(); })) << frame->GetPosition().y;
    Pump();
    EXPECT_EQ(ringPixels(), 0) << "pixels of the ring on the status or play button";
}

}  // namespace

namespace {

// The pen holds the pointer and lets it go while a modal dialog is up; a frame
// destroyed under a dialog must leave the next frame free to hold it.
TEST_F(SharedFrmBorderTest, APenFrameDestroyedUnderADialogLeavesTheNextOneThePointer)
{
    const auto penOn = [&](NSharedFrm& pen) {
        pen.Show(true);
        pen.CenterShareArea(400, 300);
        wxCommandEvent on(wxEVT_MENU, ID_SHARE_ANNOTATION);
        pen.GetEventHandler()->ProcessEvent(on);
        return Settle([] {
            wxTheApp->ProcessIdle();
            return PointerHeld();
        });
    };
    ASSERT_TRUE(penOn(*frame));

    wxDialog dialog(parent, wxID_ANY, "question");
    bool heldUnderDialog = true;
    dialog.CallAfter([&] {
        wxTheApp->ProcessIdle();
        heldUnderDialog = PointerHeld();
        delete frame;
        frame = nullptr;
        dialog.EndModal(wxID_OK);
    });
    dialog.ShowModal();
    EXPECT_FALSE(heldUnderDialog) << "the dialog takes the clicks";

    frame = new NSharedFrm(parent);
    HideHint(*frame);
    EXPECT_TRUE(penOn(*frame)) << "the next frame's pen takes the pointer again";
}

}  // namespace
