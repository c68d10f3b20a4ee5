#include "net/TransferBatch.h"

#include "net/SiteFailure.h"
#include "net/SitePrompts.h"
#include "net/UrlTransfer.h"
#include "util/Log.h"
#include "util/PartFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <curl/curl.h>
#include <deque>
#include <fcntl.h>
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
// The result a download stopped by Cancel comes back with: no libcurl code.
constexpr int kStopped = -1;

}  // namespace

struct TransferBatch::Slot {
    CURL* handle = nullptr;
    size_t item = 0;
    bool upload = false;     // a Cancel waits for it
    Worker* worker = nullptr;  // the thread that drives it, always the same
    PartFile part;           // a download's local file while it arrives
    bool writeFailed = false;
    std::string reply;       // an upload's reply
    curl_mime* form = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Slot()
    {
        Close();
        if (handle) curl_easy_cleanup(handle);
    }
    // Ends the transfer's local side; a download not committed is removed.
    void Close()
    {
        part.Discard();
        curl_mime_free(form);
        form = nullptr;
    }

    // Each piece reaches the file as it comes: a plain write, no buffer.
    static size_t WriteFile(char* bytes, size_t size, size_t count, void* self)
    {
        auto* slot = static_cast<Slot*>(self);
        const size_t length = size * count;
        for (size_t done = 0; done < length;) {
            const ssize_t written = write(slot->part.Descriptor(), bytes + done, length - done);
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

// The slots the workers are done with, and how each transfer ended, for the
// calling thread.
class TransferBatch::Finished {
public:
    using Result = std::pair<Slot*, int>;

    void Put(Slot* slot, int code)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            results_.emplace_back(slot, code);
        }
        arrived_.notify_one();
    }
    // The results there are, waiting up to wait for the first.
    std::vector<Result> Take(std::chrono::milliseconds wait)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait_for(lock, wait, [this] { return !results_.empty(); });
        std::vector<Result> taken;
        taken.swap(results_);
        return taken;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Result> results_;
};

// A thread that drives the transfers of its slots over a multi handle of its
// own. A slot handed over belongs to the thread until it comes back through
// Finished; its handle stays in the same multi handle, which keeps its
// connections.
class TransferBatch::Worker {
public:
    explicit Worker(Finished& finished) : multi_(curl_multi_init()), finished_(finished)
    {
        if (multi_) thread_ = std::thread([this] { Loop(); });
    }
    // Ends the transfers still running, unreported, and the thread.
    ~Worker()
    {
        if (thread_.joinable()) {
            Signal([this] { quit_ = true; });
            thread_.join();
        }
        if (multi_) curl_multi_cleanup(multi_);
    }
    bool IsReady() const { return thread_.joinable(); }
    // Starts the slot's prepared transfer.
    void Start(Slot* slot)
    {
        Signal([&] { handed_.push_back(slot); });
    }
    // Ends the running downloads at once; they come back as kStopped.
    void StopDownloads()
    {
        Signal([this] { stopDownloads_ = true; });
    }

private:
    template <typename Change>
    void Signal(Change change)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            change();
        }
        wake_.notify_one();
        curl_multi_wakeup(multi_);
    }
    void Remove(Slot* slot)
    {
        curl_multi_remove_handle(multi_, slot->handle);
        running_.erase(std::find(running_.begin(), running_.end(), slot));
    }
    void Loop()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            for (Slot* slot : handed_) {
                curl_multi_add_handle(multi_, slot->handle);
                running_.push_back(slot);
            }
            handed_.clear();
            if (quit_) break;
            if (stopDownloads_) {
                stopDownloads_ = false;
                for (Slot* slot : std::vector<Slot*>(running_)) {
                    if (slot->upload) continue;
                    Remove(slot);
                    finished_.Put(slot, kStopped);
                }
            }
            if (running_.empty()) {
                wake_.wait(lock, [this] { return quit_ || stopDownloads_ || !handed_.empty(); });
                continue;
            }
            lock.unlock();
            int active = 0;
            curl_multi_perform(multi_, &active);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                Slot* slot = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &slot);
                const int code = message->data.result;
                Remove(slot);
                finished_.Put(slot, code);
            }
            // Woken at once by a new transfer, a stop or the end.
            if (!running_.empty()) curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
            lock.lock();
        }
        for (Slot* slot : std::vector<Slot*>(running_)) Remove(slot);
    }

    CURLM* multi_;
    Finished& finished_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Slot*> handed_;   // to be added to the multi handle
    bool stopDownloads_ = false;
    bool quit_ = false;
    std::vector<Slot*> running_;  // the thread's own
    std::thread thread_;
};

