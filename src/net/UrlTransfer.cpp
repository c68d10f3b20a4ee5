#include "net/UrlTransfer.h"

#include "net/SiteFailure.h"

#include "net/ConnectionTrace.h"
#include "net/FtpListParser.h"
#include "net/SitePrompts.h"
#include "util/WindowThreadBusy.h"
#include "util/Log.h"
#include "util/MemoryCopy.h"
#include "util/TextUtil.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <poll.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <thread>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/thread.h>
#include <wx/tokenzr.h>
#include <wx/intl.h>
#include <wx/uri.h>
#include <wx/utils.h>
#include <wx/wfstream.h>

namespace {

// One cached answer of the local-host test.
struct HostInfo {
    wxString hostName;
    wxString addressParts[4];
    bool isLocal = false;
};

// The settings every request shares. Written on the GUI thread, read by
// requests on any thread: the texts are copied under the lock.
struct SharedSettings {
    std::mutex mutex;
    std::string userAgent = "libcurl-agent/1.0";
    long proxyType = -1;
    std::string proxyAddress;
    std::string proxyLogin;
    bool proxyBypassLocal = false;
    std::string caBundle;
};

SharedSettings g_settings;
std::atomic<bool> g_connectionLog{false};
std::atomic<int> g_totalTimeout{60};
std::atomic<int> g_ftpResponseTimeout{30};
constexpr int kConnectTimeout = 15;
// The largest body whose announced length is reserved in one piece.
constexpr curl_off_t kMaxPresized = curl_off_t(1) << 30;

std::mutex g_hostMutex;
std::vector<HostInfo> g_hostCache;
bool g_haveLocalAddress = false;
wxString g_localAddress[4];

// What one request reads of the shared settings.
struct SettingsCopy {
    std::string userAgent;
    long proxyType;
    std::string proxyAddress;
    std::string proxyLogin;
    bool proxyBypassLocal;
    std::string caBundle;
};

SettingsCopy CopySettings()
{
    std::lock_guard<std::mutex> lock(g_settings.mutex);
    return {g_settings.userAgent, g_settings.proxyType, g_settings.proxyAddress,
            g_settings.proxyLogin, g_settings.proxyBypassLocal, g_settings.caBundle};
}

std::string Utf8(const wxString& text)
{
    // Addresses are nearly always ASCII, which needs no conversion.
    std::string ascii;
    ascii.reserve(text.length());
    for (const wxUniChar c : text) {
        if (!c.IsAscii()) {
            const wxScopedCharBuffer bytes = text.utf8_str();
            return std::string(bytes.data(), bytes.length());
        }
        ascii += char(c.GetValue());
    }
    return ascii;
}

// Bodies announced at this size or more are received into a mapping of their
// own, in large pages.
constexpr size_t kLargePage = size_t(2) << 20;
constexpr size_t kMappedBody = 2 * kLargePage;

// Received bytes are kept with a NUL after them. Storage grows geometrically
// (at least 8192 bytes to spare), so a long body is copied O(log n) times.
// Bytes that land wholly below coldEnd go in with CopyToColdPages.
bool Append(TransferBuffer& buffer, const char* bytes, size_t count, size_t coldEnd = 0)
{
    const size_t needed = buffer.length + count + 1;
    if (needed > buffer.capacity) {
        const size_t grown = buffer.data ? needed + std::max<size_t>(8192, buffer.length / 2) : needed;
        void* data = buffer.mapped ? mremap(buffer.data, buffer.capacity, grown, MREMAP_MAYMOVE)
                                   : std::realloc(buffer.data, grown);
        if (!data || data == MAP_FAILED)
            return false;
        buffer.data = static_cast<char*>(data);
        buffer.capacity = grown;
    }
    if (buffer.length + count <= coldEnd)
        CopyToColdPages(buffer.data + buffer.length, bytes, count);
    else
        std::memcpy(buffer.data + buffer.length, bytes, count);
    buffer.length += count;
    buffer.data[buffer.length] = '\0';
    return true;
}

// An empty buffer of capacity bytes (rounded up to whole large pages) in an
// anonymous mapping that starts on a large-page boundary and asks for large
// pages: filling it then takes one page fault per 2 MB instead of per 4 KB.
bool MapBuffer(TransferBuffer& buffer, size_t capacity)
{
    const size_t size = (capacity + kLargePage - 1) & ~(kLargePage - 1);
    void* area = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return false;
    // Only the aligned part is kept.
    const uintptr_t start = reinterpret_cast<uintptr_t>(area);
    const uintptr_t aligned = (start + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
    if (aligned > start)
        munmap(area, aligned - start);
    if (aligned + size < start + size + kLargePage)
        munmap(reinterpret_cast<void*>(aligned + size), start + kLargePage - aligned);
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    buffer.data = reinterpret_cast<char*>(aligned);
    buffer.capacity = size;
    buffer.mapped = true;
    return true;
}

// Zeroes received bytes before freeing them: they may hold a reply with
// secrets, and freed heap memory is handed out again inside the process. A
// mapping goes back to the system, which clears its pages before anyone gets
// them again.
void Release(TransferBuffer& buffer)
{
    if (buffer.mapped) {
        munmap(buffer.data, buffer.capacity);
    } else if (buffer.data) {
        std::memset(buffer.data, 0, std::min(buffer.length + 1, buffer.capacity));
        std::free(buffer.data);
    }
    buffer = TransferBuffer();
}

// The file under a stream, when there is one, so that a failed attempt's
// bytes can be cut off; -1 otherwise.
int FileDescriptorOf(wxOutputStream* stream)
{
    while (stream) {
        if (auto* file = dynamic_cast<wxFileOutputStream*>(stream))
            return file->GetFile() ? file->GetFile()->fd() : -1;
        if (auto* file = dynamic_cast<wxFFileOutputStream*>(stream)) {
            if (!file->GetFile() || !file->GetFile()->fp())
                return -1;
            std::fflush(file->GetFile()->fp());
            return fileno(file->GetFile()->fp());
        }
        auto* filter = dynamic_cast<wxFilterOutputStream*>(stream);
        stream = filter ? filter->GetFilterOutputStream() : nullptr;
    }
    return -1;
}

// Uploads up to this size go as one form body built here; larger ones, and
// files, are streamed through libcurl's MIME parts.
constexpr size_t kOneBufferFormBytes = 1024 * 1024;

// A multipart form of the given plain fields and one part holding the data
// (a file field "userfile" named "temp.tmp", or the plain field "body"), as
// libcurl's MIME parts would send it, and its Content-Type header. libcurl
// asks the random source of its TLS library for every form's boundary, which
// cost more than building the whole small form; this boundary comes from a
// generator seeded once per thread and is drawn again if the form holds it.
std::string OneBufferForm(const std::vector<FormField>& fields, bool asFile, const char* partType, const char* data,
                          size_t length, std::string& contentType)
{
    thread_local std::mt19937_64 generator{std::random_device{}()};
    const auto holds = [&](const std::string& boundary) {
        if (length > 0 && std::search(data, data + length, boundary.begin(), boundary.end()) != data + length)
            return true;
        for (const FormField& field : fields) {
            if (field.second.find(boundary) != std::string::npos) return true;
        }
        return false;
    };
    std::string boundary;
    do {
        char digits[17];
        std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(generator()));
        boundary = std::string(24, '-') + digits;
    } while (holds(boundary));
    contentType = "Content-Type: multipart/form-data; boundary=" + boundary;
    std::string body;
    for (const FormField& field : fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field.first + "\"\r\n\r\n" +
                field.second + "\r\n";
    body += "--" + boundary +
            (asFile ? "\r\nContent-Disposition: form-data; name=\"userfile\"; filename=\"temp.tmp\""
                    : "\r\nContent-Disposition: form-data; name=\"body\"") +
            "\r\nContent-Type: " + partType + "\r\n\r\n";
    body.reserve(body.size() + length + boundary.size() + 8);
    body.append(data, length);
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

}  // namespace

// The first touch of each fresh page of a large reply buffer costs more than
// copying the bytes into it (the more so in a virtual machine). A thread of
// its own brings the pages in, front to back, while the reply arrives, so the
// cost overlaps the network's. It only maps pages: it never writes a byte, so
// it cannot disturb what the receiver has written.
class UrlTransfer::Prefault {
public:
    Prefault(char* data, size_t size) : thread_([this, data, size] { Run(data, size); }) {}
    ~Prefault()
    {
        stop_ = true;
        thread_.join();
    }
    Prefault(const Prefault&) = delete;
    Prefault& operator=(const Prefault&) = delete;

    // The length from the start of the buffer whose pages are in.
    size_t Mapped() const { return mapped_.load(std::memory_order_acquire); }

private:
    void Run(char* data, size_t size)
    {
        constexpr size_t kStep = 4 * kLargePage;
        for (size_t done = 0; done < size && !stop_; done += kStep) {
            // Systems without the call (before Linux 5.14) leave the faults
            // to the receiver.
            if (madvise(data + done, std::min(kStep, size - done), MADV_POPULATE_WRITE) != 0)
                break;
            mapped_.store(std::min(done + kStep, size), std::memory_order_release);
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<size_t> mapped_{0};
    std::thread thread_;
};

// ---- process-wide settings ----

bool UrlTransfer::GlobalInit(const wxString& userAgent)
{
    {
        std::lock_guard<std::mutex> lock(g_settings.mutex);
        g_settings.userAgent = Utf8(userAgent);
    }
    return curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
}

void UrlTransfer::GlobalCleanup()
{
    {
        std::lock_guard<std::mutex> lock(g_hostMutex);
        g_hostCache.clear();
    }
    curl_global_cleanup();
}

void UrlTransfer::SetProxy(ProxySettings settings)
{
    std::lock_guard<std::mutex> lock(g_settings.mutex);
    if (settings.type == 1 || settings.type == 2) {
        g_settings.proxyType = settings.type == 1 ? CURLPROXY_HTTP : CURLPROXY_SOCKS5;
        g_settings.proxyAddress = Utf8(settings.host + ":" + settings.port);
    } else {
        g_settings.proxyType = -1;
        g_settings.proxyAddress.clear();
    }
    g_settings.proxyLogin = settings.useLogin ? Utf8(settings.user + ":" + settings.password) : std::string();
    g_settings.proxyBypassLocal = settings.bypassLocal;
}

void UrlTransfer::SetConnectionLog(bool on) { g_connectionLog = on; }
bool UrlTransfer::IsConnectionLog() { return g_connectionLog; }
int UrlTransfer::GetTotalTimeout() { return g_totalTimeout; }
void UrlTransfer::SetTotalTimeout(int seconds) { g_totalTimeout = seconds; }
int UrlTransfer::GetFtpResponseTimeout() { return g_ftpResponseTimeout; }
void UrlTransfer::SetFtpResponseTimeout(int seconds) { g_ftpResponseTimeout = seconds; }

void UrlTransfer::SetCaBundle(const wxString& path)
{
    std::lock_guard<std::mutex> lock(g_settings.mutex);
    g_settings.caBundle = std::string(path.fn_str());
}

bool UrlTransfer::IsLocalHost(const wxString& url)
{
    const wxString host = wxURI(url).GetServer();
    std::lock_guard<std::mutex> lock(g_hostMutex);
    for (const HostInfo& info : g_hostCache) {
        if (info.hostName == host)
            return info.isLocal;
    }
    if (!g_haveLocalAddress) {
        const wxString name = wxGetHostName();
        if (name.empty()) {
            for (wxString& part : g_localAddress)
                part = "0";
        } else {
            GetDottedAddress(name, g_localAddress);
        }
        g_haveLocalAddress = true;
    }
    HostInfo info;
    info.hostName = host;
    if (!GetDottedAddress(host, info.addressParts).empty()) {
        // A loopback address is this computer whatever its name resolves to.
        info.isLocal = info.addressParts[0] == "127";
        if (!info.isLocal && !g_localAddress[0].empty() && g_localAddress[0] != "0") {
            info.isLocal = std::equal(std::begin(info.addressParts), std::end(info.addressParts),
                                      std::begin(g_localAddress));
        }
    }
    g_hostCache.push_back(info);
    return info.isLocal;
}

wxString UrlTransfer::AddressForLog(const wxString& url)
{
    return StripUrlLogin(url.BeforeFirst('?'));
}

// ---- the object ----

UrlTransfer::UrlTransfer()
    : handle_(curl_easy_init())
{
    ClearBuffers();
}

UrlTransfer::~UrlTransfer()
{
    ReleaseResponse();
    Release(headers_);
    if (multi_)
        curl_multi_cleanup(multi_);
    if (handle_) {
        curl_easy_reset(handle_);
        curl_easy_cleanup(handle_);
    }
}

void UrlTransfer::ReleaseResponse()
{
    prefault_.reset();
    Release(response_);
}

void UrlTransfer::ClearBuffers()
{
    ReleaseResponse();
    Release(headers_);
    uploadBlock_ = TransferBuffer();
    uploadStream_ = nullptr;
    sink_ = nullptr;
    sinkStart_ = wxInvalidOffset;
    errorText_[0] = '\0';
}

void UrlTransfer::SetLogin(const wxString& user, const wxString& password)
{
    if (!user.empty() || !password.empty())
        login_ = user + ":" + password;
}

void UrlTransfer::SetProgressCallback(ProgressFunction callback, void* data)
{
    progressCallback_ = callback;
    progressData_ = data;
}

void UrlTransfer::SetStandingProgress(ProgressFunction callback, void* data)
{
    standingProgress_ = callback;
    standingData_ = data;
}

int UrlTransfer::GetResponseCode() const
{
    if (!headers_.data || headers_.length == 0)
        return 0;
    // "%s %d": a first word, blanks, then the number.
    const char* p = headers_.data;
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p)) && !((*p == '-' || *p == '+') && std::isdigit(static_cast<unsigned char>(p[1]))))
        return 0;
    return static_cast<int>(std::strtol(p, nullptr, 10));
}

wxString UrlTransfer::GetResponseHeaders() const
{
    return headers_.data ? TextFromUtf8(headers_.data, headers_.length) : wxString();
}

wxString UrlTransfer::GetErrorText() const
{
    return wxString::FromUTF8(errorText_);
}

const char* UrlTransfer::GetResponseData(size_t& count) const
{
    count = response_.length;
    return response_.length ? response_.data : nullptr;
}

// ---- libcurl callbacks ----

size_t UrlTransfer::AppendBody(char* bytes, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<UrlTransfer*>(self);
    TransferBuffer& body = transfer->response_;
    if (!body.data) {
        // Room for the whole announced body at once, so a long body is never
        // copied; the announcement is the server's, so only up to a bound.
        const long long announced = transfer->AnnouncedLength();
        if (announced >= static_cast<long long>(kMappedBody) && announced <= kMaxPresized) {
            if (MapBuffer(body, size_t(announced) + 1))
                transfer->prefault_ = std::make_unique<Prefault>(body.data, body.capacity);
        } else if (announced > 0 && announced <= kMaxPresized) {
            body.data = static_cast<char*>(std::malloc(size_t(announced) + 1));
            body.capacity = body.data ? size_t(announced) + 1 : 0;
        }
    }
    // A body longer than announced moves its buffer: the pages are the
    // receiver's own from then on.
    if (body.length + size * count + 1 > body.capacity)
        transfer->prefault_.reset();
    const size_t coldEnd = transfer->prefault_ ? transfer->prefault_->Mapped() : 0;
    return Append(body, bytes, size * count, coldEnd) ? size * count : 0;
}

size_t UrlTransfer::AppendHeader(char* bytes, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<UrlTransfer*>(self);
    return Append(transfer->headers_, bytes, size * count) ? size * count : 0;
}

// Bytes bound for a file reach it in pieces of up to 512 KB rather than one
// receive buffer at a time, as each write is a system call: a 200 MB download
// to a file over loopback mostly took 0.23-0.30 s so, against 0.38-0.48 s in
// 32 KB writes. Other streams take each receive as it comes; gathering would
// only add a copy there.
constexpr size_t kSinkPiece = 512 * 1024;

size_t UrlTransfer::WriteSink(char* bytes, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<UrlTransfer*>(self);
    const size_t length = size * count;
    std::vector<char>& pending = transfer->sinkPending_;
    if (!transfer->sink_ || (pending.size() + length > kSinkPiece && !transfer->FlushSink()))
        return 0;
    if (!transfer->gatherSink_ || length >= kSinkPiece)
        return transfer->WriteToSink(bytes, length) ? length : 0;
    if (pending.capacity() < kSinkPiece)
        pending.reserve(kSinkPiece);
    pending.insert(pending.end(), bytes, bytes + length);
    return length;
}

bool UrlTransfer::WriteToSink(const char* bytes, size_t length)
{
    sink_->Write(bytes, length);
    return sink_->GetLastError() == wxSTREAM_NO_ERROR && sink_->LastWrite() == length;
}

// Writes the bytes that wait for the sink; false when it refused them.
bool UrlTransfer::FlushSink()
{
    const bool written = sinkPending_.empty() || WriteToSink(sinkPending_.data(), sinkPending_.size());
    sinkPending_.clear();
    return written;
}

// Ends an attempt's writes: what still waits goes to the sink, and a refusal
// fails the attempt as a refused piece during the transfer does.
void UrlTransfer::EndSinkWrites()
{
    if (!FlushSink() && lastCode_ == CURLE_OK) {
        lastCode_ = CURLE_WRITE_ERROR;
        std::snprintf(errorText_, sizeof errorText_, "%s", curl_easy_strerror(CURLE_WRITE_ERROR));
    }
}

size_t UrlTransfer::ReadUpload(char* bytes, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<UrlTransfer*>(self);
    if (transfer->uploadStream_)
        return transfer->ReadUploadStream(bytes, size * count);
    TransferBuffer& block = transfer->uploadBlock_;
    const size_t take = std::min(size * count, block.length - block.position);
    if (take)
        std::memcpy(bytes, block.data + block.position, take);
    block.position += take;
    return take;
}

// Reads the next piece of an upload stream into bytes: as much as room takes,
// fewer only at the end of what is sent. A stream that cannot deliver what
// it announced (a read error, a file cut short meanwhile) stops the request,
// which then fails as a read error, not as a cancel.
size_t UrlTransfer::ReadUploadStream(char* bytes, size_t room)
{
    const size_t want = size_t(std::min<wxFileOffset>(uploadStreamLength_ - uploadStreamAt_, wxFileOffset(room)));
    size_t filled = 0;
    while (filled < want) {
        const size_t got = uploadStream_->Read(bytes + filled, want - filled).LastRead();
        if (got == 0)
            break;
        filled += got;
    }
    uploadStreamAt_ += wxFileOffset(filled);
    if (filled < want) {
        uploadStreamFailed_ = true;
        return CURL_READFUNC_ABORT;
    }
    return filled;
}

int UrlTransfer::SeekUpload(void* self, curl_off_t offset, int origin)
{
    auto* transfer = static_cast<UrlTransfer*>(self);
    if (transfer->uploadStream_) {
        if (origin != SEEK_SET || offset < 0 || offset > transfer->uploadStreamLength_ ||
            !transfer->uploadStream_->IsSeekable() ||
            transfer->uploadStream_->SeekI(transfer->uploadStreamStart_ + offset) == wxInvalidOffset)
            return CURL_SEEKFUNC_CANTSEEK;
        transfer->uploadStreamAt_ = offset;
        return CURL_SEEKFUNC_OK;
    }
    TransferBuffer& block = transfer->uploadBlock_;
    if (origin != SEEK_SET || offset < 0 || static_cast<size_t>(offset) > block.length)
        return CURL_SEEKFUNC_CANTSEEK;
    block.position = static_cast<size_t>(offset);
    return CURL_SEEKFUNC_OK;
}

int UrlTransfer::TransferInfo(void* self, curl_off_t downloadTotal, curl_off_t downloadDone,
                              curl_off_t uploadTotal, curl_off_t uploadDone)
{
    auto* transfer = static_cast<UrlTransfer*>(self);
    KeepWindowsPainted();
    if (!transfer->activeProgress_)
        return 0;
    return transfer->activeProgress_(transfer->activeProgressData_, double(downloadTotal), double(downloadDone),
                                     double(uploadTotal), double(uploadDone));
}

// ---- one request ----

void UrlTransfer::ApplyRequestSettings(CURL* h, const wxString& url, bool viaProxy, char* errorText,
                                       std::vector<FormField>& secrets) const
{
    const SettingsCopy settings = CopySettings();
    errorText[0] = '\0';
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    // Requests run on worker threads too: time-outs must not rely on signals.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    if (g_connectionLog) {
        curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, DebugLog);
    }
    curl_easy_setopt(h, CURLOPT_TIMEOUT, long(g_totalTimeout));
    curl_easy_setopt(h, CURLOPT_FTP_RESPONSE_TIMEOUT, long(g_ftpResponseTimeout));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(kConnectTimeout));
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    // A 32 KB receive buffer. Where the peer sends faster than we take, larger
    // ones were slower (200 MB over loopback, dropped: 0.07 s with 16-64 KB,
    // 0.11 s with 128-512 KB, medians of 12 and 8 runs).
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 32L * 1024);
    // A 512 KB send buffer (libcurl's is 64 KB): uploads of recordings and
    // slides over loopback took a third less time and more.
    curl_easy_setopt(h, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);

    // An empty proxy text, not none: none would let libcurl take a proxy from
    // the environment, behind the user's settings.
    const bool useProxy = viaProxy && settings.proxyType != -1 && !settings.proxyAddress.empty() &&
                          !(settings.proxyBypassLocal && IsLocalHost(url));
    if (useProxy) {
        curl_easy_setopt(h, CURLOPT_PROXY, settings.proxyAddress.c_str());
        curl_easy_setopt(h, CURLOPT_PROXYTYPE, settings.proxyType);
    } else {
        curl_easy_setopt(h, CURLOPT_PROXY, "");
    }
    if (viaProxy && !settings.proxyLogin.empty())
        curl_easy_setopt(h, CURLOPT_PROXYUSERPWD, settings.proxyLogin.c_str());
    curl_easy_setopt(h, CURLOPT_URL, TakeSecretFields(Utf8(url), secrets).c_str());

    // HTTPS peers are verified: certificate and host name.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caBundle.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, settings.caBundle.c_str());
    curl_easy_setopt(h, CURLOPT_USERAGENT, settings.userAgent.c_str());
    if (!login_.empty())
        curl_easy_setopt(h, CURLOPT_USERPWD, Utf8(login_).c_str());
}

