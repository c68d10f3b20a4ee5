#include "mainframe/BuiltInPictures.h"

#include <map>
#include <memory>
#include <vector>

#include <wx/module.h>

#include "mainframe/BuiltInPictures.inc"

namespace {

struct NamedPicture {
    const char* name;
    const char* const* xpm;
};

const NamedPicture kNamedPictures[] = {
    {"img/newmeeting.gif", xpm_newmeeting},
    {"img/mail1.png", xpm_mail1},
    {"img/startmeeting.gif", xpm_startmeeting},
    {"img/endmeeting.xpm", xpm_endmeeting},
    {"img/viewer.gif", xpm_viewer},
    {"img/monitor4.gif", xpm_monitor4},
    {"img/whiteboard3.xpm", xpm_whiteboard3},
    {"img/photo2.gif", xpm_photo2},
    {"img/camera1.gif", xpm_camera1},
    {"img/sendfile.xpm", xpm_sendfile},
    {"img/polling2.xpm", xpm_polling2},
    {"img/forward.xpm", xpm_forward},
    {"img/folder1.gif", xpm_folder1},
    {"img/edit.xpm", xpm_edit},
    {"img/preview5.xpm", xpm_preview5},
    {"img/trashcan2.xpm", xpm_trashcan2},
    {"img/refresh20.gif", xpm_refresh20},
    {"img/greenball.xpm", xpm_greenball},
    {"img/openfolder20.gif", xpm_openfolder20},
    {"img/trashcan20.gif", xpm_trashcan20},
    {"img/iconview20.gif", xpm_iconview20},
    {"img/listview20.gif", xpm_listview20},
    {"img/previous20.gif", xpm_previous20},
    {"img/next20.gif", xpm_next20},
    {"img/select20.gif", xpm_select20},
    {"img/search20.gif", xpm_search20},
    {"img/person.xpm", xpm_person},
    {"img/down3.xpm", xpm_down3},
};

const char* const* const kKeptPictures[] = {
    xpm_mic, xpm_mic_muted, xpm_up3, xpm_down3, xpm_person, xpm_registration, xpm_report, xpm_slide,
};

const char* const* const kMeetingPictures[kMeetingPictureCount] = {
    xpm_meeting0,  xpm_meeting1,  xpm_meeting2,  xpm_meeting3,  xpm_meeting4,  xpm_meeting5,
    xpm_meeting6,  xpm_meeting7,  xpm_meeting8,  xpm_meeting9,  xpm_meeting10, xpm_meeting11,
    xpm_meeting12, xpm_meeting13, xpm_meeting14, xpm_meeting15,
};

// Bitmaps must go before the toolkit's display does, hence a module rather
// than function-local statics.
struct PictureStore {
    std::vector<wxBitmap> kept;
    std::vector<wxBitmap> meetings;
};
std::unique_ptr<PictureStore> store;

PictureStore& Store()
{
    if (!store) {
        store = std::make_unique<PictureStore>();
        for (const char* const* xpm : kKeptPictures)
            store->kept.emplace_back(xpm);
        for (const char* const* xpm : kMeetingPictures)
            store->meetings.emplace_back(xpm);
    }
    return *store;
}

class PictureModule : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override { store.reset(); }

private:
    wxDECLARE_DYNAMIC_CLASS(PictureModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(PictureModule, wxModule);

}  // namespace

const wxBitmap& GetBuiltInPicture(BuiltInPicture which)
{
    return Store().kept.at(static_cast<size_t>(which));
}

const wxBitmap& GetMeetingPicture(int index)
{
    return Store().meetings.at(static_cast<size_t>(index));
}

wxBitmap FindBuiltInPicture(const wxString& name)
{
    for (const NamedPicture& picture : kNamedPictures) {
        if (name == picture.name)
            return wxBitmap(picture.xpm);
    }
    return wxNullBitmap;
}
