// What the site benchmarks share for comparing our client with anchors: the
// curl command's work done in this process through libcurl (no process start
// to pay or take off), every reply of an anchor checked as ours is, and sides
// run in interleaved rounds whose medians are printed with their ratios.
// Header-only.
//
// Each row runs its sides round after round, in a rotating order, so that the
// load of a shared machine falls on every side alike and each side goes first
// as often as any other; round 0 only warms up (unless WarmUp says none). The
// counted rounds are a whole number of turns of that rotation, so that each
// side runs as often in each place of a round (after the same sides).
// A ratio is the ratio of the printed medians, ours / anchor: the order within
// a round changes from round to round and a side's preparation runs between
// the sides, so two figures of one round are no closer a pair than any two,
// and a median of the rounds' own ratios can land on either side of what the
// medians show. Every benchmark states its ratios this way.
#pragma once

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace bench {

// At least nine rounds are counted for a median.
constexpr int kAnchorRounds = 9;

inline double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The spread of values: their lower and upper quartile (the medians of the
// lower and upper half).
inline std::pair<double, double> Quartiles(std::vector<double> values)
{
    if (values.empty()) return {0, 0};
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return {Median({values.begin(), values.begin() + long(half)}),
            Median({values.end() - long(half), values.end()})};
}

// Runs the command argv to its end, its standard output into the file out;
// true when it exits with 0. It starts through posix_spawnp, not a fork: a
// fork copies the page tables of this process, which holds the toolkit and
// the site's files, and costs more than the command's own start.
inline bool RunCommand(std::vector<std::string> argv, const std::string& out = "/dev/null")
{
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The curl command's work done in this process through libcurl, so that an
// anchor pays no process start (whose cost follows the machine's load far
// more than the transfers do). Takes the command line options the
// benchmarks use: -s, -S, --fail, --no-progress-meter, -o, -d,
// --data-urlencode, -F (name=value, name=@file[;type=...], name=<file),
// --form-string, -H, -T, -u/--user, --ftp-create-dirs, -w
// (with %{http_code}), --next, -K (a config file of url, output, data, form,
// create-dirs and next lines) and --parallel with --parallel-max, with the
// settings the command gives every transfer (its 100 KB buffer among them).
// Connections are kept and reused across the transfers as the command does. Replies
// without an output file go to the file out. True only when every transfer
// succeeded (with --fail: none answered an HTTP error); an option it does not
// know ends the benchmark.
namespace curlanchor {

struct Transfer {
    std::string url;
    std::string output;
    std::string upload;
    std::string user;
    std::string writeOut;
    std::vector<std::string> headers;  // -H lines ("Name:" alone takes a header out)
    std::string data;
    bool hasData = false;
    std::vector<std::pair<std::string, bool>> forms;  // a part's name=value, and whether the value is literal
    bool fail = false;
    bool ftpCreateDirs = false;
    bool createDirs = false;
};

struct Job {
    std::vector<Transfer> transfers;
    bool parallel = false;
    long parallelMax = 50;
};

[[noreturn]] inline void Unknown(const std::string& option)
{
    std::fprintf(stderr, "the in-process curl does not take %s\n", option.c_str());
    std::exit(1);
}

// Reads a -K file's lines ("name = \"value\"" or "name") as options.
inline std::vector<std::string> ConfigOptions(const std::string& path)
{
    std::ifstream in(path);
    if (!in) Unknown("-K " + path);
    std::vector<std::string> options;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t equal = line.find('=');
        std::string name = line.substr(0, line.find_first_of(" =")), value;
        if (equal != std::string::npos) {
            value = line.substr(equal + 1);
            const size_t open = value.find('"'), close = value.rfind('"');
            if (open != std::string::npos && close > open) value = value.substr(open + 1, close - open - 1);
            else value = value.substr(value.find_first_not_of(' '));
        }
        options.push_back("--" + name);
        if (equal != std::string::npos) options.push_back(value);
    }
    return options;
}

// Options apply to every address of their group (up to --next), as on the
// command line; the n-th -o and -T of a group go with its n-th address.
inline Job Parse(const std::vector<std::string>& args)
{
    Job job;
    std::vector<std::string> list = args;
    Transfer options;
    std::vector<std::string> urls, outputs, uploads;
    const auto endGroup = [&] {
        for (size_t n = 0; n < urls.size(); ++n) {
            Transfer transfer = options;
            transfer.url = urls[n];
            if (n < outputs.size()) transfer.output = outputs[n];
            if (n < uploads.size()) transfer.upload = uploads[n];
            job.transfers.push_back(std::move(transfer));
        }
        urls.clear();
        outputs.clear();
        uploads.clear();
    };
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string option = list[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= list.size()) Unknown(option + " without a value");
            return list[++i];
        };
        if (option == "-s" || option == "-S" || option == "--no-progress-meter" || option == "--parallel-immediate")
            continue;
        if (option == "--fail") options.fail = true;
        else if (option == "--parallel") job.parallel = true;
        else if (option == "--parallel-max") job.parallelMax = std::atol(value().c_str());
        else if (option == "-o" || option == "--output") outputs.push_back(value());
        else if (option == "-d" || option == "--data") {
            options.data += (options.hasData ? "&" : "") + value();
            options.hasData = true;
        } else if (option == "--data-urlencode") {
            const std::string field = value();
            const size_t equal = field.find('=');
            if (equal == std::string::npos) Unknown("--data-urlencode " + field);
            char* encoded = curl_easy_escape(nullptr, field.data() + equal + 1, int(field.size() - equal - 1));
            options.data += (options.hasData ? "&" : "") + field.substr(0, equal + 1) + encoded;
            curl_free(encoded);
            options.hasData = true;
        } else if (option == "-F" || option == "--form") options.forms.emplace_back(value(), false);
        else if (option == "--form-string") options.forms.emplace_back(value(), true);
        else if (option == "-T") uploads.push_back(value());
        else if (option == "-u" || option == "--user") options.user = value();
        else if (option == "--ftp-create-dirs") options.ftpCreateDirs = true;
        else if (option == "--create-dirs") options.createDirs = true;
        else if (option == "-w") options.writeOut = value();
        else if (option == "-H" || option == "--header") options.headers.push_back(value());
        else if (option == "-K") {
            const std::vector<std::string> more = ConfigOptions(value());
            list.insert(list.begin() + long(i) + 1, more.begin(), more.end());
        } else if (option == "--next") {
            endGroup();
            // Like the command, --next keeps only the settings that are global.
            const bool createDirs = options.createDirs;
            options = Transfer();
            options.createDirs = createDirs;
        } else if (option == "--url") urls.push_back(value());
        else if (option[0] != '-') urls.push_back(option);
        else
            Unknown(option);
    }
    endGroup();
    return job;
}

// Resets the handle to a transfer from url with what the command sets on
// every transfer (curl --libcurl shows it).
inline void SetCommandDefaults(CURL* easy, const std::string& url)
{
    static const std::string agent = std::string("curl/") + curl_version_info(CURLVERSION_NOW)->version;
    curl_easy_reset(easy);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 102400L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 50L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(easy, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
}

// One transfer on its handle, its files open until Finish.
class Running {
public:
    Running(CURL* easy, const Transfer& transfer, FILE* stdoutFile)
        : easy_(easy), transfer_(transfer), stdout_(stdoutFile)
    {
        SetCommandDefaults(easy, transfer.url);
        if (!transfer.output.empty()) {
            if (transfer.createDirs) {
                const size_t slash = transfer.output.rfind('/');
                if (slash != std::string::npos && slash > 0) {
                    std::error_code ignored;
                    std::filesystem::create_directories(transfer.output.substr(0, slash), ignored);
                }
            }
            out_ = std::fopen(transfer.output.c_str(), "wb");
            ownOut_ = true;
            if (!out_) NoteProblem("can't write " + transfer.output);
        } else
            out_ = stdoutFile;
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Running::Write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        if (transfer.fail) curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
        if (!transfer.user.empty()) curl_easy_setopt(easy, CURLOPT_USERPWD, transfer.user.c_str());
        if (transfer.ftpCreateDirs)
            curl_easy_setopt(easy, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
        for (const std::string& header : transfer.headers) headers_ = curl_slist_append(headers_, header.c_str());
        if (headers_) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers_);
        if (transfer.hasData) curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.data.c_str());
        if (!transfer.forms.empty()) {
            mime_ = curl_mime_init(easy);
            for (const auto& [form, literal] : transfer.forms) AddPart(form, literal);
            curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime_);
        }
        if (!transfer.upload.empty()) {
            upload_ = std::fopen(transfer.upload.c_str(), "rb");
            if (!upload_) NoteProblem("can't read " + transfer.upload);
            std::error_code error;
            const auto size = std::filesystem::file_size(transfer.upload, error);
            curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(easy, CURLOPT_READDATA, upload_);
            curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(error ? 0 : size));
        }
    }
    ~Running()
    {
        if (ownOut_ && out_) std::fclose(out_);
        if (upload_) std::fclose(upload_);
        if (mime_) curl_mime_free(mime_);
        if (headers_) curl_slist_free_all(headers_);
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    // Whether every file of the transfer opened; a transfer that is not ready
    // is never started (it would write to no file).
    bool Ready() const { return problem_.empty(); }
    // Why the transfer is not ready, for the message that fails its run.
    void ReportProblem() const
    {
        std::fprintf(stderr, "curl: %s: %s\n", transfer_.url.c_str(), problem_.c_str());
    }

    // The transfer's end: its -w text written; true when it succeeded.
    bool Finish(CURLcode code)
    {
        long status = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        // The -w text goes to standard output, as the command writes it.
        if (!transfer_.writeOut.empty()) {
            std::string text = transfer_.writeOut;
            const std::string field = "%{http_code}";
            for (size_t at = text.find(field); at != std::string::npos; at = text.find(field))
                text.replace(at, field.size(), std::to_string(status));
            std::fwrite(text.data(), 1, text.size(), stdout_);
        }
        if (code != CURLE_OK) std::fprintf(stderr, "curl: %s: %s\n", transfer_.url.c_str(), curl_easy_strerror(code));
        return code == CURLE_OK && !failed_;
    }

private:
    static size_t Write(char* data, size_t size, size_t count, void* self)
    {
        Running& running = *static_cast<Running*>(self);
        if (!running.out_) return 0;
        if (std::fwrite(data, size, count, running.out_) != count) running.failed_ = true;
        return size * count;
    }

    void NoteProblem(const std::string& what)
    {
        if (problem_.empty()) problem_ = what + " (" + std::strerror(errno) + ")";
    }

    void AddPart(const std::string& form, bool literal)
    {
        const size_t equal = form.find('=');
        if (equal == std::string::npos) Unknown("-F " + form);
        curl_mimepart* part = curl_mime_addpart(mime_);
        curl_mime_name(part, form.substr(0, equal).c_str());
        std::string value = form.substr(equal + 1);
        std::string type;
        if (literal) {
            curl_mime_data(part, value.data(), value.size());
            return;
        }
        if (!value.empty() && (value[0] == '@' || value[0] == '<')) {
            const size_t semicolon = value.find(";type=");
            if (semicolon != std::string::npos) {
                type = value.substr(semicolon + 6);
                value.erase(semicolon);
            }
        }
        if (!value.empty() && value[0] == '@') {
            if (curl_mime_filedata(part, value.c_str() + 1) != CURLE_OK) NoteProblem("can't read " + value.substr(1));
        } else if (!value.empty() && value[0] == '<') {
            std::ifstream in(value.substr(1), std::ios::binary);
            if (!in) NoteProblem("can't read " + value.substr(1));
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            curl_mime_data(part, text.data(), text.size());
        } else
            curl_mime_data(part, value.data(), value.size());
        if (!type.empty()) curl_mime_type(part, type.c_str());
    }

    CURL* easy_;
    const Transfer& transfer_;
    FILE* stdout_;
    FILE* out_ = nullptr;
    FILE* upload_ = nullptr;
    curl_mime* mime_ = nullptr;
    curl_slist* headers_ = nullptr;
    bool ownOut_ = false;
    bool failed_ = false;
    std::string problem_;
};

