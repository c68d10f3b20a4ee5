// Copies of many files several at once against the real site scripts (PHP
// built-in server answering four requests at once): files arrive whole both
// ways, failures ask to resume (or not, when the local side failed), Cancel
// stops the running transfers.
#include "SiteTestSupport.h"

#include "net/SitePrompts.h"
#include "net/TransferBatch.h"
#include "support/ScriptedSitePrompts.h"
#include "support/ServerProcess.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <thread>
#include <wx/mstream.h>

namespace fs = std::filesystem;
using namespace sitetest;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

class TransferBatchTest : public SiteFixture {
protected:
    void SetUp() override
    {
        testsupport::TestSiteOptions options;
        options.ftp = false;
        options.workers = 4;
        StartRoomSite(options);
    }

    // Starts the site with a room's host file and stub, and points the
    // connection at the room with the host's login.
    void StartRoomSite(const testsupport::TestSiteOptions& options)
    {
        ASSERT_TRUE(site.Start(options)) << site.Error();
        ASSERT_TRUE(site.WriteHostFile("room", kHostId, kHostCode));
        ASSERT_TRUE(site.WriteStub("room"));
        SiteScriptVersion = wxString::FromUTF8(site.Settings().version);
        SitePhpExtension = "php";
        connection.SetSiteUrl(site.Url("room"));
        connection.SetScriptLogin(kHostId, kHostCode);
        SetLogFile(logDir.File("site.log"));
    }

    // Files 0..count-1 of the room's folder "copy" on the site, each of its own bytes.
    void PlaceOnSite(int count)
    {
        fs::create_directories(site.Path("room/copy"));
        for (int i = 0; i < count; ++i) ASSERT_TRUE(WriteBytes(site.Path("room/copy/" + Name(i)), Content(i)));
    }
    // Every file of "copy" on the site, to a download each into local folder "got".
    void AddDownloads(int count) { AddDownloads(count, batch); }
    void AddDownloads(int count, TransferBatch& into)
    {
        fs::create_directories(local.File("got"));
        for (int i = 0; i < count; ++i)
            into.AddDownload(connection.GetHttp(), connection.ScriptGetUrl("copy/" + Name(i)),
                             wxString::FromUTF8("copy/" + Name(i)), wxString::FromUTF8(Got(i)));
    }
    static std::string Name(int i) { return "piece " + std::to_string(i) + ".bin"; }
    // Sizes from empty to 300 KB; the bytes name the file.
    static std::string Content(int i)
    {
        std::string bytes = i % 7 == 0 ? std::string() : "file " + std::to_string(i) + ":";
        if (i % 5 == 1) bytes.append(300 * 1024, char('a' + i % 26));
        return bytes;
    }
    std::string Got(int i) const { return local.File("got/" + Name(i)); }
    // Every file in "got" is one of the site's files, whole: no part of a
    // transfer that failed or was stopped, under its name or another.
    void ExpectOnlyWholeFiles(int count) const
    {
        std::map<std::string, std::string> expected;
        for (int i = 0; i < count; ++i) expected[Name(i)] = Content(i);
        for (const auto& entry : fs::directory_iterator(local.File("got"))) {
            const std::string name = entry.path().filename().string();
            ASSERT_EQ(expected.count(name), 1u) << "a stray file: " << name;
            EXPECT_EQ(ReadBytes(entry.path().string()), expected[name]) << "cut: " << name;
        }
    }

    // The files of "got" still under a hidden name (".<name>.<process>-<n>.part")
    // that hold all of their file's bytes.
    int WholeParts(int count) const
    {
        std::map<std::string, size_t> sizes;
        for (int i = 0; i < count; ++i) sizes["." + Name(i)] = Content(i).size();
        int whole = 0;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(local.File("got"), error)) {
            const std::string name = entry.path().filename().string();
            if (name.size() < 6 || name.compare(name.size() - 5, 5, ".part") != 0) continue;
            const size_t dot = name.rfind('.', name.size() - 6);
            if (dot == std::string::npos) continue;
            const auto expected = sizes.find(name.substr(0, dot));
            whole += expected != sizes.end() && entry.file_size(error) == expected->second;
        }
        return whole;
    }

    TransferBatch batch;
    testsupport::TempDir local;
};

