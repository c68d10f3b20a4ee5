// The profile buttons' pictures, compiled into the program.
#include "options/OptionsDlg.h"

#include <wx/image.h>

namespace {
#include "options/ProfilePictures.inc"
}  // namespace

// Looks the name up by exact comparison, so it has to be spelled as in the table, with "img/" and
// ".xpm". A name that is not listed gives wxNullBitmap, which a caller can detect with IsOk().
wxBitmap NOptionsDlg::GetBitmapResource(const wxString& name)
{
    static const struct {
        const char* name;
        const char* const* xpm;
    } kPictures[] = {
        {"img/add.xpm", kPicture_add},
        {"img/edit.xpm", kPicture_edit},
        {"img/open.xpm", kPicture_open},
        {"img/save.xpm", kPicture_save},
        {"img/trashcan2.xpm", kPicture_trashcan2},
    };
    for (const auto& picture : kPictures) {
        if (name == picture.name)
            return wxBitmap(picture.xpm);
    }
    return wxNullBitmap;
}