// The handles of one run: one easy handle that takes the transfers in turn
// (and keeps its connection for the next, as the command does), or a multi
// handle with an easy handle for each transfer that runs at once.
struct Handles {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    std::vector<CURL*> parallel;
    ~Handles()
    {
        for (CURL* handle : parallel) curl_easy_cleanup(handle);
        if (multi) curl_multi_cleanup(multi);
        if (easy) curl_easy_cleanup(easy);
    }
};

// Runs one transfer on the job's multi handle, as curl_easy_perform would but
// waiting at most a few milliseconds between libcurl's turns: libcurl opens a
// passive FTP data connection only at its turn after the reply that names the
// port and sets no timer for it, so that the command (curl_easy_perform's
// wait of a second) stands still for a second now and then; the program's
// transfers take their turns as often (UrlTransfer::kTurnMs).
inline CURLcode PerformInTurns(CURLM* multi, CURL* easy)
{
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
    CURLcode result = CURLE_OK;
    for (bool done = false; !done;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
                done = true;
            }
        }
        if (!done) curl_multi_poll(multi, nullptr, 0, 5, nullptr);
    }
    curl_multi_remove_handle(multi, easy);
    return result;
}

// What runs after each transfer of a job without --parallel, its output file
// closed, with the transfer's index; false ends the job as failed.
using AfterTransfer = std::function<bool(size_t)>;

