// The pictures compiled into the program for the main window and its status
// bar, each at its own size and drawn again at double size for screens scaled
// by two. They are made once, on first use, and kept until the toolkit ends.
#pragma once

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/string.h>

enum class BuiltInPicture {
    Microphone,       // 16 x 15
    MicrophoneMuted,  // 16 x 15, crossed out
    TriangleUp,       // 16 x 16
    TriangleDown,     // 16 x 16
    Person,           // 16 x 16
    Registration,     // 16 x 16 list pictures
    Report,
    Slide,
};

// Number of pictures of the meetings list (48 x 16 each).
constexpr int kMeetingPictureCount = 16;

// The picture at its own size alone.
const wxBitmap& GetBuiltInPicture(BuiltInPicture which);
// Both sizes: the toolkit picks the one that fits the window's scale.
const wxBitmapBundle& GetBuiltInBundle(BuiltInPicture which);
const wxBitmapBundle& GetMeetingPicture(int index);
// The picture registered under an "img/..." key, in both sizes; an empty
// bundle for other keys.
wxBitmapBundle FindBuiltInPicture(const wxString& name);
