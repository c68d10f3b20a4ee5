/*
 * Takes blocks from producers into one disk file and posts them from a single thread, first in,
 * first out. Add appends the bytes to the file and queues an entry saying where they lie; Run
 * copies the entry at the head, reads its bytes back, posts them and removes the entry only once
 * the outcome is final. mutex_ guards the queue, spoolEnd_ and cut_, but is not held during a
 * post, so Add does not wait for the network. Abandon, also reached through Finish and the
 * destructor, ends the spool for good.
 */
#include "net/UploadSpool.h"

#include "platform/PrivateFolder.h"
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
    while (size > 0) {
        const ssize_t done = call(file, data, size, at);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        // A call may do only part of the range: with 10 bytes due at offset 100, one that does 4
        // leaves 6 at 104.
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
    // Only these errors lead to the named file below; others, such as a missing folder, go back to
    // the caller, whose log line reads errno.
    if (file >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return file;
    // A file system without unnamed files: a named one, unlinked at once.
    std::string name = std::string(path.data()) + "/spool-XXXXXX";
    file = mkostemp(&name[0], O_CLOEXEC);
    if (file >= 0)
        unlink(name.c_str());
    return file;
}

}  // namespace

UploadSpool::UploadSpool(const wxString& what)
    : what_(what), stopHandle_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

UploadSpool::~UploadSpool()
{
    // The thread uses both descriptors, so it must have ended before they are closed.
    Abandon();
    if (spool_ >= 0)
        close(spool_);
    if (stopHandle_ >= 0)
        close(stopHandle_);
}

bool UploadSpool::Start(PostBlock post, const wxString& folder)
{
    if (spool_ >= 0)
        return true;
    wxString where = folder;
    if (where.empty()) {
        // What waits for the site is the host's words and screen: it stays
        // in the program's private folder.
        where = PrivateTempFolderPath();
        wxString error;
        if (where.empty() || !EnsurePrivateFolder(where, &error)) {
            Log("Couldn't make a spool file for %s: %s", what_, error.empty() ? wxString("no private folder") : error);
            return false;
        }
    }
    spool_ = OpenSpool(where);
    if (spool_ < 0) {
        Log("Couldn't make a spool file for %s in '%s': %s", what_, where, wxString(std::strerror(errno)));
        return false;
    }
    // Run reads post_ and uploader_ without the lock, so both are set before the thread exists.
    post_ = std::move(post);
    if (!post_) {
        uploader_ = std::make_unique<DataUploader>();
        uploader_->SetStopHandle(stopHandle_);
    }
    thread_ = std::thread([this] { Run(); });
    return true;
}

bool UploadSpool::Add(const unsigned char* data, size_t size, std::shared_ptr<const UploadTarget> target,
                      const wxString& query)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (spool_ < 0 || cut_ || !target)
        return false;
    // pwrite and pread carry their own offset, so this write and Run's read can share the
    // descriptor. On failure spoolEnd_ stays put, and the next block overwrites whatever part was
    // written.
    if (!WholeRange(pwrite, spool_, data, size, spoolEnd_)) {
        // The blocks that wait keep their place; this one is lost.
        if (!reportedFull_)
            Log("Couldn't keep %s for the site: %s. They are lost until there is room on the disk.", what_,
                wxString(std::strerror(errno)));
        reportedFull_ = true;
        failure_ = DataUploader::kTransferFailed;
        return false;
    }
    reportedFull_ = false;
    waiting_.push_back({spoolEnd_, size, std::move(target), query});
    spoolEnd_ += off_t(size);
    changed_.notify_all();
    return true;
}

size_t UploadSpool::Waiting() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_.size();
}

bool UploadSpool::WaitUntilSent(int milliseconds) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // An empty queue does not mean that all was stored: refused blocks leave it too, and so do
    // those Abandon drops.
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return waiting_.empty(); });
}

