// The sharing frame's floating toolbar and hint dialog on the test program's
// display; the play button against a real session (Tessrel and x11vnc on a
// private Xvfb display, the meeting's scripts under php -S).
#include "SharedFrmSiteFixture.h"

#include "options/TipDlg.h"
#include "sharing/ShareMsgDlg.h"
#include "sharing/ShareToolsDlg.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <wx/accel.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/modalhook.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

using namespace sharingtest;
using namespace testsupport;

namespace {

[[maybe_unused]] auto* const gui = AddWxGuiEnvironment();

// Two pictures with the same size and pixels.
bool SamePicture(const wxBitmap& a, const wxBitmap& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return false;
    const wxImage x = a.ConvertToImage(), y = b.ConvertToImage();
    const size_t bytes = size_t(x.GetWidth()) * size_t(x.GetHeight()) * 3;
    return std::equal(x.GetData(), x.GetData() + bytes, y.GetData());
}

// Runs the hint dialogs the frame opens: each is answered, inside its own
// modal loop, by a tick or clear of its check box and OK, or by its close box.
class HintAnswers : public wxModalDialogHook {
public:
    enum Answer { kTickAndOk, kClearAndOk, kCloseBox };
    HintAnswers() { Register(); }
    ~HintAnswers() override { Unregister(); }

    Answer answer = kCloseBox;
    int shown = 0;
    bool boxWasTicked = false;  // as the dialog opened
    wxSize picture;
    std::string text;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* hint = dynamic_cast<NShareMsgDlg*>(dialog);
        if (!hint) {
            ADD_FAILURE() << "unexpected dialog \"" << dialog->GetTitle().utf8_string() << "\"";
            return wxID_CANCEL;
        }
        ++shown;
        EXPECT_EQ(hint->GetTitle(), "Message");
        EXPECT_EQ(hint->GetId(), ID_SHARE_HINT_DIALOG);
        picture = hint->Picture()->GetBitmap().GetSize();
        text = hint->Text()->GetLabel().utf8_string();
        const Answer a = answer;
        hint->CallAfter([this, hint, a] {
            auto* box = static_cast<wxCheckBox*>(hint->FindWindow(ID_SHARE_HINT_DONT_SHOW));
            boxWasTicked = box->GetValue();
            if (a == kCloseBox) {
                box->SetValue(!box->GetValue());  // not kept: only OK copies it
                hint->Close();
                return;
            }
            box->SetValue(a == kTickAndOk);
            wxCommandEvent ok(wxEVT_BUTTON, ID_SHARE_HINT_OK);
            hint->ProcessWindowEvent(ok);
        });
        return wxID_NONE;  // run it
    }
    void Exit(wxDialog*) override {}
};

class SharedFrmToolbarTest : public SharedFrmSiteTest {
protected:
    NShareToolsDlg& Toolbar() { return frame->Toolbar(); }

    void Click(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        Toolbar().ProcessWindowEvent(click);
    }

    void Command(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        frame->ProcessWindowEvent(command);
    }

    // The toolbar's client area once the toolkit has applied the last
    // resize (the toolbar has no decorations: client and window size meet).
    wxSize ClientSize()
    {
        for (int i = 0; i < 250 && Toolbar().GetClientSize() != Toolbar().GetSize(); ++i) {
            RunPendingEvents();
            wxMilliSleep(20);
        }
        return Toolbar().GetClientSize();
    }

    // The frame's tip windows, once the toolkit has shown or closed them.
    std::vector<NTipDlg*> TipWindows()
    {
        std::vector<NTipDlg*> tips;
        for (int round = 0; round < 250; ++round) {
            RunPendingEvents();
            tips.clear();
            for (wxWindow* child : frame->GetChildren())
                if (auto* found = dynamic_cast<NTipDlg*>(child); found && !found->IsBeingDeleted())
                    tips.push_back(found);
            if (tips.empty() || tips[0]->IsShownOnScreen())
                break;
            wxMilliSleep(20);
        }
        return tips;
    }

    // Sends the frame a tip; the frame's tip windows after it.
    std::vector<NTipDlg*> Tip(const char* text)
    {
        wxCommandEvent tip(EVT_SHARING_TIP, 0);
        tip.SetClientData(new wxString(wxString::FromUTF8(text)));
        frame->GetEventHandler()->ProcessEvent(tip);
        return TipWindows();
    }

    // While the screen is captured no button has a tooltip, which would be
    // recorded into the movies (the toolbar sits on the shared area).
    void ExpectPlayButton(bool sharing)
    {
        wxBitmapButton* play = Toolbar().PlayButton();
        EXPECT_EQ(play->GetToolTipText(), sharing ? "" : "Start sharing");
        for (wxBitmapButton* button : {Toolbar().MenuButton(), Toolbar().WindowButton(), Toolbar().PenButton(),
                                       Toolbar().CloseButton()})
            EXPECT_EQ(button->GetToolTipText().empty(), sharing) << button->GetId();
        EXPECT_TRUE(SamePicture(play->GetBitmap(),
                                NShareToolsDlg::GetBitmapResource(sharing ? "img/pause.xpm" : "img/play.gif")));
    }
};