bool UrlTransfer::PrepareRequest(const wxString& url, TransferProgress& progress, bool viaProxy)
{
    if (handle_)
        curl_easy_reset(handle_);
    else
        handle_ = curl_easy_init();
    if (!handle_)
        return false;
    CURL* h = handle_;
    secretFields_.clear();
    ApplyRequestSettings(h, url, viaProxy, errorText_, secretFields_);

    if (progressCallback_) {
        activeProgress_ = progressCallback_;
        activeProgressData_ = progressData_;
    } else if (standingProgress_) {
        activeProgress_ = standingProgress_;
        activeProgressData_ = standingData_;
    } else if (showDefaultProgress) {
        activeProgress_ = ::DefaultProgress;
        activeProgressData_ = &progress;
    } else {
        activeProgress_ = nullptr;
        activeProgressData_ = nullptr;
    }
    // On the GUI thread the callback also keeps the windows painted.
    if (activeProgress_ || wxThread::IsMain()) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, TransferInfo);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }
    return true;
}

long long UrlTransfer::AnnouncedLength() const
{
    if (replySource_)
        return sourcedAnnounced_;
    curl_off_t announced = -1;
    curl_easy_getinfo(handle_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    return announced;
}

// The reply comes from the source and enters through the receiving callbacks
// libcurl would call, in two pieces so that appending is exercised.
bool UrlTransfer::PerformFromSource(const Request& request)
{
    errorText_[0] = '\0';
    SourcedReply reply = replySource_->Reply(Utf8(request.url), request.commands);
    sourcedAnnounced_ = reply.announcedLength;
    lastCode_ = CURLE_OK;
    if (!reply.header.empty() && AppendHeader(&reply.header[0], 1, reply.header.size(), this) != reply.header.size())
        lastCode_ = CURLE_WRITE_ERROR;
    const size_t half = reply.body.size() / 2;
    for (const auto& piece : {std::make_pair(size_t(0), half), std::make_pair(half, reply.body.size() - half)}) {
        if (lastCode_ != CURLE_OK || piece.second == 0)
            continue;
        char* bytes = &reply.body[piece.first];
        const size_t taken = sink_ ? WriteSink(bytes, 1, piece.second, this) : AppendBody(bytes, 1, piece.second, this);
        if (taken != piece.second)
            lastCode_ = CURLE_WRITE_ERROR;
    }
    prefault_.reset();
    EndSinkWrites();
    if (lastCode_ == CURLE_OK)
        lastCode_ = reply.code;
    if (lastCode_ != CURLE_OK)
        std::snprintf(errorText_, sizeof errorText_, "%s", curl_easy_strerror(CURLcode(lastCode_)));
    return CheckResult(request.url);
}

bool UrlTransfer::Perform(const Request& request)
{
    if (replySource_)
        return PerformFromSource(request);
    const bool http = request.kind == Kind::HttpGet || request.kind == Kind::HttpPost ||
                      request.kind == Kind::HttpForm || request.kind == Kind::HttpFields;
    // Closes the display it opened, if any, when the request ends.
    TransferProgress progress(nullptr, -1, 0, ProgressNow(), progressDelay);
    if (!PrepareRequest(request.url, progress, http))
        return false;
    CURL* h = handle_;

    curl_slist* headerList = nullptr;
    curl_slist* commandList = nullptr;
    curl_mime* form = nullptr;
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, AppendHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    if (sink_) {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteSink);
    } else {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendBody);
    }
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    if (!http && !passiveFtp)
        curl_easy_setopt(h, CURLOPT_FTPPORT, "-");
    // An FTP download (a GET of an ftp:// address) is an FTP transfer too.
    const bool ftp = request.url.length() >= 3 && request.url.Left(3).IsSameAs(wxS("ftp"), false);
    // FTP's data connection takes a 100 KB receive buffer, the curl
    // command's: 200 MB over loopback, dropped, took 0.11-0.17 s so against
    // 0.22 s in 32 KB pieces.
    if (ftp)
        curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kFtpReceiveBuffer);

    // The body of a request whose address named secrets: the form fields
    // they become, beside what the request sends itself.
    std::string secretBody;
    switch (request.kind) {
    case Kind::HttpGet:
        if (!secretFields_.empty()) {
            // The reply is the same; the secrets make it a POST of form fields.
            secretBody = EncodeFormFields(secretFields_);
            curl_easy_setopt(h, CURLOPT_POST, 1L);
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, secretBody.data());
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(secretBody.size()));
            headerList = curl_slist_append(headerList, "Content-Type: application/x-www-form-urlencoded");
        }
        headerList = curl_slist_append(headerList, "Accept: */*");
        break;
    case Kind::HttpPost:
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        if (!secretFields_.empty()) {
            // The scripts read such a body from the form field "body".
            std::string contentType;
            formBody_ = OneBufferForm(secretFields_, false,
                                      request.asText ? "text/plain" : "application/octet-stream",
                                      uploadBlock_.data, uploadBlock_.length, contentType);
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, formBody_.data());
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(formBody_.size()));
            headerList = curl_slist_append(headerList, contentType.c_str());
            headerList = curl_slist_append(headerList, "Accept: */*");
            break;
        }
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, uploadBlock_.data);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(uploadBlock_.length));
        headerList = curl_slist_append(headerList, request.asText ? "Content-Type: text/plain"
                                                                  : "Content-Type: application/octet-stream");
        headerList = curl_slist_append(headerList, "Accept: */*");
        break;
    case Kind::HttpFields: {
        const std::string* body = &fieldsBody_;
        if (!secretFields_.empty()) {
            secretBody = fieldsBody_.empty() ? EncodeFormFields(secretFields_)
                                             : fieldsBody_ + "&" + EncodeFormFields(secretFields_);
            body = &secretBody;
        }
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
        headerList = curl_slist_append(headerList, "Content-Type: application/x-www-form-urlencoded");
        headerList = curl_slist_append(headerList, "Accept: */*");
        break;
    }
    case Kind::HttpForm: {
        if (formFile_.empty() && uploadBlock_.length <= kOneBufferFormBytes) {
            std::string contentType;
            formBody_ = OneBufferForm(secretFields_, true, "application/octet-stream", uploadBlock_.data,
                                      uploadBlock_.length, contentType);
            curl_easy_setopt(h, CURLOPT_POST, 1L);
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, formBody_.data());
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(formBody_.size()));
            headerList = curl_slist_append(headerList, contentType.c_str());
            headerList = curl_slist_append(headerList, "Accept: */*");
            break;
        }
        form = curl_mime_init(h);
        AddFormFields(form, secretFields_);
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, "userfile");
        if (!formFile_.empty()) {
            curl_mime_filedata(part, formFile_.fn_str());
            curl_mime_filename(part, Utf8(wxFileName(formFile_).GetFullName()).c_str());
        } else {
            curl_mime_data_cb(part, curl_off_t(uploadBlock_.length), ReadUpload, SeekUpload, nullptr, this);
            curl_mime_filename(part, "temp.tmp");
        }
        curl_mime_type(part, "application/octet-stream");
        curl_easy_setopt(h, CURLOPT_MIMEPOST, form);
        break;
    }
    case Kind::FtpCommands:
        for (const std::string& command : request.commands)
            commandList = curl_slist_append(commandList, command.c_str());
        curl_easy_setopt(h, CURLOPT_QUOTE, commandList);
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(h, CURLOPT_HEADER, 1L);
        break;
    case Kind::FtpUpload:
        curl_easy_setopt(h, CURLOPT_READFUNCTION, ReadUpload);
        curl_easy_setopt(h, CURLOPT_READDATA, this);
        curl_easy_setopt(h, CURLOPT_SEEKFUNCTION, SeekUpload);
        curl_easy_setopt(h, CURLOPT_SEEKDATA, this);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE,
                         curl_off_t(uploadStream_ ? uploadStreamLength_ : wxFileOffset(uploadBlock_.length)));
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR));
        break;
    case Kind::FtpList:
        curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 0L);
        curl_easy_setopt(h, CURLOPT_FTP_USE_EPRT, 0L);
        curl_easy_setopt(h, CURLOPT_HEADER, 1L);
        break;
    }
    // A body is sent at once, without "Expect: 100-continue" (which libcurl
    // adds to a body over 1 MB): a server that does not answer it, as PHP's
    // built-in one that serves the local site, would hold every such upload
    // for a second first.
    if (http)
        headerList = curl_slist_append(headerList, "Expect:");
    if (headerList)
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList);

    // libcurl opens a passive FTP data connection only at its turn after the
    // reply that names the port, and sets no timer for that turn: waiting on
    // the control connection alone, a transfer would stand still for the
    // whole wait (a second in curl_easy_perform) whenever the reply came
    // apart from the turn. FTP transfers, downloads among them, take their
    // turns at most kTurnMs apart: a 200 MB download, dropped, took
    // 0.33-0.41 s in curl_easy_perform against 0.22 s so. Web requests take
    // theirs as often: on a loaded machine a short request's reply was taken
    // up later from curl_easy_perform's one long wait (deleting a room of
    // 5,000 files through the file service, five requests: 1.17-1.30 of the
    // same requests in turns, 0.94-0.95 so). The progress function runs at
    // each turn, so a Cancel is seen as soon on a link that carries nothing.
    uploadStreamFailed_ = false;
    lastCode_ = PerformUntilStopped(h, kTurnMs);
    if (uploadStreamFailed_) {
        lastCode_ = CURLE_READ_ERROR;
        std::snprintf(errorText_, sizeof errorText_, "%s", _("Couldn't read the file to upload").utf8_str().data());
    }
    prefault_.reset();
    EndSinkWrites();
    curl_slist_free_all(headerList);
    curl_slist_free_all(commandList);
    curl_mime_free(form);
    formBody_.clear();
    return CheckResult(request.url);
}

