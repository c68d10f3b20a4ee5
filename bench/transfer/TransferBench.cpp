// Throughput of the transfer client on loopback, 200 MB each way, beside two
// anchors doing the same work in the same run:
//  - the curl command line (its process start, measured apart, is taken off
//    its figures), and
//  - plain libcurl in this process with its default settings.
// Rows: HTTP download (php -S) and FTP download (pyftpdlib), each once to a
// file (every side writes a file) and once to memory (ours and libcurl fill a
// buffer, the curl command writes to /dev/null); HTTP upload of a form part to
// a receiver in this process that reads and drops the bytes, so the receiver
// does not limit the row; FTP upload.
// Rounds are interleaved (one round runs every side of a row in turn) and the
// median of kRounds is quoted. Ratios are anchor time / ours: the share of the
// anchor's throughput we reach. Goal: >= 1.0 against the curl command and
// >= 0.95 against in-process libcurl in every row.
#include "net/UrlTransfer.h"
#include "support/FtpServer.h"
#include "support/PhpServer.h"
#include "support/TestSupport.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <wx/init.h>
#include <wx/wfstream.h>

using Clock = std::chrono::steady_clock;
using testsupport::RunCommand;

namespace {

constexpr size_t kSize = 200u * 1024 * 1024;
constexpr int kRounds = 5;

double Seconds(const char* what, const std::function<bool()>& run)
{
    const auto start = Clock::now();
    if (!run()) {
        std::fprintf(stderr, "%s failed\n", what);
        std::exit(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool Curl(std::vector<std::string> args)
{
    args.insert(args.begin(), {"curl", "-s", "-S", "--fail"});
    std::string out;
    const bool ok = RunCommand(args, &out) == 0;
    if (!ok)
        std::fprintf(stderr, "%s\n", out.c_str());
    return ok;
}

// An HTTP receiver that answers every request once its body has been read,
// throwing the body away: one connection at a time, on a loopback port.
class HttpSink {
public:
    HttpSink()
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 4) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            std::fprintf(stderr, "receiver did not start\n");
            std::exit(1);
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~HttpSink()
    {
        stop_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/sink"; }

private:
    void Serve()
    {
        std::vector<char> buffer(1 << 20);
        while (!stop_) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0)
                continue;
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
                if (lower.find("expect: 100-continue") != std::string::npos) {
                    static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                    (void)!write(client, kContinue, sizeof kContinue - 1);
                }
                while (left > 0 && (got = read(client, buffer.data(), buffer.size())) > 0)
                    left -= got;
                static const char kReply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK";
                (void)!write(client, kReply, sizeof kReply - 1);
            }
            close(client);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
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

    struct Source {
        const std::string* bytes;
        size_t offset;
    };
    static size_t FromSource(char* bytes, size_t size, size_t count, void* data)
    {
        auto* source = static_cast<Source*>(data);
        const size_t n = std::min(size * count, source->bytes->size() - source->offset);
        std::memcpy(bytes, source->bytes->data() + source->offset, n);
        source->offset += n;
        return n;
    }

    bool FormUpload(const std::string& url, const std::string& payload)
    {
        Source source{&payload, 0};
        curl_mime* form = curl_mime_init(handle);
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, "userfile");
        curl_mime_data_cb(part, curl_off_t(payload.size()), FromSource, nullptr, nullptr, &source);
        curl_mime_filename(part, "temp.tmp");
        curl_mime_type(part, "application/octet-stream");
        curl_easy_setopt(handle, CURLOPT_MIMEPOST, form);
        std::string reply;
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, ToString);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
        const bool ok = Run(url, "");
        curl_mime_free(form);
        return ok && source.offset == payload.size();
    }
    bool FtpUpload(const std::string& url, const std::string& login, const std::string& payload)
    {
        Source source{&payload, 0};
        curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(handle, CURLOPT_READFUNCTION, FromSource);
        curl_easy_setopt(handle, CURLOPT_READDATA, &source);
        curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(payload.size()));
        curl_easy_setopt(handle, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR));
        return Run(url, login) && source.offset == payload.size();
    }
};

}  // namespace

