// The live audio's pieces on their way to the site: the capture thread hands
// each finished piece over and goes on at once, and a thread of the sender's
// own posts them in their order. A piece the site did not take because it
// could not be reached waits, in a spool file on disk, and is sent again once
// the site answers: an outage delays the audio but loses none of it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <vector>
#include <wx/string.h>

class AudioPieceSender {
public:
    // Posts one piece; a DataUploader result code. Runs on the sender's thread.
    using PostPiece = std::function<int(const unsigned char* data, size_t size, bool silent)>;

    // How long Finish waits for the pieces that are left, at most.
    static constexpr int kFinishLimitMs = 30000;
    // The pause before a piece the site did not take is tried again.
    static constexpr int kRetryPauseMs = 1000;

    AudioPieceSender();
    // Finishes what Finish did not.
    ~AudioPieceSender();
    AudioPieceSender(const AudioPieceSender&) = delete;
    AudioPieceSender& operator=(const AudioPieceSender&) = delete;

    // Opens the spool file (unnamed, in spoolFolder, which must be private)
    // and starts the thread that posts through post. False, logged, when the
    // file cannot be made. Once.
    bool Start(const wxString& spoolFolder, PostPiece post);
    // A descriptor that polls readable once Finish gives up: the post
    // function's transfer watches it, so that a post in flight is cut.
    int StopHandle() const { return stopHandle_; }

    // Queues a copy of the piece behind those that wait. False when it could
    // not be kept (the disk is full; said in the log once). Any one thread.
    bool Add(const unsigned char* data, size_t size, bool silent);
    // True once if a post failed since the last call: the site refused a
    // piece, or did not answer. Any thread.
    bool TakeFailure() { return failure_.exchange(false); }
    // Pieces queued and not yet taken by the site.
    size_t Waiting() const;

    // Sends what waits and ends the thread: gives up once a post after this
    // call began finds no site, or after limitMs. Pieces left unsent are
    // logged. Nothing is queued afterwards.
    void Finish(int limitMs = kFinishLimitMs);

private:
    struct Piece {
        off_t offset;
        size_t size;
        bool silent;
    };

    void Run();
    // Waits up to milliseconds; false when Finish gave up meanwhile.
    bool PauseUnlessCut(int milliseconds);
    void Cut();

    PostPiece post_;
    int spool_ = -1;
    int stopHandle_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Piece> waiting_;
    off_t spoolEnd_ = 0;
    unsigned misses_ = 0;        // posts that found no site
    bool finishing_ = false;
    bool cut_ = false;
    bool unreachable_ = false;   // the last post found no site
    bool reportedFull_ = false;
    std::atomic<bool> failure_{false};
};
