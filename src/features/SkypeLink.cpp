/*
 * Talks to the messenger client through a worker thread that owns the socket, while the GUI thread
 * issues commands and judges replies. A command goes into a one-place mailbox guarded by lock_,
 * the worker takes it and writes it as a frame, and whatever it reads comes back through the inbox
 * to DispatchIncoming. From there OnSkypeMessage compares a text with the expected reply and moves
 * the wait state, which Wait watches. Session numbers tell what the current connection delivered
 * from leftovers of an earlier one. CreateMessageWindow has to come before Connect, because it
 * finds the socket path.
 */
#include "features/SkypeLink.h"

#include "features/MessengerBus.h"
#include "util/Log.h"
#include "util/MessageBox.h"
#include "util/OperationProgress.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/utils.h>

namespace {

// 300 passes with a pause of 30 ms make about 9 seconds, plus the time spent in the dialog and in
// handling messages.
constexpr int kWaitPasses = 300;
constexpr int kPassMilliseconds = 30;
constexpr int kConnectSeconds = 30;
constexpr int kAnnouncePauseMilliseconds = 1000;
constexpr int kProgressStyle = wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE;

// These words are orders to the worker and are not sent to the client. Case does not matter.
bool IsStopWord(const std::string& command)
{
    const wxString word = wxString::FromUTF8(command.c_str()).Lower();
    return word == "#quit" || word == "#exit" || word == "#disconnect";
}

// Writes all of data; false when the connection is gone.
bool WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error result; without it a SIGPIPE could end the program.
        const ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

// The worker: announces the program by connecting, sends the queued command
// and reads the client's frames for the GUI thread. Owned and joined by the link.
class SkypeThread : public wxThread {
public:
    // The thread takes over fd, and -1 makes Entry open the connection itself. It is joinable so
    // that the link can wait for its end before deleting it.
    SkypeThread(SkypeLink& link, int fd) : wxThread(wxTHREAD_JOINABLE), link_(link), fd_(fd) {}
    ~SkypeThread() override
    {
        // Entry sets fd_ to -1 after closing it, so this closes a descriptor only if Entry did not
        // run, as when the thread failed to start.
        if (fd_ >= 0)
            close(fd_);
    }
    // Sets a flag and returns. The worker sees it between reads, each of which waits at most 30 ms
    // for data.
    void RequestStop() { stop_ = true; }

protected:
    ExitCode Entry() override;

private:
    // Reads for up to milliseconds; false when the connection has ended.
    bool Read(int milliseconds);

    SkypeLink& link_;
    int fd_;
    std::atomic<bool> stop_{false};
    uint64_t session_ = 0;
    bool attached_ = false;
    messenger::FrameReader reader_;
};

// Each way out, including a failed connection, passes through EndSession, which clears the running
// flag that StartThread and ClientRuns test.
wxThread::ExitCode SkypeThread::Entry()
{
    if (fd_ < 0) {
        wxString why;
        fd_ = messenger::ConnectToClient(link_.socketPath_, &why);
        if (fd_ < 0)
            LogVerbose("Skype: %s", why);
    }
    if (fd_ < 0) {
        Log("SendMessage to Skype failed");
    } else {
        session_ = link_.BeginSession();
        bool open = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnnouncePauseMilliseconds);
        // For the first second the worker just reads, so attach frames can arrive before any
        // command is taken from the mailbox.
        while (open && !stop_ && std::chrono::steady_clock::now() < until)
            open = Read(kPassMilliseconds);
        // After a successful write the mailbox is looked at again; otherwise a read of up to 30 ms
        // follows, which also keeps the loop from spinning.
        while (open && !stop_) {
            std::string command;
            if (link_.TakeCommand(command)) {
                // Tested before clientKnown_, so the worker can be ended even while the client has
                // not accepted the program.
                if (IsStopWord(command))
                    break;
                if (link_.clientKnown_.load()) {
                    if (command.empty())
                        continue;
                    if (WriteAll(fd_, messenger::TextFrame(command)))
                        continue;
                    Log("SendMessage to Skype failed");
                    break;
                }
            }
            open = Read(kPassMilliseconds);
        }
        // Closed before EndSession reports the worker as ended, so a new worker does not start
        // beside an open old connection.
        close(fd_);
        fd_ = -1;
    }
    // session_ is still 0 when no connection was made; EndSession resets the flags in that case
    // too.
    link_.EndSession(session_);
    return nullptr;
}