bool UrlTransfer::PauseUnlessStopped(int milliseconds) const
{
    if (stopHandle_ < 0) {
        wxMilliSleep(milliseconds);
        return true;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        pollfd stop{stopHandle_, POLLIN, 0};
        const int ready = poll(&stop, 1, int(std::max<long long>(left, 0)));
        if (ready > 0)
            return false;
        if (ready == 0 || errno != EINTR)
            return true;
    }
}

namespace {

// Whether libcurl has no socket of its own to wait on between its turns.
bool WaitsOnNothing(CURLM* multi)
{
    fd_set reading, writing, failing;
    FD_ZERO(&reading);
    FD_ZERO(&writing);
    FD_ZERO(&failing);
    int highest = -1;
    return curl_multi_fdset(multi, &reading, &writing, &failing, &highest) == CURLM_OK && highest < 0;
}

}  // namespace

CURLcode UrlTransfer::PerformUntilStopped(CURL* handle, int mostWaitMs)
{
    if (!multi_)
        multi_ = curl_multi_init();
    if (!multi_ || curl_multi_add_handle(multi_, handle) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    CURLcode result = CURLE_OK;
    bool done = false;
    bool quickTurn = false;
    while (!done) {
        int running = 0;
        if (curl_multi_perform(multi_, &running) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
                result = message->data.result;
                done = true;
            }
        }
        if (done)
            break;
        // After the reply that names a passive FTP data port, libcurl opens
        // the data connection only at its next turn and leaves nothing to wait
        // on meanwhile: a turn that leaves it so is followed by the next at
        // once, not after the whole wait (one such turn in a row, so that a
        // transfer that truly waits on nothing does not spin).
        if (!quickTurn && WaitsOnNothing(multi_)) {
            quickTurn = true;
            continue;
        }
        quickTurn = false;
        curl_waitfd stop{stopHandle_, CURL_WAIT_POLLIN, 0};
        // libcurl shortens the wait to its own next deadline.
        if (curl_multi_poll(multi_, &stop, stopHandle_ < 0 ? 0 : 1, mostWaitMs, nullptr) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        if (stop.revents) {
            // Taken out mid-transfer, the handle's connection is closed.
            result = CURLE_ABORTED_BY_CALLBACK;
            std::snprintf(errorText_, sizeof errorText_, "%s", curl_easy_strerror(result));
            break;
        }
    }
    curl_multi_remove_handle(multi_, handle);
    return result;
}

bool UrlTransfer::CheckResult(const wxString& url)
{
    progressCallback_ = nullptr;
    progressData_ = nullptr;
    activeProgress_ = nullptr;
    activeProgressData_ = nullptr;
    if (lastCode_ == CURLE_OK)
        return true;
    if (lastCode_ == CURLE_ABORTED_BY_CALLBACK || !logErrors)
        return false;
    if (refusalExpected) {
        long answer = 0;
        curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &answer);
        if ((lastCode_ == CURLE_HTTP_RETURNED_ERROR && answer == 404) ||
            ((lastCode_ == CURLE_QUOTE_ERROR || lastCode_ == CURLE_REMOTE_ACCESS_DENIED) && answer == 550)) {
            AppendLog(wxString::Format("Info: %s answered %ld, as it may", AddressForLog(url), answer));
            return false;
        }
    }
    AppendLog(AddressForLog(url) + "\nError=" + GetErrorText());
    AppendLog(GetResponseHeaders());
    return false;
}

