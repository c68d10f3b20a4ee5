/*
 * Serves compiled-in XPM pictures in two ways. Pictures asked for by enum value or meeting index
 * come from one shared store, which Store() fills completely on the first request and
 * PictureModule empties when the toolkit shuts down. Pictures asked for by name are searched in a
 * table and built afresh for each call, without touching the store. References handed out by the
 * first way stay valid until the module's OnExit; bundles from the second belong to the caller.
 */
#include "mainframe/BuiltInPictures.h"

#include <map>
#include <memory>
#include <vector>

#include <wx/module.h>

#include "mainframe/BuiltInPictures.inc"

namespace {

// A picture and the same design drawn at double size.
struct TwoSizes {
    const char* const* xpm;
    const char* const* xpm2x;
};

// Builds new bitmaps from both XPM arrays on each call; wxWidgets then chooses between the two
// sizes by the scale in use.
wxBitmapBundle BundleOf(const TwoSizes& picture)
{
    return wxBitmapBundle::FromBitmaps(wxBitmap(picture.xpm), wxBitmap(picture.xpm2x));
}

struct NamedPicture {
    const char* name;
    TwoSizes picture;
};

// The names are only lookup keys: whatever extension a key has, its picture is XPM data from the
// .inc file. A few pictures, such as xpm_person, also stand in kKeptPictures, and the two entries
// produce separate bitmaps.
const NamedPicture kNamedPictures[] = {
    {"img/newmeeting.gif", {xpm_newmeeting, xpm_newmeeting_2x}},
    {"img/mail1.png", {xpm_mail1, xpm_mail1_2x}},
    {"img/startmeeting.gif", {xpm_startmeeting, xpm_startmeeting_2x}},
    {"img/endmeeting.xpm", {xpm_endmeeting, xpm_endmeeting_2x}},
    {"img/viewer.gif", {xpm_viewer, xpm_viewer_2x}},
    {"img/monitor4.gif", {xpm_monitor4, xpm_monitor4_2x}},
    {"img/whiteboard3.xpm", {xpm_whiteboard3, xpm_whiteboard3_2x}},
    {"img/photo2.gif", {xpm_photo2, xpm_photo2_2x}},
    {"img/camera1.gif", {xpm_camera1, xpm_camera1_2x}},
    {"img/sendfile.xpm", {xpm_sendfile, xpm_sendfile_2x}},
    {"img/polling2.xpm", {xpm_polling2, xpm_polling2_2x}},
    {"img/forward.xpm", {xpm_forward, xpm_forward_2x}},
    {"img/folder1.gif", {xpm_folder1, xpm_folder1_2x}},
    {"img/edit.xpm", {xpm_edit, xpm_edit_2x}},
    {"img/preview5.xpm", {xpm_preview5, xpm_preview5_2x}},
    {"img/trashcan2.xpm", {xpm_trashcan2, xpm_trashcan2_2x}},
    {"img/refresh20.gif", {xpm_refresh20, xpm_refresh20_2x}},
    {"img/greenball.xpm", {xpm_greenball, xpm_greenball_2x}},
    {"img/openfolder20.gif", {xpm_openfolder20, xpm_openfolder20_2x}},
    {"img/trashcan20.gif", {xpm_trashcan20, xpm_trashcan20_2x}},
    {"img/iconview20.gif", {xpm_iconview20, xpm_iconview20_2x}},
    {"img/listview20.gif", {xpm_listview20, xpm_listview20_2x}},
    {"img/previous20.gif", {xpm_previous20, xpm_previous20_2x}},
    {"img/next20.gif", {xpm_next20, xpm_next20_2x}},
    {"img/select20.gif", {xpm_select20, xpm_select20_2x}},
    {"img/search20.gif", {xpm_search20, xpm_search20_2x}},
    {"img/person.xpm", {xpm_person, xpm_person_2x}},
    {"img/down3.xpm", {xpm_down3, xpm_down3_2x}},
};

// The order must be that of the BuiltInPicture enum, because the enum value is used as the index:
// Person is 4 and finds xpm_person in the fifth row. A new picture needs its enum value and its
// row at the same position.
const TwoSizes kKeptPictures[] = {
    {xpm_mic, xpm_mic_2x},
    {xpm_mic_muted, xpm_mic_muted_2x},
    {xpm_up3, xpm_up3_2x},
    {xpm_down3, xpm_down3_2x},
    {xpm_person, xpm_person_2x},
    {xpm_registration, xpm_registration_2x},
    {xpm_report, xpm_report_2x},
    {xpm_slide, xpm_slide_2x},
};

// The position is the index given to GetMeetingPicture. More than kMeetingPictureCount rows do not
// compile, but missing rows would become null pointers, so change the constant and the table
// together.
const TwoSizes kMeetingPictures[kMeetingPictureCount] = {
    {xpm_meeting0, xpm_meeting0_2x},   {xpm_meeting1, xpm_meeting1_2x},   {xpm_meeting2, xpm_meeting2_2x},
    {xpm_meeting3, xpm_meeting3_2x},   {xpm_meeting4, xpm_meeting4_2x},   {xpm_meeting5, xpm_meeting5_2x},
    {xpm_meeting6, xpm_meeting6_2x},   {xpm_meeting7, xpm_meeting7_2x},   {xpm_meeting8, xpm_meeting8_2x},
    {xpm_meeting9, xpm_meeting9_2x},   {xpm_meeting10, xpm_meeting10_2x}, {xpm_meeting11, xpm_meeting11_2x},
    {xpm_meeting12, xpm_meeting12_2x}, {xpm_meeting13, xpm_meeting13_2x}, {xpm_meeting14, xpm_meeting14_2x},
    {xpm_meeting15, xpm_meeting15_2x},
};

// Bitmaps must go before the toolkit's display does, hence a module rather
// than function-local statics.
struct PictureStore {
    // kept and keptBitmaps run in parallel: entry i of both comes from row i of kKeptPictures.
    std::vector<wxBitmapBundle> kept;
    std::vector<wxBitmap> keptBitmaps;
    std::vector<wxBitmapBundle> meetings;
};
std::unique_ptr<PictureStore> store;

PictureStore& Store()
{
    // Filling happens without a lock, so requests belong on the GUI thread. A request after OnExit
    // would build the store again, past the point where the module releases it.
    if (!store) {
        store = std::make_unique<PictureStore>();
        // The bundles hold the very bitmaps handed out alone, so a button's
        // picture at normal scale is the same bitmap as GetBuiltInPicture's.
        for (const TwoSizes& picture : kKeptPictures) {
            store->keptBitmaps.emplace_back(picture.xpm);
            // The bundle gets a copy of the wxBitmap, which shares its reference-counted data, so
            // it stays good when keptBitmaps grows and moves its elements.
            store->kept.push_back(wxBitmapBundle::FromBitmaps(store->keptBitmaps.back(), wxBitmap(picture.xpm2x)));
        }
        for (const TwoSizes& picture : kMeetingPictures)
            store->meetings.push_back(BundleOf(picture));
    }
    return *store;
}

class PictureModule : public wxModule {
public:
    // Nothing is built here; returning false would make the toolkit's start-up fail.
    bool OnInit() override { return true; }
    void OnExit() override { store.reset(); }

private:
    wxDECLARE_DYNAMIC_CLASS(PictureModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(PictureModule, wxModule);

}  // namespace

const wxBitmap& GetBuiltInPicture(BuiltInPicture which)
{
    // at() throws std::out_of_range for a value without a row, instead of reading past the table.
    return Store().keptBitmaps.at(static_cast<size_t>(which));
}

const wxBitmapBundle& GetBuiltInBundle(BuiltInPicture which)
{
    return Store().kept.at(static_cast<size_t>(which));
}

const wxBitmapBundle& GetMeetingPicture(int index)
{
    // A negative index turns into a huge size_t and so also ends in std::out_of_range; valid are 0
    // to 15.
    return Store().meetings.at(static_cast<size_t>(index));
}

wxBitmapBundle FindBuiltInPicture(const wxString& name)
{
    for (const NamedPicture& named : kNamedPictures) {
        // The whole key must match, case included: "img/Edit.xpm" finds nothing.
        if (name == named.name)
            return BundleOf(named.picture);
    }
    return wxBitmapBundle();
}
