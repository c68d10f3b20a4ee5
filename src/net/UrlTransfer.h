// The program's HTTP, HTTPS and FTP client: one synchronous request at a time
// over libcurl's easy interface, and the settings that every request shares
// (user agent, proxy, time-outs, connection log).
#pragma once

#include "net/FtpListParser.h"
#include "net/ProxySettings.h"
#include "net/RequestSecrets.h"
#include "net/TransferProgress.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <curl/curl.h>
#include <wx/arrstr.h>
#include <wx/stream.h>
#include <wx/string.h>

// Bytes received or being sent. Received bytes are always followed by a NUL.
struct TransferBuffer {
    char* data = nullptr;     // owned for received bytes (C allocator, or a mapping); the caller's for uploads
    size_t position = 0;      // read position of an upload
    size_t length = 0;
    size_t capacity = 0;
    bool mapped = false;      // data is an anonymous mapping of capacity bytes
};

// What a server would have sent for one request, for a transfer whose
// replies come from a ReplySource instead of the network.
struct SourcedReply {
    int code = CURLE_OK;           // libcurl's result of the transfer
    std::string header;            // status and header lines, or FTP reply lines
    std::string body;
    long long announcedLength = -1;  // the body length the header announced, or -1
};

// Replies for requests that never reach a server, so that fuzzers and tests
// run every reader of server replies on bytes of their choice. The bytes pass
// through the same receiving code as libcurl's.
class ReplySource {
public:
    virtual ~ReplySource() = default;
    // The reply to a request for url; FTP command requests also give their commands.
    virtual SourcedReply Reply(const std::string& url, const std::vector<std::string>& commands) = 0;
};

// One object is used by one thread at a time. What the last request received
// (reply body, header or FTP reply lines, error text) stays until the next
// request of the object begins.
class UrlTransfer {
public:
    // Process-wide settings. GlobalInit and GlobalCleanup run while no other
    // thread makes requests; the setters may run while they do.
    static bool GlobalInit(const wxString& userAgent);
    static void GlobalCleanup();
    static void SetProxy(ProxySettings settings);
    static void SetConnectionLog(bool on);
    static bool IsConnectionLog();
    static int GetTotalTimeout();
    static void SetTotalTimeout(int seconds);
    static int GetFtpResponseTimeout();
    static void SetFtpResponseTimeout(int seconds);
    // A PEM file of certificate authorities trusted besides none; empty means
    // the system's trust store, which is what the program uses.
    static void SetCaBundle(const wxString& path);
    // True when the url's host is this computer (its address or a loopback
    // address). Each host is resolved once per run.
    static bool IsLocalHost(const wxString& url);
    // The url as log lines show it: without its query, which may carry the
    // site's codes, and without a login. Pure; any thread.
    static wxString AddressForLog(const wxString& url);


    // The progress function callers pass to SetProgressCallback with a record of their own.
    static constexpr ProgressFunction DefaultProgress = &::DefaultProgress;

    UrlTransfer();
    virtual ~UrlTransfer();
    UrlTransfer(const UrlTransfer&) = delete;
    UrlTransfer& operator=(const UrlTransfer&) = delete;

    // Puts on a handle fresh from curl_easy_reset what every request of this
    // client carries: time-outs, buffers, proxy (for HTTP requests, viaProxy),
    // peer checks, user agent, connection log, this client's login, errors to
    // errorText (of CURL_ERROR_SIZE bytes, emptied here) and the url. The one
    // place that prepares a handle, for this client's own requests and for
    // those it hands to a TransferBatch. The url's secret query values are
    // left out of the address and appended to secrets: the caller sends them
    // in the body (RequestSecrets.h).
    void ApplyRequestSettings(CURL* handle, const wxString& url, bool viaProxy, char* errorText,
                              std::vector<FormField>& secrets) const;

    // "user:password" for the following requests; two empty texts keep the old login.
    void SetLogin(const wxString& user, const wxString& password);
    // The following requests go without a login.
    void ClearLogin() { login_.clear(); }
    // The login as "user:password" (empty for none), to hand to a worker's
    // client that makes this client's requests; never for a log or a screen.
    const wxString& GetLoginText() const { return login_; }
    void SetLoginText(const wxString& login) { login_ = login; }
    // A progress function for the next request only.
    void SetProgressCallback(ProgressFunction callback, void* data);
    // A progress function for every following request that sets none of its
    // own, until null is set: the display of an operation whose requests are
    // made by many functions steers them all.
    void SetStandingProgress(ProgressFunction callback, void* data);
    // A descriptor that polls readable once the following requests must stop
    // (a worker's stop signal), or -1 for none. A request it stops ends at
    // once, as one the progress function stopped: WasCancelled, nothing
    // logged. The descriptor must stay open while requests use it.
    void SetStopHandle(int handle) { stopHandle_ = handle; }
    // Waits the milliseconds, or less once the stop handle polls readable;
    // false when it does.
    bool PauseUnlessStopped(int milliseconds) const;
    // Takes the replies of the following requests from source (not owned)
    // instead of the network; null goes back to the network.
    void SetReplySource(ReplySource* source) { replySource_ = source; }