int UploadSpool::PostOwn(const unsigned char* data, size_t size, const std::shared_ptr<const UploadTarget>& target,
                         const wxString& query)
{
    // Compares the pointer, not the contents. Holding the shared pointer keeps the old target
    // alive, so a new one cannot turn up at the same address and be mistaken for it.
    if (target != uploaderTarget_) {
        uploader_->SetTarget(target->url, target->login, target->password);
        uploaderTarget_ = target;
    }
    return uploader_->Upload(data, size, query, false);
}

void UploadSpool::Run()
{
    std::vector<unsigned char> bytes;
    for (;;) {
        Block block;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return cut_ || !waiting_.empty(); });
            if (cut_)
                return;
            block = waiting_.front();
        }
        // Added blocks are never rewritten: the head is read without the lock.
        bytes.resize(block.size);
        const bool read = WholeRange(pread, spool_, bytes.data(), block.size, block.offset);
        int code = DataUploader::kTransferFailed;
        if (!read)
            Log("Couldn't read %s back from their spool file: %s", what_, wxString(std::strerror(errno)));
        else if (post_)
            code = post_(bytes.data(), block.size, *block.target, block.query);
        else
            code = PostOwn(bytes.data(), block.size, block.target, block.query);
        std::unique_lock<std::mutex> lock(mutex_);
        if (code == DataUploader::kStopped || cut_)
            return;
        if (code != DataUploader::kUploaded) {
            failure_ = code;
            block.target->failure = code;
        }
        // A block that could not be read back also carries kTransferFailed, but the test of read
        // keeps it out of here: it is dropped below instead of holding up those behind it.
        if (code == DataUploader::kTransferFailed && read) {
            // The site did not answer: the block stays first in line.
            ++misses_;
            changed_.notify_all();
            if (!unreachable_)
                Log("The site does not answer: %s wait on disk and are sent once it does.", what_);
            unreachable_ = true;
            lock.unlock();
            if (!PauseUnlessCut(kRetryPauseMs))
                return;
            continue;
        }
        // The site answered: the block is stored, or refused for good (logged).
        waiting_.pop_front();
        if (unreachable_)
            Log("The site answers again: %d %s that waited follow.", int(waiting_.size()), what_);
        unreachable_ = false;
        // Still under the lock, so no Add can write between the truncation and the reset. Should
        // ftruncate fail, spoolEnd_ stays and new blocks follow the old bytes.
        if (waiting_.empty()) {
            // Nothing waits: the spool starts over, so it never grows while
            // the site keeps up.
            if (ftruncate(spool_, 0) == 0)
                spoolEnd_ = 0;
        }
        changed_.notify_all();
    }
}

bool UploadSpool::PauseUnlessCut(int milliseconds)
{
    // poll ignores a negative descriptor, so without an eventfd this is a plain pause, and Run
    // sees cut_ when it ends.
    pollfd stop{stopHandle_, POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        const int ready = poll(&stop, 1, int(left > 0 ? left : 0));
        if (ready > 0)
            return false;
        if (ready == 0 || errno != EINTR)
            return true;
    }
}

void UploadSpool::Cut()
{
    const uint64_t one = 1;
    while (stopHandle_ >= 0 && write(stopHandle_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

size_t UploadSpool::Finish(int limitMs)
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // With misses_ at 3 here, the next unanswered post makes it 4 and ends the wait, so an
        // absent site need not use up limitMs.
        const unsigned missesBefore = misses_;
        changed_.wait_for(lock, std::chrono::milliseconds(limitMs),
                          [&] { return waiting_.empty() || misses_ != missesBefore; });
    }
    return Abandon();
}

size_t UploadSpool::Abandon()
{
    {
        // The thread may be waiting on changed_, pausing, or inside a post: cut_ with the
        // notification ends the first, the stop handle ends the pause and a post that watches it.
        std::lock_guard<std::mutex> lock(mutex_);
        cut_ = true;
        Cut();
        changed_.notify_all();
    }
    // Joined without the lock, which Run may need to reach its end. A repeated call finds no
    // thread and an empty queue, and returns 0.
    if (thread_.joinable())
        thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t left = waiting_.size();
    if (left > 0)
        Log("Couldn't send %d %s: the site did not take them.", int(left), what_);
    waiting_.clear();
    changed_.notify_all();
    return left;
}
