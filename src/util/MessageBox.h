// The program's message boxes: every one carries the program's name as its
// title and an icon that fits what it says. GUI thread only.
#pragma once

#include <wx/string.h>

class wxWindow;

// Shows text in a modal message box over parent (null: the active window;
// during an operation its progress display, see PromptParent)
// with the buttons and icon of style (wxOK, wxYES_NO, wxCANCEL, wxICON_*,
// wxNO_DEFAULT, wxCANCEL_DEFAULT). Without an icon in style, a question
// (Yes/No) gets the question icon and anything else the information icon.
// A question that deletes or ends something passes wxNO_DEFAULT (or
// wxCANCEL_DEFAULT) so that Enter does not confirm it. Returns wxYES, wxNO,
// wxOK or wxCANCEL, as wxMessageBox does.
int ShowMessageBox(const wxString& text, long style, wxWindow* parent = nullptr);

// As ShowMessageBox, under caption instead of the program's name: for a
// question whose asker names its caption.
int ShowCaptionedMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* parent = nullptr);

// As ShowMessageBox, with one more button labelled extraLabel (a choice
// beside the answers, such as opening the settings the text speaks of),
// which answers wxHELP.
int ShowMessageBoxWithChoice(const wxString& text, long style, const wxString& extraLabel,
                             wxWindow* parent = nullptr);

// The title of the program's message boxes: the application's display name.
wxString MessageBoxTitle();
