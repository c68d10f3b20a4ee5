/*
 * Runs the FTP calls of UrlTransfer against live servers and checks the outcome on the server's
 * own disk instead of asking the client. Most tests share one server, started once for the suite,
 * and take a logged-in object from Client(); Url() and Home() name the same file as the client and
 * as the disk see it. The server's folder is not emptied between tests, so they keep to different
 * names. The resume test stands apart, with its own server process for each round.
 */
#include "TransferTestSupport.h"

#include "net/UrlTransfer.h"
#include "support/FtpServer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/wfstream.h>

using namespace transfertest;
using testsupport::FileExists;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

class FtpTransfer : public ::testing::Test {
protected:
    // GlobalInit comes before any transfer. If the server does not start, the pointer goes back to
    // null, which SetUp then reports.
    static void SetUpTestSuite()
    {
        UrlTransfer::GlobalInit(kUserAgent);
        server = new testsupport::FtpServer;
        if (!server->Start()) {
            delete server;
            server = nullptr;
        }
    }
    // Works after a failed start too, as deleting a null pointer does nothing.
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
        UrlTransfer::GlobalCleanup();
    }
    // A fatal failure here makes GoogleTest skip the test's body, so no test uses a null server.
    void SetUp() override { ASSERT_TRUE(server) << "pyftpdlib did not start"; }

    // Takes the path escaped, as in "up%20load.bin", while Home takes the plain name "up
    // load.bin".
    static wxString Url(const std::string& path = {}) { return wxString::FromUTF8(server->Url(path)); }
    static std::string Home(const std::string& path) { return server->Home() + "/" + path; }
    // A client logged in as the server's user, in passive or active mode.
    static std::unique_ptr<UrlTransfer> Client(bool passive = true)
    {
        auto t = std::make_unique<UrlTransfer>();
        t->SetLogin(wxString::FromUTF8(server->User()), wxString::FromUTF8(server->Password()));
        t->passiveFtp = passive;
        return t;
    }

    static testsupport::FtpServer* server;
};

testsupport::FtpServer* FtpTransfer::server = nullptr;

TEST_F(FtpTransfer, LoginGivesTheHomeFolder)
{
    auto t = Client();
    wxString folder;
    ASSERT_TRUE(t->FtpGetHomeDir(Url(), folder));
    EXPECT_EQ(folder, "/");

    // Created after the good login, so the log holds only what the refused one writes.
    testsupport::ProgramLogFile log;
    UrlTransfer wrong;
    wrong.SetLogin(wxString::FromUTF8(server->User()), "wrong-password");
    // A call that fails must not touch the caller's text.
    folder = "unchanged";
    EXPECT_FALSE(wrong.FtpGetHomeDir(Url(), folder));
    EXPECT_EQ(wrong.GetLastCode(), CURLE_LOGIN_DENIED);
    EXPECT_EQ(folder, "unchanged");
    EXPECT_EQ(log.Text().find("wrong-password"), std::string::npos);
}

TEST_F(FtpTransfer, UploadsCreateMissingFoldersInBothModes)
{
    const std::string data = Pattern(300000);
    // Each mode gets a top folder of its own, so the second round also has to create all its
    // folders.
    for (bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        // The client escapes nothing: the caller's url is sent as given.
        const std::string folder = passive ? "p" : "a";
        auto t = Client(passive);
        ASSERT_TRUE(t->FtpUploadData(Url(folder + "/deep%20er/up%20load.bin"), data.data(), data.size(), false))
            << t->GetErrorText();
        // Compared inside EXPECT_TRUE, so that a mismatch does not print 300000 bytes.
        EXPECT_TRUE(ReadBytes(Home(folder + "/deep er/up load.bin")) == data);
    }

    testsupport::TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("local.txt"), "from a stream"));
    wxFileInputStream input(wxString::FromUTF8(dir.File("local.txt")));
    ASSERT_TRUE(Client()->FtpUploadFile(Url("s/local.txt"), input, false));
    EXPECT_EQ(ReadBytes(Home("s/local.txt")), "from a stream");

    auto t = Client();
    // With nothing to send, the file must still be created.
    ASSERT_TRUE(t->FtpUploadData(Url("empty.bin"), "", 0, false));
    EXPECT_TRUE(FileExists(Home("empty.bin")));
}