// ---- attempts and their repetition ----

bool UrlTransfer::SinkCanRestart() const
{
    return !sink_ || sinkStart_ != wxInvalidOffset;
}

bool UrlTransfer::UploadCanRestart() const
{
    return !uploadStream_ || uploadStream_->IsSeekable();
}

// Puts the sink back to where the request began and cuts off what an
// attempt wrote there.
void UrlTransfer::RewindSink()
{
    if (!sink_ || sinkStart_ == wxInvalidOffset)
        return;
    sink_->Sync();
    sink_->SeekO(sinkStart_);
    sink_->Reset();
    const int fd = FileDescriptorOf(sink_);
    if (fd >= 0 && ftruncate(fd, sinkStart_) != 0)
        Log("Couldn't cut the download file back: %s", std::strerror(errno));
}

// Puts everything a failed attempt changed back to how the request began: no
// received bytes, the upload from its first byte, the sink at its start.
void UrlTransfer::RestartAttempt()
{
    ReleaseResponse();
    Release(headers_);
    uploadBlock_.position = 0;
    if (uploadStream_) {
        uploadStream_->SeekI(uploadStreamStart_);
        uploadStreamAt_ = 0;
    }
    RewindSink();
}

// A failed request keeps its header lines (the status) and its error text,
// but nothing of a body it may have received only in part.
void UrlTransfer::DiscardFailedAttempt()
{
    ReleaseResponse();
    RewindSink();
}

