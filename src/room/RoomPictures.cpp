/*
 * Maps a picture name to XPM data built into the program and makes a bitmap from it.
 */
#include "room/RoomPictures.h"

namespace {
#include "room/RoomPictures.inc"
}  // namespace

wxBitmap GetRoomPicture(const wxString& name)
{
    static const struct {
        const char* name;
        const char* const* xpm;
    } kPictures[] = {
        {"img/question2.xpm", kPicture_question2},
        {"img/wiztest2.xpm", kPicture_wiztest2},
        {"img/check_running.xpm", kPicture_check_running},
        {"img/check_ok.xpm", kPicture_check_ok},
        {"img/check_error.xpm", kPicture_check_error},
        {"img/check_warning.xpm", kPicture_check_warning},
        {"img/open.xpm", kPicture_open},
        {"img/add.xpm", kPicture_add},
        {"img/edit.xpm", kPicture_edit},
        {"img/trashcan2.xpm", kPicture_trashcan2},
        {"img/search.xpm", kPicture_search},
    };
    // The names are compared exactly, including case and the "img/" part, so "open.xpm" finds
    // nothing. A new picture needs both its data and a row in the table.
    for (const auto& picture : kPictures) {
        if (name == picture.name)
            return wxBitmap(picture.xpm);
    }
    return wxNullBitmap;
}