int main()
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

    testsupport::PhpServer web;
    web.SetIni("memory_limit", "-1");
    web.AddFile("payload.bin", payload);
    testsupport::FtpServer ftp;
    if (!web.Start() || !ftp.Start()) {
        std::fprintf(stderr, "servers did not start\n");
        return 1;
    }
    HttpSink sink;
    const std::string ftpLogin = ftp.User() + ":" + ftp.Password();
    testsupport::WriteBytes(ftp.Home() + "/down.bin", payload);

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
    const auto ftpTransfer = [&] {
        auto t = std::make_unique<UrlTransfer>();
        t->SetLogin(ftp.User(), ftp.Password());
        return t;
    };

    struct Row {
        const char* name;
        std::function<bool()> ours;
        std::function<bool()> curl;
        std::function<bool()> libcurl;
    };
    const std::string webFile = web.Url("payload.bin");
    const std::string ftpFile = ftp.Url("down.bin");
    const Row rows[] = {
        {"HTTP to file", [&] { UrlTransfer t; return toFile(t, webFile); },
         [&] { return Curl({"-o", curlFile, webFile}); },
         [&] { return PlainCurl().Download(webFile, "", libcurlFile); }},
        {"HTTP to memory", [&] { UrlTransfer t; return toMemory(t, webFile); },
         [&] { return Curl({"-o", "/dev/null", webFile}); },
         [&] { return PlainCurl().DownloadToMemory(webFile, ""); }},
        {"HTTP form upload",
         [&] { UrlTransfer t; return t.PostData(wxString(sink.Url()), payload.data(), payload.size(), false); },
         [&] {
             return Curl({"-o", "/dev/null", "-F", "userfile=@" + localFile + ";type=application/octet-stream",
                          sink.Url()});
         },
         [&] { return PlainCurl().FormUpload(sink.Url(), payload); }},
        {"FTP to file", [&] { return toFile(*ftpTransfer(), ftpFile); },
         [&] { return Curl({"-u", ftpLogin, "-o", curlFile, ftpFile}); },
         [&] { return PlainCurl().Download(ftpFile, ftpLogin, libcurlFile); }},
        {"FTP to memory", [&] { return toMemory(*ftpTransfer(), ftpFile); },
         [&] { return Curl({"-u", ftpLogin, "-o", "/dev/null", ftpFile}); },
         [&] { return PlainCurl().DownloadToMemory(ftpFile, ftpLogin); }},
        {"FTP upload",
         [&] { return ftpTransfer()->FtpUploadData(wxString(ftp.Url("up/ours.bin")), payload.data(), payload.size(), false); },
         [&] { return Curl({"-u", ftpLogin, "--ftp-create-dirs", "-T", localFile, ftp.Url("up/curl.bin")}); },
         [&] { return PlainCurl().FtpUpload(ftp.Url("up/libcurl.bin"), ftpLogin, payload); }},
    };

    // The curl command's own start and end, taken off each of its figures.
    std::vector<double> starts;
    for (int i = 0; i < 2 * kRounds + 1; ++i)
        starts.push_back(Seconds("curl start", [&] { return Curl({"-o", "/dev/null", "file:///dev/null"}); }));
    const double curlStart = Median(starts);

    std::printf("200 MB, median of %d interleaved rounds after one warm-up; curl command start %.3f s taken off\n",
                kRounds, curlStart);
    std::printf("%-18s %9s %9s %9s %10s %10s\n", "", "ours (s)", "curl (s)", "libcurl", "curl/ours", "libcurl/ours");
    bool met = true;
    for (const Row& row : rows) {
        std::vector<double> ours, curl, libcurl;
        for (int round = 0; round <= kRounds; ++round) {
            // The rotating order keeps the page cache and the servers' state from
            // favouring one side; round 0 only warms up.
            const std::function<bool()>* sides[] = {&row.ours, &row.curl, &row.libcurl};
            std::vector<double>* figures[] = {&ours, &curl, &libcurl};
            for (int k = 0; k < 3; ++k) {
                const int side = (k + round) % 3;
                const double seconds = Seconds(row.name, *sides[side]);
                if (round > 0)
                    figures[side]->push_back(seconds);
            }
        }
        const double o = Median(ours), c = Median(curl) - curlStart, l = Median(libcurl);
        met = met && c / o >= 1.0 && l / o >= 0.95;
        std::printf("%-18s %9.3f %9.3f %9.3f %10.2f %10.2f\n", row.name, o, c, l, c / o, l / o);
    }
    std::printf("goal (>= 1.0 of the curl command, >= 0.95 of libcurl in every row): %s\n", met ? "met" : "not met");
    UrlTransfer::GlobalCleanup();
    return 0;
}
