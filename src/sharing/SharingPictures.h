// The sharing frame's built-in pictures, selected by name: the toolbar's
// buttons ("img/menu2.xpm", "img/panel.gif", "img/pen.xpm",
// "img/pen_pressed.xpm", "img/play.gif", "img/pause.xpm", "img/close.gif")
// and the hint's "img/sharing_menu.png". No file is read; any other name
// gives an empty picture.
#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

wxBitmap GetSharingPicture(const wxString& name);
