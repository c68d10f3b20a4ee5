// Copies of many files between the host's computer and the site, several at
// once: with small files one request after the other waits mostly on the
// network and the server. Up to kMaxParallel transfers run together over
// libcurl's multi interface, each on a handle kept for the whole batch (and
// with it its connection, where the server keeps connections open). The
// requests take the settings every request shares (see UrlTransfer). GUI
// thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>
#include <wx/string.h>

class TransferBatch {
public:
    static constexpr size_t kMaxParallel = 8;
    enum Outcome { kDone, kCancelled, kFailed };

    // The reply body of url goes into the local file, created or emptied.
    // With missingIsFine, a file the server does not have (404) is no
    // failure: the local file is removed and the transfer counts as done.
    void AddDownload(const wxString& url, const wxString& localPath, bool missingIsFine = false);
    // The local file goes to url as the form field "userfile"; the reply must
    // begin with "OK".
    void AddFormUpload(const wxString& url, const wxString& localPath);
    size_t Size() const { return items_.size(); }

    // Runs every transfer added and forgets them. keepGoing runs after each
    // transfer that succeeded (finished true) and while the transfers wait
    // (finished false, about ten times a second); false from it is the user's
    // Cancel, which stops the running transfers. After a failed transfer the
    // running ones finish, no new one starts, and the user is asked whether
    // to resume: Yes tries the failed ones again and goes on with the rest.
    // The file of a failed or stopped download stays on disk, as far as it came.
    Outcome Run(const std::function<bool(bool finished)>& keepGoing);
    // The error of the failure that ended the last run, and the local file
    // of the transfer that failed.
    wxString GetErrorText() const { return errorText_; }
    wxString GetFailedFile() const { return failedFile_; }
    // Its HTTP status, or 0.
    long GetFailedStatus() const { return failedStatus_; }

private:
    struct Item {
        wxString url;
        wxString localPath;
        bool upload;
        bool missingIsFine;
    };
    struct Slot;

    bool Start(Slot& slot, size_t item);
    bool Finish(Slot& slot, int code);

    std::vector<Item> items_;
    wxString errorText_;
    wxString failedFile_;
    long failedStatus_ = 0;
};
