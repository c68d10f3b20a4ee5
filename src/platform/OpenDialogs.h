// The program's open modal dialogs as a whole: a request to quit or to end
// the meeting that arrives while a question is open answers it (and every
// dialog under it) as Cancel before it is carried out. GTK only; GUI thread
// only.
#pragma once

// True while a modal dialog of the program is open: one run by the toolkit's
// own loop or a native box (message, file or colour chooser).
bool HasOpenModalDialog();
// Closes every open modal dialog as its Cancel button would, the innermost
// first. The dialogs' loops end when control returns to them.
void CancelOpenModalDialogs();
// Hands the display the window requests made so far without waiting for the
// windows' loop: a native box that has just closed leaves the screen with
// them, even while the work that asked it goes on.
void SendWindowRequestsNow();
