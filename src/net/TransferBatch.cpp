#include "net/TransferBatch.h"

#include "net/SiteFailure.h"
#include "net/SitePrompts.h"
#include "net/UrlTransfer.h"
#include "util/WindowThreadBusy.h"
#include "util/Log.h"
#include "util/PartFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <curl/curl.h>
#include <deque>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/intl.h>

namespace {

// The most of an upload's reply that is kept: it is "OK" or a short error.
constexpr size_t kMaxReply = 64 * 1024;
// How often keepGoing runs while the transfers wait.
constexpr auto kWaitStep = std::chrono::milliseconds(100);
// How long a worker's wait on its sockets lasts at most.
constexpr int kPollLimitMs = 1000;
// Transfers added after Start reach the threads in groups of this many (the
// rest when Run starts): a listing adds thousands in a row, and one lock and
// one wake-up each cost more than the adding itself.
constexpr size_t kHandOver = 32;

}  // namespace

struct TransferBatch::Slot {
    CURL* handle = nullptr;
    Job job;  // the transfer running on it
    bool busy = false;
    // A download's local file while it arrives. It is made once the request
    // went out, while the server answers, or by the first bytes that come
    // before that.
    std::unique_ptr<PartFile> part;
    bool noFile = false;  // the local file could not be made
    bool writeFailed = false;
    std::string reply;               // an upload's reply
    curl_mime* form = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};

    // Whether an upload's whole body has left: its script may be writing the
    // file now. One cut before that never writes it, as the site's scripts
    // refuse a partial upload.
    bool BodySent() const
    {
        curl_off_t sent = 0;
        curl_off_t total = -1;
        curl_easy_getinfo(handle, CURLINFO_SIZE_UPLOAD_T, &sent);
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_UPLOAD_T, &total);
        return total >= 0 && sent >= total;
    }

    ~Slot()
    {
        curl_mime_free(form);
        if (handle) curl_easy_cleanup(handle);
    }

    // Makes the download's local file where it is not made yet; false when
    // it cannot be made (noFile: the transfer then ends as a local failure).
    bool MakePart()
    {
        if (part) return true;
        if (noFile) return false;
        part = std::make_unique<PartFile>();
        if (part->Create(job.item->localPath)) return true;
        part.reset();
        noFile = true;
        return false;
    }

    // Each piece reaches the file as it comes: a plain write, no buffer.
    static size_t WriteFile(char* bytes, size_t size, size_t count, void* self)
    {
        auto* slot = static_cast<Slot*>(self);
        const size_t length = size * count;
        if (!slot->MakePart()) return 0;
        for (size_t done = 0; done < length;) {
            const ssize_t written = write(slot->part->Descriptor(), bytes + done, length - done);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                slot->writeFailed = true;
                return 0;
            }
            done += size_t(written);
        }
        return length;
    }
    static size_t KeepReply(char* bytes, size_t size, size_t count, void* self)
    {
        auto* slot = static_cast<Slot*>(self);
        const size_t length = size * count;
        slot->reply.append(bytes, std::min(length, kMaxReply - std::min(kMaxReply, slot->reply.size())));
        return length;
    }
};

// How a transfer ended, as its worker saw it.
struct TransferBatch::Result {
    enum Kind {
        kArrived,   // whole, and for an upload answered "OK"
        kMissing,   // a 404 where that is fine
        kFailed,    // the server, the network or the local write
        kNoHandle,  // no transfer could be started
        kNoFile,    // the local file could not be made
        kStopped,   // ended by Cancel
    };
    size_t item = 0;
    Kind kind = kFailed;
    std::unique_ptr<PartFile> part;  // an arrived download, still under its hidden name
    int code = CURLE_OK;
    long status = 0;
    bool writeFailed = false;
    std::string reply;
    std::string curlText;
};

