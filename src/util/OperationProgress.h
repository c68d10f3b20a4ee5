// The progress display of an operation: the one window that shows how far a
// piece of work on the window's thread has come, with Cancel where the work
// can stop. It opens over the main window (not above every window of the
// program), windows that open meanwhile sit on it (PromptParent), and the
// work holds the window's thread for its whole life (WindowThreadBusy), so
// nothing queued runs between its steps.
#pragma once

#include "util/PromptParent.h"
#include "util/WindowThreadBusy.h"

#include <wx/progdlg.h>

namespace operationprogress {
// Held before the dialog is made and given up after it is gone.
struct Hold {
    WindowThreadBusy busy;
};
}  // namespace operationprogress

// A progress dialog for an operation. owner is the window the operation runs
// for: by default the main window while the screen shows it. GUI thread only.
class OperationProgressDialog : private operationprogress::Hold, public wxProgressDialog {
public:
    OperationProgressDialog(const wxString& title, const wxString& message, int range, long style,
                            wxWindow* owner = OperationDisplayOwner());

private:
    OperationDisplayMark mark_{this};
};
