/*
 * Checks the progress callback and the connection trace, each first on its own and then in a real
 * transfer. DefaultProgress is called by hand with a TransferProgress record and made-up byte
 * counts, while ScriptedSitePrompts collects whatever displays and questions get opened.
 * FormatTracePiece is fed single pieces of traffic by kind. The tests that use local servers put
 * their transfers between GlobalInit and GlobalCleanup, and read the result from the written file,
 * the program log or the log window.
 */
#include "TransferTestSupport.h"

#include "net/ConnectionTrace.h"
#include "net/UrlTransfer.h"
#include "support/FtpServer.h"
#include "support/ScriptedSitePrompts.h"
#include "util/Log.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/wfstream.h>

using namespace transfertest;

namespace {

TEST(DefaultProgress, MovesTheDisplay)
{
    // A step of 0 or more is shown as it is, even with range 0. With -1 the value is the
    // transferred share of the range: 50 of 200 bytes in a range of 100 gives 25. The upload
    // counts when the download total is 0, so 30 of 60 gives 50. Fractions are dropped: 1 of 3 in
    // a range of 10 is 3.33 and shows 3.
    const struct {
        const char* title;
        int step, range;
        double dlTotal, dlNow, ulTotal, ulNow;
        int shown;  // -1: untouched
    } cases[] = {
        {"fixed step", 7, 0, 100, 50, 0, 0, 7},
        {"share of the download", -1, 100, 200, 50, 0, 0, 25},
        {"share of the upload", -1, 100, 0, 0, 60, 30, 50},
        {"nothing known", -1, 100, 0, 0, 0, 0, 0},
        {"cut towards zero", -1, 10, 3, 1, 0, 0, 3},
        {"no range: nothing moves", -1, 0, 100, 50, 0, 0, -1},
    };
    testsupport::ScriptedSitePrompts prompts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        testsupport::RecordingProgress display;
        TransferProgress record(&display, c.step, c.range, 0, 0);
        EXPECT_EQ(DefaultProgress(&record, c.dlTotal, c.dlNow, c.ulTotal, c.ulNow), 0);
        EXPECT_EQ(display.values, c.shown < 0 ? std::vector<int>{} : std::vector<int>{c.shown});
        EXPECT_EQ(record.ownDisplay, nullptr);
    }
    // Start time 0 and delay 0 mean the delay was long over in every case, yet a record that was
    // given a display opens none of its own.
    EXPECT_TRUE(prompts.opened.empty());
    EXPECT_EQ(DefaultProgress(nullptr, 1, 1, 1, 1), 0);

    testsupport::RecordingProgress cancelled(100, 0);
    TransferProgress record(&cancelled, 3, 100, 0, 0);
    // libcurl aborts a transfer when its progress callback returns non-zero, so a cancelled
    // display has to come back as 1.
    EXPECT_EQ(DefaultProgress(&record, 0, 0, 0, 0), 1);
}

TEST(DefaultProgress, OpensItsOwnDisplayOnlyAfterTheDelay)
{
    testsupport::ScriptedSitePrompts prompts;
    {
        // The clock starts now, so the delay of 5 has not run out at the call and the record stays
        // without a display.
        TransferProgress record(nullptr, -1, 0, ProgressNow(), 5);
        EXPECT_EQ(DefaultProgress(&record, 0, 0, 0, 0), 0);
        EXPECT_EQ(record.display, nullptr);
    }
    EXPECT_TRUE(prompts.opened.empty());
    // Setting the start back by 10 puts the delay of 5 in the past without any waiting.
    TransferProgress record(nullptr, -1, 0, ProgressNow() - 10, 5);
    EXPECT_EQ(DefaultProgress(&record, 0, 0, 0, 0), 0);
    ASSERT_EQ(prompts.opened.size(), 1u);
    // The record owns the display it opened through ownDisplay; display merely points to the same
    // object.
    EXPECT_EQ(record.display, record.ownDisplay.get());
    // The record came with range 0. Opening its own display sets 100, without which the next call
    // could not turn 100 of 400 bytes into 25.
    EXPECT_EQ(record.range, 100);
    EXPECT_EQ(prompts.opened[0]->title, "Progress");
    EXPECT_EQ(prompts.opened[0]->opening, "Connecting...");
    EXPECT_EQ(DefaultProgress(&record, 0, 0, 400, 100), 0);
    // At least 1 at first: the transfer has begun.
    EXPECT_EQ(prompts.opened[0]->values, (std::vector<int>{1, 25}));
}

