// A site walker that deletes what it is shown: folders through the file
// service's rmdir (deepest first), files and folders over FTP. GUI thread only.
// Over FTP the files go in exchanges of up to kFtpBatch, each sent before the
// next folder is removed and when the batch is full; a walk that stops leaves
// the files it had not sent yet.
#pragma once

#include "net/SiteWalker.h"

#include <vector>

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

    // Files per FTP exchange: a deletion's Cancel waits for at most one.
    static constexpr size_t kFtpBatch = 32;

private:
    // False when the user pressed Cancel.
    bool Step();
    // Deletes the files waiting; false, with the log line of the first that
    // failed, when one did.
    bool SendFtpDeletions(SiteConnection& site);

    std::vector<wxString> ftpFiles_;

    SiteProgress* display_;
    int* counter_;
    int ownCounter_ = 0;
};