bool SkypeThread::Read(int milliseconds)
{
    pollfd entry{fd_, POLLIN, 0};
    const int ready = poll(&entry, 1, milliseconds);
    // A signal that interrupts the poll does not mean the connection is lost, so the caller simply
    // tries again.
    if (ready < 0)
        return errno == EINTR;
    if (ready == 0)
        return true;
    char buffer[4096];
    const ssize_t n = recv(fd_, buffer, sizeof(buffer), 0);
    if (n < 0)
        return errno == EINTR || errno == EAGAIN;
    // Zero bytes from recv means that the other side has closed the connection.
    if (n == 0) {
        LogVerbose("Skype: the client closed the connection");
        return false;
    }
    reader_.Feed(buffer, size_t(n));
    messenger::Frame frame;
    // One read may bring several frames or part of one. Complete frames are handed on here, and
    // the rest waits in reader_ for the next read.
    for (;;) {
        const auto result = reader_.Next(frame);
        if (result == messenger::FrameReader::kNeedMore)
            return true;
        if (result == messenger::FrameReader::kMalformed) {
            Log("Skype: a malformed frame from the client; connection closed");
            return false;
        }
        SkypeLink::Incoming item;
        item.session = session_;
        if (frame.kind == messenger::kAttachFrame) {
            item.attach = true;
            item.result = frame.attach;
            if (frame.attach == messenger::kAttachConnected)
                attached_ = true;
        } else {
            item.text = std::move(frame.text);
            // Recorded while reading, so a text that came ahead of the connected frame stays
            // marked as not from the client and is dropped by DispatchIncoming.
            item.fromClient = attached_;
        }
        link_.Push(std::move(item));
    }
}

// Link -----------------------------------------------------------------------

SkypeLink::SkypeLink() = default;

SkypeLink::~SkypeLink()
{
    // The worker uses window_, the lock and the inbox up to its last step, so it must be joined
    // before any of them goes.
    if (worker_) {
        worker_->RequestStop();
        worker_->Wait();
        worker_.reset();
    }
    window_.reset();
    // Still open here only when a probe connected and no worker took it over.
    if (discoverFd_ >= 0)
        close(discoverFd_);
}

bool SkypeLink::CreateMessageWindow()
{
    wxString why;
    socketPath_ = messenger::SocketPath(&why);
    if (socketPath_.empty()) {
        Log("Skype: no folder for the messenger socket: %s", why);
        return false;
    }
    // A plain event handler with no visible window; it exists so that CallAfter can bring work to
    // the GUI thread. A second call keeps the one already there.
    if (!window_)
        window_ = std::make_unique<wxEvtHandler>();
    return true;
}

bool SkypeLink::IsSkypeConnected() const
{
    return status_.load() == kConnected && clientKnown_.load();
}

// The expectation is set before the command is queued and replaces the former one, so one reply at
// a time can be awaited.
bool SkypeLink::Expect(const ReplyExpectation& expectation, const wxString& command)
{
    expected_ = expectation;
    return SendCommand(command);
}

bool SkypeLink::Ping()
{
    return Expect(ReplyExpectation::LeadingWords(wxArrayString(1, wxString("PONG"))), "PING");
}

// For "anna" and "FULLNAME" this sends "GET USER anna FULLNAME" and expects a reply that starts
// with USER, anna and FULLNAME.
bool SkypeLink::GetUser(const wxString& userName, const wxString& property)
{
    wxArrayString words;
    words.push_back("USER");
    words.push_back(userName);
    words.push_back(property);
    return Expect(ReplyExpectation::LeadingWords(words), wxString::Format("GET USER %s %s", userName, property));
}

