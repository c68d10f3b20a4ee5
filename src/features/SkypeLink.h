// The link to the instant-messenger client over the local bus: one command at
// a time with a wait for its reply, and a connect step that attaches to the
// client and tells the user what went wrong. The main window keeps one link
// for the whole run.
//
// Threads: every public operation runs on the GUI thread. One worker thread
// (SkypeThread) connects to the client, sends the queued command and reads the
// client's frames; it hands what it read to the GUI thread, which handles it
// in DispatchIncoming: from the event loop, and on each pass of the waits and
// of Connect's pauses (a progress dialog lets only UI events through there).
#pragma once

#include "features/SkypeReplies.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <wx/string.h>

class wxEvtHandler;
class wxProgressDialog;
class SkypeThread;

class SkypeLink {
public:
    // Attach status values.
    enum Status { kConnected = 0, kPending = 1, kRefused = 2, kNotAvailable = 3, kNotAttached = 4 };
    // A command's UTF-8 form holds at most this many bytes.
    static constexpr size_t kMaxCommandBytes = 1023;

    SkypeLink();
    // Stops and joins the worker, then drops the message window.
    virtual ~SkypeLink();
    SkypeLink(const SkypeLink&) = delete;
    SkypeLink& operator=(const SkypeLink&) = delete;

    // Finds the client's socket path and creates the hidden handler that
    // receives the worker's hand-offs. False (logged) when there is no private
    // folder for the socket; the caller then runs without a link.
    bool CreateMessageWindow();

    // Attaches to the client, with its own progress dialog and message boxes.
    // True when attached and the client answers.
    bool Connect();
    // True when attached and the client's connection is known.
    bool IsSkypeConnected() const;

    // Command operations: each queues one command and sets the reply it
    // awaits. False when the command is refused (too long: nothing is queued).
    bool Ping();
    bool GetUser(const wxString& userName, const wxString& property);
    bool GetAudioIn();
    bool GetAudioOut();
    bool SendChatMessage(const wxString& userName, const wxString& text);
    bool SearchFriends();
    // Ends the worker; the next Connect attaches anew.
    void Quit();

    // Waits up to 300 passes of 30 ms for the reply, with a progress dialog of
    // its own. True only when the reply came; false on a time-out, Cancel, a
    // lost client, or the client refusing the program.
    bool WaitForReply();
    // The same wait on the caller's dialog (may be null), shown at *step (may
    // be null), which grows by one when the wait ends.
    bool WaitForReplyWithProgress(wxProgressDialog* dialog, int* step);
    // The last accepted reply, "" when none.
    wxString GetReply() const { return reply_; }

    // Queues one command (the last unsent one is replaced). False, logged,
    // when its UTF-8 form is longer than kMaxCommandBytes: it is never cut.
    bool SendCommand(const wxString& command);
    // Sets the status to not attached and starts the worker when none runs.
    // False (reported) when it cannot start.
    bool StartThread();

    // Handles one text from the client or attach word. GUI thread.
    virtual void OnSkypeMessage(const wxString& text);
    // Handles what the worker has read so far. GUI thread.
    void DispatchIncoming();

    int GetStatus() const { return status_.load(); }
    bool IsWorkerRunning() const { return workerRunning_.load(); }
    // True while a queued command waits for the worker.
    bool HasPendingCommand();

private:
    friend class SkypeThread;

    struct Incoming {
        uint64_t session = 0;
        bool attach = false;
        uint32_t result = 0;
        bool fromClient = false;  // a text read after this session's attach
        std::string text;
    };
    enum WaitState { kIdle, kWaiting, kReplied, kFailed };

    bool Expect(const ReplyExpectation& expectation, const wxString& command);
    bool Wait(wxProgressDialog* dialog, int* step);
    bool ClientRuns();
    void HandleAttach(const Incoming& item);
    void ShowMessage(const wxString& text);

    // Worker side.
    uint64_t BeginSession();
    void EndSession(uint64_t session);
    void Push(Incoming item);
    bool TakeCommand(std::string& command);

    wxString socketPath_;
    std::unique_ptr<wxEvtHandler> window_;
    std::unique_ptr<SkypeThread> worker_;
    std::atomic<bool> workerRunning_{false};
    int discoverFd_ = -1;  // Connect's first connection, handed to the next worker

    std::atomic<int> status_{kNotAttached};
    std::atomic<bool> clientKnown_{false};
    uint64_t nextSession_ = 0;
    uint64_t liveSession_ = 0;  // guarded by lock_

    std::mutex lock_;  // the mailbox, the inbox and session changes
    char command_[kMaxCommandBytes + 1] = {};
    bool pending_ = false;
    std::deque<Incoming> inbox_;
    bool dispatching_ = false;

    WaitState wait_ = kIdle;
    ReplyExpectation expected_;
    wxString reply_;
};