    // The number after the first word of the header text (the HTTP status), or 0.
    int GetResponseCode() const;
    wxString GetResponseHeaders() const;
    wxString GetErrorText() const;
    // The reply body bytes (nullptr when nothing was received); count receives their number.
    const char* GetResponseData(size_t& count) const;
    // libcurl's result of the last transfer.
    int GetLastCode() const { return lastCode_; }
    // True when the progress function stopped the last transfer (the user's Cancel).
    bool WasCancelled() const { return lastCode_ == CURLE_ABORTED_BY_CALLBACK; }

    // Requests; each returns true on success. With askResume, a failure the
    // user did not cause asks whether to try again, and every new attempt
    // starts from a clean state.
    bool Get(const wxString& url, bool askResume);
    // The body goes to sink. A failed transfer leaves nothing of itself there
    // when the stream can be rewound (files can); with one that cannot, no
    // new attempt is offered.
    bool GetToStream(const wxString& url, wxOutputStream* sink, bool askResume);
    bool Post(const wxString& url, const void* data, size_t size, bool asText, bool askResume);
    bool PostFile(const wxString& url, const wxString& path, bool askResume);
    bool PostData(const wxString& url, const void* data, size_t size, bool askResume);
    // Posts URL-encoded form fields ("a=1&b=2") as the body: secrets travel
    // there rather than in the address, which servers write to their logs.
    bool PostFields(const wxString& url, const std::string& fields, bool askResume);
    bool FtpUploadData(const wxString& url, const void* data, size_t size, bool askResume);
    // Sends input from its position to its end, read piece by piece while the
    // upload runs (memory does not grow with the file). A new attempt
    // starts over from that position, so one is offered only for a stream
    // that can seek (files can). input must stay open until this returns.
    bool FtpUploadFile(const wxString& url, wxInputStream& input, bool askResume);
    // Appends the folder's entries ("name/" for folders; files with a blank and
    // their size when withSizes). entries is not emptied first.
    bool FtpListDir(const wxString& url, wxArrayString& entries, bool withSizes);
    // The folder's listing lines as the server gave them (names in UTF-8 bytes).
    bool FtpListLines(const wxString& url, std::vector<FtpListLine>& lines);
    // Can the folder be listed and, for a non-empty name, is there an entry of
    // that name (a folder also matches "name/"). Logs no failure.
    bool FtpExists(const wxString& url, const wxString& name, bool ignoreCase);
    bool FtpGetHomeDir(const wxString& url, wxString& folder);
    bool FtpRemoveDir(const wxString& url, const wxString& path);
    bool FtpChmod(const wxString& url, const wxString& path, const wxString& mode);
    bool FtpMakeDir(const wxString& url, const wxString& path);
    bool FtpDelete(const wxString& url, const wxString& path);
    // Deletes the files in one exchange, in their order, stopping at the first
    // the server refuses; deleted tells how many went (all of them on true).
    bool FtpDeleteFiles(const wxString& url, const std::vector<wxString>& paths, size_t& deleted);

    bool showDefaultProgress = false;
    int progressDelay = 0;  // seconds before the default progress opens its dialog
    bool passiveFtp = true;
    bool logErrors = true;
    // A refusal the caller expects (HTTP 404 from a probe for a file that may
    // be missing, FTP 550 from a command the server may refuse or a folder
    // that may be missing) is logged as an information line; any other
    // failure is still logged as an error.
    bool refusalExpected = false;

private:
    enum class Kind { HttpGet, HttpPost, HttpForm, HttpFields, FtpCommands, FtpUpload, FtpList };
    struct Request {
        Request(Kind kind_, const wxString& url_, bool asText_ = false, std::vector<std::string> commands_ = {})
            : kind(kind_), url(url_), asText(asText_), commands(std::move(commands_))
        {
        }
        Kind kind;
        wxString url;
        bool asText;
        std::vector<std::string> commands;
    };

    class Prefault;