bool SkypeLink::GetAudioIn()
{
    return Expect(ReplyExpectation::LeadingWords(wxArrayString(1, wxString("AUDIO_IN"))), "GET AUDIO_IN");
}

bool SkypeLink::GetAudioOut()
{
    return Expect(ReplyExpectation::LeadingWords(wxArrayString(1, wxString("AUDIO_OUT"))), "GET AUDIO_OUT");
}

bool SkypeLink::SendChatMessage(const wxString& userName, const wxString& text)
{
    return Expect(ReplyExpectation::ChatMessage(), wxString::Format("MESSAGE %s %s", userName, text));
}

bool SkypeLink::SearchFriends()
{
    return Expect(ReplyExpectation::LeadingWords(wxArrayString(1, wxString("USERS"))), "SEARCH FRIENDS");
}

void SkypeLink::Quit()
{
    // Goes through the mailbox like any command, and the call does not wait for the worker to end.
    SendCommand("#quit");
}

bool SkypeLink::SendCommand(const wxString& command)
{
    // The old result is cleared before the length check, so GetReply cannot return the reply to an
    // earlier command.
    wait_ = kWaiting;
    reply_.clear();
    const wxScopedCharBuffer utf8 = command.utf8_str();
    // Counted in UTF-8 bytes, not characters: 600 letters "é" take 1200 bytes and are refused. At
    // 1023 bytes the terminating zero still fits into the buffer of 1024.
    if (utf8.length() > kMaxCommandBytes) {
        Log("Skype: a command of %d bytes is longer than %d; not sent", int(utf8.length()), int(kMaxCommandBytes));
        // Makes a wait that follows return false at once instead of running to its time-out.
        wait_ = kFailed;
        return false;
    }
    std::lock_guard<std::mutex> hold(lock_);
    memcpy(command_, utf8.data(), utf8.length());
    command_[utf8.length()] = '\0';
    pending_ = true;
    return true;
}

// Copying the text and clearing the flag happen under one lock, so a command is handed out once
// and cannot be overwritten halfway through.
bool SkypeLink::TakeCommand(std::string& command)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (!pending_)
        return false;
    command = command_;
    pending_ = false;
    return true;
}

bool SkypeLink::HasPendingCommand()
{
    std::lock_guard<std::mutex> hold(lock_);
    return pending_;
}

bool SkypeLink::StartThread()
{
    status_ = kNotAttached;
    LogVerbose("To Skype<< Open connection...");
    // The running worker has its own connection, so the one ClientRuns may have opened is not
    // needed.
    if (workerRunning_.load()) {
        if (discoverFd_ >= 0)
            close(discoverFd_);
        discoverFd_ = -1;
        return true;
    }
    // A worker that has ended by itself is still a joinable thread and must be waited for before
    // it is replaced.
    if (worker_) {
        worker_->Wait();
        worker_.reset();
    }
    worker_ = std::make_unique<SkypeThread>(*this, discoverFd_);
    // The worker now owns the descriptor. Keeping it here as well would lead to closing it twice.
    discoverFd_ = -1;
    // Set before Run, because a quick worker may finish and clear the flag before Run returns;
    // setting it afterwards would leave it true with no worker.
    workerRunning_ = true;
    if (worker_->Run() != wxTHREAD_NO_ERROR) {
        workerRunning_ = false;
        // Destroying the thread object also closes the connection handed to it.
        worker_.reset();
        ReportError("Skype: failed to create Skype thread");
        return false;
    }
    return true;
}

// Numbers start at 1, which leaves 0 to mean that there is no live session.
uint64_t SkypeLink::BeginSession()
{
    std::lock_guard<std::mutex> hold(lock_);
    liveSession_ = ++nextSession_;
    return liveSession_;
}

// Once liveSession_ is 0, texts left in the inbox no longer count as live and are dropped. The
// final dispatch is queued so that leftover items do not stay in the inbox.
void SkypeLink::EndSession(uint64_t session)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (session != 0 && liveSession_ == session)
            liveSession_ = 0;
        clientKnown_ = false;
        status_ = kNotAttached;
        workerRunning_ = false;
    }
    if (window_)
        window_->CallAfter([this] { DispatchIncoming(); });
}

