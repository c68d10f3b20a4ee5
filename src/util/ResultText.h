// The result line of a check in a dialog (Verify Login, Check URL): a text of
// any length, in any language, shown whole beside or below the button that
// made it.
#pragma once

#include <wx/string.h>

class wxStaticText;

// Sets the label's text wrapped at spaces to the width its window leaves it
// (from its left edge to the window's right edge), lays the window out again
// and lets the top-level window grow where the lines need more height. Lines
// the text breaks itself stay as they are. GUI thread only.
void ShowResultText(wxStaticText* label, const wxString& text);
