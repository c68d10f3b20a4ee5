// Sends blocks of memory (screen-sharing movies, live audio pieces) to the
// meeting site's upload script as multipart form posts and judges the answer.
// Used on the producer's own worker thread.
#pragma once

#include "net/UrlTransfer.h"

#include <cstddef>
#include <wx/string.h>
#include <wx/thread.h>

class UploadThread;

class DataUploader {
public:
    // Result codes of an upload.
    enum {
        kUploaded = 0,
        kThreadFailed = 1,      // asynchronous mode: no copy or no thread
        kStopped = 2,           // the stop handle cut the post; no failure
        kTransferFailed = 11,   // the post failed twice
        kNotAuthorized = 12,    // the script refused the login
        kScriptError = 13,      // any other answer than success
    };

    DataUploader();
    virtual ~DataUploader();
    DataUploader(const DataUploader&) = delete;
    DataUploader& operator=(const DataUploader&) = delete;

    // The upload script's address (it carries a query already) and the site
    // login. Returns true.
    bool SetTarget(const wxString& url, const wxString& user, const wxString& password);
    // Posts the block with "&" and query appended to the address and returns
    // its result code. An empty block is not sent and counts as uploaded. With
    // async, the block is copied and sent by a worker thread; its result comes
    // with the next Upload, Stop or Close.
    int Upload(const void* data, size_t size, const wxString& query, bool async);
    // A descriptor that polls readable once the producer stops (-1: none):
    // it cuts a post in flight and the pause before the second try, so that
    // a stop never waits for the site. Set while no upload runs.
    void SetStopHandle(int handle);
    // Waits for an upload thread, if any. Returns true.
    bool Close();
    // Waits for an upload thread, if any, and returns its non-zero result
    // (logged), else 0.
    int Stop();

    // Posts one block through transfer and judges the reply; the code above.
    // A post that transfer's stop handle cut is kStopped and logs nothing.
    static int UploadBlock(size_t size, const void* data, const wxString& uploadUrl, const wxString& query,
                           UrlTransfer& transfer);

private:
    int WaitForThread();

    bool stopRequested_ = false;
    UrlTransfer transfer_;
    wxString uploadUrl_;
    UploadThread* uploadThread_ = nullptr;
    char* copyBuffer_ = nullptr;
    size_t copySize_ = 0;
};

// The worker of an asynchronous upload; its exit code is the result code.
class UploadThread : public wxThread {
public:
    UploadThread(UrlTransfer& transfer, const wxString& uploadUrl, const char* data, size_t size,
                 const wxString& query);
    ~UploadThread() override = default;

protected:
    ExitCode Entry() override;

private:
    UrlTransfer& transfer_;
    wxString uploadUrl_;
    const char* data_;
    size_t size_;
    wxString query_;
};
