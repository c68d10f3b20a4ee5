// The presentation's XML description: names, id, slide type and one title and
// description per slide, kept locally as "{slide name}.xml" and on the site as
// "{id}.xml". GUI thread only.
#pragma once

#include "net/XmlFile.h"

struct PresentationItem;

class PresentationFile : public XmlFile {
public:
    // A local file bound to record, which it does not own; folder is kept for
    // the caller and read by nothing here.
    PresentationFile(const wxString& path, const wxString& folder, PresentationItem& record);
    // A file on the site, path relative to the connection's site URL.
    PresentationFile(const wxString& path, SiteConnection* site, PresentationItem& record);

    // Writes the presentation element; always succeeds.
    bool Write(XmlNode& root) override;
    // Takes the fields the first presentation element has and appends its
    // slides' titles and descriptions; without one the record stays as it
    // was. Always succeeds.
    bool Read(XmlNode& root) override;

    const wxString& GetFolder() const { return folder_; }

private:
    wxString folder_;
    PresentationItem& record_;
};
