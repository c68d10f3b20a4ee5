#include "util/DialogCancel.h"

#include <wx/dialog.h>

void CancelDialog(wxDialog& dialog)
{
    if (dialog.IsModal()) {
        dialog.EndModal(wxID_CANCEL);
        return;
    }
    // A dialog shown without a modal loop ends the same way, only without a loop to leave.
    dialog.SetReturnCode(wxID_CANCEL);
    dialog.Hide();
}

void BindCancelButton(wxDialog& dialog, wxWindowID id)
{
    dialog.Bind(wxEVT_BUTTON, [&dialog](wxCommandEvent&) { CancelDialog(dialog); }, id);
    // Escape presses the same button.
    dialog.SetEscapeId(id);
}
