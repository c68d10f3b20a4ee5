// A libcurl client for site tests and benchmarks that plays many clients:
// each request names its loopback source address (any of 127.0.0.0/8), its
// user agent and its form fields, as the program's and a browser's posts send
// them. One handle for every request: no process is started per request.
// Header-only; link libcurl (qv_net).
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

inline size_t AppendReply(char* data, size_t size, size_t count, void* out)
{
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// One client handle: each request names its source address, user agent and
// form fields (the key and the body, as the program sends them).
class LoopbackClient {
public:
    LoopbackClient() { curl_ = curl_easy_init(); }
    ~LoopbackClient() { curl_easy_cleanup(curl_); }
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    // Keeps at most n idle connections open (libcurl keeps 5): each source
    // address has a connection of its own, and an idle one holds a worker of
    // a server that serves one connection a process (Apache's prefork) until
    // the server's keep-alive time ends. Several clients playing many
    // addresses at once would otherwise hold all its workers.
    void KeepConnections(long n) { keptConnections_ = n; }

    // The reply's body, and the milliseconds it took when ms is given; for a
    // transfer that fails, "transfer failed: " and the reason.
    std::string Send(const std::string& url, const std::string& address, const std::string& agent,
                     const std::vector<std::pair<std::string, std::string>>& fields, double* ms = nullptr)
    {
        std::string body;
        curl_easy_reset(curl_);
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl_, CURLOPT_INTERFACE, address.c_str());
        // libcurl would keep each source address in its name cache and walk
        // the whole cache at every request: a client playing 5,000 attendees
        // would pay most of a millisecond a request that one of 100 does not.
        curl_easy_setopt(curl_, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
        curl_easy_setopt(curl_, CURLOPT_USERAGENT, agent.c_str());
        if (keptConnections_ > 0) curl_easy_setopt(curl_, CURLOPT_MAXCONNECTS, keptConnections_);
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, AppendReply);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body);
        curl_mime* mime = nullptr;
        if (!fields.empty()) {
            mime = curl_mime_init(curl_);
            for (const auto& field : fields) {
                curl_mimepart* part = curl_mime_addpart(mime);
                curl_mime_name(part, field.first.c_str());
                curl_mime_data(part, field.second.data(), field.second.size());
            }
            curl_easy_setopt(curl_, CURLOPT_MIMEPOST, mime);
        }
        const auto start = std::chrono::steady_clock::now();
        const CURLcode code = curl_easy_perform(curl_);
        if (ms) *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        curl_mime_free(mime);
        if (code != CURLE_OK) return std::string("transfer failed: ") + curl_easy_strerror(code);
        return body;
    }

private:
    CURL* curl_ = nullptr;
    long keptConnections_ = 0;
};

}  // namespace testsupport
