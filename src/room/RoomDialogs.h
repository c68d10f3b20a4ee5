// The steps that every small room dialog shares: creating the window, ending
// its layout, and the OK body (validate, transfer, end).
#pragma once

#include <wx/dialog.h>

// Creates the dialog's window with recursive validation, named "dialog".
bool CreateRoomDialog(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxString& caption,
                      const wxPoint& pos, const wxSize& size, long style);
// After the controls: Escape and the close box press the cancel button; the
// sizer fits the dialog and sets its minimum size; the dialog is centred.
void FinishRoomDialog(wxDialog* dialog, int cancelId);
// Ends the modal dialog with code once its controls validate and transfer.
void EndRoomDialog(wxDialog* dialog, int code);
// ChosenFile, the file a file dialog answered, is util/FileDialogs.h's.
#include "util/FileDialogs.h"
