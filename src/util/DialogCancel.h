// The one Cancel of the program's dialogs: each dialog binds it to its own
// Cancel button id (a poll editor to its Close button), so every dialog ends
// in the same way, whatever its buttons are called.
#pragma once

#include <wx/defs.h>

class wxDialog;

// Ends the dialog as cancelled: wxID_CANCEL becomes its return code and it
// hides, which ends its modal loop. Nothing is transferred or saved.
// GUI thread only.
void CancelDialog(wxDialog& dialog);

// Makes the button command id of the dialog run CancelDialog, and Escape
// press that button.
void BindCancelButton(wxDialog& dialog, wxWindowID id);