// What the calling thread and the workers share: the transfers waiting, the
// results not yet taken, and whether new transfers may start.
class TransferBatch::Work {
public:
    // True when nothing was waiting before: a worker waiting on its sockets
    // should then be woken to take them.
    bool Add(std::vector<Job>& jobs)
    {
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            first = waiting_.empty();
            std::move(jobs.begin(), jobs.end(), std::back_inserter(waiting_));
        }
        jobs.clear();
        if (first) startable_.notify_all();
        return first;
    }
    // A worker's next transfer, put in slot; false when none may start now.
    bool TakeNext(Slot& slot)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (holding_ || waiting_.empty()) return false;
        slot.job = waiting_.front();
        waiting_.pop_front();
        ++inFlight_;
        return true;
    }
    // A worker's result; a failure holds back every transfer not yet started.
    void Put(Result result)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (result.kind != Result::kArrived && result.kind != Result::kMissing && result.kind != Result::kStopped)
                holding_ = true;
            results_.push_back(std::move(result));
            if (!IsWorthWaking()) return;
        }
        arrived_.notify_one();
    }
    // The results there are, waiting up to wait for a group of them (or for
    // the last one running).
    std::vector<Result> Take(std::chrono::milliseconds wait)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait_for(lock, wait, [this] { return IsWorthWaking(); });
        std::vector<Result> taken;
        taken.swap(results_);
        inFlight_ -= taken.size();
        return taken;
    }
    // True when nothing runs and nothing more will start.
    bool IsIdle()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return inFlight_ == 0 && results_.empty() && (holding_ || waiting_.empty());
    }
    void Hold()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        holding_ = true;
    }
    // The failed transfers are tried again first, then the rest goes on.
    void Resume(const std::vector<size_t>& failed, const std::deque<Item>& items)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto at = failed.rbegin(); at != failed.rend(); ++at) waiting_.push_front({*at, &items[*at]});
            holding_ = false;
        }
        startable_.notify_all();
    }
    // A worker with nothing running waits here for work (a helper also for
    // the spread); false at the end.
    bool WaitForWork(bool helper)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        startable_.wait(lock, [this, helper] {
            return quit_ || (!holding_ && !waiting_.empty() && (!helper || spread_));
        });
        return !quit_;
    }
    // Whether the transfers are spread over all the threads. One thread drives
    // them all while the server keeps its connections: the connecting is then
    // done once a connection, and each further thread costs more in wake-ups
    // and in locks on the folders written than it gives. Where the server
    // closes most connections, each transfer connects anew, which is work
    // enough to share out.
    bool IsSpread() const { return spread_; }
    void NoteConnections(bool fresh)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (++concluded_ > kProbe) return;
        fresh_ += fresh;
        if (concluded_ < kProbe || fresh_ * 2 <= kProbe) return;
        spread_ = true;
        startable_.notify_all();
    }
    // Cancel: nothing new starts and running downloads end.
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            holding_ = true;
        }
        stopping_ = true;
        startable_.notify_all();
    }
    bool IsStopping() const { return stopping_; }
    void Quit()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        startable_.notify_all();
    }
    bool IsQuitting()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return quit_;
    }

private:
    // The calling thread is woken for a group of results, not for each: with
    // small files a wake-up a file costs it and the worker more than the
    // file's own work. It is woken at once when nothing runs any more.
    static constexpr size_t kResultGroup = 32;
    // The transfers that decide whether to spread them.
    static constexpr size_t kProbe = 24;
    bool IsWorthWaking() const
    {
        return results_.size() >= kResultGroup || (!results_.empty() && results_.size() == inFlight_);
    }

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::condition_variable startable_;
    std::deque<Job> waiting_;
    std::vector<Result> results_;
    size_t inFlight_ = 0;  // taken by a worker, its result not yet taken
    size_t concluded_ = 0;
    size_t fresh_ = 0;     // of them, those that made a new connection
    std::atomic<bool> spread_{false};
    bool holding_ = false;
    bool quit_ = false;
    std::atomic<bool> stopping_{false};
};