TEST(DefaultProgress, CancelStopsTheTransferAndLeavesNothingBehind)
{
    UrlTransfer::GlobalInit(kUserAgent);
    auto site = StartRecordingSite();
    ASSERT_TRUE(site);
    testsupport::TempDir dir;
    const std::string path = dir.File("movie.bin");
    testsupport::ProgramLogFile log;
    // No resume question may follow the user's own Cancel.
    testsupport::ScriptedSitePrompts prompts;
    prompts.cancelOpenedAfter = 0;
    {
        // The inner scope ends the transfer object and closes the stream before the file is read
        // back.
        wxFileOutputStream out(wxString::FromUTF8(path));
        UrlTransfer t;
        t.showDefaultProgress = true;
        // The display opens only after this delay, so the transfer has to outlast it; otherwise
        // there would be nothing to cancel.
        t.progressDelay = 1;
        EXPECT_FALSE(t.GetToStream(wxString::FromUTF8(site->Url("download.php?size=400000&stall=4")), &out, true));
        EXPECT_TRUE(t.WasCancelled());
        EXPECT_EQ(prompts.opened.size(), 1u);
    }
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_EQ(testsupport::ReadBytes(path), "");
    // A cancel by the user is not reported as a failure in the program log.
    EXPECT_EQ(log.Text(), "");
    UrlTransfer::GlobalCleanup();
}

TEST(ConnectionTrace, FormatsPiecesByKind)
{
    const std::string longText(300, 'x');
    // The limit of 254 bytes applies to the piece without its mark, so 300 bytes come out as 256
    // with the "::". A character split by the cut is dropped whole: 253 letters and a two-byte
    // character leave 253 bytes. Query masking runs from the question mark to the next space,
    // quote or bracket, and header names match in either case.
    const struct {
        const char* title;
        int kind;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"text", CURLINFO_TEXT, "Connected to 127.0.0.1", "::Connected to 127.0.0.1"},
        {"header in", CURLINFO_HEADER_IN, "HTTP/1.1 200 OK\r\n", ">>HTTP/1.1 200 OK\r\n"},
        {"header out", CURLINFO_HEADER_OUT, "GET / HTTP/1.1\r\n", "<<GET / HTTP/1.1\r\n"},
        {"data in", CURLINFO_DATA_IN, "body bytes", "-> ..."},
        {"data out", CURLINFO_DATA_OUT, "body bytes", "<- ..."},
        {"other kinds unmarked", CURLINFO_SSL_DATA_IN, "abc", "abc"},
        {"cut to 254 bytes", CURLINFO_TEXT, longText, "::" + longText.substr(0, 254)},
        {"HTTP login masked", CURLINFO_HEADER_OUT,
         "GET / HTTP/1.1\r\nHost: a\r\nAuthorization: Basic aG9zdDpwdw==\r\nAccept: */*\r\n\r\n",
         "<<GET / HTTP/1.1\r\nHost: a\r\nAuthorization: ****\r\nAccept: */*\r\n\r\n"},
        {"proxy login masked", CURLINFO_HEADER_OUT, "proxy-authorization: Basic eDp5\r\n",
         "<<proxy-authorization: ****\r\n"},
        {"FTP password masked", CURLINFO_HEADER_OUT, "PASS s3cret\r\n", "<<PASS ****\r\n"},
        {"masked before the cut", CURLINFO_HEADER_OUT, std::string(240, 'h') + "\r\nAuthorization: Basic QUJDREVGR0g=\r\n",
         "<<" + (std::string(240, 'h') + "\r\nAuthorization: ****\r\n").substr(0, 254)},
        {"request query masked", CURLINFO_HEADER_OUT,
         "GET /s/nscript20310.php?s=nftp&cmd=rmfile&arg1=a.xml&id=h&code=Site-Code-3 HTTP/1.1\r\nHost: a\r\n",
         "<<GET /s/nscript20310.php?**** HTTP/1.1\r\nHost: a\r\n"},
        {"proxy request query masked", CURLINFO_HEADER_OUT,
         "GET http://a/nftp.php?&cmd=sendhost&arg1=nh7.php&arg2=New-Code HTTP/1.1\r\n",
         "<<GET http://a/nftp.php?**** HTTP/1.1\r\n"},
        {"queries in libcurl's own messages masked", CURLINFO_TEXT,
         "h2h3 [:path: /nftp.php?&code=x1] then 'http://a/b?code=x2' and /c?d",
         "::h2h3 [:path: /nftp.php?****] then 'http://a/b?****' and /c?****"},
        {"a question mark outside an address kept", CURLINFO_TEXT, "Trying? 127.0.0.1:80 /a?", "::Trying? 127.0.0.1:80 /a?****"},
        {"UTF-8 cut inside a character", CURLINFO_TEXT, std::string(253, 'a') + "\xc3\xbc", "::" + std::string(253, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The size goes along because libcurl hands over trace data without a terminating zero.
        EXPECT_EQ(FormatTracePiece(c.kind, c.bytes.data(), c.bytes.size()).utf8_string(), c.text);
    }
}

// Returns the content of the first text control directly inside a window labelled "Connection
// Logs", or an empty string if there is none.
std::string ConnectionLogText()
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (window->GetLabel() != "Connection Logs")
            continue;
        for (wxWindow* child : window->GetChildren()) {
            if (auto* text = dynamic_cast<wxTextCtrl*>(child))
                return text->GetValue().utf8_string();
        }
    }
    return {};
}

