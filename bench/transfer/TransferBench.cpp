// Throughput of the transfer client on loopback, 200 MB each way, beside two
// anchors doing the same work in the same run:
//  - the curl command's work done in this process (CurlAnchors.h: the same
//    options and the settings the command gives each transfer, without a
//    process start whose cost follows the machine's load), and
//  - plain libcurl in this process with its default settings.
// Downloads come from HTTP and FTP peers in a process of their own that send
// the bytes from memory, so that no server limits the row, each three ways:
// to a file (every side writes a file); to memory (ours and libcurl fill a
// buffer; the curl command has no memory of its own to fill, and a file on
// tmpfs would time the kernel's fresh pages, not the client, so these rows
// are judged against libcurl alone); and dropped (ours into
// a counting stream, libcurl into a callback that keeps nothing, the curl
// command to /dev/null), which is the transfer alone. Uploads (an HTTP form
// part, FTP STOR) send the same 200 MB file on every side, read from the disk
// as it goes (ours as the program uploads a file, the curl command with -F
// @file and -T file, plain libcurl reading the file), to the same peers, which
// read and drop the bytes, so the receiver does not limit the row; an upload
// that did not bring every byte is refused. The FTP upload row also prints
// how far ours' peak memory grew while it sent the file. Every file a side writes is compared with the payload after
// each run, the curl command's too; a side that fails ends the benchmark.
// Rounds are interleaved (one round runs every side of a row in turn, in a
// rotating order; kRounds is a whole number of turns) and the median of
// kRounds is quoted. Ratios are anchor time / ours, the share of the anchor's
// throughput we reach: the ratio of the quoted medians, as every benchmark
// states its ratios (see CurlAnchors.h). Goal: >= 1.0 against the curl command where it does
// the same work and >= 0.95 against in-process libcurl in every row.
// A row's name (or part of one) as argument runs only the matching rows.
#include "CurlAnchors.h"
#include "LoopbackListen.h"
#include "net/UrlTransfer.h"
#include "support/TestSupport.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <wx/init.h>
#include <wx/stream.h>
#include <wx/wfstream.h>

using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kSize = 200u * 1024 * 1024;
constexpr int kRounds = 9;  // a whole number of turns of the three sides

