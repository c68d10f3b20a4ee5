// One presentation as the Presentations page holds it: names, the slide files'
// prefix and type, and per slide a title, a description and a thumbnail.
#pragma once

#include <wx/arrstr.h>
#include <wx/imaglist.h>
#include <wx/string.h>

// Size of a slide thumbnail in the list and on the site.
constexpr int kThumbnailWidth = 100;
constexpr int kThumbnailHeight = 75;

// Where a presentation of the page comes from.
enum PresentationOrigin {
    kRoomPresentation = 1,
    kMeetingPresentation = 2,
};

// Owned by the page's choice control. GUI thread only (the thumbnails are bitmaps).
struct PresentationItem {
    PresentationItem();
    PresentationItem(const PresentationItem&) = delete;
    PresentationItem& operator=(const PresentationItem&) = delete;

    // Number of slides: one title per slide.
    int GetSlideCount() const { return static_cast<int>(titles.size()); }
    // Extension of the slide files as the site names them: presentations
    // stored without a type are JPEG slides.
    wxString GetSlideExtension() const { return slideType.empty() ? wxString("JPG") : slideType; }

    int origin = 0;
    wxString presentationName;  // as shown to the user
    wxString slideName;         // file-name prefix of the local slide files
    wxString id;                // lower-case hexadecimal import time: local folder and site file stem
    wxString slideType;         // extension of the slide files ("JPG", "swf", ...)
    int slideWidth = 800;       // pixels asked of the slide converter
    int slideHeight = 600;
    wxArrayString titles;
    wxImageList thumbnails;     // 100 x 75, with mask
    wxArrayString descriptions;
};
