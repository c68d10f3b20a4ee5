// The meeting's post worker: events handed to MeetingEvent::SendLater are
// posted to the site one after another on a thread of their own, in the
// order given, so that a host's action never waits for the site.
// MeetingEvent::Send waits for the queue before its own post (painting, with
// Cancel): every post of the program keeps the order in which the host made it.
#pragma once

#include "meeting/MeetingEvent.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <wx/string.h>

class UrlTransfer;

// One event's post: what the event script receives.
struct PreparedEventPost {
    wxString type;     // the event's type name
    wxString url;      // the script's address with the event's query
    std::string body;  // the event's XML, UTF-8
};

// Posts the event through transfer and judges the answer: true only for
// exactly "OK". reply receives the site's other answer, or the transfer's
// error text; the outcome is logged. Any thread, one transfer per thread.
bool PostPreparedEvent(UrlTransfer& transfer, const PreparedEventPost& post, bool askResume, wxString& reply);

class EventPostQueue {
public:
    // A failed post is tried once more after this pause, unless the site
    // answered or timed out.
    static constexpr int kRetryPauseMs = 1000;

    // The program's one queue.
    static EventPostQueue& Get();

    EventPostQueue();
    ~EventPostQueue();
    EventPostQueue(const EventPostQueue&) = delete;
    EventPostQueue& operator=(const EventPostQueue&) = delete;

    // Queues the post, made with login ("user:password", may be empty). A
    // post that only means something after the one before it (afterPrevious)
    // is not made when that one failed: it fails too, logged but not
    // reported, so that one refusal reaches the host once. GUI thread.
    void Add(PreparedEventPost post, const wxString& login, EventPostDone done, bool afterPrevious = false);
    // Queues a post that cannot be made, for its failure to be reported in
    // turn with reason as the site's answer. GUI thread.
    void AddRefused(const wxString& type, const wxString& reason, EventPostDone done);
    // Waits until every post given has ended, without a display. For the
    // program's end and tests; the windows do not paint meanwhile.
    void WaitUntilIdle();
    // The same wait on the window's thread for a post that must follow those
    // given: the windows go on painting, no timer runs inside it, and after
    // delaySeconds a progress display offers Cancel. False when Cancel was
    // pressed before the posts ended.
    bool WaitUntilIdleShowingProgress(int delaySeconds);
    // True while posts wait or run.
    bool IsBusy() const;
    // The program's end: waits up to milliseconds for the posts given, then
    // cuts the one under way. Each post that did not go is logged. The queue
    // takes posts again afterwards. GUI thread.
    void Finish(int milliseconds);

private:
    struct Job {
        PreparedEventPost post;
        wxString login;
        wxString refusal;  // not posted: fails with this answer
        bool afterPrevious = false;
        // Made, run and released on the GUI thread: the worker only moves it.
        std::shared_ptr<EventPostDone> done;
    };

    void Queue(Job job);
    void Run();
    // Posts the jobs with a client of its own until none waits or Finish cuts them.
    void PostWaiting();
    // Posts the job; the host's message for a failure, empty for success.
    wxString Post(UrlTransfer& transfer, const Job& job);
    // Hands the outcome to the GUI thread: the report (unless quiet), then done.
    static void Deliver(const wxString& failure, bool quiet, std::shared_ptr<EventPostDone> done);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    // What to run after the posts Finish cut, to be released on the GUI thread.
    std::vector<std::shared_ptr<EventPostDone>> leftovers_;
    bool busy_ = false;      // a worker runs: posts wait or one is under way
    bool stopping_ = false;  // Finish cut the posts
    std::thread worker_;
    int stopHandle_ = -1;  // polls readable once Finish cuts the posts
    bool lastFailed_ = false;  // the workers': the last post made or given up failed
};
