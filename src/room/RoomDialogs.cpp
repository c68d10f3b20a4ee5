/*
 * Wraps the creation, final layout and confirmed ending of a dialog that the caller owns;
 * FinishRoomDialog needs the sizer already set, because it calls through GetSizer().
 */
#include "room/RoomDialogs.h"

#include <wx/sizer.h>

bool CreateRoomDialog(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxString& caption,
                      const wxPoint& pos, const wxSize& size, long style)
{
    dialog->SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
    return dialog->Create(parent, id, caption, pos, size, style, "dialog");
}

void FinishRoomDialog(wxDialog* dialog, int cancelId)
{
    dialog->SetEscapeId(cancelId);
    dialog->GetSizer()->Fit(dialog);
    dialog->GetSizer()->SetSizeHints(dialog);
    dialog->Centre(wxBOTH);
}

void EndRoomDialog(wxDialog* dialog, int code)
{
    // A failed check or transfer leaves the dialog open.
    if (dialog->Validate() && dialog->TransferDataFromWindow())
        dialog->EndModal(code);
}
