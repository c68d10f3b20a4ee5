// The toolbar class of the main window and of its pages: the toolkit's
// toolbar, tools added with an id, a text, a picture, a short help and a kind.
#pragma once

#include <wx/toolbar.h>

class MainToolBar : public wxToolBar {
public:
    using wxToolBar::wxToolBar;
};
