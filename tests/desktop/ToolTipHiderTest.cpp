// A tool tip standing over a control is cleared when a modal dialog opens
// under the pointer, with the pointer moved by xdotool on the private display.
#include "DesktopEnvironment.h"

#include "platform/ToolTipHider.h"

#include <chrono>
#include <string>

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

TEST(ToolTipHider, ADialogOpeningUnderThePointerClearsTheTip)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Tips", wxPoint(100, 100), wxSize(300, 200));
    auto* button = new wxButton(frame, wxID_ANY, "Save profile");
    button->SetToolTip("Save profile");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(button, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    // Placed by the window manager and laid out: the button fills the frame.
    ASSERT_TRUE(WaitFor([&] {
        frame->Layout();
        const wxRect rect = button->GetScreenRect();
        return frame->IsShownOnScreen() && rect.x > 0 && rect.width > 200;
    }));

    // The pointer comes from outside the frame to rest on the button, again
    // until GTK shows the tip: a motion GTK took before the frame was raised
    // and mapped where it is shows none (seen on a busy machine).
    // The button's place is read at each try: the window manager may still
    // move the frame after it first showed.
    const auto movePointer = [](int x, int y) {
        std::string output;
        EXPECT_EQ(RunCommand({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}, &output), 0) << output;
    };
    wxRect at;
    bool shown = false;
    for (int attempt = 0; attempt < 12 && !shown; ++attempt) {
        frame->Raise();
        wxTheApp->Yield(true);  // the raise and the frame's moves so far arrive
        at = button->GetScreenRect();
        movePointer(at.GetRight() + 100, at.GetBottom() + 100);
        movePointer(at.x + at.width / 2, at.y + at.height / 2);
        shown = WaitFor(ToolTipShown, std::chrono::seconds(5));
    }
    ASSERT_TRUE(shown) << "GTK showed no tip";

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

}  // namespace