// Called on the worker. The item is stored under the lock, and CallAfter then queues the handling
// as an event for the GUI thread.
void SkypeLink::Push(Incoming item)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        inbox_.push_back(std::move(item));
    }
    if (window_)
        window_->CallAfter([this] { DispatchIncoming(); });
}

void SkypeLink::DispatchIncoming()
{
    // Handling a message can lead back here, for instance through an event. The inner call returns
    // and the outer loop takes the remaining items, which keeps them in order.
    if (dispatching_)
        return;
    dispatching_ = true;
    for (;;) {
        Incoming item;
        bool live = false;
        {
            // The lock covers taking the item and updating the status, not the call to
            // OnSkypeMessage. That method locks the same mutex itself, and a std::mutex cannot be
            // locked twice by one thread.
            std::lock_guard<std::mutex> hold(lock_);
            if (inbox_.empty())
                break;
            item = std::move(inbox_.front());
            inbox_.pop_front();
            live = item.session == liveSession_;
            if (live && item.attach)
                HandleAttach(item);
        }
        if (item.attach) {
            // Indexed by the attach result, so the order of the words must match the codes 0 to 3.
            // A larger code must not reach the array.
            static const char* const words[] = {"#connected", "#pending", "#refused", "#notavailable"};
            if (item.result < 4)
                OnSkypeMessage(words[item.result]);
            else if (item.result == messenger::kAttachAvailable)
                OnSkypeMessage("#available");
        } else if (live && item.fromClient && clientKnown_.load()) {
            OnSkypeMessage(wxString::FromUTF8(item.text.c_str()));
        } else {
            LogVerbose("Skype: a text from no attached client was dropped");
        }
    }
    dispatching_ = false;
}

// Called with lock_ held, for the live session only.
void SkypeLink::HandleAttach(const Incoming& item)
{
    switch (item.result) {
    case messenger::kAttachConnected:
        clientKnown_ = true;
        status_ = kConnected;
        break;
    case messenger::kAttachPending:
        status_ = kPending;
        break;
    case messenger::kAttachRefused:
        LogVerbose("Skype: Connection refused");
        status_ = kRefused;
        break;
    case messenger::kAttachNotAvailable:
        LogVerbose("Skype: API not available");
        status_ = kNotAvailable;
        break;
    case messenger::kAttachAvailable:
        // Leaves the status alone; DispatchIncoming still passes the word "#available" on.
        break;
    default:
        LogVerbose("Skype: !!! Unknown message");
        break;
    }
}

void SkypeLink::OnSkypeMessage(const wxString& text)
{
    LogVerbose("From Skype>> %s", text);
    if (text.Upper() == "CONNSTATUS LOGGEDOUT") {
        // Fills the mailbox directly, replacing any unsent command. SendCommand would also clear
        // the reply and start a new wait. The worker takes "#disconnect" as a stop word and ends.
        std::lock_guard<std::mutex> hold(lock_);
        strcpy(command_, "#disconnect");
        pending_ = true;
        return;
    }
    // A text that arrives while nothing is awaited has been logged above and has no further
    // effect.
    if (wait_ != kWaiting)
        return;
    // The client refusing the program answers no command.
    if (text == "#notavailable" || text == "#refused") {
        wait_ = kFailed;
        return;
    }
    // Other texts are passed over and the wait goes on, since the client may send notices between
    // a command and its reply.
    if (expected_.Matches(text)) {
        reply_ = text;
        wait_ = kReplied;
    }
}

bool SkypeLink::WaitForReply()
{
    OperationProgressDialog dialog(_("Progress"), _("Connecting to Skype..."), kWaitPasses, kProgressStyle);
    return Wait(&dialog, nullptr);
}

// The bar stays at *step during the wait and moves on afterwards, whether or not a reply came, so
// a caller can run several commands over one dialog.
bool SkypeLink::WaitForReplyWithProgress(wxProgressDialog* dialog, int* step)
{
    const bool replied = Wait(dialog, step ? step : nullptr);
    if (step)
        ++*step;
    return replied;
}

