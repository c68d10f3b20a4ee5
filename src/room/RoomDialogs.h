// The steps that every small room dialog shares: creating the window, ending
// its layout, and the OK body (validate, transfer, end).
#pragma once

#include <wx/dialog.h>

class wxFileDialog;

// Creates the dialog's window with recursive validation, named "dialog".
bool CreateRoomDialog(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxString& caption,
                      const wxPoint& pos, const wxSize& size, long style);
// After the controls: Escape and the close box press the cancel button; the
// sizer fits the dialog and sets its minimum size; the dialog is centred.
void FinishRoomDialog(wxDialog* dialog, int cancelId);
// Ends the modal dialog with code once its controls validate and transfer.
void EndRoomDialog(wxDialog* dialog, int code);
// The file an open dialog answered, as a full path; empty when none. The
// toolkit's GTK file dialog answers a path it set but did not show only
// through its folder and file name.
wxString ChosenFile(const wxFileDialog& files);