// The bar and the frame carry the program's name, as its other windows do,
// not the executable's that the window manager shows for an untitled window.
TEST_F(SharedFrmToolbarTest, BarAndFrameCarryTheProgramsName)
{
    ASSERT_FALSE(wxTheApp->GetAppDisplayName().empty());
    EXPECT_EQ(Toolbar().GetTitle(), wxTheApp->GetAppDisplayName());
    EXPECT_EQ(frame->GetTitle(), wxTheApp->GetAppDisplayName());
}

TEST_F(SharedFrmToolbarTest, ExpandedAndCollapsedSizes)
{
    EXPECT_FALSE(Toolbar().IsShown()) << "hidden until the frame shows";
    frame->Show(true);
    EXPECT_TRUE(Toolbar().IsShown());
    EXPECT_TRUE(Toolbar().IsExpanded());
    const wxRect close = Toolbar().CloseButton()->GetRect();
    const wxSize expanded(close.x + close.width, close.height);
    EXPECT_EQ(ClientSize(), expanded);
    EXPECT_EQ(close.height, 24);
    EXPECT_GE(close.x, 4 * 24) << "four buttons and the label before it";
    EXPECT_GT(Toolbar().StatusLabel()->GetSize().x, 0);

    Command(ID_SHARE_SHOW_TOOLBAR);
    EXPECT_FALSE(frame->IsToolbarShown());
    EXPECT_FALSE(frame->GetMenu().IsChecked(ID_SHARE_SHOW_TOOLBAR));
    EXPECT_EQ(ClientSize(), Toolbar().MenuButton()->GetSize());
    EXPECT_EQ(Toolbar().MenuButton()->GetPosition(), wxPoint(0, 0)) << "the menu button stays in view";

    // A new area keeps the choice; showing the toolbar again restores the row.
    frame->SetShareArea(300, 300, 400, 300);
    EXPECT_EQ(ClientSize(), Toolbar().MenuButton()->GetSize());
    Command(ID_SHARE_SHOW_TOOLBAR);
    EXPECT_TRUE(frame->GetMenu().IsChecked(ID_SHARE_SHOW_TOOLBAR));
    EXPECT_EQ(ClientSize(), expanded);

    frame->Show(false);
    EXPECT_FALSE(Toolbar().IsShown());
    LoadFrameSettings(*frame, "ShowTool=0\n");
    frame->Show(true);
    EXPECT_EQ(ClientSize(), Toolbar().MenuButton()->GetSize());
}

TEST_F(SharedFrmToolbarTest, RidesOnTheFrameCornerAndStaysOnScreen)
{
    frame->Show(true);
    struct Case {
        const char* name;
        wxRect area;
        wxPoint toolbar;
    } cases[] = {
        {"in the middle", {100, 200, 400, 300}, {100, 174}},
        {"near the top", {50, 10, 400, 300}, {50, 0}},
        {"whole screen", {0, 0, 1280, 1024}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->SetShareArea(c.area.x, c.area.y, c.area.width, c.area.height);
        EXPECT_EQ(Toolbar().GetPosition(), c.toolbar);
    }
}

TEST_F(SharedFrmToolbarTest, PenAndCloseButtons)
{
    Init();
    frame->Show(true);
    wxBitmapButton* pen = Toolbar().PenButton();
    // The menu names the key that ends annotation as a key the toolkit knows.
    const std::unique_ptr<wxAcceleratorEntry> key(frame->GetMenu().FindItem(ID_SHARE_ANNOTATION)->GetAccel());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetKeyCode(), WXK_ESCAPE);

    // A tip shows beside the toolbar, in one tip window for all tips; the
    // pen button hides it.
    Tip("Ann raised her hand");
    const std::vector<NTipDlg*> tips = Tip("Bob & Cleo: 50% \"done\"");
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_TRUE(tips[0]->IsShown());
    EXPECT_EQ(tips[0]->GetText()->GetLabel().utf8_string(), "Bob & Cleo: 50% \"done\"");
    EXPECT_EQ(tips[0]->GetPosition(), frame->GetPosition() + wxPoint(Toolbar().GetSize().x + 8, 8));
    Click(ID_TOOL_PEN);
    EXPECT_TRUE(TipWindows().empty());
    Click(ID_TOOL_PEN);
    Click(ID_TOOL_PEN);
    EXPECT_TRUE(frame->IsAnnotating());
    EXPECT_TRUE(frame->GetMenu().IsChecked(ID_SHARE_ANNOTATION));
    EXPECT_EQ(pen->GetToolTipText(), "Press Shift to draw lines");
    EXPECT_TRUE(SamePicture(pen->GetBitmap(), NShareToolsDlg::GetBitmapResource("img/pen_pressed.xpm")));
    EXPECT_FALSE(Toolbar().WindowButton()->IsEnabled());
    Click(ID_TOOL_PEN);
    EXPECT_FALSE(frame->IsAnnotating());
    EXPECT_EQ(pen->GetToolTipText(), "Annotation");
    EXPECT_TRUE(SamePicture(pen->GetBitmap(), NShareToolsDlg::GetBitmapResource("img/pen.xpm")));
    EXPECT_TRUE(Toolbar().WindowButton()->IsEnabled());

    // Closing while annotating ends both.
    Click(ID_TOOL_PEN);
    Click(ID_TOOL_CLOSE);
    RunPendingEvents();
    EXPECT_FALSE(frame->IsAnnotating());
    EXPECT_FALSE(frame->GetMenu().IsChecked(ID_SHARE_ANNOTATION));
    EXPECT_FALSE(frame->IsShown());
    EXPECT_FALSE(Toolbar().IsShown());
    EXPECT_EQ(parent->closed, 1);
}