TEST_F(TransferBatchTest, ManyFilesArriveWholeBothWays)
{
    constexpr int kFiles = 40;
    fs::create_directories(local.File("out"));
    for (int i = 0; i < kFiles; ++i) ASSERT_TRUE(WriteBytes(local.File("out/" + Name(i)), Content(i)));
    ASSERT_TRUE(connection.ScriptMakeDir("copy", "", "", false));
    for (int i = 0; i < kFiles; ++i)
        batch.AddFormUpload(connection.GetHttp(), connection.ScriptUploadUrl("copy/" + Name(i), ""),
                            wxString::FromUTF8(local.File("out/" + Name(i))));
    ASSERT_EQ(batch.Size(), size_t(kFiles));
    int sent = 0;
    ASSERT_EQ(batch.Run([&](bool finished) { return sent += finished, true; }), TransferBatch::kDone)
        << batch.GetErrorText().utf8_string();
    EXPECT_EQ(sent, kFiles);
    EXPECT_EQ(batch.Size(), 0u) << "a run forgets its transfers";
    for (int i = 0; i < kFiles; ++i) EXPECT_EQ(ReadBytes(site.Path("room/copy/" + Name(i))), Content(i)) << i;

    AddDownloads(kFiles);
    int fetched = 0;
    ASSERT_EQ(batch.Run([&](bool finished) { return fetched += finished, true; }), TransferBatch::kDone)
        << batch.GetErrorText().utf8_string();
    EXPECT_EQ(fetched, kFiles);
    for (int i = 0; i < kFiles; ++i) EXPECT_EQ(ReadBytes(Got(i)), Content(i)) << i;
}

// Answers the resume question with answer, first running what the test gives
// (which can put right what failed).
class ResumePrompts : public testsupport::ScriptedSitePrompts {
public:
    ResumePrompts(bool answer, std::function<void()> before)
        : ScriptedSitePrompts({answer}), before_(std::move(before))
    {
    }
    bool AskYesNo(const wxString& question, const wxString& caption) override
    {
        if (before_) before_();
        return ScriptedSitePrompts::AskYesNo(question, caption);
    }

private:
    std::function<void()> before_;
};