// A thread that runs transfers on its own slots over a multi handle of its
// own: a slot's handle stays in the same multi handle for the whole batch,
// which keeps its connection.
class TransferBatch::Worker {
public:
    // The lead starts at once with all the slots, of which it keeps spreadShare
    // once the transfers are spread; the others (helpers) wait until then.
    Worker(Work& work, size_t slots, bool lead, size_t spreadShare)
        : work_(work), slots_(slots), lead_(lead), spreadShare_(spreadShare), multi_(curl_multi_init())
    {
        if (multi_) thread_ = std::thread([this] { Loop(); });
    }
    ~Worker()
    {
        if (thread_.joinable()) {
            Wake();
            thread_.join();
        }
        for (Slot& slot : slots_)
            if (slot.busy) curl_multi_remove_handle(multi_, slot.handle);
        if (multi_) curl_multi_cleanup(multi_);
    }
    bool IsReady() const { return thread_.joinable(); }
    // Cuts short the wait on the sockets, to see a Cancel or the end.
    void Wake() { curl_multi_wakeup(multi_); }

private:
    void Loop()
    {
        size_t running = 0;
        std::vector<Slot*> sent;  // downloads started this turn, without their file yet
        sent.reserve(slots_.size());
        for (;;) {
            if (work_.IsQuitting()) return;
            // Only this turn's: a slot may run an upload in the next.
            sent.clear();
            bool started = false;
            const size_t usable = !work_.IsSpread() ? (lead_ ? slots_.size() : 0) : spreadShare_;
            for (size_t i = 0; i < usable; ++i) {
                Slot& slot = slots_[i];
                if (slot.busy) continue;
                if (!work_.TakeNext(slot)) break;
                if (!Prepare(slot)) {
                    Result failure;
                    failure.item = slot.job.index;
                    failure.kind = Result::kNoHandle;
                    work_.Put(std::move(failure));
                    break;
                }
                curl_multi_add_handle(multi_, slot.handle);
                slot.busy = true;
                ++running;
                started = true;
                if (!slot.job.item->upload) sent.push_back(&slot);
            }
            if (work_.IsStopping()) {
                for (Slot& slot : slots_) {
                    if (!slot.busy || (slot.job.item->upload && slot.BodySent())) continue;
                    curl_multi_remove_handle(multi_, slot.handle);
                    slot.part.reset();
                    slot.busy = false;
                    --running;
                    Result stopped;
                    stopped.item = slot.job.index;
                    stopped.kind = Result::kStopped;
                    work_.Put(std::move(stopped));
                }
            }
            if (running == 0) {
                if (!work_.WaitForWork(!lead_)) return;
                continue;
            }
            int active = 0;
            curl_multi_perform(multi_, &active);
            int left = 0;
            bool freed = false;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                Slot* slot = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &slot);
                const int code = message->data.result;
                curl_multi_remove_handle(multi_, slot->handle);
                slot->busy = false;
                --running;
                freed = true;
                long connections = 0;
                curl_easy_getinfo(slot->handle, CURLINFO_NUM_CONNECTS, &connections);
                work_.NoteConnections(connections > 0);
                work_.Put(Conclude(*slot, code));
            }
            // The requests just sent are on their way: their files are made
            // now, while the server answers, rather than before they went. A
            // file that cannot be made fails its transfer when it ends.
            for (Slot* slot : sent)
                if (slot->busy) slot->MakePart();
            // A freed slot takes the next transfer at once: waiting for the
            // others' sockets first would leave it idle while the server could
            // serve it.
            if (freed || started) continue;
            curl_multi_poll(multi_, nullptr, 0, kPollLimitMs, nullptr);
        }
    }

    Work& work_;
    std::vector<Slot> slots_;
    const bool lead_;
    const size_t spreadShare_;
    CURLM* multi_;
    std::thread thread_;
};

TransferBatch::TransferBatch() = default;

TransferBatch::~TransferBatch()
{
    Shutdown(true);
}

void TransferBatch::AddDownload(const UrlTransfer& client, const wxString& url, const wxString& shown,
                                const wxString& localPath, bool missingIsFine)
{
    Add(client, url, shown, localPath, false, missingIsFine);
}

void TransferBatch::AddFormUpload(const UrlTransfer& client, const wxString& url, const wxString& localPath)
{
    Add(client, url, wxFileName(localPath).GetFullName(), localPath, true, false);
}

void TransferBatch::Add(const UrlTransfer& client, const wxString& url, const wxString& shown,
                        const wxString& localPath, bool upload, bool missingIsFine)
{
    // Made in place: the texts are copied once, here.
    Item& item = items_.emplace_back();
    item.client = &client;
    item.url = url;
    item.shown = shown;
    item.localPath = localPath;
    item.upload = upload;
    item.missingIsFine = missingIsFine;
    if (!work_) return;
    handOver_.push_back({items_.size() - 1, &item});
    if (handOver_.size() >= kHandOver) HandOver();
}

void TransferBatch::HandOver()
{
    if (work_ && !handOver_.empty() && work_->Add(handOver_))
        for (auto& worker : workers_) worker->Wake();
}

void TransferBatch::Start()
{
    if (!work_) Launch(kMaxParallel);
}

