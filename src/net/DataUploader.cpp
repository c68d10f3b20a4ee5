/*
 * Posts blocks of data to a script address and turns the reply into a result code, either on the
 * calling thread or on one worker at a time. Both ways end in UploadBlock and use the same
 * transfer_. The asynchronous path copies the block into copyBuffer_, which the worker reads, so
 * Upload joins the previous worker before it touches the buffer. A worker's result therefore
 * surfaces one call late.
 */
#include "net/DataUploader.h"

#include "util/Log.h"
#include "util/TextUtil.h"

#include <cstdlib>
#include <cstring>

namespace {

// A failed post is tried once more after this pause.
constexpr int kRetryPauseMs = 1000;

}  // namespace

DataUploader::DataUploader() = default;

DataUploader::~DataUploader()
{
    // The worker reads copyBuffer_ and uses transfer_, so it has to end before either goes away.
    if (uploadThread_) {
        uploadThread_->Wait();
        delete uploadThread_;
    }
    std::free(copyBuffer_);
}

bool DataUploader::SetTarget(const wxString& url, const wxString& user, const wxString& password)
{
    transfer_.SetLogin(user, password);
    uploadUrl_ = url;
    return true;
}

int DataUploader::UploadBlock(size_t size, const void* data, const wxString& uploadUrl, const wxString& query,
                              UrlTransfer& transfer)
{
    const wxString address = uploadUrl + "&" + query;
    if (!transfer.PostData(address, data, size, false)) {
        // A cancelled post skips the pause, and a stop during the pause ends the upload without a
        // second try.
        if (transfer.WasCancelled() || !transfer.PauseUnlessStopped(kRetryPauseMs))
            return kStopped;
        if (!transfer.PostData(address, data, size, false))
            return transfer.WasCancelled() ? kStopped : kTransferFailed;
    }
    size_t count = 0;
    const char* reply = transfer.GetResponseData(count);
    const wxString answer = reply ? TextFromUtf8(reply, count) : wxString();
    // Tested before the OK check, so a reply that starts with OK but contains ERROR still counts
    // as a failure.
    if (answer.Contains("ERROR")) {
        const wxString logged = UrlTransfer::AddressForLog(uploadUrl) + "\n" + answer;
        AppendLog(logged);
        return logged.Lower().Contains("not authorized") ? kNotAuthorized : kScriptError;
    }
    // The script answers "OK" when it stored the block. An empty or other
    // answer (a blank page, a server's error page) means it was not stored.
    if (!answer.StartsWith("OK")) {
        AppendLog(UrlTransfer::AddressForLog(uploadUrl) + "\nUnexpected answer: " + answer.Left(200));
        return kScriptError;
    }
    return kUploaded;
}

int DataUploader::WaitForThread()
{
    if (!uploadThread_)
        return 0;
    const int code = static_cast<int>(reinterpret_cast<wxIntPtr>(uploadThread_->Wait()));
    if (code != 0) {
        Log("Upload thread returns error");
        return code;
    }
    delete uploadThread_;
    uploadThread_ = nullptr;
    return 0;
}

int DataUploader::Upload(const void* data, size_t size, const wxString& query, bool async)
{
    if (size == 0)
        return kUploaded;
    if (!async)
        return UploadBlock(size, data, uploadUrl_, query, transfer_);

    // A failure of the previous block is returned here, and the new block is then not sent.
    if (const int previous = WaitForThread())
        return previous;
    if (size > copySize_) {
        // The old pointer is kept until realloc succeeds, because a failed call leaves the old
        // block allocated. The buffer only grows, so smaller blocks reuse it.
        char* grown = static_cast<char*>(std::realloc(copyBuffer_, size));
        if (!grown) {
            Log("Couldn't allocate memory. size requested=%d", int(size));
            return kThreadFailed;
        }
        copyBuffer_ = grown;
        copySize_ = size;
    }
    std::memcpy(copyBuffer_, data, size);
    uploadThread_ = new UploadThread(transfer_, uploadUrl_, copyBuffer_, size, query);
    if (uploadThread_->Create() != wxTHREAD_NO_ERROR) {
        delete uploadThread_;
        uploadThread_ = nullptr;
        Log("can't create thread");
        return kThreadFailed;
    }
    if (uploadThread_->Run() != wxTHREAD_NO_ERROR) {
        delete uploadThread_;
        uploadThread_ = nullptr;
        Log("can't run thread");
        return kThreadFailed;
    }
    // Says that the worker has started, not that the block has arrived.
    return kUploaded;
}

void DataUploader::SetStopHandle(int handle)
{
    transfer_.SetStopHandle(handle);
}

bool DataUploader::Close()
{
    if (uploadThread_)
        Stop();
    return true;
}

int DataUploader::Stop()
{
    stopRequested_ = true;
    return WaitForThread();
}

// Clones the strings so that the worker has text of its own, but borrows transfer and data, which
// must outlive the thread.
UploadThread::UploadThread(UrlTransfer& transfer, const wxString& uploadUrl, const char* data, size_t size,
                           const wxString& query)
    : wxThread(wxTHREAD_JOINABLE), transfer_(transfer), uploadUrl_(uploadUrl.Clone()), data_(data), size_(size),
      query_(query.Clone())
{
}

wxThread::ExitCode UploadThread::Entry()
{
    return reinterpret_cast<ExitCode>(
        static_cast<wxIntPtr>(DataUploader::UploadBlock(size_, data_, uploadUrl_, query_, transfer_)));
}