bool UrlTransfer::Run(const Request& request, bool askResume)
{
    // A timer's handler that made a request of its own in the middle of
    // this one would find its handle busy, or take its replies.
    WindowThreadBusy busy;
    if (Perform(request))
        return true;
    if (!handle_)
        return false;
    while (askResume && lastCode_ != CURLE_ABORTED_BY_CALLBACK && SinkCanRestart() && UploadCanRestart()) {
        if (!AskResumeTransfer(GetErrorText(), _("Confirmation"), ClassifySiteFailure(*this)))
            break;
        RestartAttempt();
        if (Perform(request))
            return true;
    }
    DiscardFailedAttempt();
    return false;
}

// ---- request operations ----

bool UrlTransfer::Get(const wxString& url, bool askResume)
{
    ClearBuffers();
    return Run({Kind::HttpGet, url}, askResume);
}

bool UrlTransfer::GetToStream(const wxString& url, wxOutputStream* sink, bool askResume)
{
    ClearBuffers();
    sink_ = sink;
    sinkStart_ = sink ? sink->TellO() : wxInvalidOffset;
    gatherSink_ = sink && FileDescriptorOf(sink) >= 0;
    const bool ok = Run({Kind::HttpGet, url}, askResume);
    sink_ = nullptr;
    std::vector<char>().swap(sinkPending_);
    return ok;
}