void TransferBatch::Launch(size_t slotCount)
{
    work_ = std::make_unique<Work>();
    for (size_t i = 0; i < items_.size(); ++i) handOver_.push_back({i, &items_[i]});
    work_->Add(handOver_);
    const size_t workerCount = std::min(kWorkers, slotCount);
    threadsReady_ = true;
    for (size_t i = 0; i < workerCount && threadsReady_; ++i) {
        const size_t share = slotCount / workerCount + (i < slotCount % workerCount);
        workers_.push_back(std::make_unique<Worker>(*work_, i == 0 ? slotCount : share, i == 0, share));
        threadsReady_ = workers_.back()->IsReady();
    }
}

void TransferBatch::Shutdown(bool stop)
{
    if (!work_) return;
    if (stop) {
        work_->Stop();
        for (auto& worker : workers_) worker->Wake();
        while (!work_->IsIdle()) work_->Take(kWaitStep);
    }
    work_->Quit();
    workers_.clear();
    work_.reset();
    handOver_.clear();
}

wxString TransferBatch::GetErrorMessage() const
{
    if (failedName_.empty()) return errorText_;
    const wxString what = failedUpload_ ? wxString::Format(_("Couldn't upload '%s'."), failedName_)
                                        : wxString::Format(_("Couldn't download '%s'."), failedName_);
    if (errorText_.empty()) return what;
    // A failure of the site names its cause first; one of this computer (a
    // file that cannot be written) is what failed, then why.
    return siteFailed_ ? errorText_ + "\n" + what : what + "\n" + errorText_;
}

bool TransferBatch::Prepare(Slot& slot)
{
    const Item& item = *slot.job.item;
    slot.reply.clear();
    slot.writeFailed = false;
    slot.noFile = false;
    slot.part.reset();
    if (!slot.handle) slot.handle = curl_easy_init();
    if (!slot.handle) return false;
    curl_easy_reset(slot.handle);
    CURL* h = slot.handle;
    std::vector<FormField> secrets;
    item.client->ApplyRequestSettings(h, item.url, true, slot.errorText, secrets);
    curl_easy_setopt(h, CURLOPT_PRIVATE, &slot);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &slot);
    if (item.upload) {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Slot::KeepReply);
        curl_mime_free(slot.form);
        slot.form = curl_mime_init(h);
        AddFormFields(slot.form, secrets);
        curl_mimepart* part = curl_mime_addpart(slot.form);
        curl_mime_name(part, "userfile");
        curl_mime_filedata(part, item.localPath.fn_str());
        curl_mime_filename(part, item.shown.utf8_str());
        curl_mime_type(part, "application/octet-stream");
        curl_easy_setopt(h, CURLOPT_MIMEPOST, slot.form);
    } else {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Slot::WriteFile);
        // A download whose address named secrets asks for the file by POST;
        // libcurl keeps its own copy of the fields.
        if (!secrets.empty()) curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, EncodeFormFields(secrets).c_str());
    }
    return true;
}

TransferBatch::Result TransferBatch::Conclude(Slot& slot, int code)
{
    const Item& item = *slot.job.item;
    Result result;
    result.item = slot.job.index;
    curl_mime_free(slot.form);
    slot.form = nullptr;
    // An empty file has had no bytes to make it.
    if (!item.upload && code == CURLE_OK) slot.MakePart();
    if (slot.noFile) {
        result.kind = Result::kNoFile;
        return result;
    }
    // A download waiting to be named keeps no descriptor: many may wait.
    if (slot.part && !slot.part->Close()) slot.writeFailed = true;
    const bool received = code == CURLE_OK && !slot.writeFailed;
    if (received && (!item.upload || slot.reply.compare(0, 2, "OK") == 0)) {
        result.kind = Result::kArrived;
        result.part = std::move(slot.part);
        return result;
    }
    slot.part.reset();
    curl_easy_getinfo(slot.handle, CURLINFO_RESPONSE_CODE, &result.status);
    if (item.missingIsFine && code == CURLE_HTTP_RETURNED_ERROR && result.status == 404) {
        result.kind = Result::kMissing;
        return result;
    }
    result.code = code;
    result.writeFailed = slot.writeFailed;
    if (code == CURLE_OK) result.reply = slot.reply;
    if (code != CURLE_OK) result.curlText = slot.errorText[0] ? slot.errorText : curl_easy_strerror(CURLcode(code));
    return result;
}

void TransferBatch::NoteFailure(const Item& item)
{
    failedFile_ = item.localPath;
    failedName_ = item.shown;
    failedUpload_ = item.upload;
}

