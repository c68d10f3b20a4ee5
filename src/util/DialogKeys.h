// Keys that work alike in every dialog of the program: F1 presses the Help
// button of the dialog in front, Escape closes it as Cancel. GUI thread only.
#pragma once

class wxKeyEvent;
class wxWindow;

// Presses the enabled Help button (wxID_HELP or labelled "Help") of the
// top-level window; false when it has none.
bool PressHelpButton(wxWindow* window);

// The application's key filter: F1 in a dialog presses its Help button;
// Escape in a dialog without a button for it (Cancel, Close or the one its
// escape id names) closes the dialog as its close box does. True when the key
// was used (the caller then stops it).
bool HandleDialogKey(wxKeyEvent& event);