double Seconds(const char* what, const std::function<bool()>& run)
{
    const auto start = Clock::now();
    if (!run()) {
        std::fprintf(stderr, "%s failed\n", what);
        std::exit(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// True when the file holds exactly the payload; it is emptied after the
// check, so that no side finds a whole file from an earlier run.
bool SameAsPayload(const std::string& path, const std::string& payload)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::string bytes(payload.size() + 1, '\0');
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    std::filesystem::resize_file(path, 0);
    return read == payload.size() && std::memcmp(bytes.data(), payload.data(), read) == 0;
}

// Reads a connection to its end, or up to limit bytes, keeping nothing.
long long Drain(int connection, long long limit = -1)
{
    static thread_local std::vector<char> buffer(1 << 20);
    long long total = 0;
    ssize_t got = 0;
    while ((limit < 0 || total < limit) &&
           (got = read(connection, buffer.data(),
                       limit < 0 ? buffer.size() : size_t(std::min<long long>(limit - total, buffer.size())))) > 0)
        total += got;
    return total;
}

// Writes all of bytes to a connection; false when it fails or closes.
bool SendAll(int connection, const std::string& bytes)
{
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = write(connection, bytes.data() + sent, bytes.size() - sent);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

// A reply line or head; a peer that cannot send it has lost its client, which
// the client's own figures show.
void Send(int connection, const std::string& text)
{
    (void)SendAll(connection, text);
}

// A receiver on a loopback port: one thread serves one connection at a time
// with serve, which gets the connection and closes it when done.
class LoopbackReceiver {
public:
    explicit LoopbackReceiver(std::function<void(int)> serve) : serve_(std::move(serve))
    {
        listener_ = bench::ListenOnLoopback(port_);
        if (listener_ < 0) {
            std::fprintf(stderr, "receiver did not start\n");
            std::exit(1);
        }
        thread_ = std::thread([this] {
            while (!stop_) {
                const int client = accept(listener_, nullptr, nullptr);
                if (client >= 0)
                    serve_(client);
            }
        });
    }
    ~LoopbackReceiver()
    {
        stop_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    int Port() const { return port_; }

private:
    std::function<void(int)> serve_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};


// An HTTP peer: a GET is answered with the payload from memory; any other
// request once its body has been read, throwing the body away.
class HttpPeer {
public:
    explicit HttpPeer(const std::string& payload) : payload_(payload) {}
    int Port() const { return receiver_.Port(); }

private:
    void Serve(int client)
    {
        std::vector<char> buffer(1 << 16);
        std::string head;
        ssize_t got = 0;
        size_t bodyStart = std::string::npos;
        while (bodyStart == std::string::npos && (got = read(client, buffer.data(), buffer.size())) > 0) {
            head.append(buffer.data(), size_t(got));
            bodyStart = head.find("\r\n\r\n");
        }
        if (bodyStart != std::string::npos) {
            std::string lower = head.substr(0, bodyStart);
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            const size_t field = lower.find("content-length:");
            long long left = field == std::string::npos ? 0 : std::atoll(lower.c_str() + field + 15);
            left -= static_cast<long long>(head.size() - bodyStart - 4);
            if (lower.compare(0, 4, "get ") == 0) {
                Send(client, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                 std::to_string(payload_.size()) + "\r\nConnection: close\r\n\r\n");
                SendAll(client, payload_);
            } else {
                if (lower.find("expect: 100-continue") != std::string::npos)
                    Send(client, "HTTP/1.1 100 Continue\r\n\r\n");
                const long long announced = left + static_cast<long long>(head.size() - bodyStart - 4);
                // An upload counts only when its whole body came and it can
                // hold the whole file.
                const bool whole = (left <= 0 || Drain(client, left) == left) &&
                                   announced >= static_cast<long long>(payload_.size());
                Send(client, whole ? "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK"
                                   : "HTTP/1.1 400 Short\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            }
        }
        close(client);
    }

    const std::string& payload_;
    LoopbackReceiver receiver_{[this](int client) { Serve(client); }};
};

// An FTP peer that takes any login and stores nothing: every STOR is read to
// its end over a passive data connection and dropped, every RETR sends the
// payload from memory; folder commands succeed.
class FtpPeer {
public:
    explicit FtpPeer(const std::string& payload) : payload_(payload) {}
    int Port() const { return receiver_.Port(); }

private:
    void Serve(int client)
    {
        // The commands answered with a fixed reply.
        static const std::pair<const char*, const char*> kPlain[] = {
            {"USER", "331 Password please"}, {"PASS", "230 Logged in"}, {"PWD", "257 \"/\" is the current folder"},
            {"CWD", "250 Done"}, {"MKD", "257 Made"}, {"TYPE", "200 Type set"}};
        Send(client, "220 Ready\r\n");
        std::string pending;
        std::vector<char> buffer(4096);
        int dataListener = -1;
        bool open = true;
        ssize_t got = 0;
        while (open && (got = read(client, buffer.data(), buffer.size())) > 0) {
            pending.append(buffer.data(), size_t(got));
            size_t end;
            while (open && (end = pending.find("\r\n")) != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 2);
                std::string verb = line.substr(0, line.find(' '));
                std::transform(verb.begin(), verb.end(), verb.begin(), ::toupper);
                const auto plain = std::find_if(std::begin(kPlain), std::end(kPlain),
                                                [&](const auto& reply) { return verb == reply.first; });
                if (plain != std::end(kPlain)) {
                    Send(client, std::string(plain->second) + "\r\n");
                } else if (verb == "EPSV") {
                    if (dataListener >= 0)
                        close(dataListener);
                    int port = 0;
                    dataListener = bench::ListenOnLoopback(port);
                    Send(client, "229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)\r\n");
                } else if (verb == "SIZE") {
                    Send(client, "213 " + std::to_string(payload_.size()) + "\r\n");
                } else if ((verb == "STOR" || verb == "RETR") && dataListener >= 0) {
                    Send(client, "150 Go ahead\r\n");
                    const int data = accept(dataListener, nullptr, nullptr);
                    close(dataListener);
                    dataListener = -1;
                    bool sent = data >= 0;
                    // An upload counts only when every byte came.
                    if (sent && verb == "STOR")
                        sent = Drain(data) == static_cast<long long>(payload_.size());
                    else if (sent)
                        sent = SendAll(data, payload_);
                    if (data >= 0)
                        close(data);
                    Send(client, sent ? "226 Done\r\n" : "426 Connection closed\r\n");
                } else if (verb == "QUIT") {
                    Send(client, "221 Bye\r\n");
                    open = false;
                } else {
                    Send(client, "502 Not here\r\n");
                }
            }
        }
        if (dataListener >= 0)
            close(dataListener);
        close(client);
    }

    const std::string& payload_;
    LoopbackReceiver receiver_{[this](int client) { Serve(client); }};
};

// The HTTP and FTP peers in a process of their own, as a site's servers are.
// In the benchmark's process they would share it with the clients measured in
// it, and not with the curl command: an FTP download to a file took 0.55 s
// there, against 0.42 s for the same client in a process of its own.
class PeerProcess {
public:
    // Forks before the benchmark starts any thread.
    explicit PeerProcess(const std::string& payload)
    {
        int ports[2], hold[2];
        // Close-on-exec: the curl commands this process starts must not hold
        // the pipe that tells the peers when to end.
        if (pipe2(ports, O_CLOEXEC) != 0 || pipe2(hold, O_CLOEXEC) != 0 || (pid_ = fork()) < 0) {
            std::fprintf(stderr, "peers did not start\n");
            std::exit(1);
        }
        if (pid_ == 0) {
            close(ports[0]);
            close(hold[1]);
            // A client that leaves early must not end the peers.
            signal(SIGPIPE, SIG_IGN);
            HttpPeer http(payload);
            FtpPeer ftp(payload);
            const int open[2] = {http.Port(), ftp.Port()};
            (void)!write(ports[1], open, sizeof open);
            // Serves until the benchmark closes its end of the pipe.
            char byte;
            while (read(hold[0], &byte, 1) > 0) {
            }
            _exit(0);
        }
        close(ports[1]);
        close(hold[0]);
        hold_ = hold[1];
        int open[2] = {0, 0};
        if (read(ports[0], open, sizeof open) != ssize_t(sizeof open)) {
            std::fprintf(stderr, "peers did not start\n");
            std::exit(1);
        }
        close(ports[0]);
        httpPort_ = open[0];
        ftpPort_ = open[1];
    }
    ~PeerProcess()
    {
        close(hold_);
        waitpid(pid_, nullptr, 0);
    }
    std::string HttpUrl(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(httpPort_) + "/" + path;
    }
    std::string FtpUrl(const std::string& path) const
    {
        return "ftp://127.0.0.1:" + std::to_string(ftpPort_) + "/" + path;
    }

private:
    pid_t pid_ = -1;
    int hold_ = -1;
    int httpPort_ = 0, ftpPort_ = 0;
};

// Plain libcurl with its defaults, as a program using it directly would.
struct PlainCurl {
    CURL* handle = curl_easy_init();
    ~PlainCurl() { curl_easy_cleanup(handle); }

    bool Run(const std::string& url, const std::string& login)
    {
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
        if (!login.empty())
            curl_easy_setopt(handle, CURLOPT_USERPWD, login.c_str());
        return curl_easy_perform(handle) == CURLE_OK;
    }

    static size_t ToFile(char* bytes, size_t size, size_t count, void* file)
    {
        return std::fwrite(bytes, size, count, static_cast<FILE*>(file)) * size;
    }
    static size_t Drop(char*, size_t size, size_t count, void* total)
    {
        *static_cast<size_t*>(total) += size * count;
        return size * count;
    }
    static size_t ToString(char* bytes, size_t size, size_t count, void* text)
    {
        static_cast<std::string*>(text)->append(bytes, size * count);
        return size * count;
    }

    bool Download(const std::string& url, const std::string& login, const std::string& path)
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return false;
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, ToFile);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, file);
        const bool ok = Run(url, login);
        return std::fclose(file) == 0 && ok && std::filesystem::file_size(path) == kSize;
    }
    bool DownloadToMemory(const std::string& url, const std::string& login)
    {
        // Room for the whole body up front, as a careful program would make
        // from the announced length.
        std::string body;
        body.reserve(kSize);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, ToString);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
        return Run(url, login) && body.size() == kSize;
    }
    bool DownloadDropped(const std::string& url, const std::string& login)
    {
        size_t total = 0;
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Drop);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &total);
        return Run(url, login) && total == kSize;
    }

    // Uploads read the file as a program using libcurl directly would: a
    // form part from the file, and FTP's body through libcurl's own reading
    // of an open file.
    bool FormUpload(const std::string& url, const std::string& path)
    {
        curl_mime* form = curl_mime_init(handle);
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, "userfile");
        curl_mime_filedata(part, path.c_str());
        curl_mime_type(part, "application/octet-stream");
        curl_easy_setopt(handle, CURLOPT_MIMEPOST, form);
        std::string reply;
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, ToString);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
        const bool ok = Run(url, "");
        curl_mime_free(form);
        return ok && reply == "OK";
    }
    bool FtpUpload(const std::string& url, const std::string& login, const std::string& path)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return false;
        curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(handle, CURLOPT_READDATA, file);
        curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(kSize));
        curl_easy_setopt(handle, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR));
        const bool ok = Run(url, login);
        std::fclose(file);
        return ok;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer toolkit;
    UrlTransfer::GlobalInit("Olvessa Dravo/bench (Linux)");
    UrlTransfer::SetTotalTimeout(600);

    testsupport::TempDir dir;
    const std::string payload = [] {
        std::string bytes(kSize, '\0');
        for (size_t i = 0; i < kSize; ++i)
            bytes[i] = static_cast<char>((i * 2654435761u) >> 24);
        return bytes;
    }();
    const std::string localFile = dir.File("payload.bin");
    testsupport::WriteBytes(localFile, payload);

    const PeerProcess peers(payload);
    const std::string ftpUser = "bench", ftpPassword = "bench";
    const std::string ftpLogin = ftpUser + ":" + ftpPassword;

    const std::string ourFile = dir.File("ours.bin");
    const std::string curlFile = dir.File("curl.bin");
    const std::string libcurlFile = dir.File("libcurl.bin");
    const auto toFile = [&](UrlTransfer& t, const std::string& url) {
        wxFileOutputStream out(ourFile);
        return t.GetToStream(wxString(url), &out, false) && out.Close() &&
               std::filesystem::file_size(ourFile) == kSize;
    };
    const auto toMemory = [&](UrlTransfer& t, const std::string& url) {
        size_t count = 0;
        return t.Get(wxString(url), false) && t.GetResponseData(count) && count == kSize;
    };
    const auto dropped = [&](UrlTransfer& t, const std::string& url) {
        wxCountingOutputStream out;
        return t.GetToStream(wxString(url), &out, false) && out.GetLength() == wxFileOffset(kSize);
    };
    const auto ftpTransfer = [&] {
        auto t = std::make_unique<UrlTransfer>();
        t->SetLogin(ftpUser, ftpPassword);
        return t;
    };

    struct Row {
        const char* name;
        std::function<bool()> ours;
        std::function<bool()> curl;  // empty: no like-for-like curl command
        std::function<bool()> libcurl;
        // The files the sides write (ours, curl, libcurl), each checked
        // against the payload after every run; empty: none.
        std::array<std::string, 3> files{};
    };
    // The most ours' peak resident memory grew in an FTP upload of the file.
    long uploadGrowthKb = -1;
    const std::string webFile = peers.HttpUrl("payload.bin");
    const std::string ftpFile = peers.FtpUrl("down.bin");
    const Row rows[] = {
        {"HTTP to file", [&] { UrlTransfer t; return toFile(t, webFile); },
         [&] { return bench::Curl({"-o", curlFile, webFile}); },
         [&] { return PlainCurl().Download(webFile, "", libcurlFile); },
         {ourFile, curlFile, libcurlFile}},
        {"HTTP to memory", [&] { UrlTransfer t; return toMemory(t, webFile); },
         nullptr,
         [&] { return PlainCurl().DownloadToMemory(webFile, ""); }},
        {"HTTP dropped", [&] { UrlTransfer t; return dropped(t, webFile); },
         [&] { return bench::Curl({"-o", "/dev/null", webFile}); },
         [&] { return PlainCurl().DownloadDropped(webFile, ""); }},
        {"HTTP form upload",
         [&] {
             UrlTransfer t;
             size_t count = 0;
             const char* reply = nullptr;
             return t.PostFile(wxString(peers.HttpUrl("sink")), wxString(localFile), false) &&
                    (reply = t.GetResponseData(count)) && std::string(reply, count) == "OK";
         },
         [&] {
             return bench::Curl({"-o", "/dev/null", "-F", "userfile=@" + localFile + ";type=application/octet-stream",
                          peers.HttpUrl("sink")});
         },
         [&] { return PlainCurl().FormUpload(peers.HttpUrl("sink"), localFile); }},
        {"FTP to file", [&] { return toFile(*ftpTransfer(), ftpFile); },
         [&] { return bench::Curl({"-u", ftpLogin, "-o", curlFile, ftpFile}); },
         [&] { return PlainCurl().Download(ftpFile, ftpLogin, libcurlFile); },
         {ourFile, curlFile, libcurlFile}},
        {"FTP to memory", [&] { return toMemory(*ftpTransfer(), ftpFile); },
         nullptr,
         [&] { return PlainCurl().DownloadToMemory(ftpFile, ftpLogin); }},
        {"FTP dropped", [&] { return dropped(*ftpTransfer(), ftpFile); },
         [&] { return bench::Curl({"-u", ftpLogin, "-o", "/dev/null", ftpFile}); },
         [&] { return PlainCurl().DownloadDropped(ftpFile, ftpLogin); }},
        {"FTP upload",
         [&] {
             // The program's upload of a file: from the file, as it reads.
             wxFileInputStream input{wxString(localFile)};
             testsupport::ResetPeakMemory();
             const long before = testsupport::ProcessMemoryKb("VmRSS:");
             const bool sent = input.IsOk() &&
                               ftpTransfer()->FtpUploadFile(wxString(peers.FtpUrl("up/ours.bin")), input, false);
             uploadGrowthKb = std::max(uploadGrowthKb, testsupport::ProcessMemoryKb("VmHWM:") - before);
             return sent;
         },
         [&] { return bench::Curl({"-u", ftpLogin, "--ftp-create-dirs", "-T", localFile, peers.FtpUrl("up/curl.bin")}); },
         [&] { return PlainCurl().FtpUpload(peers.FtpUrl("up/libcurl.bin"), ftpLogin, localFile); }},
    };

    std::printf("200 MB, median of %d interleaved rounds after one warm-up; ratios: of the medians\n", kRounds);
    std::printf("%-18s %9s %9s %9s %10s %12s\n", "", "ours (s)", "curl (s)", "libcurl", "curl/ours", "libcurl/ours");
    bool met = true;
    for (const Row& row : rows) {
        if (argc > 1 && !std::strstr(row.name, argv[1]))
            continue;
        std::vector<double> ours, curl, libcurl;
        bench::RoundProgress progress;
        for (int round = 0; round <= kRounds; ++round) {
            progress.Show(round, kRounds, row.name);
            // The rotating order keeps the page cache and the servers' state from
            // favouring one side; round 0 only warms up.
            const std::function<bool()>* sides[] = {&row.ours, &row.curl, &row.libcurl};
            std::vector<double>* figures[] = {&ours, &curl, &libcurl};
            for (int k = 0; k < 3; ++k) {
                const int side = (k + round) % 3;
                if (!*sides[side])
                    continue;
                const double seconds = Seconds(row.name, *sides[side]);
                if (!row.files[size_t(side)].empty() && !SameAsPayload(row.files[size_t(side)], payload)) {
                    std::fprintf(stderr, "%s: %s is not the payload\n", row.name, row.files[size_t(side)].c_str());
                    return 1;
                }
                if (round > 0)
                    figures[side]->push_back(seconds);
            }
        }
        const double o = bench::Median(ours), l = bench::Median(libcurl);
        const double libcurlRatio = l / o;
        met = met && libcurlRatio >= 0.95;
        if (row.curl) {
            const double curlRatio = bench::Median(curl) / o;
            met = met && curlRatio >= 1.0;
            std::printf("%-18s %9.3f %9.3f %9.3f %10.2f %12.2f\n", row.name, o, bench::Median(curl), l, curlRatio,
                        libcurlRatio);
        } else {
            std::printf("%-18s %9.3f %9s %9.3f %10s %12.2f\n", row.name, o, "-", l, "-", libcurlRatio);
        }
        if (uploadGrowthKb >= 0 && std::strstr(row.name, "FTP upload"))
            std::printf("%-18s ours' peak memory grew by at most %.1f MB during an upload of the 200 MB file\n", "",
                        uploadGrowthKb / 1024.0);
        std::fflush(stdout);
    }
    std::printf("goal (>= 1.0 of the curl command where it does the same work, >= 0.95 of libcurl in every row): "
                "%s\n",
                met ? "met" : "not met");
    UrlTransfer::GlobalCleanup();
    return 0;
}