// Runs the job's transfers; true when every one succeeded. A transfer's files
// are open only while it runs, so that a job of any length holds at most
// --parallel-max of them; a transfer whose file does not open is not started
// and fails the job with a message on standard error, and no further
// transfer starts after it.
inline bool RunJob(const Job& job, FILE* stdoutFile, const AfterTransfer& after = {})
{
    // One command's connections live as long as the command: each run starts
    // from none, as the command does.
    Handles handles;
    if (!job.parallel) {
        handles.easy = curl_easy_init();
        handles.multi = curl_multi_init();
        bool whole = handles.easy != nullptr && handles.multi != nullptr;
        for (size_t n = 0; n < job.transfers.size(); ++n) {
            {
                Running running(handles.easy, job.transfers[n], stdoutFile);
                if (!running.Ready()) {
                    running.ReportProblem();
                    return false;
                }
                whole = running.Finish(PerformInTurns(handles.multi, handles.easy)) && whole;
            }
            if (after && !after(n)) return false;
        }
        return whole;
    }
    handles.multi = curl_multi_init();
    curl_multi_setopt(handles.multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, job.parallelMax);
    const size_t slots = size_t(std::max(1L, job.parallelMax));
    // A slot's handle and the transfer it runs; a free slot has none.
    std::vector<std::unique_ptr<Running>> running(slots);
    size_t next = 0;
    size_t active = 0;
    bool whole = true;
    const auto startMore = [&] {
        for (size_t slot = 0; slot < slots && whole && next < job.transfers.size(); ++slot) {
            if (running[slot]) continue;
            if (handles.parallel.size() <= slot) handles.parallel.push_back(curl_easy_init());
            CURL* easy = handles.parallel[slot];
            auto transfer = std::make_unique<Running>(easy, job.transfers[next++], stdoutFile);
            if (!transfer->Ready()) {
                transfer->ReportProblem();
                whole = false;
                break;
            }
            curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<void*>(slot));
            curl_multi_add_handle(handles.multi, easy);
            running[slot] = std::move(transfer);
            ++active;
        }
    };
    startMore();
    while (active > 0) {
        int still = 0;
        if (curl_multi_perform(handles.multi, &still) != CURLM_OK) {
            std::fprintf(stderr, "curl: the parallel transfers failed\n");
            for (CURL* easy : handles.parallel) curl_multi_remove_handle(handles.multi, easy);
            return false;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(handles.multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            void* slot = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &slot);
            const CURLcode result = message->data.result;
            curl_multi_remove_handle(handles.multi, message->easy_handle);
            std::unique_ptr<Running>& done = running[reinterpret_cast<size_t>(slot)];
            whole = done->Finish(result) && whole;
            // Its files close now, not at the job's end.
            done.reset();
            --active;
        }
        startMore();
        if (active > 0) curl_multi_poll(handles.multi, nullptr, 0, 100, nullptr);
    }
    return whole;
}

}  // namespace curlanchor

