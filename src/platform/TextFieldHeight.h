// Text fields as high as their text. Under GTK 3 the toolkit takes a
// single-line field's height from the entry's own height less half a line,
// which the theme's least entry height hides at the normal text size; at a
// larger text size (GDK_DPI_SCALE) the field comes out lower than one line
// and its text is cut. A multi-line field given a height in pixels stays that
// low however large the text.
#pragma once

class wxWindow;

// Gives every text field in the window (its pages included) at least the
// height its text needs (one line, two for a multi-line field the user writes
// in) and lets the window grow to its content. Fields already high enough
// keep their size.
void FitTextFields(wxWindow* top);
