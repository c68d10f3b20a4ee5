// Holding the pointer for a window of ours: while held, presses and moves
// anywhere on the screen go to that window, also where the window's shape
// lets what lies beneath show. GTK only; GUI thread only.
#pragma once

class wxWindow;

// True when the window now holds the pointer; false when it is not on the
// screen or another program holds it.
bool HoldPointer(wxWindow* window);
// Lets go of a pointer held by HoldPointer.
void LetGoOfPointer(wxWindow* window);