TEST(ConnectionTrace, LogWindowShowsTheProtocolButNoPassword)
{
    UrlTransfer::GlobalInit(kUserAgent);
    auto site = StartRecordingSite();
    ASSERT_TRUE(site);
    testsupport::FtpServer ftp({}, "tracer", "ftp-Secret-9");
    ASSERT_TRUE(ftp.Start());

    UrlTransfer::SetConnectionLog(true);
    UrlTransfer http;
    http.SetLogin("host", "web-Secret-7");
    EXPECT_TRUE(http.Get(wxString::FromUTF8(site->Url("record.php?cmd=mkdir&id=host&code=site-Code-5")), false));
    UrlTransfer ftpClient;
    ftpClient.SetLogin("tracer", "ftp-Secret-9");
    wxString home;
    EXPECT_TRUE(ftpClient.FtpGetHomeDir(wxString::FromUTF8(ftp.Url()), home));
    UrlTransfer::SetConnectionLog(false);
    // Pending events are handled first, so that the window is read in its final state.
    testsupport::RunPendingEvents();

    const std::string text = ConnectionLogText();
    // The code makes the request a POST that carries it in the body.
    EXPECT_NE(text.find("<<POST /record.php?**** HTTP/1.1"), std::string::npos) << text;
    EXPECT_NE(text.find(">>HTTP/1.1 200 OK"), std::string::npos);
    EXPECT_NE(text.find("<<USER tracer"), std::string::npos);
    EXPECT_NE(text.find("<<PASS ****"), std::string::npos);
    EXPECT_NE(text.find("-> ..."), std::string::npos);
    // These checks would also pass on an empty log, so they mean something only together with the
    // finds above. Bodies appear in the trace just as "-> ..." or "<- ...", which keeps the posted
    // site code out.
    for (const char* secret : {"web-Secret-7", "d2OnGAKqN2YwlH39", "ftp-Secret-9", "site-Code-5"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    // Switching the log off leaves the window and its text in place, as the reading above needs,
    // so the window is closed separately.
    CloseConnectionLog();
    UrlTransfer::GlobalCleanup();
}

}  // namespace