bool TransferBatch::FailWrite(const Item& item, long status)
{
    NoteFailure(item);
    failedStatus_ = status;
    failedCause_ = SiteFailureCause::Other;
    errorText_ = wxString::Format(_("Couldn't write to file '%s'."), item.localPath);
    Log("Couldn't write to file '%s'.", item.localPath);
    return false;
}

bool TransferBatch::Accept(Result& result)
{
    const Item& item = items_[result.item];
    switch (result.kind) {
    case Result::kArrived:
        return !result.part || result.part->Commit() || FailWrite(item, 0);
    case Result::kMissing:
        return unlink(item.localPath.fn_str()) == 0 || errno == ENOENT || FailWrite(item, 404);
    case Result::kNoHandle:
        failedName_ = item.shown;
        failedUpload_ = item.upload;
        errorText_ = _("Couldn't start a transfer.");
        Log("Couldn't start a transfer.");
        return false;
    case Result::kNoFile:
        NoteFailure(item);
        Log("Couldn't create file '%s'.", item.localPath);
        errorText_ = wxString::Format(_("Couldn't create file '%s'."), item.localPath);
        return false;
    case Result::kStopped:
        return false;
    case Result::kFailed:
        break;
    }
    if (result.writeFailed) return FailWrite(item, result.status);
    const wxString address = UrlTransfer::AddressForLog(item.url);
    NoteFailure(item);
    failedStatus_ = result.status;
    const int code = result.code;
    const wxString reply = wxString::FromUTF8(result.reply.data(), result.reply.size());
    failedCause_ = ClassifySiteFailure(code, result.status, reply);
    siteFailed_ = true;
    const wxString curlText = wxString::FromUTF8(result.curlText);
    if (code == CURLE_HTTP_RETURNED_ERROR && result.status >= 400)
        AppendLog(address + wxString::Format("\nError=HTTP status %ld", result.status));
    else
        AppendLog(address + "\n" + (code != CURLE_OK ? "Error=" + curlText : reply));
    errorText_ = DescribeSiteFailure(code, result.status, reply, curlText, item.url);
    return false;
}

TransferBatch::Outcome TransferBatch::Run(const std::function<bool(bool finished)>& keepGoing)
{
    // keepGoing's display lets the toolkit run: no timer may start a request
    // in the middle of the batch.
    WindowThreadBusy busy;
    errorText_.clear();
    failedFile_.clear();
    failedName_.clear();
    failedStatus_ = 0;
    siteFailed_ = false;
    if (work_)
        HandOver();
    else
        Launch(std::min(kMaxParallel, items_.size()));
    bool broken = !threadsReady_;  // a local failure no new attempt mends
    if (broken) {
        errorText_ = _("Couldn't start a transfer.");
        Log("Couldn't start a transfer.");
    }
    Work& work = *work_;
    std::vector<size_t> failed;
    bool cancelled = false;
    auto lastCall = std::chrono::steady_clock::now();
    while (!cancelled && !broken) {
        if (work.IsIdle()) {
            if (failed.empty()) break;  // everything is done
            if (!AskResumeTransfer(GetErrorMessage(), _("Message"), failedCause_)) break;
            work.Resume(failed, items_);
            failed.clear();
            errorText_.clear();
            continue;
        }
        for (Result& result : work.Take(kWaitStep)) {
            // A transfer that ended after the Cancel or a local failure counts as stopped.
            if (cancelled || broken) continue;
            if (Accept(result)) {
                if (!keepGoing(true)) cancelled = true;
                lastCall = std::chrono::steady_clock::now();
                continue;
            }
            work.Hold();
            if (result.kind == Result::kNoHandle || result.kind == Result::kNoFile)
                broken = true;
            else
                failed.push_back(result.item);
        }
        if (!cancelled && !broken && std::chrono::steady_clock::now() - lastCall >= kWaitStep) {
            if (!keepGoing(false)) cancelled = true;
            lastCall = std::chrono::steady_clock::now();
        }
    }
    // After Cancel a download ends at once, and so does an upload whose body
    // is still on its way, however slow the link; one whose whole body is
    // with the server is waited for: its script would otherwise still write
    // the file after the caller removed what the batch filled. Whatever
    // arrives meanwhile is dropped, under its hidden name.
    Shutdown(cancelled || broken);
    items_.clear();
    if (cancelled) return kCancelled;
    return broken || !failed.empty() ? kFailed : kDone;
}
