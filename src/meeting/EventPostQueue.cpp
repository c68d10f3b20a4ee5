/*
 * Posts meeting events one at a time on a worker thread and brings each outcome back to the GUI
 * thread. Queue appends a job and starts a worker when none runs; PostWaiting takes jobs from the
 * front, Post makes the request and Deliver passes the result on through CallAfter. mutex_ guards
 * jobs_, busy_ and stopping_, and changed_ wakes those waiting for busy_ to become false. Finish
 * raises stopHandle_ to cut the transfer under way, then resets the queue for later posts.
 */
#include "meeting/EventPostQueue.h"

#include "net/SiteFailure.h"
#include "net/TransferProgress.h"
#include "net/UrlTransfer.h"
#include "util/WindowThreadBusy.h"
#include "util/Log.h"
#include "util/TextUtil.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>
#include <wx/app.h>
#include <wx/intl.h>

bool PostPreparedEvent(UrlTransfer& transfer, const PreparedEventPost& post, bool askResume, wxString& reply)
{
    reply.clear();
    bool ok = false;
    if (transfer.Post(post.url, post.body.data(), post.body.size(), false, askResume)) {
        size_t count = 0;
        const char* data = transfer.GetResponseData(count);
        // The script answers exactly "OK"; only another reply needs decoding.
        ok = data && count == 2 && data[0] == 'O' && data[1] == 'K';
        // A missing response body leaves reply empty, which still counts as a failure.
        if (!ok) reply = data ? TextFromUtf8(data, count) : wxString();
    } else {
        reply = transfer.GetErrorText();
    }
    Log("Send event type=%s %s", post.type, ok ? wxString(wxS("OK")) : reply);
    return ok;
}

EventPostQueue& EventPostQueue::Get()
{
    static EventPostQueue queue;
    return queue;
}

// Nonblocking, so that the read in Finish returns at once when nothing raised the handle. If
// eventfd fails the handle is negative, which is why each read, write and close checks it first.
EventPostQueue::EventPostQueue() : stopHandle_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

EventPostQueue::~EventPostQueue()
{
    {
        // Set before the handle is raised, so that a worker whose transfer is cut finds stopping_
        // true and takes no further job.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    const uint64_t one = 1;
    if (stopHandle_ >= 0 && ::write(stopHandle_, &one, sizeof one) < 0) {
    }
    // The worker is joined before the handle is closed, because its transfer may still be using
    // it.
    if (worker_.joinable())
        worker_.join();
    if (stopHandle_ >= 0)
        ::close(stopHandle_);
}

void EventPostQueue::Add(PreparedEventPost post, const wxString& login, EventPostDone done, bool afterPrevious)
{
    Queue(Job{std::move(post), login, wxString(), afterPrevious, std::make_shared<EventPostDone>(std::move(done))});
}

void EventPostQueue::AddRefused(const wxString& type, const wxString& reason, EventPostDone done)
{
    Queue(Job{PreparedEventPost{type, wxString(), std::string()}, wxString(), reason, false,
              std::make_shared<EventPostDone>(std::move(done))});
}

void EventPostQueue::Queue(Job job)
{
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
    // A busy worker finds the new job itself. Run clears busy_ under this same mutex and only with
    // jobs_ empty, so no job can be left without a worker.
    if (busy_)
        return;
    // The last worker has left the loop; it is joined before the next starts.
    if (worker_.joinable())
        worker_.join();
    busy_ = true;
    worker_ = std::thread([this] { Run(); });
}

void EventPostQueue::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
}

bool EventPostQueue::WaitUntilIdleShowingProgress(int delaySeconds)
{
    WindowThreadBusy holding;
    TransferProgress progress(nullptr, -1, 0, ProgressNow(), std::max(delaySeconds, 1));
    std::unique_lock<std::mutex> lock(mutex_);
    while (!changed_.wait_for(lock, std::chrono::milliseconds(100), [this] { return !busy_; })) {
        // The mutex is free while the windows paint, so the worker can go on taking jobs and a
        // handler may call the queue without locking the mutex twice.
        lock.unlock();
        KeepWindowsPainted();
        // No byte counts: the display shows that the wait goes on.
        const bool cancelled = DefaultProgress(&progress, 0, 0, 0, 0) != 0;
        lock.lock();
        // The posts may have ended while the mutex was free, so busy_ is read again: a Cancel that
        // came too late still returns true.
        if (cancelled)
            return !busy_;
    }
    return true;
}

bool EventPostQueue::IsBusy() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return busy_;
}