bool UrlTransfer::Post(const wxString& url, const void* data, size_t size, bool asText, bool askResume)
{
    ClearBuffers();
    uploadBlock_.data = static_cast<char*>(const_cast<void*>(data));
    uploadBlock_.length = size;
    const bool ok = Run({Kind::HttpPost, url, asText}, askResume);
    uploadBlock_ = TransferBuffer();
    return ok;
}

bool UrlTransfer::PostFile(const wxString& url, const wxString& path, bool askResume)
{
    ClearBuffers();
    formFile_ = path;
    return Run({Kind::HttpForm, url}, askResume);
}

bool UrlTransfer::PostData(const wxString& url, const void* data, size_t size, bool askResume)
{
    ClearBuffers();
    formFile_.clear();
    uploadBlock_.data = static_cast<char*>(const_cast<void*>(data));
    uploadBlock_.length = size;
    const bool ok = Run({Kind::HttpForm, url}, askResume);
    uploadBlock_ = TransferBuffer();
    return ok;
}

bool UrlTransfer::PostFields(const wxString& url, const std::string& fields, bool askResume)
{
    ClearBuffers();
    fieldsBody_ = fields;
    const bool ok = Run({Kind::HttpFields, url}, askResume);
    fieldsBody_.clear();
    return ok;
}