TEST_F(TransferBatchTest, AFailureAsksToResumeUnlessItWasLocal)
{
    constexpr int kFiles = 20;
    constexpr int kMissing = 13;
    struct Case {
        const char* what;
        bool mendFirst;   // put right what failed before answering
        bool answer;      // to the resume question; none is asked for a local failure
        bool local;       // the local folder of one download is missing
        bool upload;      // one upload goes onto a folder, which the site refuses
        TransferBatch::Outcome outcome;
    } cases[] = {
        {"a file missing on the site, No", false, false, false, false, TransferBatch::kFailed},
        {"a file missing on the site, put there, Yes", true, true, false, false, TransferBatch::kDone},
        {"a local file that cannot be made", false, false, true, false, TransferBatch::kFailed},
        {"an upload the site refuses, No", false, false, false, true, TransferBatch::kFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(site.Path("room/copy"));
        fs::remove_all(local.File("got"));
        PlaceOnSite(kFiles);
        const std::string missing = site.Path("room/copy/" + Name(kMissing));
        std::string failedFile = Got(kMissing);
        if (c.upload) {
            ASSERT_TRUE(WriteBytes(local.File("up.bin"), "refused"));
            fs::create_directories(site.Path("room/copy/taken"));
            batch.AddFormUpload(connection.GetHttp(), connection.ScriptUploadUrl("copy/taken", ""),
                                wxString::FromUTF8(local.File("up.bin")));
            failedFile = local.File("up.bin");
        } else {
            fs::remove(missing);
            AddDownloads(kFiles);
            if (c.local) {
                failedFile = local.File("nowhere/x.bin");
                batch.AddDownload(connection.GetHttp(), connection.ScriptGetUrl("copy/" + Name(0)), "copy/0",
                                  wxString::FromUTF8(failedFile));
                ASSERT_TRUE(WriteBytes(missing, Content(kMissing)));
            }
        }
        ResumePrompts prompts(c.answer, [&] {
            if (c.mendFirst) WriteBytes(missing, Content(kMissing));
        });
        const TransferBatch::Outcome outcome = batch.Run([](bool) { return true; });
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(prompts.questions.size(), c.local ? 0u : 1u);
        if (outcome == TransferBatch::kFailed) {
            EXPECT_FALSE(batch.GetErrorText().empty());
            EXPECT_EQ(batch.GetFailedFile().utf8_string(), failedFile);
            if (!c.upload) {
                EXPECT_FALSE(fs::exists(failedFile)) << "nothing stands for the file that failed";
                ExpectOnlyWholeFiles(kFiles);
            }
        }
        if (outcome == TransferBatch::kDone) {
            for (int i = 0; i < kFiles; ++i) EXPECT_EQ(ReadBytes(Got(i)), Content(i)) << i;
        }
        if (c.upload) {
            EXPECT_TRUE(fs::is_directory(site.Path("room/copy/taken"))) << "the folder stays";
        }
    }
}

TEST_F(TransferBatchTest, AFileThatMayBeMissingIsNoFailure)
{
    PlaceOnSite(3);
    fs::create_directories(local.File("got"));
    ASSERT_TRUE(WriteBytes(Got(7), "left from before"));
    testsupport::ScriptedSitePrompts prompts;  // no question may come
    batch.AddDownload(connection.GetHttp(), connection.ScriptGetUrl("copy/" + Name(1)), "copy/1",
                      wxString::FromUTF8(Got(1)), true);
    batch.AddDownload(connection.GetHttp(), wxString::FromUTF8(site.Url("room/none.jpg")), "none.jpg",
                      wxString::FromUTF8(Got(7)), true);
    int fetched = 0;
    EXPECT_EQ(batch.Run([&](bool finished) { return fetched += finished, true; }), TransferBatch::kDone);
    EXPECT_EQ(fetched, 2);
    EXPECT_EQ(ReadBytes(Got(1)), Content(1));
    EXPECT_FALSE(fs::exists(Got(7))) << "nothing stands for the missing file";
}

TEST_F(TransferBatchTest, CancelStopsTheRunningTransfers)
{
    constexpr int kFiles = 60;
    PlaceOnSite(kFiles);
    AddDownloads(kFiles);
    testsupport::ScriptedSitePrompts prompts;  // no question may come
    int fetched = 0;
    EXPECT_EQ(batch.Run([&](bool finished) { return (fetched += finished) < 3; }), TransferBatch::kCancelled);
    EXPECT_EQ(fetched, 3) << "no transfer finishes after the Cancel";
    int made = 0;
    for (int i = 0; i < kFiles; ++i) made += fs::exists(Got(i));
    EXPECT_EQ(made, 3) << "only the finished transfers leave a file";
    ExpectOnlyWholeFiles(kFiles);
    EXPECT_EQ(batch.Size(), 0u);
    EXPECT_EQ(batch.Run([](bool) { return false; }), TransferBatch::kDone) << "an empty batch has nothing to do";
}

// A site behind a slow link: it takes each request's body a kilobyte at a
// time, a hundred kilobytes a second at most, with a small receive buffer.
const char kSlowLinkServer[] = R"(
import socket, sys, time
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
server.bind(('127.0.0.1', int(sys.argv[1])))
server.listen(8)
while True:
    client, _ = server.accept()
    while client.recv(1024):
        time.sleep(0.01)
    client.close()
)";

// Cancel cuts an upload whose body is still on its way: the batch ends within
// a second however much of the body the link has yet to carry (here well over
// a minute's worth).
TEST_F(TransferBatchTest, CancelCutsAnUploadOnASlowLink)
{
    testsupport::ServerProcess slowSite;
    ASSERT_TRUE(slowSite.Start([](int port) {
        return std::vector<std::string>{"python3", "-c", kSlowLinkServer, std::to_string(port)};
    })) << slowSite.Output();
    const std::string path = local.File("recording.bin");
    ASSERT_TRUE(WriteBytes(path, std::string(16 * 1024 * 1024, 'r')));
    UrlTransfer client;
    const wxString url = wxString::Format("http://127.0.0.1:%d/room/nuploadfile.php", slowSite.Port());
    batch.AddFormUpload(client, url, wxString::FromUTF8(path));
    testsupport::ScriptedSitePrompts prompts;  // no question may come
    std::chrono::steady_clock::time_point cancelled;
    const TransferBatch::Outcome outcome = batch.Run([&](bool) {
        cancelled = std::chrono::steady_clock::now();
        return false;
    });
    const auto took = std::chrono::steady_clock::now() - cancelled;
    EXPECT_EQ(outcome, TransferBatch::kCancelled);
    EXPECT_LT(took, std::chrono::seconds(1))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms after the Cancel";
}

