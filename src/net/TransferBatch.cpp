#include "net/TransferBatch.h"

#include "net/SiteFailure.h"
#include "net/SitePrompts.h"
#include "net/UrlTransfer.h"
#include "util/Log.h"
#include "util/PartFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <curl/curl.h>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/intl.h>

namespace {

// The most of an upload's reply that is kept: it is "OK" or a short error.
constexpr size_t kMaxReply = 64 * 1024;
// How often keepGoing runs while the transfers wait.
constexpr auto kWaitStep = std::chrono::milliseconds(100);

}  // namespace

struct TransferBatch::Slot {
    CURL* handle = nullptr;
    size_t item = 0;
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
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), &curl_multi_cleanup);
    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<Slot*> idle;
    for (size_t i = 0; i < std::min(kMaxParallel, items_.size()); ++i) {
        slots.push_back(std::make_unique<Slot>());
        idle.push_back(slots.back().get());
    }
    std::vector<size_t> failed;
    size_t running = 0;
    bool cancelled = false;
    bool broken = !multi;  // a local failure no new attempt mends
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
            curl_multi_add_handle(multi.get(), slot->handle);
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
        int active = 0;
        curl_multi_perform(multi.get(), &active);
        int left = 0;
        bool freed = false;  // a slot is free for a waiting transfer
        while (!cancelled) {
            CURLMsg* message = curl_multi_info_read(multi.get(), &left);
            if (!message) break;
            if (message->msg != CURLMSG_DONE) continue;
            Slot* slot = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &slot);
            const int code = message->data.result;
            curl_multi_remove_handle(multi.get(), slot->handle);
            --running;
            idle.push_back(slot);
            freed = true;
            if (Finish(*slot, code)) {
                if (!keepGoing(true)) cancelled = true;
                lastCall = std::chrono::steady_clock::now();
            } else {
                failed.push_back(slot->item);
            }
        }
        // A freed slot takes the next transfer at once: waiting for the others'
        // sockets first would leave it idle while the server could serve it.
        if (cancelled || running == 0 || (freed && failed.empty() && !waiting.empty())) continue;
        curl_multi_poll(multi.get(), nullptr, 0, int(kWaitStep.count()), nullptr);
        if (std::chrono::steady_clock::now() - lastCall >= kWaitStep) {
            if (!keepGoing(false)) cancelled = true;
            lastCall = std::chrono::steady_clock::now();
        }
    }
    const auto busy = [&](const Slot* slot) { return std::find(idle.begin(), idle.end(), slot) == idle.end(); };
    // After Cancel a download ends at once, but an upload whose body may
    // already be with the server is waited for: its script would otherwise
    // still write the file after the caller removed what the batch filled.
    if (cancelled) {
        for (auto& slot : slots) {
            if (busy(slot.get()) && !items_[slot->item].upload) {
                curl_multi_remove_handle(multi.get(), slot->handle);
                idle.push_back(slot.get());
                --running;
            }
        }
        while (running > 0) {
            int active = 0;
            curl_multi_perform(multi.get(), &active);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                Slot* slot = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &slot);
                curl_multi_remove_handle(multi.get(), slot->handle);
                slot->Close();
                idle.push_back(slot);
                --running;
            }
            if (running > 0) curl_multi_poll(multi.get(), nullptr, 0, int(kWaitStep.count()), nullptr);
        }
    }
    for (auto& slot : slots) {
        if (busy(slot.get()))
            curl_multi_remove_handle(multi.get(), slot->handle);
    }
    slots.clear();
    items_.clear();
    if (cancelled) return kCancelled;
    return broken || !failed.empty() ? kFailed : kDone;
}