void TransferBatch::AddDownload(const UrlTransfer& client, const wxString& url, const wxString& shown,
                                const wxString& localPath, bool missingIsFine)
{
    items_.push_back({&client, url, shown, localPath, false, missingIsFine});
}

void TransferBatch::AddFormUpload(const UrlTransfer& client, const wxString& url, const wxString& localPath)
{
    items_.push_back({&client, url, wxFileName(localPath).GetFullName(), localPath, true, false});
}

wxString TransferBatch::GetErrorMessage() const
{
    if (failedName_.empty()) return errorText_;
    const wxString what = failedUpload_ ? wxString::Format(_("Couldn't upload '%s'."), failedName_)
                                        : wxString::Format(_("Couldn't download '%s'."), failedName_);
    if (errorText_.empty()) return what;
    // A known cause is the headline; the server's own text comes after what failed.
    const bool named = failedCause_ != SiteFailureCause::Other && failedCause_ != SiteFailureCause::None;
    return named ? errorText_ + "\n" + what : what + "\n" + errorText_;
}

bool TransferBatch::Start(Slot& slot, size_t index)
{
    const Item& item = items_[index];
    slot.item = index;
    slot.upload = item.upload;
    slot.reply.clear();
    slot.writeFailed = false;
    failedName_ = item.shown;
    failedUpload_ = item.upload;
    if (!slot.handle) slot.handle = curl_easy_init();
    if (!slot.handle) {
        errorText_ = _("Couldn't start a transfer.");
        Log("Couldn't start a transfer.");
        return false;
    }
    curl_easy_reset(slot.handle);
    if (!item.upload && !slot.part.Create(item.localPath)) {
        failedFile_ = item.localPath;
        Log("Couldn't create file '%s'.", item.localPath);
        errorText_ = wxString::Format(_("Couldn't create file '%s'."), item.localPath);
        return false;
    }
    CURL* h = slot.handle;
    std::vector<FormField> secrets;
    item.client->ApplyRequestSettings(h, item.url, true, slot.errorText, secrets);
    curl_easy_setopt(h, CURLOPT_PRIVATE, &slot);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &slot);
    if (item.upload) {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Slot::KeepReply);
        slot.form = curl_mime_init(h);
        AddFormFields(slot.form, secrets);
        curl_mimepart* part = curl_mime_addpart(slot.form);
        curl_mime_name(part, "userfile");
        curl_mime_filedata(part, item.localPath.fn_str());
        curl_mime_filename(part, wxFileName(item.localPath).GetFullName().utf8_str());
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

// Ends the slot's transfer; false when it failed (errorText_ says why).
bool TransferBatch::Finish(Slot& slot, int code)
{
    const Item& item = items_[slot.item];
    const bool received = code == CURLE_OK && !slot.writeFailed;
    bool stored = true;
    if (!item.upload && received) stored = slot.part.Commit();
    slot.Close();
    if (received && stored && (!item.upload || slot.reply.compare(0, 2, "OK") == 0)) return true;
    long status = 0;
    curl_easy_getinfo(slot.handle, CURLINFO_RESPONSE_CODE, &status);
    if (item.missingIsFine && code == CURLE_HTTP_RETURNED_ERROR && status == 404)
        return unlink(item.localPath.fn_str()) == 0 || errno == ENOENT;
    const wxString address = UrlTransfer::AddressForLog(item.url);
    failedFile_ = item.localPath;
    failedName_ = item.shown;
    failedUpload_ = item.upload;
    failedStatus_ = status;
    if (slot.writeFailed || !stored) {
        errorText_ = wxString::Format(_("Couldn't write to file '%s'."), item.localPath);
        Log("Couldn't write to file '%s'.", item.localPath);
        failedCause_ = SiteFailureCause::Other;
        return false;
    }
    const wxString reply = code == CURLE_OK ? wxString::FromUTF8(slot.reply.data(), slot.reply.size()) : wxString();
    failedCause_ = ClassifySiteFailure(code, status, reply);
    if (code == CURLE_HTTP_RETURNED_ERROR && status >= 400) {
        AppendLog(address + wxString::Format("\nError=HTTP status %ld", status));
        errorText_ = failedCause_ == SiteFailureCause::Other
                         ? wxString::Format(_("The server answered with status %ld."), status)
                         : DescribeSiteFailure(failedCause_, item.url);
    } else if (code != CURLE_OK) {
        const wxString curlText =
            wxString::FromUTF8(slot.errorText[0] ? slot.errorText : curl_easy_strerror(CURLcode(code)));
        AppendLog(address + "\nError=" + curlText);
        errorText_ = DescribeSiteFailure(failedCause_, item.url, curlText);
    } else {
        AppendLog(address + "\n" + reply);
        errorText_ = failedCause_ == SiteFailureCause::Other ? reply : DescribeSiteFailure(failedCause_, item.url);
    }
    return false;
}