void EventPostQueue::Finish(int milliseconds)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !busy_; })) {
        stopping_ = true;
        const uint64_t one = 1;
        while (stopHandle_ >= 0 && ::write(stopHandle_, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
    // The worker needs the mutex to see stopping_, so joining with it held would deadlock.
    lock.unlock();
    if (worker_.joinable())
        worker_.join();
    lock.lock();
    // These jobs were never taken by the worker; the one it had under way is logged in
    // PostWaiting. Their callbacks are released here without being run.
    for (const Job& job : jobs_)
        Log("Send event type=%s not sent: the program ends", job.post.type);
    jobs_.clear();
    leftovers_.clear();
    // Run leaves busy_ set when it returns because of stopping_, so it is cleared here, and the
    // notification below wakes other waiters.
    busy_ = false;
    stopping_ = false;
    // Reading resets the eventfd counter. Left raised, it would stop the next worker's transfers
    // too.
    uint64_t raised = 0;
    while (stopHandle_ >= 0 && ::read(stopHandle_, &raised, sizeof raised) < 0 && errno == EINTR) {
    }
    changed_.notify_all();
}

void EventPostQueue::Run()
{
    for (;;) {
        PostWaiting();
        // The worker's client is gone before the queue counts as idle: the
        // network may be shut down once it is.
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_)
            return;
        // A job may have been queued after PostWaiting returned. Queue saw busy_ still set and
        // started no thread, so the loop goes round again with a new transfer.
        if (jobs_.empty()) {
            busy_ = false;
            changed_.notify_all();
            return;
        }
    }
}

void EventPostQueue::PostWaiting()
{
    UrlTransfer transfer;
    transfer.SetStopHandle(stopHandle_);
    for (;;) {
        Job job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Posts left behind by Finish are its to log and release.
            if (stopping_ || jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Only workers touch lastFailed_, so it needs no mutex, and a new worker starts after the
        // last one is joined. A skipped job counts as failed: if A fails, B and C that each depend
        // on the previous post are both skipped.
        const bool quiet = job.afterPrevious && lastFailed_;
        wxString failure;
        if (quiet) {
            Log("Send event type=%s not sent: the event before it failed", job.post.type);
            failure = wxString::Format(_("Couldn't send event %s. Error=%s"), job.post.type,
                                       _("The event before it failed."));
        } else {
            failure = Post(transfer, job);
        }
        lastFailed_ = !failure.empty();
        std::lock_guard<std::mutex> lock(mutex_);
        // Finish may have given up during the post. One that still got through is not logged as
        // unsent, but its callback is kept for release, not run.
        if (stopping_) {
            if (!failure.empty())
                Log("Send event type=%s not sent: the program ends", job.post.type);
            // Released where it was made.
            leftovers_.push_back(std::move(job.done));
            return;
        }
        Deliver(failure, quiet, std::move(job.done));
    }
}

wxString EventPostQueue::Post(UrlTransfer& transfer, const Job& job)
{
    const wxString message = _("Couldn't send event %s. Error=%s");
    // A refusal never reaches the network, yet it sets lastFailed_ through its message like any
    // other failure.
    if (!job.refusal.empty()) {
        Log("Send event type=%s %s", job.post.type, job.refusal);
        return wxString::Format(message, job.post.type, job.refusal);
    }
    transfer.SetLoginText(job.login);
    wxString reply;
    if (PostPreparedEvent(transfer, job.post, false, reply))
        return wxString();
    // A request that found no server, or lost it, is made once more; a site
    // that answered, or took the whole time-out, is not asked again.
    const int code = transfer.GetLastCode();
    if (code != CURLE_OK && code != CURLE_OPERATION_TIMEDOUT && !transfer.WasCancelled() &&
        transfer.PauseUnlessStopped(kRetryPauseMs) && PostPreparedEvent(transfer, job.post, false, reply))
        return wxString();
    // The code is read anew because a second try may have replaced it. Without an answer, reply
    // holds the transfer's error text, which is passed separately.
    const bool answered = transfer.GetLastCode() == CURLE_OK;
    return wxString::Format(message, job.post.type,
                            DescribeSiteFailure(transfer.GetLastCode(), transfer.GetResponseCode(),
                                                answered ? reply : wxString(), transfer.GetErrorText(), job.post.url));
}

void EventPostQueue::Deliver(const wxString& failure, bool quiet, std::shared_ptr<EventPostDone> done)
{
    if (!wxTheApp) {
        // No GUI thread to hand it to: the report goes to the log.
        if (!failure.empty() && !quiet)
            AppendLog(failure);
        return;
    }
    // Clone gives the GUI thread a string that shares no buffer with the worker's.
    wxTheApp->CallAfter([failure = failure.Clone(), quiet, done = std::move(done)] {
        if (!failure.empty() && !quiet)
            ReportErrorText(failure);
        // The callback also runs for a quiet failure, and gets false.
        if (done && *done)
            (*done)(failure.empty());
    });
}
