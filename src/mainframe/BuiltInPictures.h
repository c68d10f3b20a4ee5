// The pictures compiled into the program for the main window and its status
// bar. They are made once, on first use, and kept until the toolkit ends.
#pragma once

#include <wx/bitmap.h>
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

const wxBitmap& GetBuiltInPicture(BuiltInPicture which);
const wxBitmap& GetMeetingPicture(int index);
// The picture registered under an "img/..." key; a null bitmap for other keys.
wxBitmap FindBuiltInPicture(const wxString& name);