// Does the curl command's work with args (after "curl -s -S --fail") in this
// process, its standard output into the file out.
// after, when given, runs after each transfer (curlanchor::AfterTransfer).
inline bool Curl(std::vector<std::string> args, const std::string& out = "/dev/null",
                 const curlanchor::AfterTransfer& after = {})
{
    args.insert(args.begin(), {"-s", "-S", "--fail"});
    const curlanchor::Job job = curlanchor::Parse(args);
    FILE* stdoutFile = std::fopen(out.c_str(), "wb");
    if (!stdoutFile) return false;
    const bool whole = curlanchor::RunJob(job, stdoutFile, after);
    return std::fclose(stdoutFile) == 0 && whole;
}

// A private file for a command's output, removed with the object.
class ScratchFile {
public:
    ScratchFile()
    {
        char path[] = "/tmp/quorvex-bench-XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0) close(fd);
        path_ = path;
    }
    ~ScratchFile() { unlink(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& Path() const { return path_; }
    std::string Read() const
    {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};

// The requests of one curl process, each of whose replies is checked as our
// client checks its own: an HTTP status of 2xx and no refusal (the scripts
// refuse with "ERROR: ..." at status 200, which --fail does not notice; and
// curl's exit code tells only of its last transfer). The replies go to one
// file, each followed by a mark with its status, so that the check costs the
// timed run nothing beyond writing them.
class CurlRequests {
public:
    // One request: its options (a form, a body) and its address.
    void Add(const std::vector<std::string>& options, const std::string& url)
    {
        if (count_ > 0) args_.insert(args_.end(), {"--next", "-s", "-S", "--fail"});
        args_.insert(args_.end(), options.begin(), options.end());
        std::string output;
        for (size_t i = 0; i + 1 < options.size(); ++i)
            if (options[i] == "-o") output = options[i + 1];
        outputs_.push_back(output);
        args_.insert(args_.end(), {"-w", std::string(kMark) + "%{http_code}\n", url});
        ++count_;
    }
    size_t Count() const { return count_; }
    void Clear()
    {
        args_.clear();
        outputs_.clear();
        count_ = 0;
    }

    // Runs them, one after the other on kept connections; false when one
    // failed. after, when given, runs after each request with its index (for
    // an anchor that reads each reply as it comes, as ours does).
    bool Run(const curlanchor::AfterTransfer& after = {}) const { return Curl(args_, replies_.Path(), after); }

    // True when the last run answered every request, each with a 2xx status
    // and no refusal; otherwise false, with the first fault on standard error.
    // expectOk: each reply must also begin with "OK" (the file service's
    // answer to a change).
    bool Check(bool expectOk = false) const
    {
        const std::string text = replies_.Read();
        size_t at = 0;
        for (size_t n = 0; n < count_; ++n) {
            const size_t mark = text.find(kMark, at);
            if (mark == std::string::npos) {
                std::fprintf(stderr, "curl answered %zu of %zu requests\n", n, count_);
                return false;
            }
            // A reply written to its own file is checked there.
            const std::string reply = outputs_[n].empty() ? text.substr(at, mark - at) : ReadStart(outputs_[n]);
            const size_t status = mark + std::strlen(kMark);
            const size_t end = text.find('\n', status);
            const int code = std::atoi(text.substr(status, end - status).c_str());
            at = end == std::string::npos ? text.size() : end + 1;
            if (code < 200 || code > 299 || reply.rfind("ERROR", 0) == 0 || (expectOk && reply.rfind("OK", 0) != 0)) {
                std::fprintf(stderr, "request %zu of %zu was answered %d: %.200s\n", n + 1, count_, code,
                             reply.c_str());
                return false;
            }
        }
        return true;
    }

private:
    static std::string ReadStart(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        char start[256] = {};
        in.read(start, sizeof start);
        return std::string(start, size_t(in.gcount()));
    }

    static constexpr const char* kMark = "\n--quorvex-bench-reply-end-- ";
    std::vector<std::string> args_;
    std::vector<std::string> outputs_;
    size_t count_ = 0;
    ScratchFile replies_;
};

// A form post of bytes held in memory as the file part, as `curl -H "Expect:"
// -F name=@file -F field=value` posts a file, on a kept connection: for an
// anchor that builds its body in this process, so that it pays no file
// between the building and the post. Run posts; Check tells whether the
// last reply had a 2xx status and began with "OK" (the file service's
// answer to a change), naming a fault on standard error.
class MemoryFormPost {
public:
    MemoryFormPost(std::string url, std::string partName, std::string fileName,
                   std::vector<std::pair<std::string, std::string>> fields)
        : url_(std::move(url)), partName_(std::move(partName)), fileName_(std::move(fileName)),
          fields_(std::move(fields)), easy_(curl_easy_init())
    {
        headers_ = curl_slist_append(nullptr, "Expect:");
    }
    ~MemoryFormPost()
    {
        curl_slist_free_all(headers_);
        curl_easy_cleanup(easy_);
    }
    MemoryFormPost(const MemoryFormPost&) = delete;
    MemoryFormPost& operator=(const MemoryFormPost&) = delete;

    bool Run(const char* data, size_t size)
    {
        reply_.clear();
        status_ = 0;
        curlanchor::SetCommandDefaults(easy_, url_);
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &MemoryFormPost::Write);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &reply_);
        curl_mime* mime = curl_mime_init(easy_);
        curl_mimepart* part = curl_mime_addpart(mime);
        curl_mime_name(part, partName_.c_str());
        curl_mime_filename(part, fileName_.c_str());
        // Read in place, as the command reads its file: no copy of the body.
        Body body{data, size, 0};
        curl_mime_data_cb(part, curl_off_t(size), &MemoryFormPost::Read, nullptr, nullptr, &body);
        for (const auto& [name, value] : fields_) {
            curl_mimepart* field = curl_mime_addpart(mime);
            curl_mime_name(field, name.c_str());
            curl_mime_data(field, value.data(), value.size());
        }
        curl_easy_setopt(easy_, CURLOPT_MIMEPOST, mime);
        const CURLcode code = curl_easy_perform(easy_);
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status_);
        curl_easy_setopt(easy_, CURLOPT_MIMEPOST, nullptr);
        curl_mime_free(mime);
        if (code != CURLE_OK) std::fprintf(stderr, "curl: %s: %s\n", url_.c_str(), curl_easy_strerror(code));
        return code == CURLE_OK;
    }