    void ClearBuffers();
    void ReleaseResponse();
    bool Run(const Request& request, bool askResume);
    bool Perform(const Request& request);
    bool PerformFromSource(const Request& request);
    // Runs the prepared handle to its end, or until the stop handle (if any)
    // polls readable, waiting at most mostWaitMs between libcurl's turns;
    // libcurl's result.
    CURLcode PerformUntilStopped(CURL* handle, int mostWaitMs);
    // The longest wait between libcurl's turns in a transfer (Perform).
    static constexpr int kTurnMs = 5;
    // The receive buffer of an FTP transfer, in bytes (Perform).
    static constexpr long kFtpReceiveBuffer = 100L * 1024;
    long long AnnouncedLength() const;
    bool PrepareRequest(const wxString& url, TransferProgress& progress, bool viaProxy);
    bool CheckResult(const wxString& url);
    bool WriteToSink(const char* bytes, size_t length);
    bool FlushSink();
    void EndSinkWrites();
    bool SinkCanRestart() const;
    bool UploadCanRestart() const;
    void RewindSink();
    void RestartAttempt();
    void DiscardFailedAttempt();
    bool FtpCommands(const wxString& url, std::vector<std::string> commands);
    bool FtpListing(const wxString& url);

    static size_t AppendBody(char* bytes, size_t size, size_t count, void* self);
    static size_t AppendHeader(char* bytes, size_t size, size_t count, void* self);
    static size_t WriteSink(char* bytes, size_t size, size_t count, void* self);
    static size_t ReadUpload(char* bytes, size_t size, size_t count, void* self);
    static int SeekUpload(void* self, curl_off_t offset, int origin);
    size_t ReadUploadStream(char* bytes, size_t room);
    static int TransferInfo(void* self, curl_off_t downloadTotal, curl_off_t downloadDone,
                            curl_off_t uploadTotal, curl_off_t uploadDone);

    CURL* handle_ = nullptr;
    // Runs handle_ where a stop handle is watched; kept, so that its
    // connections serve the next request.
    CURLM* multi_ = nullptr;
    int stopHandle_ = -1;
    int lastCode_ = CURLE_OK;
    char errorText_[CURL_ERROR_SIZE] = {};
    TransferBuffer response_;
    // Brings the pages of a large reply buffer in while the reply fills it.
    std::unique_ptr<Prefault> prefault_;
    TransferBuffer uploadBlock_;
    // Where an upload comes from a stream instead of uploadBlock_: the
    // stream, the position its bytes start at, how many are sent and how many
    // of those were read; and whether reading it failed during the request.
    wxInputStream* uploadStream_ = nullptr;
    wxFileOffset uploadStreamStart_ = 0;
    wxFileOffset uploadStreamLength_ = 0;
    wxFileOffset uploadStreamAt_ = 0;
    bool uploadStreamFailed_ = false;
    TransferBuffer headers_;
    ProgressFunction progressCallback_ = nullptr;
    void* progressData_ = nullptr;
    ProgressFunction standingProgress_ = nullptr;
    void* standingData_ = nullptr;
    wxOutputStream* sink_ = nullptr;
    wxFileOffset sinkStart_ = wxInvalidOffset;
    // Whether received bytes are gathered into larger writes (a file sink),
    // and those not yet written.
    bool gatherSink_ = false;
    std::vector<char> sinkPending_;
    wxString formFile_;
    // The body of a form sent as one buffer, while it is sent.
    std::string formBody_;
    std::string fieldsBody_;  // the body of PostFields while it runs
    // The secrets taken out of the address of the request being performed.
    std::vector<FormField> secretFields_;
    wxString login_;
    ReplySource* replySource_ = nullptr;
    long long sourcedAnnounced_ = -1;
    // The progress function and record of the request being performed.
    ProgressFunction activeProgress_ = nullptr;
    void* activeProgressData_ = nullptr;
};

// Steers every request of the transfers by record (DefaultProgress) while it
// lives, unless a request sets a progress function of its own: the record's
// display shows them and its Cancel cuts the one under way. GUI thread only.
class StandingTransferProgress {
public:
    StandingTransferProgress(std::initializer_list<UrlTransfer*> transfers, TransferProgress& record)
        : transfers_(transfers)
    {
        for (UrlTransfer* transfer : transfers_)
            transfer->SetStandingProgress(UrlTransfer::DefaultProgress, &record);
    }
    ~StandingTransferProgress()
    {
        for (UrlTransfer* transfer : transfers_)
            transfer->SetStandingProgress(nullptr, nullptr);
    }
    StandingTransferProgress(const StandingTransferProgress&) = delete;
    StandingTransferProgress& operator=(const StandingTransferProgress&) = delete;

private:
    std::vector<UrlTransfer*> transfers_;
};

// Marks a transfer's refusals as expected answers while it lives.
class ExpectedRefusal {
public:
    explicit ExpectedRefusal(UrlTransfer& transfer)
        : transfer_(transfer)
        , old_(transfer.refusalExpected)
    {
        transfer.refusalExpected = true;
    }
    ~ExpectedRefusal() { transfer_.refusalExpected = old_; }
    ExpectedRefusal(const ExpectedRefusal&) = delete;
    ExpectedRefusal& operator=(const ExpectedRefusal&) = delete;

private:
    UrlTransfer& transfer_;
    bool old_;
};