bool UrlTransfer::FtpUploadData(const wxString& url, const void* data, size_t size, bool askResume)
{
    ClearBuffers();
    uploadBlock_.data = static_cast<char*>(const_cast<void*>(data));
    uploadBlock_.length = size;
    const bool ok = Run({Kind::FtpUpload, url}, askResume);
    uploadBlock_ = TransferBuffer();
    return ok;
}

bool UrlTransfer::FtpUploadFile(const wxString& url, wxInputStream& input, bool askResume)
{
    const wxFileOffset length = input.GetLength();
    // A stream that cannot tell its position has not been read from.
    const wxFileOffset start = input.TellI() == wxInvalidOffset ? 0 : input.TellI();
    if (length < 0 || start > length) {
        ReportError("Couldn't read file");
        return false;
    }
    ClearBuffers();
    uploadStream_ = &input;
    uploadStreamStart_ = start;
    uploadStreamLength_ = length - start;
    uploadStreamAt_ = 0;
    const bool ok = Run({Kind::FtpUpload, url}, askResume);
    uploadStream_ = nullptr;
    return ok;
}

bool UrlTransfer::FtpCommands(const wxString& url, std::vector<std::string> commands)
{
    ClearBuffers();
    // A line break inside a path would end the command and start another.
    for (const std::string& command : commands) {
        if (command.find_first_of("\r\n") != std::string::npos) {
            lastCode_ = CURLE_BAD_FUNCTION_ARGUMENT;
            std::snprintf(errorText_, sizeof errorText_, "Line break in FTP command");
            return false;
        }
    }
    return Run({Kind::FtpCommands, url, false, std::move(commands)}, false);
}

