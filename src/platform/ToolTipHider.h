// Keeps the tool tips of the program's other windows off a modal dialog.
// GTK leaves a tip standing when a dialog opens under the pointer (the
// window under it no longer gets the pointer's leaving), and GTK 3 shows the
// tips of the windows a dialog disables when the pointer rests on them, so a
// tip would cover the dialog. GUI thread only.
#pragma once

#include <map>
#include <vector>

#include <wx/modalhook.h>

typedef struct _GtkWidget GtkWidget;
class wxWindow;

// Hides every tool tip on screen now; true when one was shown. GTK shows a
// tip again when the pointer next rests on a control.
bool HideShownToolTips();

// Takes the tool tip of window (or of a window inside it) off the screen
// once the pointer has rested for milliseconds: GTK keeps a tip up for as
// long as the pointer rests, and the pointer is often left over a list for
// minutes. The tip shows again when the pointer next moves and rests. For a
// window not yet on screen, no tip shows before the pointer first moves over
// it, so that a window appearing under a resting pointer shows none.
void LimitToolTipTime(wxWindow* window, int milliseconds);

// While registered, hides the tool tips on screen as each modal dialog of
// the program opens (toolkit dialogs and native message boxes alike), and
// silences the tips of every other window of the program until that dialog
// closes.
class ToolTipHider : public wxModalDialogHook {
public:
    ToolTipHider() { Register(); }
    ~ToolTipHider() override;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    // The widgets each open dialog silenced, held by a reference so that a
    // window destroyed meanwhile is still safe to restore.
    std::map<wxDialog*, std::vector<GtkWidget*>> silenced_;
};
