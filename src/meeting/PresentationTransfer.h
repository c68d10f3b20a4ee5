// Moving a presentation between its local folder and a slides folder of the
// meeting site: "{id}.xml", "{id}_{i}.{slide type}" and "{id}_{i}.prv.JPG"
// there. GUI thread only; the transfers are synchronous.
#pragma once

#include <wx/string.h>

class SiteConnection;
class SiteProgress;
class wxWindow;
struct PresentationItem;

// Uploads the presentation XML (step 0), then each slide with its thumbnail
// (steps 1 to slideCount). Returns the number of steps done; negated when a
// step failed (reported). cancelled is set when the user stopped between
// steps. A missing local file is skipped. parent is kept for the callers:
// the progress display is the site layer's prompts', which have none.
int UploadPresentation(SiteConnection& connection, wxWindow* parent, const wxString& remoteFolder, const wxString& id,
                       const wxString& slideType, const wxString& localFolder, const wxString& slideName,
                       int slideCount, bool& cancelled);

// One step of the upload; the transfers move progressDisplay (may be null) to
// progressStep, and a Cancel pressed there stops the transfer. An empty slide name is taken from the folder's first slide.
bool UploadSlideFiles(SiteConnection& connection, const wxString& remoteFolder, const wxString& id,
                      const wxString& slideType, const wxString& localFolder, const wxString& slideName, int step,
                      SiteProgress* progressDisplay, int progressStep);

// Fills record (id set, lists empty) from the site's XML at xmlPath (relative
// to the site) and makes sure the local folder holds every slide's thumbnail,
// downloading or making the missing ones; then fills the thumbnail list. False
// after reporting the failure. A presentation whose id, slide name or slide
// type could lead a local path out of its folder is refused with "Couldn't
// load presentation from %s.".
bool DownloadPresentation(SiteConnection& connection, PresentationItem& record, const wxString& remoteFolder,
                          const wxString& id, const wxString& xmlPath);

// The id of a listed site file "{id}.xml"; false when the name is no
// presentation of this program (see IsPresentationId).
bool PresentationIdFromFileName(const wxString& fileName, wxString& id);
