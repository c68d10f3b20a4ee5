// The pictures compiled into the room dialogs, looked up by their "img/..." names.
#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

// The picture registered under name; a null bitmap for other names.
wxBitmap GetRoomPicture(const wxString& name);
