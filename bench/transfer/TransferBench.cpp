// Throughput of the transfer client against the curl command line on the same
// loopback servers: 200 MB HTTP download and form upload (php -S), FTP download
// and upload (pyftpdlib). Downloads go to a file on both sides; the download
// into memory (Get) is measured too, against curl writing the same file.
// Prints both times and curl's time / ours (the share of curl's throughput we
// reach; the goal is at least 0.9 in every row).
#include "net/UrlTransfer.h"
#include "support/FtpServer.h"
#include "support/PhpServer.h"
#include "support/TestSupport.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <wx/init.h>
#include <wx/wfstream.h>

using Clock = std::chrono::steady_clock;
using testsupport::RunCommand;

namespace {

constexpr size_t kSize = 200u * 1024 * 1024;
constexpr int kRuns = 3;

// Best of kRuns, in seconds; a failed run ends the benchmark.
double Best(const char* what, const std::function<bool()>& run)
{
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        if (!run()) {
            std::fprintf(stderr, "%s failed\n", what);
            std::exit(1);
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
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
    web.SetIni("enable_post_data_reading", "0");
    web.SetIni("memory_limit", "-1");
    web.AddFile("payload.bin", payload);
    web.AddFile("sink.php", "<?php $n = 0; $in = fopen('php://input', 'rb');\n"
                            "while (!feof($in)) $n += strlen(fread($in, 1 << 20));\necho \"OK $n\";\n");
    testsupport::FtpServer ftp;
    if (!web.Start() || !ftp.Start()) {
        std::fprintf(stderr, "servers did not start\n");
        return 1;
    }
    const std::string ftpLogin = ftp.User() + ":" + ftp.Password();

    struct Row {
        const char* name;
        std::function<bool()> ours;
        std::function<bool()> curl;
    };
    const std::string ourFile = dir.File("ours.bin");
    const std::string curlFile = dir.File("curl.bin");
    const auto toFile = [&](UrlTransfer& t, const std::string& url) {
        wxFileOutputStream out(ourFile);
        return t.GetToStream(wxString(url), &out, false) && out.Close() &&
               std::filesystem::file_size(ourFile) == kSize;
    };
    const Row rows[] = {
        {"HTTP download",
         [&] {
             UrlTransfer t;
             return toFile(t, web.Url("payload.bin"));
         },
         [&] { return Curl({"-o", curlFile, web.Url("payload.bin")}); }},
        {"HTTP to memory",
         [&] {
             UrlTransfer t;
             size_t count = 0;
             return t.Get(wxString(web.Url("payload.bin")), false) && t.GetResponseData(count) && count == kSize;
         },
         [&] { return Curl({"-o", curlFile, web.Url("payload.bin")}); }},
        {"HTTP form upload",
         [&] {
             UrlTransfer t;
             return t.PostData(wxString(web.Url("sink.php")), payload.data(), payload.size(), false);
         },
         [&] {
             return Curl({"-o", "/dev/null", "-F", "userfile=@" + localFile + ";type=application/octet-stream",
                          web.Url("sink.php")});
         }},
        {"FTP download",
         [&] {
             UrlTransfer t;
             t.SetLogin(ftp.User(), ftp.Password());
             return toFile(t, ftp.Url("down.bin"));
         },
         [&] { return Curl({"-u", ftpLogin, "-o", curlFile, ftp.Url("down.bin")}); }},
        {"FTP to memory",
         [&] {
             UrlTransfer t;
             t.SetLogin(ftp.User(), ftp.Password());
             size_t count = 0;
             return t.Get(wxString(ftp.Url("down.bin")), false) && t.GetResponseData(count) && count == kSize;
         },
         [&] { return Curl({"-u", ftpLogin, "-o", curlFile, ftp.Url("down.bin")}); }},
        {"FTP upload",
         [&] {
             UrlTransfer t;
             t.SetLogin(ftp.User(), ftp.Password());
             return t.FtpUploadData(wxString(ftp.Url("up/ours.bin")), payload.data(), payload.size(), false);
         },
         [&] { return Curl({"-u", ftpLogin, "--ftp-create-dirs", "-T", localFile, ftp.Url("up/curl.bin")}); }},
    };
    testsupport::WriteBytes(ftp.Home() + "/down.bin", payload);

    std::printf("%-18s %12s %12s %8s\n", "200 MB", "ours (s)", "curl (s)", "ratio");
    bool met = true;
    for (const Row& row : rows) {
        const double curl = Best(row.name, row.curl);
        const double ours = Best(row.name, row.ours);
        const double ratio = curl / ours;
        met = met && ratio >= 0.9;
        std::printf("%-18s %12.3f %12.3f %8.2f\n", row.name, ours, curl, ratio);
    }
    std::printf("goal (ratio >= 0.9 in every row): %s\n", met ? "met" : "not met");
    UrlTransfer::GlobalCleanup();
    return 0;
}