TEST_F(SharedFrmToolbarTest, PlayButtonFollowsTheState)
{
    Init();
    frame->Show(true);
    ExpectPlayButton(false);
    EXPECT_EQ(Toolbar().StatusLabel()->GetLabel(), "Paused");
    EXPECT_EQ(Toolbar().StatusLabel()->GetBackgroundColour(), wxColour(255, 255, 128));

    // Play while annotating: annotation ends, sharing starts; starting,
    // pausing and closing each hide a shown tip.
    frame->ToggleAnnotation();
    EXPECT_EQ(Tip("a tip").size(), 1u);
    Click(ID_TOOL_PLAY);
    EXPECT_TRUE(TipWindows().empty());
    EXPECT_FALSE(frame->IsAnnotating());
    EXPECT_EQ(frame->GetState(), NSharedFrm::kSharing);
    ExpectPlayButton(true);
    EXPECT_EQ(Toolbar().StatusLabel()->GetLabel(), "Sharing");
    EXPECT_EQ(Toolbar().StatusLabel()->GetBackgroundColour(), wxColour(255, 128, 128));
    frame->ToggleAnnotation();
    EXPECT_EQ(Toolbar().PenButton()->GetToolTipText(), "");
    frame->ToggleAnnotation();

    // While the area is captured a tip shows outside the frame, never in
    // the movies.
    const std::vector<NTipDlg*> outside = Tip("a tip");
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_FALSE(outside[0]->GetScreenRect().Intersects(frame->GetScreenRect()));
    Click(ID_TOOL_PLAY);
    EXPECT_TRUE(TipWindows().empty());
    EXPECT_EQ(frame->GetState(), NSharedFrm::kPaused);
    ExpectPlayButton(false);
    EXPECT_EQ(Toolbar().StatusLabel()->GetLabel(), "Paused");

    Click(ID_TOOL_PLAY);
    EXPECT_EQ(frame->GetState(), NSharedFrm::kSharing);
    ExpectPlayButton(true);

    EXPECT_EQ(Tip("a tip").size(), 1u);
    Click(ID_TOOL_CLOSE);
    RunPendingEvents();
    EXPECT_TRUE(TipWindows().empty());
    EXPECT_EQ(frame->GetState(), NSharedFrm::kStopped);
    ExpectPlayButton(false);
    EXPECT_EQ(Events(), (std::vector<std::string>{"StartScreenSharing", "SetView", "PauseScreenSharing",
                                                  "StartScreenSharing", "SetView", "EndScreenSharing"}));
}

TEST_F(SharedFrmToolbarTest, HintCheckBoxKeepsItHiddenUntilSharingHelpClearsIt)
{
    LoadFrameSettings(*frame, "ShowHelp=1\n");
    HintAnswers hints;
    hints.answer = HintAnswers::kTickAndOk;
    frame->Show(true);
    EXPECT_EQ(hints.shown, 1);
    EXPECT_FALSE(hints.boxWasTicked);
    EXPECT_EQ(hints.picture, wxSize(141, 144));
    EXPECT_EQ(hints.text.rfind("Click and drag the\nframe to select the\nsharing area.", 0), 0u) << hints.text;
    EXPECT_FALSE(frame->IsHelpShown());

    frame->Show(false);
    frame->Show(true);
    EXPECT_EQ(hints.shown, 1) << "ticked: not shown again";

    // "Sharing Help..." shows it with the box ticked; the close box keeps that.
    hints.answer = HintAnswers::kCloseBox;
    Command(ID_SHARE_HELP);
    EXPECT_EQ(hints.shown, 2);
    EXPECT_TRUE(hints.boxWasTicked);
    EXPECT_FALSE(frame->IsHelpShown());

    // Cleared there, it comes back with the next show.
    hints.answer = HintAnswers::kClearAndOk;
    Command(ID_SHARE_HELP);
    EXPECT_EQ(hints.shown, 3);
    EXPECT_TRUE(frame->IsHelpShown());
    frame->Show(false);
    hints.answer = HintAnswers::kCloseBox;
    frame->Show(true);
    EXPECT_EQ(hints.shown, 4);
    EXPECT_FALSE(hints.boxWasTicked);
    EXPECT_TRUE(frame->IsHelpShown()) << "the close box leaves the cleared box as it was";
}

}  // namespace