// A stream that announces more than it holds: its reads end early, as a file
// cut short while it is being sent.
class ShortStream : public wxInputStream {
public:
    explicit ShortStream(size_t holds) : holds_(holds) {}
    // Announces four times what it holds: 400000 bytes for the 100000 used below.
    wxFileOffset GetLength() const override { return wxFileOffset(holds_ * 4); }

protected:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        // at_ grows by n only and so never passes holds_; the subtraction cannot wrap around.
        const size_t n = std::min(size, holds_ - at_);
        std::memset(buffer, 'x', n);
        at_ += n;
        // The end is reported only by a read that gives nothing. A last, partly filled read still
        // counts as good, so its bytes are not lost.
        if (n == 0)
            m_lasterror = wxSTREAM_EOF;
        return n;
    }
    wxFileOffset OnSysTell() const override { return wxFileOffset(at_); }

private:
    size_t holds_;
    size_t at_ = 0;
};

// A file is sent as it is read: the upload does not hold the file in memory.
TEST_F(FtpTransfer, FileUploadStreamsFromTheFile)
{
    testsupport::TempDir dir;
    const std::string local = dir.File("big.bin");
    const size_t size = 64u * 1024 * 1024;
    {
        // The block closes the file, which puts all of it on disk before it is opened for reading.
        std::ofstream out(local, std::ios::binary);
        const std::string block = Pattern(1024 * 1024);
        for (size_t written = 0; written < size; written += block.size())
            out.write(block.data(), std::streamsize(block.size()));
    }
    auto t = Client();
    wxFileInputStream input(wxString::FromUTF8(local));
    ASSERT_TRUE(input.IsOk());
    // Has to come before the upload: VmHWM is a high-water mark, and a peak left by an earlier
    // test would count as growth.
    ASSERT_TRUE(testsupport::ResetPeakMemory());
    const long before = testsupport::ProcessMemoryKb("VmRSS:");
    ASSERT_TRUE(t->FtpUploadFile(Url("big/big.bin"), input, false)) << t->GetErrorText();
    const long growth = testsupport::ProcessMemoryKb("VmHWM:") - before;
    // The limit is 8 MB for a 64 MB file, so a client that held the whole file would go far beyond
    // it.
    EXPECT_LT(growth, 8 * 1024) << "KB of peak growth for a " << size / 1024 / 1024 << " MB upload";
    ASSERT_EQ(std::filesystem::file_size(Home("big/big.bin")), size);
    // Loads both files into memory, so it has to follow the measurement.
    EXPECT_TRUE(ReadBytes(Home("big/big.bin")) == ReadBytes(local));
}

// A stream read from its position; a Cancel stops the upload as a cancel, and
// a stream that ends before its announced length fails as a read error that
// the log names.
TEST_F(FtpTransfer, StreamUploadEndsOnCancelAndOnAShortStream)
{
    testsupport::TempDir dir;
    const std::string data = Pattern(4 * 1024 * 1024);
    ASSERT_TRUE(WriteBytes(dir.File("part.bin"), data));
    {
        wxFileInputStream input(wxString::FromUTF8(dir.File("part.bin")));
        // The upload starts where the stream stands, so the server gets the bytes from 1000 on and
        // the file is 1000 bytes shorter.
        input.SeekI(1000);
        ASSERT_TRUE(Client()->FtpUploadFile(Url("tail.bin"), input, false));
        EXPECT_TRUE(ReadBytes(Home("tail.bin")) == data.substr(1000));
    }
    {
        wxFileInputStream input(wxString::FromUTF8(dir.File("part.bin")));
        auto t = Client();
        // A result other than 0 cancels. It comes once more than 1000000 of the 4194304 bytes are
        // sent, so the upload is under way by then.
        t->SetProgressCallback([](void*, double, double, double, double uploadDone) { return uploadDone > 1e6 ? 1 : 0; },
                               nullptr);
        EXPECT_FALSE(t->FtpUploadFile(Url("cancelled.bin"), input, false));
        EXPECT_TRUE(t->WasCancelled());
    }
    testsupport::ProgramLogFile log;
    ShortStream input(100000);
    auto t = Client();
    EXPECT_FALSE(t->FtpUploadFile(Url("short.bin"), input, false));
    EXPECT_FALSE(t->WasCancelled());
    EXPECT_EQ(t->GetLastCode(), CURLE_READ_ERROR);
    EXPECT_NE(log.Text().find("Couldn't read the file to upload"), std::string::npos) << log.Text();
}