    bool Check() const
    {
        if (status_ >= 200 && status_ <= 299 && reply_.rfind("OK", 0) == 0) return true;
        std::fprintf(stderr, "the post was answered %ld: %.200s\n", status_, reply_.c_str());
        return false;
    }

private:
    struct Body {
        const char* data;
        size_t size;
        size_t at;
    };
    static size_t Read(char* buffer, size_t size, size_t count, void* arg)
    {
        Body& body = *static_cast<Body*>(arg);
        const size_t n = std::min(size * count, body.size - body.at);
        std::memcpy(buffer, body.data + body.at, n);
        body.at += n;
        return n;
    }
    static size_t Write(char* data, size_t size, size_t count, void* reply)
    {
        static_cast<std::string*>(reply)->append(data, size * count);
        return size * count;
    }

    std::string url_, partName_, fileName_;
    std::vector<std::pair<std::string, std::string>> fields_;
    CURL* easy_;
    curl_slist* headers_ = nullptr;
    std::string reply_;
    long status_ = 0;
};

// Has the allocator sort what was freed into its bins, keeping the memory:
// what a side freed (a meeting's 30,000 events, a parsed document) would
// otherwise be sorted by whichever side asks for memory next, and a side's
// figure would follow the order of the sides. A request of 64 KB (a large
// one, below the size that is mapped on its own) makes it sort them all;
// malloc_trim would also hand the pages back, which the next side would pay
// for in faults.
inline void SortFreedMemory()
{
    void* volatile block = std::malloc(64 * 1024);
    std::free(block);
}