TransferBatch::Outcome TransferBatch::Run(const std::function<bool(bool finished)>& keepGoing)
{
    errorText_.clear();
    failedFile_.clear();
    failedName_.clear();
    failedStatus_ = 0;
    std::deque<size_t> waiting;
    for (size_t i = 0; i < items_.size(); ++i) waiting.push_back(i);
    const size_t slotCount = std::min(kMaxParallel, items_.size());
    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<Slot*> idle;
    // Declared after the slots, so the workers end before the slots go.
    Finished finished;
    std::vector<std::unique_ptr<Worker>> workers;
    bool broken = false;  // a local failure no new attempt mends
    for (size_t i = 0; i < std::min(kWorkers, slotCount); ++i) {
        workers.push_back(std::make_unique<Worker>(finished));
        if (!workers.back()->IsReady()) broken = true;
    }
    for (size_t i = 0; i < slotCount; ++i) {
        slots.push_back(std::make_unique<Slot>());
        slots.back()->worker = workers[i % workers.size()].get();
        idle.push_back(slots.back().get());
    }
    if (broken) {
        errorText_ = _("Couldn't start a transfer.");
        Log("Couldn't start a transfer.");
    }
    std::vector<size_t> failed;
    size_t running = 0;
    bool cancelled = false;
    auto lastCall = std::chrono::steady_clock::now();
    while (!cancelled && !broken) {
        while (failed.empty() && !idle.empty() && !waiting.empty()) {
            Slot* slot = idle.back();
            if (!Start(*slot, waiting.front())) {
                broken = true;
                break;
            }
            idle.pop_back();
            waiting.pop_front();
            slot->worker->Start(slot);
            ++running;
        }
        if (running == 0) {
            if (broken) break;
            if (failed.empty()) break;  // everything is done
            if (!AskResumeTransfer(GetErrorMessage(), _("Message"), failedCause_)) break;
            waiting.insert(waiting.begin(), failed.begin(), failed.end());
            failed.clear();
            errorText_.clear();
            continue;
        }
        const std::vector<Finished::Result> results = finished.Take(kWaitStep);
        for (const auto& [slot, code] : results) {
            --running;
            idle.push_back(slot);
            // A transfer that ended after the Cancel counts as stopped.
            if (cancelled) {
                slot->Close();
            } else if (Finish(*slot, code)) {
                if (!keepGoing(true)) cancelled = true;
                lastCall = std::chrono::steady_clock::now();
            } else {
                failed.push_back(slot->item);
            }
        }
        if (!cancelled && std::chrono::steady_clock::now() - lastCall >= kWaitStep) {
            if (!keepGoing(false)) cancelled = true;
            lastCall = std::chrono::steady_clock::now();
        }
    }
    // After Cancel a download ends at once, but an upload whose body may
    // already be with the server is waited for: its script would otherwise
    // still write the file after the caller removed what the batch filled.
    if (cancelled) {
        for (auto& worker : workers) worker->StopDownloads();
        while (running > 0) {
            for (const auto& result : finished.Take(kWaitStep)) {
                result.first->Close();
                --running;
            }
        }
    }
    workers.clear();
    slots.clear();
    items_.clear();
    if (cancelled) return kCancelled;
    return broken || !failed.empty() ? kFailed : kDone;
}