TEST_F(FtpTransfer, CommandsChangeTheServerFolder)
{
    auto t = Client();
    // The address only says where to log in; the folder to act on is a path on the server.
    ASSERT_TRUE(t->FtpMakeDir(Url(), "/made"));
    EXPECT_TRUE(std::filesystem::is_directory(Home("made")));
    EXPECT_FALSE(t->FtpMakeDir(Url(), "/made"));  // exists already
    // This is libcurl's code for a command, sent apart from a transfer, that the server refused.
    EXPECT_EQ(t->GetLastCode(), CURLE_QUOTE_ERROR);

    ASSERT_TRUE(WriteBytes(Home("made/file.txt"), "x"));
    ASSERT_TRUE(t->FtpChmod(Url(), "/made/file.txt", "604"));
    struct stat st {};
    ASSERT_EQ(stat(Home("made/file.txt").c_str(), &st), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0604u);

    ASSERT_TRUE(t->FtpDelete(Url(), "/made/file.txt"));
    EXPECT_FALSE(FileExists(Home("made/file.txt")));
    ASSERT_TRUE(t->FtpRemoveDir(Url(), "/made"));
    EXPECT_FALSE(FileExists(Home("made")));
    EXPECT_FALSE(t->FtpDelete(Url(), "/made/file.txt"));

    // A line break would smuggle in a second command.
    ASSERT_TRUE(WriteBytes(Home("keep.txt"), "x"));
    EXPECT_FALSE(t->FtpMakeDir(Url(), "new\r\nDELE /keep.txt"));
    // The result alone would not tell whether the second command ran; the surviving file does.
    EXPECT_TRUE(FileExists(Home("keep.txt")));
}

// MKD of a folder that may already be there: its 550 is an expected answer,
// logged as information; unexpected, the same refusal is an error.
TEST_F(FtpTransfer, ExpectedRefusalIsLoggedAsInformation)
{
    auto t = Client();
    // Has to succeed, so that both rounds below meet a folder that exists.
    ASSERT_TRUE(t->FtpMakeDir(Url(), "/there"));
    for (bool expected : {true, false}) {
        SCOPED_TRACE(expected);
        testsupport::ProgramLogFile log;
        if (expected) {
            // Works for as long as it lives, so it ends with this block and leaves the second
            // round without it.
            ExpectedRefusal refusal(*t);
            EXPECT_FALSE(t->FtpMakeDir(Url(), "/there"));
        } else {
            EXPECT_FALSE(t->FtpMakeDir(Url(), "/there"));
        }
        const std::string text = log.Text();
        // The two checks mirror each other: an expected refusal gives the "answered 550" line and
        // no error, an unexpected one the reverse.
        EXPECT_EQ(text.find("answered 550") != std::string::npos, expected) << text;
        EXPECT_EQ(text.find("\nError=") != std::string::npos, !expected) << text;
    }
    // A refused login is no expected answer, even during a probe.
    testsupport::ProgramLogFile log;
    UrlTransfer stranger;
    stranger.SetLogin("nobody", "wrong");
    ExpectedRefusal refusal(stranger);
    EXPECT_FALSE(stranger.FtpMakeDir(Url(), "/other"));
    EXPECT_NE(log.Text().find("\nError="), std::string::npos) << log.Text();
}