bool SkypeLink::Wait(wxProgressDialog* dialog, int* step)
{
    for (int pass = 0; pass < kWaitPasses && wait_ == kWaiting; ++pass) {
        const bool goOn = !dialog || dialog->Update(step ? *step : pass);
        // Handled before goOn is looked at, so a reply that is already here counts even if the
        // user has just pressed Cancel.
        DispatchIncoming();
        if (wait_ != kWaiting)
            break;
        if (!goOn || !clientKnown_.load())
            break;
        wxMilliSleep(kPassMilliseconds);
    }
    const bool replied = wait_ == kReplied;
    // Back to idle, so a late reply is ignored and a second wait without a new command returns
    // false at once.
    wait_ = kIdle;
    return replied;
}

// Without a running worker, the test is to open a connection. It is kept in discoverFd_ for
// StartThread to hand on, so the client need not be connected to twice.
bool SkypeLink::ClientRuns()
{
    if (workerRunning_.load())
        return true;
    if (discoverFd_ >= 0)
        close(discoverFd_);
    wxString why;
    discoverFd_ = socketPath_.empty() ? -1 : messenger::ConnectToClient(socketPath_, &why);
    if (discoverFd_ < 0)
        LogVerbose("Skype: the client does not answer: %s", why);
    return discoverFd_ >= 0;
}

void SkypeLink::ShowMessage(const wxString& text)
{
    ShowMessageBox(text, wxOK | wxICON_INFORMATION);
}

bool SkypeLink::Connect()
{
    if (!ClientRuns()) {
        ShowMessage(_("Skype is not currently running."));
        return false;
    }
    // An existing link is tried with a PING first. If no answer comes, the normal connection steps
    // below follow.
    if (IsSkypeConnected()) {
        Ping();
        if (WaitForReply() && reply_.Contains("PONG"))
            return true;
    }
    OperationProgressDialog dialog(_("Progress"), _("Connecting to Skype..."), kConnectSeconds, kProgressStyle);
    dialog.Update(0, _("Send connection request to Skype..."));
    StartThread();
    if (!IsSkypeConnected()) {
        dialog.Update(0, _("Waiting for Skype to respond..."));
        bool goOn = true;
        // Each round makes 34 passes (0 to 33, as 33 x 30 = 990 is below 1000), about one second
        // of pauses, for up to 30 rounds.
        for (int second = 0; goOn && second < kConnectSeconds; ++second) {
            // One second in passes, each handling what the client sent.
            for (int pass = 0; pass * kPassMilliseconds < 1000; ++pass) {
                // Must come before the status is read: the attach frame changes the status in
                // here, not on the worker.
                DispatchIncoming();
                const int status = status_.load();
                if (status == kRefused || status == kNotAvailable || IsSkypeConnected())
                    break;
                wxMilliSleep(kPassMilliseconds);
                goOn = dialog.Update(second);
                if (!goOn)
                    break;
            }
            // The break in the inner loop leaves only that loop, so the same test is needed again
            // to end the outer one.
            const int status = status_.load();
            if (status == kRefused || status == kNotAvailable || IsSkypeConnected())
                break;
        }
    }
    const int status = status_.load();
    if (IsSkypeConnected()) {
        dialog.Update(kConnectSeconds, _("Connection to Skype established."));
        return true;
    }
    // A request still pending when the waiting ends gets the same advice as a refused one; other
    // outcomes get the general message below.
    if (status == kPending || status == kRefused) {
        ShowMessage(_("Couldn't connect to Skype because the connection was not accepted.\n"
                      "Please open Skype's \"Manage other program's access\" under \"Options/Privacy\".\n"
                      "Click \"quorvex\" and change access to 'Allow this program to use Skype'."));
        return false;
    }
    ShowMessage(_("Couldn't connect to Skype. Please make sure Skype is running\n"
                  "and your have the latest version of Skype (1.0.0.97 or above)"));
    return false;
}