bool UrlTransfer::FtpGetHomeDir(const wxString& url, wxString& folder)
{
    if (!FtpCommands(url, {"PWD"}))
        return false;
    const wxString replies = GetResponseHeaders();
    const int at = replies.Find("257 ");
    if (at == wxNOT_FOUND)
        return false;
    folder = replies.Mid(size_t(at) + 5).BeforeFirst('"');
    return true;
}

bool UrlTransfer::FtpRemoveDir(const wxString& url, const wxString& path)
{
    return FtpCommands(url, {"CWD /", "RMD " + Utf8(path)});
}

bool UrlTransfer::FtpChmod(const wxString& url, const wxString& path, const wxString& mode)
{
    return FtpCommands(url, {"SITE CHMOD " + Utf8(mode) + " " + Utf8(path)});
}

bool UrlTransfer::FtpMakeDir(const wxString& url, const wxString& path)
{
    return FtpCommands(url, {"MKD " + Utf8(path)});
}

bool UrlTransfer::FtpDelete(const wxString& url, const wxString& path)
{
    return FtpCommands(url, {"DELE " + Utf8(path)});
}

bool UrlTransfer::FtpDeleteFiles(const wxString& url, const std::vector<wxString>& paths, size_t& deleted)
{
    deleted = 0;
    // The NOOP's reply (200) marks where the deletions' replies begin: a fresh
    // connection's greeting and log-in come before it.
    std::vector<std::string> commands = {"NOOP"};
    for (const wxString& path : paths) commands.push_back("DELE " + Utf8(path));
    if (FtpCommands(url, std::move(commands))) {
        deleted = paths.size();
        return true;
    }
    // libcurl stops at the refused command: each "250" after the NOOP's reply
    // is a file deleted before it.
    wxStringTokenizer lines(GetResponseHeaders(), "\r\n", wxTOKEN_STRTOK);
    size_t confirmed = 0;
    bool marked = false;
    while (lines.HasMoreTokens()) {
        const wxString line = lines.GetNextToken();
        if (line.StartsWith("200 ")) {
            marked = true;
            confirmed = 0;
        } else if (marked && line.StartsWith("250 ")) {
            ++confirmed;
        }
    }
    deleted = std::min(confirmed, paths.size());
    return false;
}

bool UrlTransfer::FtpListing(const wxString& url)
{
    ClearBuffers();
    return Run({Kind::FtpList, AddTrailingSlash(url)}, false);
}

bool UrlTransfer::FtpListDir(const wxString& url, wxArrayString& entries, bool withSizes)
{
    if (!FtpListing(url))
        return false;
    std::vector<std::string> parsed;
    ParseFtpListing(std::string(response_.data ? response_.data : "", response_.length), withSizes, parsed);
    for (const std::string& entry : parsed)
        entries.Add(TextFromUtf8(entry.data(), entry.size()));
    return true;
}

bool UrlTransfer::FtpListLines(const wxString& url, std::vector<FtpListLine>& lines)
{
    if (!FtpListing(url))
        return false;
    lines = ParseFtpListingLines(std::string(response_.data ? response_.data : "", response_.length));
    return true;
}

bool UrlTransfer::FtpExists(const wxString& url, const wxString& name, bool ignoreCase)
{
    {
        // A folder that is not there is an answer here, not a fault.
        ExpectedRefusal missing(*this);
        if (!FtpListing(url))
            return false;
    }
    if (name.empty())
        return true;
    // Whole names only: a plain search of the listing text would find "log"
    // in "catalog.txt" or in an owner's name.
    std::vector<std::string> parsed;
    ParseFtpListing(std::string(response_.data ? response_.data : "", response_.length), false, parsed);
    for (const std::string& entry : parsed) {
        const wxString found = TextFromUtf8(entry.data(), entry.size());
        for (const wxString& candidate : {found, found.EndsWith("/") ? found.Left(found.length() - 1) : found}) {
            if (ignoreCase ? candidate.IsSameAs(name, false) : candidate == name)
                return true;
        }
    }
    return false;
}
