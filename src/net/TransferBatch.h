// Copies of many files between the host's computer and the site, several at
// once: with small files one request after the other waits mostly on the
// network and the server. Up to kMaxParallel transfers run together, each on a
// handle kept for the whole batch (and with it its connection, where the
// server keeps connections open). Each request is prepared by the client it
// stands for (UrlTransfer), so it carries that client's login, proxy and
// time-outs.
//
// Worker threads of the batch's own, each over libcurl's multi interface,
// prepare the requests, make the local files and receive. One drives all the
// handles while the server keeps its connections; where it closes them, the
// connecting of a single thread is what a copy waits for, and the handles are
// spread over kWorkers threads. The calling thread gives a
// download its name once it arrived whole, reports progress, makes the
// messages and asks the user, so a file is named only once it was reported.
// Transfers start when Run runs, or at once with Start, so that they run while
// the caller still finds the files to add. Add, Start and Run from one thread
// (the GUI thread, where Run shows progress).
#pragma once

#include "net/SiteFailure.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <vector>
#include <wx/string.h>

class UrlTransfer;

class TransferBatch {
public:
    static constexpr size_t kMaxParallel = 8;
    static constexpr size_t kWorkers = 4;
    enum Outcome { kDone, kCancelled, kFailed };

    // The reply body of url, a request with client's settings and login
    // (client must outlive the batch's transfers and keep its settings and
    // login while they run, from Start or Run to Run's end: the batch's
    // threads read them; its own requests may run meanwhile), becomes the
    // local file once it arrived whole:
    // until then it is written under a hidden name beside it, removed when the
    // transfer fails or is stopped. shown names the file in messages (its site
    // path or address). With missingIsFine, a file the server does not have
    // (404) is no failure: the local file is removed and the transfer counts
    // as done.
    void AddDownload(const UrlTransfer& client, const wxString& url, const wxString& shown,
                     const wxString& localPath, bool missingIsFine = false);
    // The local file goes to url as the form field "userfile", a request with
    // client's settings and login; the reply must begin with "OK".
    void AddFormUpload(const UrlTransfer& client, const wxString& url, const wxString& localPath);
    // The transfers added and not yet run.
    size_t Size() const { return items_.size(); }

    TransferBatch();
    TransferBatch(const TransferBatch&) = delete;
    TransferBatch& operator=(const TransferBatch&) = delete;
    // Transfers started and not run stop; their files are removed.
    ~TransferBatch();
    // Starts the transfers added so far on the batch's threads; those added
    // later go to the threads in small groups, the last of them at HandOver
    // or Run. Run then waits for them, reports them and asks the user; until
    // Run, nothing is named and nothing asked (a failure holds back the
    // transfers not yet started).
    void Start();
    // After Start: gives the threads the transfers added and not yet given.
    void HandOver();

    // Runs every transfer added (those Start started go on) and forgets
    // them. keepGoing runs after each transfer that succeeded (finished
    // true) and while the transfers wait (finished false, about ten times a
    // second); false from it is the user's Cancel, which stops the running
    // transfers. After a failed transfer the
    // running ones finish, no new one starts, and the user is asked whether
    // to resume: Yes tries the failed ones again and goes on with the rest.
    // No file of a failed or stopped download is left, under its name or another.
    Outcome Run(const std::function<bool(bool finished)>& keepGoing);
    // Why the transfer that ended the last run failed, in the interface
    // language where the text is the program's own (libcurl's and the site's
    // texts are passed on as they came).
    wxString GetErrorText() const { return errorText_; }
    // The message for the user: what failed ("Couldn't download '<shown>'.")
    // and why; when the site failed it, its cause (GetFailedCause) comes first.
    wxString GetErrorMessage() const;
    // The local file of the transfer that failed, and its name in messages.
    wxString GetFailedFile() const { return failedFile_; }
    wxString GetFailedName() const { return failedName_; }
    // Its HTTP status, or 0.
    long GetFailedStatus() const { return failedStatus_; }
    // Why it failed.
    SiteFailureCause GetFailedCause() const { return failedCause_; }

private:
    // What a transfer is. Added once and not changed until Run ends; the
    // threads read it where it lies.
    struct Item {
        const UrlTransfer* client = nullptr;
        wxString url;
        wxString shown;
        wxString localPath;
        bool upload = false;
        bool missingIsFine = false;
    };
    // A transfer for the threads: its place in the batch and what it is.
    struct Job {
        size_t index = 0;
        const Item* item = nullptr;
    };
    struct Slot;
    struct Result;
    class Work;
    class Worker;

    // On a worker: the slot's request for its item, and how it ended.
    static bool Prepare(Slot& slot);
    static Result Conclude(Slot& slot, int code);
    // Starts the threads with slotCount handles among them (threadsReady_
    // false when one could not start) and gives them the transfers added.
    void Launch(size_t slotCount);
    // A new transfer at the end of the list, handed to the threads once they run.
    void Add(const UrlTransfer& client, const wxString& url, const wxString& shown, const wxString& localPath,
             bool upload, bool missingIsFine);
    // Ends the transfers still running (with stop: downloads and uploads whose
    // body is still on its way at once, the others waited for) and the threads.
    void Shutdown(bool stop);
    // On the calling thread: false when the transfer failed (errorText_ says why).
    bool Accept(Result& result);
    void NoteFailure(const Item& item);
    // The local file could not be written: false, with the message.
    bool FailWrite(const Item& item, long status);

    // A deque: an item stays where it is while later ones are added, so the
    // threads read each one in place instead of a copy (wxString has no move).
    std::deque<Item> items_;
    // While transfers run: what the threads share, and the threads.
    std::unique_ptr<Work> work_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<Job> handOver_;  // added, not yet given to them
    bool threadsReady_ = false;
    wxString errorText_;
    wxString failedFile_;
    wxString failedName_;
    bool failedUpload_ = false;
    long failedStatus_ = 0;
    bool siteFailed_ = false;  // the site refused or broke the transfer, not this computer
    SiteFailureCause failedCause_ = SiteFailureCause::None;
};
