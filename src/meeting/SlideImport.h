// Importing a presentation into a new local presentation folder: presentation
// files through the slide converter, pictures and movies by copying one file or
// a numbered series; then the second pass that reads the slide texts, makes the
// thumbnails and writes the presentation XML. GUI thread only.
#pragma once

#include <wx/string.h>

struct PresentationItem;
class wxWindow;

// Outcomes of the import steps.
enum ImportResult {
    kImportDone = 0,
    kImportCancelled = 1,
    kImportFailed = 2,  // already reported
};

// The slide converter's program name, looked for beside this program and
// along the path.
extern const char* const kSlideConverterName;

// parent is the window of the questions; the progress displays are the site
// layer's prompts (net/SitePrompts.h), which have none.

// Makes a new presentation folder named after the current time and fills it
// from path. Sets the record's id, presentation name, slide name and slide
// type and reads its slide size. folder receives the new folder as soon as it
// is named, also when the import fails afterwards. A cancelled conversion
// stops the converter and removes the folder.
int ImportPresentation(const wxString& path, wxString& folder, PresentationItem& record, wxWindow* parent);

// Fills the record's titles, descriptions and thumbnails from the folder's
// slides, writes each JPEG slide's thumbnail "{slide name}{i}.prv.JPG" and the
// presentation XML "{slide name}.xml".
int ProcessPresentationSlides(const wxString& folder, PresentationItem& record, wxWindow* parent);

// True for the extensions the slide converter opens (any case).
bool IsConverterFormat(const wxString& extension);
