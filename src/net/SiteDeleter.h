// A site walker that deletes what it is shown: folders through the file
// service's rmdir (deepest first), files and folders over FTP. GUI thread only.
#pragma once

#include "net/SiteWalker.h"

class SiteProgress;

class SiteDeleter : public SiteWalker {
public:
    // display may be null; counter (the caller's, possibly shared with other
    // work) is the progress position, raised by one per callback.
    SiteDeleter(SiteProgress* display, int* counter);

    int OnScriptFolderDone(SiteConnection& site, const wxString& path) override;
    int OnFtpFile(SiteConnection& site, const wxString& path, uint32_t size) override;
    int OnFtpFolderDone(SiteConnection& site, const wxString& path) override;
    // Deletes one file through the file service; no walk calls it.
    virtual int RemoveScriptFile(SiteConnection& site, const wxString& path);

private:
    // False when the user pressed Cancel.
    bool Step();

    SiteProgress* display_;
    int* counter_;
    int ownCounter_ = 0;
};
