// Building blocks shared by the dialogs of this folder.
#pragma once

#include <functional>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxDialog;
class wxRadioButton;
class wxWindow;

// The first step of building a dialog: command events stop at it, the window
// is created, createControls builds the controls into a sizer, and the dialog
// is fitted to it, held at that minimum size and centred on the screen.
bool CreateDialogWindow(wxDialog& dialog, wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                        const wxSize& size, long style, const std::function<void()>& createControls);

// Gives the control at least the size, more where its label or picture needs it
// (-1: its own height).
void AtLeastSize(wxWindow* control, const wxSize& size);

// A radio group with no button selected: the toolkit keeps one button of a
// group selected, so the group ends with a hidden button that holds the
// selection while none of the visible ones has it. Create it right after the
// group's last button; it comes selected.
wxRadioButton* AddUnselectedRadio(wxWindow* parent);
