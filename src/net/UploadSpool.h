// Blocks on their way to the meeting site's upload script (the live audio's
// pieces, the screen-sharing movies): the producer hands each block over and
// goes on at once, and a thread of the spool's own posts them in their order.
// A block the site did not take because it could not be reached waits, in a
// spool file on disk, and is sent again once the site answers: an outage
// delays what is sent but loses none of it, and no producer ever waits for
// the site, not even at its end.
#pragma once

#include "net/DataUploader.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <vector>
#include <wx/string.h>

// Where a block goes: the upload script's address (carrying its query) and
// the site login; and how the site last failed a block sent there, so that a
// producer hears of its own blocks only.
struct UploadTarget {
    UploadTarget(const wxString& address, const wxString& user, const wxString& secret)
        : url(address), login(user), password(secret)
    {
    }
    // The result code of the last post to this target that failed since the
    // last call, else kUploaded. Any thread.
    int TakeFailure() const { return failure.exchange(DataUploader::kUploaded); }

    const wxString url;
    const wxString login;
    const wxString password;
    mutable std::atomic<int> failure{DataUploader::kUploaded};
};

class UploadSpool {
public:
    // Posts one block to target with "&" and query appended; a DataUploader
    // result code. Runs on the spool's thread.
    using PostBlock =
        std::function<int(const unsigned char* data, size_t size, const UploadTarget& target, const wxString& query)>;

    // The pause before a block the site did not take is tried again.
    static constexpr int kRetryPauseMs = 1000;

    // what names the blocks in log lines ("audio pieces", "screen movies").
    explicit UploadSpool(const wxString& what);
    // Abandons what still waits (see Abandon).
    ~UploadSpool();
    UploadSpool(const UploadSpool&) = delete;
    UploadSpool& operator=(const UploadSpool&) = delete;

    // Opens the spool file, unnamed, in folder (empty: the program's private
    // temp folder, made private first; a folder given must be private) and
    // starts the thread that posts through post (none: a DataUploader of the
    // spool's own, whose post in flight Abandon cuts). False, logged, when
    // the file cannot be made. Once; the owner's thread.
    bool Start(PostBlock post = nullptr, const wxString& folder = wxString());
    bool Started() const { return spool_ >= 0; }
    // A descriptor that polls readable once Abandon began: a post function's
    // transfer watches it, so that a post in flight is cut.
    int StopHandle() const { return stopHandle_; }

    // Queues a copy of the block behind those that wait. False when it could
    // not be kept (not started, abandoned, or the disk is full: said in the
    // log once). Any thread.
    bool Add(const unsigned char* data, size_t size, std::shared_ptr<const UploadTarget> target,
             const wxString& query);
    // The result code of the last post that failed since the last call (the
    // site refused a block, or did not answer), else kUploaded. Any thread.
    int TakeFailure() { return failure_.exchange(DataUploader::kUploaded); }
    // Blocks queued and not yet taken or refused by the site. Any thread.
    size_t Waiting() const;
    // Waits up to milliseconds until nothing waits; true then. Never on the
    // window's thread: for tests and tools.
    bool WaitUntilSent(int milliseconds) const;

    // The end of a program: waits until nothing waits, or a post that began
    // after this call finds no site, or limitMs pass, then abandons what is
    // left; how many blocks were left. Only where no window waits for it.
    size_t Finish(int limitMs);
    // Cuts a post in flight, ends the thread at once and drops what waits:
    // returns how many blocks were dropped (logged when any). Nothing is
    // queued afterwards. The owner's thread.
    size_t Abandon();

private:
    struct Block {
        off_t offset;
        size_t size;
        std::shared_ptr<const UploadTarget> target;
        wxString query;
    };

    void Run();
    // Posts through the spool's own uploader.
    int PostOwn(const unsigned char* data, size_t size, const std::shared_ptr<const UploadTarget>& target,
                const wxString& query);
    // Waits up to milliseconds; false when Abandon began meanwhile.
    bool PauseUnlessCut(int milliseconds);
    void Cut();

    const wxString what_;
    PostBlock post_;
    std::unique_ptr<DataUploader> uploader_;  // the spool's own posts; its thread only
    std::shared_ptr<const UploadTarget> uploaderTarget_;  // the target uploader_ has
    int spool_ = -1;
    int stopHandle_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<Block> waiting_;
    off_t spoolEnd_ = 0;
    bool cut_ = false;
    bool unreachable_ = false;  // the last post found no site
    unsigned misses_ = 0;       // posts that found no site
    bool reportedFull_ = false;
    std::atomic<int> failure_{DataUploader::kUploaded};
};
