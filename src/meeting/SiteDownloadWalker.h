// Copying a meeting folder off the site: the download of one site file with
// the resume question, and the walker that downloads every file of a folder
// into a local copy, leaving out what belongs to the site only and giving the
// password-named event folder the name "evt". GUI thread only.
#pragma once

#include "net/SiteWalker.h"
#include "net/TransferBatch.h"

#include <set>
#include <vector>

class SiteConnection;
class SiteProgress;
struct TransferProgress;

// Outcomes of a download and of a download walk.
enum DownloadResult {
    kDownloadDone = 0,
    kDownloadCancelled = 1,  // the user pressed Cancel; nothing was reported
    kDownloadFailed = 2,     // the local file could not be written, or the user gave up after an error
};

// Downloads the site-relative path through the file service into the local
// file, which takes the download's name only once it arrived whole; after a
// failed transfer asks whether to resume, and a new attempt starts again from
// an empty file. progress, when given, is the progress record of every
// attempt. Returns a DownloadResult; after a failure or Cancel the local file
// is as it was before.
int DownloadSiteFile(SiteConnection& site, const wxString& path, const wxString& localPath,
                     TransferProgress* progress = nullptr);

// True when a path relative to a copy's folder stays inside it: not empty, not
// absolute (no leading "/" or drive) and without a ".." component.
bool IsPathInsideCopy(const wxString& relative);

// The walk lists the folder and makes the local folders; each file it lists
// is fetched at once, several at a time (TransferBatch), while the walk goes
// on. Finish, which the caller calls after the walk, waits for the files,
// names each one as it reports it, asks after a failure and then renames the
// event folder. One listing thus serves both the count of the files and their
// fetch, and the fetch does not wait for the listing's end.
class SiteDownloadWalker : public SiteWalker {
public:
    // siteRoot: the site folder being copied, with a trailing "/" (the walk's
    // start); every path listed below it is written at the same relative path
    // below localFolder. display (may be null) moves by one step per file
    // fetched, from *counter (the caller's; may be null).
    SiteDownloadWalker(const wxString& siteRoot, const wxString& localFolder, SiteProgress* display, int* counter);

    int OnScriptFile(SiteConnection& site, const wxString& path, unsigned second, unsigned size) override;
    int OnScriptFolder(SiteConnection& site, const wxString& path) override;
    int OnScriptFolderDone(SiteConnection& site, const wxString& path) override;

    // The files listed and not reported yet (some may have arrived).
    size_t GetWaitingCount() const { return batch_.Size(); }
    // The display Finish moves (may be null), for a caller that opens it once
    // the walk has counted the files.
    void SetDisplay(SiteProgress* display) { display_ = display; }
    // Waits for the files the walk has listed, reporting each one, then gives
    // the event folder its name; the outcome. Without Finish, the files
    // listed are left out (none is named).
    int Finish();
    // A DownloadResult; once cancelled or failed it stays so.
    int GetOutcome() const { return outcome_; }
    // What failed and why, when a download failed; empty otherwise.
    wxString GetErrorMessage() const { return outcome_ == kDownloadFailed ? batch_.GetErrorMessage() : wxString(); }

private:
    // The listed path below the site root; empty when it is not below it.
    wxString Relative(const wxString& path) const;

    wxString siteRoot_;
    wxString localFolder_;
    SiteProgress* display_;
    int* counter_;
    int outcome_ = kDownloadDone;
    TransferBatch batch_;
    // Top-level folders this walk wrote into.
    std::set<wxString> foldersWritten_;
    // Event folders (relative, with their trailing "/") to rename once fetched.
    std::vector<wxString> eventFolders_;
};