TEST_F(FtpTransfer, ListingsGiveEntriesInBothModes)
{
    std::filesystem::create_directories(Home("list/Meeting Files"));
    ASSERT_TRUE(WriteBytes(Home("list/catalog.txt"), "12345"));
    ASSERT_TRUE(WriteBytes(Home("list/two  blanks.xml"), "ab"));
    for (bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        auto t = Client(passive);
        wxArrayString entries;
        // Shows that the listing is added to the entries already in the array.
        entries.Add("kept");
        ASSERT_TRUE(t->FtpListDir(Url("list"), entries, true));
        // The order of a listing is up to the server, so it is sorted first. Capitals sort before
        // small letters, which puts "Meeting Files/" at the front and "kept" in the middle.
        entries.Sort();
        const wxArrayString expected = [] {
            wxArrayString e;
            for (const char* s : {"Meeting Files/", "catalog.txt 5", "kept", "two  blanks.xml 2"})
                e.Add(s);
            return e;
        }();
        EXPECT_EQ(entries, expected);
    }

    const struct {
        const char* name;
        // Decides whether "CATALOG.TXT" finds "catalog.txt"; by default names must match exactly.
        bool ignoreCase;
        bool found;
    } cases[] = {
        {"", false, true},              // the folder can be listed
        {"catalog.txt", false, true},
        {"CATALOG.TXT", false, false},
        {"CATALOG.TXT", true, true},
        {"Meeting Files", false, true},
        {"Meeting Files/", false, true},
        {"log", false, false},          // part of a name is not a name
        {"missing.txt", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Client()->FtpExists(Url("list"), c.name, c.ignoreCase), c.found);
    }
    // A missing folder is an answer: one information line, no error.
    testsupport::ProgramLogFile log;
    auto t = Client();
    EXPECT_FALSE(t->FtpExists(Url("no-such-folder"), "", false));
    // FtpExists has to put the flag back after its probe, or later failures of this object would
    // be logged as mere information.
    EXPECT_FALSE(t->refusalExpected);
    EXPECT_NE(log.Text().find("no-such-folder/ answered 550, as it may"), std::string::npos) << log.Text();
    EXPECT_EQ(log.Text().find("Error="), std::string::npos) << log.Text();
}

TEST_F(FtpTransfer, NeverGoesThroughTheProxy)
{
    ProxySettings proxy;
    proxy.type = 1;
    proxy.host = "127.0.0.1";
    proxy.port = std::to_string(testsupport::FreeLoopbackPort());  // nothing listens there
    UrlTransfer::SetProxy(proxy);
    wxString folder;
    // The result is kept and checked only after the proxy is reset. The setting is shared by all
    // transfers, so it must not outlast this test.
    const bool ok = Client()->FtpGetHomeDir(Url(), folder);
    UrlTransfer::SetProxy(ProxySettings());
    EXPECT_TRUE(ok);
}

// The first attempt fails half-way through the upload; the one after the
// prompt must carry the whole block from its first byte, from memory and
// from a file alike.
TEST(FtpResume, ResumedUploadSendsTheWholeBlockAgain)
{
    ASSERT_TRUE(testsupport::FtpServer::Available());
    // This test does not use the fixture, so it sets up and cleans up the library itself.
    UrlTransfer::GlobalInit(kUserAgent);
    testsupport::TempDir home, local;
    const std::string data = Pattern(8 * 1024 * 1024);
    ASSERT_TRUE(WriteBytes(local.File("movie.bin"), data));
    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "memory");
        // Each round has a new port and a new server process, so nothing the server remembers
        // carries over from memory to file.
        const int port = testsupport::FreeLoopbackPort();
        testsupport::ChildProcess server;
        const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
        ASSERT_TRUE(server.Start({python, testsupport::SourceDir() + "/tests/net/slow_first_ftpd.py",
                                  std::to_string(port), home.Path(), "tester", "pw"}));
        // The process may run before it listens; connecting too soon would fail for the wrong
        // reason.
        ASSERT_TRUE(testsupport::WaitForPort(port));

        UrlTransfer t;
        t.SetLogin("tester", "pw");
        // Two seconds are too few for the slowed first attempt. The answer to the prompt raises
        // the limit to 60, so the second one can finish.
        TotalTimeout timeout(2);
        bool ok = false;
        const wxString url = wxString::Format("ftp://127.0.0.1:%d/up/movie.bin", port);
        {
            ResumeAnswer answer(true, [] { UrlTransfer::SetTotalTimeout(60); });
            wxFileInputStream input(wxString::FromUTF8(local.File("movie.bin")));
            ok = fromFile ? t.FtpUploadFile(url, input, true) : t.FtpUploadData(url, data.data(), data.size(), true);
        }
        ASSERT_TRUE(ok) << t.GetErrorText();
        EXPECT_TRUE(ReadBytes(home.File("up/movie.bin")) == data);
        // Without this the second round could pass on the file the first one left.
        std::filesystem::remove(home.File("up/movie.bin"));
    }
    UrlTransfer::GlobalCleanup();
}

}  // namespace
