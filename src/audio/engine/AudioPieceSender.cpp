/*
 * Puts audio pieces into a spool file and posts them in order from a thread of its own. Add writes
 * the bytes at spoolEnd_ and queues their offset; Run reads the head of the queue back, posts it
 * and pops it unless the site gave no answer. mutex_ covers the queue, the end offset and the
 * flags but is free during a post, so Add needn't wait for the network. Finish lets the queue
 * drain, cuts the post if it can't, and joins.
 */
#include "audio/engine/AudioPieceSender.h"

#include "net/DataUploader.h"
#include "util/Log.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Runs pwrite or pread (call) until the whole range is done; false on an
// error (errno tells) or an end of file.
template <typename Call, typename Byte>
bool WholeRange(Call call, int file, Byte* data, size_t size, off_t at)
{
    // A call may do part of the range: 4 of 10 bytes at offset 100 leave 6 to do at 104. Zero ends
    // the loop, as it would repeat for ever at an end of file.
    while (size > 0) {
        const ssize_t done = call(file, data, size, at);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= size_t(done);
        at += done;
    }
    return true;
}

// An unnamed file in folder: it goes with the program, however it ends.
int OpenSpool(const wxString& folder)
{
    const wxScopedCharBuffer path = folder.fn_str();
    int file = open(path.data(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These errors can mean that unnamed files aren't supported here; any other, such as a missing
    // folder, goes back with errno intact for Start to log.
    if (file >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return file;
    // A file system without unnamed files: a named one, unlinked at once.
    std::string name = std::string(path.data()) + "/audio-XXXXXX";
    file = mkostemp(&name[0], O_CLOEXEC);
    if (file >= 0)
        unlink(name.c_str());
    return file;
}

}  // namespace

AudioPieceSender::AudioPieceSender() : stopHandle_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

AudioPieceSender::~AudioPieceSender()
{
    Finish();
    if (spool_ >= 0)
        close(spool_);
    if (stopHandle_ >= 0)
        close(stopHandle_);
}

bool AudioPieceSender::Start(const wxString& spoolFolder, PostPiece post)
{
    spool_ = OpenSpool(spoolFolder);
    if (spool_ < 0) {
        Log("Couldn't make a spool file for audio in '%s': %s", spoolFolder, wxString(std::strerror(errno)));
        return false;
    }
    post_ = std::move(post);
    thread_ = std::thread([this] { Run(); });
    return true;
}

bool AudioPieceSender::Add(const unsigned char* data, size_t size, bool silent)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (spool_ < 0 || finishing_)
        return false;
    // Under the lock, since Run may truncate the file and reset spoolEnd_. A failed write doesn't
    // move spoolEnd_, so the next piece overwrites what was written of this one.
    if (!WholeRange(pwrite, spool_, data, size, spoolEnd_)) {
        // The pieces that wait keep their place; this one is lost.
        if (!reportedFull_)
            Log("Couldn't keep audio for the site: %s. Audio is lost until there is room on the disk.",
                wxString(std::strerror(errno)));
        reportedFull_ = true;
        failure_ = true;
        return false;
    }
    reportedFull_ = false;
    waiting_.push_back({spoolEnd_, size, silent});
    spoolEnd_ += off_t(size);
    changed_.notify_all();
    return true;
}

size_t AudioPieceSender::Waiting() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_.size();
}

void AudioPieceSender::Run()
{
    std::vector<unsigned char> bytes;
    for (;;) {
        Piece piece;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return cut_ || finishing_ || !waiting_.empty(); });
            // An empty queue gets past the wait only when finishing, so finishing with pieces left
            // goes on sending them.
            if (cut_ || waiting_.empty())
                return;
            piece = waiting_.front();
        }
        // Added pieces are never rewritten: the head is read without the lock.
        bytes.resize(piece.size);
        const bool read = WholeRange(pread, spool_, bytes.data(), piece.size, piece.offset);
        const int code = read ? post_(bytes.data(), piece.size, piece.silent) : DataUploader::kTransferFailed;
        if (!read)
            Log("Couldn't read audio back from its spool file: %s", wxString(std::strerror(errno)));
        std::unique_lock<std::mutex> lock(mutex_);
        if (code == DataUploader::kStopped || cut_)
            return;
        if (code != DataUploader::kUploaded)
            failure_ = true;
        // A failed read also has kTransferFailed but falls through and drops the piece, rather
        // than being retried as if the site were away.
        if (code == DataUploader::kTransferFailed && read) {
            ++misses_;
            changed_.notify_all();
            // The site did not answer: the piece stays first in line.
            if (!unreachable_)
                Log("The site does not answer: audio waits on disk and is sent once it does.");
            unreachable_ = true;
            lock.unlock();
            if (!PauseUnlessCut(kRetryPauseMs))
                return;
            continue;
        }
        // The site answered: the piece is stored, or refused for good (logged).
        waiting_.pop_front();
        if (unreachable_)
            Log("The site answers again: %d audio pieces that waited follow.", int(waiting_.size()));
        unreachable_ = false;
        if (waiting_.empty()) {
            // Nothing waits: the spool starts over, so it never grows in a
            // meeting whose site keeps up.
            if (ftruncate(spool_, 0) == 0)
                spoolEnd_ = 0;
        }
        changed_.notify_all();
    }
}

bool AudioPieceSender::PauseUnlessCut(int milliseconds)
{
    pollfd stop{stopHandle_, POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        // The time left is worked out anew after a signal: 300 ms into a 1000 ms pause it is 700.
        // It is held at 0, because a negative timeout makes poll wait without limit.
        const int ready = poll(&stop, 1, int(left > 0 ? left : 0));
        if (ready > 0)
            return false;
        if (ready == 0 || errno != EINTR)
            return true;
    }
}

void AudioPieceSender::Cut()
{
    const uint64_t one = 1;
    // The counter is not read back here, so the handle stays readable for both the pause and a
    // post that watches it.
    while (stopHandle_ >= 0 && write(stopHandle_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void AudioPieceSender::Finish(int limitMs)
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // A finished sender returns here, which lets the destructor call Finish again.
        if (finishing_ && !thread_.joinable())
            return;
        finishing_ = true;
        changed_.notify_all();
        const unsigned missesBefore = misses_;
        changed_.wait_for(lock, std::chrono::milliseconds(limitMs),
                          [&] { return waiting_.empty() || misses_ != missesBefore; });
        if (!waiting_.empty()) {
            cut_ = true;
            Cut();
            changed_.notify_all();
        }
    }
    // Joined with mutex_ released, since Run may need it once more before it can return.
    if (thread_.joinable())
        thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!waiting_.empty())
        Log("Couldn't send %d audio pieces: the site did not take them.", int(waiting_.size()));
    waiting_.clear();
}