// The server whose processor time the rows count beside this process's: the
// test site's php -S (one process that answers every request); none: only
// the wall-clock figures are printed.
inline pid_t& CountedServer()
{
    static pid_t pid = -1;
    return pid;
}

// Whether the rows count the processor time of the programs this process
// ran and waited for (a converter and the office suite it runs in turn) as
// well: for rows whose sides run helper programs.
inline bool& CountedChildren()
{
    static bool counted = false;
    return counted;
}

// The processor time this process, the counted server and (where counted)
// the programs it ran have taken so far, in seconds: what a side's work costs
// the machine, without the time it waited for a processor, which follows the
// machine's load.
inline double WorkSeconds()
{
    const auto secondsOf = [](int who) {
        rusage usage{};
        getrusage(who, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    double seconds = secondsOf(RUSAGE_SELF);
    if (CountedChildren()) seconds += secondsOf(RUSAGE_CHILDREN);
    if (CountedServer() > 0) {
        // The first figure of schedstat is the nanoseconds run.
        std::ifstream in("/proc/" + std::to_string(CountedServer()) + "/schedstat");
        unsigned long long ran = 0;
        if (in >> ran) seconds += double(ran) / 1e9;
    }
    return seconds;
}

// One side of a row: prepare runs before each round's run and check after
// it, neither timed; a check that fails ends the benchmark as a failed run
// does, since a figure for work not done whole (or refused) means nothing.
struct Side {
    std::string name;
    std::function<bool()> run;
    std::function<void()> prepare;
    std::function<bool()> check{};
    // Where set, the seconds that the run's command measured itself, taken
    // instead of the run's time (an interpreter whose start outweighs the work
    // and varies more than it).
    std::function<double()> ownSeconds{};
};

struct RowFigures {
    std::vector<std::vector<double>> seconds;  // per side, per counted round
    std::vector<std::vector<double>> work;     // the processor time of the same runs (WorkSeconds)
};

// A long row shows how far it got on standard error, every 20 seconds or so.
class RoundProgress {
public:
    void Show(int round, int rounds, const char* row)
    {
        if (std::chrono::steady_clock::now() - shown_ < std::chrono::seconds(20)) return;
        std::fprintf(stderr, "  round %d of %d (%s)\n", round, rounds, row);
        shown_ = std::chrono::steady_clock::now();
    }

private:
    std::chrono::steady_clock::time_point shown_ = std::chrono::steady_clock::now();
};

// Whether a row's first round only warms up. A row whose setup already ran
// what its sides run (the office suite that made the deck), or whose every
// run is thousands of requests (the first few warm the server, a negligible
// share of the run), takes none: a whole round of minutes would be waste.
enum class WarmUp { kRound, kNone };

// Runs the sides in at least rounds counted rounds (a whole number of turns),
// after a warm-up round unless warmUp says none; a failed run ends the
// benchmark with a message.
inline RowFigures RunRounds(const std::vector<Side>& sides, int rounds = kAnchorRounds,
                            WarmUp warmUp = WarmUp::kRound)
{
    std::vector<std::vector<double>> seconds(sides.size()), work(sides.size());
    const int turn = int(sides.size());
    rounds = (rounds + turn - 1) / turn * turn;
    const int first = warmUp == WarmUp::kRound ? 0 : 1;
    RoundProgress progress;
    for (int round = first; round <= rounds; ++round) {
        progress.Show(round, rounds, sides[0].name.c_str());
        for (size_t k = 0; k < sides.size(); ++k) {
            const size_t index = (k + size_t(round)) % sides.size();
            const Side& side = sides[index];
            if (side.prepare) side.prepare();
            SortFreedMemory();
            const double workBefore = WorkSeconds();
            const auto begin = std::chrono::steady_clock::now();
            if (!side.run()) {
                std::fprintf(stderr, "%s failed\n", side.name.c_str());
                std::exit(1);
            }
            double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            const double worked = WorkSeconds() - workBefore;
            if (side.ownSeconds) took = side.ownSeconds();
            if (side.check && !side.check()) {
                std::fprintf(stderr, "%s: the result is not whole\n", side.name.c_str());
                std::exit(1);
            }
            if (round > 0) {
                seconds[index].push_back(took);
                work[index].push_back(worked);
            }
        }
    }
    return {std::move(seconds), std::move(work)};
}

// The ratio of two sides' figures: the ratio of their medians.
inline double Ratio(const std::vector<double>& ours, const std::vector<double>& anchor)
{
    return Median(ours) / Median(anchor);
}

// Prints the row: each side's median, and ours (the first side) / each other side with the goal when one is given (goal <= 0:
// none).
inline void PrintRow(const char* title, const std::vector<Side>& sides, const RowFigures& figures,
                     const std::vector<double>& goals)
{
    std::printf("%s (median of %zu interleaved rounds)\n", title, figures.seconds[0].size());
    for (size_t i = 0; i < sides.size(); ++i) {
        const auto [lower, upper] = Quartiles(figures.seconds[i]);
        std::printf("  %-40s %8.3f s  (quartiles %.3f - %.3f)\n", sides[i].name.c_str(), Median(figures.seconds[i]),
                    lower, upper);
    }
    for (size_t i = 1; i < sides.size(); ++i) {
        const double ratio = Ratio(figures.seconds[0], figures.seconds[i]);
        const double goal = i - 1 < goals.size() ? goals[i - 1] : 0;
        std::printf("  ours / %-33s %8.2f", sides[i].name.c_str(), ratio);
        if (goal > 0) std::printf("  (goal <= %.2f: %s)", goal, ratio <= goal ? "met" : "not met");
        std::printf("\n");
    }
    // The processor time of this process and the server: the work itself,
    // which usually moves less with the machine's load than the wall clock.
    if ((CountedServer() > 0 || CountedChildren()) && !figures.work.empty()) {
        std::printf("  processor time of this process%s%s (the work, without the waits for a processor):\n",
                    CountedServer() > 0 ? ", php -S" : "", CountedChildren() ? ", the programs it ran" : "");
        for (size_t i = 0; i < sides.size(); ++i) {
            const auto [lower, upper] = Quartiles(figures.work[i]);
            std::printf("  %-40s %8.3f s  (quartiles %.3f - %.3f)\n", sides[i].name.c_str(),
                        Median(figures.work[i]), lower, upper);
        }
        for (size_t i = 1; i < sides.size(); ++i)
            std::printf("  ours / %-33s %8.2f\n", sides[i].name.c_str(), Ratio(figures.work[0], figures.work[i]));
    }
    // A long benchmark's rows show as they end, also when its output goes to a file.
    std::fflush(stdout);
}

}  // namespace bench