size_t OpenDescriptors()
{
    return size_t(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Started at once, transfers run while more are added. Each file that arrived
// waits under its hidden name, holding no descriptor, until Run reports it;
// a batch dropped without Run leaves nothing behind.
TEST_F(TransferBatchTest, StartedTransfersAreNamedOnlyByRun)
{
    constexpr int kFiles = 150;
    PlaceOnSite(kFiles);
    for (const bool run : {true, false}) {
        SCOPED_TRACE(run ? "run" : "dropped");
        fs::remove_all(local.File("got"));
        const size_t descriptors = OpenDescriptors();
        {
            TransferBatch started;
            started.Start();
            AddDownloads(kFiles, started);
            started.HandOver();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            while (WholeParts(kFiles) < kFiles && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_EQ(WholeParts(kFiles), kFiles) << "every file arrives before Run";
            for (int i = 0; i < kFiles; ++i) {
                ASSERT_FALSE(fs::exists(Got(i))) << "named before Run: " << i;
            }
            EXPECT_LT(OpenDescriptors(), descriptors + kFiles / 2) << "the arrived files hold their descriptors";
            if (run) {
                int fetched = 0;
                ASSERT_EQ(started.Run([&](bool finished) { return fetched += finished, true; }),
                          TransferBatch::kDone)
                    << started.GetErrorText().utf8_string();
                EXPECT_EQ(fetched, kFiles);
                for (int i = 0; i < kFiles; ++i) EXPECT_EQ(ReadBytes(Got(i)), Content(i)) << i;
            }
        }
        if (!run) {
            EXPECT_TRUE(fs::is_empty(local.File("got"))) << "a dropped batch leaves its files";
        }
    }
}

}  // namespace

// A site behind a password (Apache, basic authentication): the login set on
// the connection's client goes with its own requests and with every request
// of a batch, downloads and uploads alike; without it the site refuses both.
class LoginSiteTransferTest : public TransferBatchTest {
protected:
    void SetUp() override
    {
        testsupport::TestSiteOptions options = testsupport::ScriptsOnly(testsupport::WebServer::Apache);
        options.httpUser = "host";
        options.httpPassword = "s3cret pass";
        StartRoomSite(options);
    }
};

TEST_F(LoginSiteTransferTest, EveryRequestCarriesTheSitesLogin)
{
    constexpr int kFiles = 12;
    PlaceOnSite(kFiles);
    fs::create_directories(local.File("out"));
    ASSERT_TRUE(WriteBytes(local.File("out/up.bin"), "sent up"));
    const struct {
        const char* what;
        const char* password;  // the connection's login: user "host" and this
        bool accepted;
    } cases[] = {
        {"no login", nullptr, false},
        {"a wrong password", "guess", false},
        {"the site's login", "s3cret pass", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        connection.GetHttp().ClearLogin();
        if (c.password) connection.GetHttp().SetLogin("host", c.password);
        fs::remove_all(local.File("got"));
        fs::remove(site.Path("room/copy/up.bin"));

        // Another attempt cannot mend a refused login: no resume question.
        testsupport::ScriptedSitePrompts prompts;
        wxMemoryOutputStream single;
        EXPECT_EQ(connection.ScriptGet("copy/" + Name(1), &single, false), c.accepted) << "one request";

        AddDownloads(kFiles);
        EXPECT_EQ(batch.Run([](bool) { return true; }), c.accepted ? TransferBatch::kDone : TransferBatch::kFailed);
        if (c.accepted) {
            for (int i = 0; i < kFiles; ++i) EXPECT_EQ(ReadBytes(Got(i)), Content(i)) << i;
        } else {
            EXPECT_EQ(batch.GetFailedStatus(), 401);
            EXPECT_EQ(batch.GetFailedCause(), SiteFailureCause::LoginRefused);
            EXPECT_NE(batch.GetErrorMessage().utf8_string().find("copy/"), std::string::npos)
                << "the message names the file: " << batch.GetErrorMessage().utf8_string();
            EXPECT_NE(batch.GetErrorMessage().utf8_string().find("refused the login"), std::string::npos)
                << "and the cause: " << batch.GetErrorMessage().utf8_string();
            ExpectOnlyWholeFiles(kFiles);
        }

        batch.AddFormUpload(connection.GetHttp(), connection.ScriptUploadUrl("copy/up.bin", ""),
                            wxString::FromUTF8(local.File("out/up.bin")));
        EXPECT_EQ(batch.Run([](bool) { return true; }), c.accepted ? TransferBatch::kDone : TransferBatch::kFailed);
        EXPECT_EQ(fs::exists(site.Path("room/copy/up.bin")), c.accepted);
        EXPECT_TRUE(prompts.questions.empty());
    }
}
