/*
 * Finds a picture compiled into the program by a linear search of a fixed name table, and builds a
 * new bitmap from its XPM data on each call.
 */
#include "sharing/SharingPictures.h"

namespace {
#include "sharing/SharingPictures.inc"
}  // namespace

wxBitmap GetSharingPicture(const wxString& name)
{
    static const struct {
        const char* name;
        const char* const* xpm;
    } kPictures[] = {
        {"img/menu2.xpm", kPicture_menu},       {"img/panel.gif", kPicture_panel},
        {"img/pen.xpm", kPicture_pen},          {"img/pen_pressed.xpm", kPicture_pen_pressed},
        {"img/play.gif", kPicture_play},        {"img/pause.xpm", kPicture_pause},
        {"img/close.gif", kPicture_close},      {"img/sharing_menu.png", kPicture_sharing_menu},
    };
    for (const auto& picture : kPictures) {
        // The match is exact and case-sensitive; the suffix is only part of the name.
        if (name == picture.name)
            return wxBitmap(picture.xpm);
    }
    return wxNullBitmap;
}
