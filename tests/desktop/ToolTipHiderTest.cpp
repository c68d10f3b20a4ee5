// Tool tips are kept off a modal dialog: a tip standing over a control is
// cleared when the dialog opens under the pointer, and the tips of the window
// behind stay silent while it is open. The pointer is moved by xdotool on the
// private display.
#include "DesktopEnvironment.h"

#include "platform/ToolTipHider.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/sizer.h>

using namespace testsupport;
using namespace desktoptest;

namespace {

bool ToolTipShown()
{
    bool shown = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        if (gtk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_TOOLTIP &&
            gtk_widget_get_visible(GTK_WIDGET(window)))
            shown = true;
    }
    g_list_free(windows);
    return shown;
}

// The text of the tip on screen, or "" when none shows.
std::string ShownToolTipText()
{
    std::string text;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        if (gtk_window_get_type_hint(window) != GDK_WINDOW_TYPE_HINT_TOOLTIP ||
            !gtk_widget_get_visible(GTK_WIDGET(window)))
            continue;
        // The label sits a few boxes down.
        std::vector<GtkWidget*> pending{GTK_WIDGET(window)};
        while (!pending.empty()) {
            GtkWidget* widget = pending.back();
            pending.pop_back();
            if (GTK_IS_LABEL(widget) && gtk_widget_get_visible(widget))
                text += gtk_label_get_text(GTK_LABEL(widget));
            if (GTK_IS_CONTAINER(widget)) {
                GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
                for (GList* child = children; child; child = child->next)
                    pending.push_back(GTK_WIDGET(child->data));
                g_list_free(children);
            }
        }
    }
    g_list_free(windows);
    return text;
}

void MovePointer(int x, int y)
{
    std::string output;
    EXPECT_EQ(RunCommand({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}, &output), 0) << output;
}

// Rests the pointer on the button, from outside, until GTK shows its tip: a
// motion GTK took before the window was raised and mapped where it is shows
// none (seen on a busy machine). The button's place is read at each try: the
// window manager may still move the window after it first showed.
bool RestOn(wxWindow* button, const std::string& tip)
{
    for (int attempt = 0; attempt < 12; ++attempt) {
        wxGetTopLevelParent(button)->Raise();
        wxTheApp->Yield(true);  // the raise and the window's moves so far arrive
        const wxRect at = button->GetScreenRect();
        MovePointer(at.GetRight() + 100, at.GetBottom() + 100);
        MovePointer(at.x + at.width / 2, at.y + at.height / 2);
        if (WaitFor([&] { return ShownToolTipText() == tip; }, std::chrono::seconds(5)))
            return true;
    }
    return false;
}

// A frame filled by one button with a tip of its own name.
wxButton* TipFrame(const wxString& title, const wxString& tip)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(100, 100), wxSize(300, 200));
    auto* button = new wxButton(frame, wxID_ANY, tip);
    button->SetToolTip(tip);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(button, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    // Placed by the window manager and laid out: the button fills the frame.
    EXPECT_TRUE(WaitFor([&] {
        frame->Layout();
        const wxRect rect = button->GetScreenRect();
        return frame->IsShownOnScreen() && rect.x > 0 && rect.width > 200;
    }));
    return button;
}

TEST(ToolTipHider, ADialogOpeningUnderThePointerClearsTheTip)
{
    wxButton* button = TipFrame("Tips", "Save profile");
    wxWindow* frame = button->GetParent();
    ASSERT_TRUE(RestOn(button, "Save profile")) << "GTK showed no tip";
    const wxRect at = button->GetScreenRect();

    // What a dialog finds on screen as it opens, before it shows (by then a
    // window manager that moves the focus may have cleared the tip itself).
    // The hider was registered last, so it runs first.
    class Look : public wxModalDialogHook {
    public:
        Look() { Register(); }
        ~Look() override { Unregister(); }
        bool tipShown = true;

    protected:
        int Enter(wxDialog*) override
        {
            tipShown = ToolTipShown();
            return wxID_OK;
        }
        void Exit(wxDialog*) override {}
    } look;
    ToolTipHider hider;
    wxDialog dialog(frame, wxID_ANY, "Profile", at.GetPosition(), wxSize(200, 100));
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_FALSE(look.tipShown) << "the tip would stand over the dialog";
    frame->Destroy();
}

TEST(ToolTipHider, TheWindowBehindAnOpenDialogShowsNoTip)
{
    ToolTipHider hider;
    wxButton* behind = TipFrame("Meetings", "Right-click for options");
    wxWindow* frame = behind->GetParent();
    const wxRect frameAt = frame->GetScreenRect();

    // The dialog stands beside the frame, its own button with a tip.
    wxDialog dialog(frame, wxID_ANY, "Recording", wxPoint(frameAt.GetRight() + 50, frameAt.y), wxSize(250, 150));
    auto* own = new wxButton(&dialog, wxID_ANY, "OK");
    own->SetToolTip("Close the message");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(own, 1, wxEXPAND);
    dialog.SetSizer(sizer);

    // GTK asks a widget for its tip only where it has one: while the dialog
    // is open the frame's button has none, the dialog's keeps its own.
    bool behindHasTip = true, ownHasTip = false;
    dialog.CallAfter([&] {
        behindHasTip = gtk_widget_get_has_tooltip(behind->GetHandle());
        ownHasTip = gtk_widget_get_has_tooltip(own->GetHandle());
        dialog.EndModal(wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_FALSE(behindHasTip) << "a tip of the window behind could stand over the dialog";
    EXPECT_TRUE(ownHasTip);

    // Closed, the frame's tips come back.
    EXPECT_TRUE(RestOn(behind, "Right-click for options"));
    frame->Destroy();
}

// A tip with a time limit goes while the pointer still rests on its window,
// and shows again when the pointer next moves and rests there.
TEST(ToolTipHider, ATimedTipGoesWhileThePointerRests)
{
    wxButton* button = TipFrame("Meetings", "Right-click for options");
    LimitToolTipTime(button, 2000);
    for (const char* round : {"first rest", "next rest"}) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(RestOn(button, "Right-click for options")) << "GTK showed no tip";
        EXPECT_TRUE(WaitFor([] { return !ToolTipShown(); }));
    }
    button->GetParent()->Destroy();
}


// A window that appears under the resting pointer (the meeting list at the
// program's start) shows no tip until the pointer moves over it.
TEST(ToolTipHider, AWindowAppearingUnderTheRestingPointerShowsNoTipUntilItMoves)
{
    MovePointer(250, 200);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Meetings", wxPoint(100, 100), wxSize(300, 200));
    auto* button = new wxButton(frame, wxID_ANY, "list");
    button->SetToolTip("Right-click for options");
    LimitToolTipTime(button, 5000);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(button, 1, wxEXPAND);
    frame->SetSizer(sizer);
    bool entered = false;
    button->Bind(wxEVT_ENTER_WINDOW, [&](wxMouseEvent& event) {
        entered = true;
        event.Skip();
    });
    frame->Show();
    ASSERT_TRUE(WaitFor([&] { return entered; })) << "the frame did not appear under the pointer";
    // GTK puts a tip up half a second after the pointer enters.
    EXPECT_FALSE(WaitFor([] { return ToolTipShown(); }, std::chrono::seconds(2)));
    EXPECT_TRUE(RestOn(button, "Right-click for options")) << "a move brings the tip";
    frame->Destroy();
}

}  // namespace
