// GTK leaves a tool tip standing when a modal dialog opens under the pointer:
// the window under the dialog no longer gets the pointer's leaving, so the
// tip of its tool or button covers the dialog until the dialog closes. GUI
// thread only.
#pragma once

#include <wx/modalhook.h>

// Hides every tool tip on screen now. GTK shows a tip again when the
// pointer next rests on a control.
void HideShownToolTips();

// While registered, hides the tool tips on screen as each modal dialog of
// the program opens (toolkit dialogs and native message boxes alike).
class ToolTipHider : public wxModalDialogHook {
public:
    ToolTipHider() { Register(); }
    ~ToolTipHider() override { Unregister(); }

protected:
    int Enter(wxDialog*) override;
    void Exit(wxDialog*) override {}
};
