/*
 * Drives the HTTP calls of UrlTransfer and checks what reached the server as much as what came
 * back. Most tests send to a script of a shared test site and then ask Recorded for the method,
 * query, headers or body of request n; a test that needs the numbers to start at 1 again calls
 * ResetRecords. Delays and error statuses are asked for in the query, and TotalTimeout turns a
 * delay into a failed attempt. Two tests need no server: one runs TakeSecretFields on plain text,
 * the other takes its replies from a ReplySource.
 */
#include "TransferTestSupport.h"

#include "net/RequestSecrets.h"
#include "net/UrlTransfer.h"

#include "support/ServerProcess.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/mstream.h>
#include <wx/timer.h>
#include <wx/wfstream.h>

using namespace transfertest;
using testsupport::ReadBytes;
namespace fs = std::filesystem;

namespace {

// Initialised before main runs, so the GUI environment is registered by the time GoogleTest
// starts; the window and timer tests depend on it.
auto* const gui = testsupport::AddWxGuiEnvironment();

class HttpTransfer : public RecordingSiteTest {
protected:
    static wxString Url(const std::string& path) { return wxString::FromUTF8(site->Url(path)); }
    // Copies by count, as a reply may contain zero bytes. No data at all also gives an empty
    // string, so the two cases look alike here.
    static std::string Body(const UrlTransfer& t)
    {
        size_t count = 0;
        const char* data = t.GetResponseData(count);
        return data ? std::string(data, count) : std::string();
    }

};

TEST_F(HttpTransfer, GetSendsQueryAgentAndLoginAndKeepsTheReply)
{
    UrlTransfer t;
    // The colon in the password is deliberate: Basic authentication joins user and password with a
    // colon, and only the first one separates them.
    t.SetLogin("host", "pa:ss");
    t.SetLogin("", "");  // two empty texts keep the login
    ASSERT_TRUE(t.Get(Url("record.php?reply=Hello%20there&x=%C3%BC"), false));
    EXPECT_EQ(Body(t), "Hello there");
    EXPECT_EQ(t.GetResponseCode(), 200);
    EXPECT_EQ(t.GetLastCode(), 0);
    EXPECT_EQ(Recorded(*site, 1, "method"), "GET");
    // The escapes must arrive as they were written, neither decoded nor escaped a second time.
    EXPECT_EQ(Recorded(*site, 1, "query"), "reply=Hello%20there&x=%C3%BC");
    const std::string headers = Recorded(*site, 1, "headers");
    EXPECT_NE(headers.find(std::string("User-Agent: ") + kUserAgent + "\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("Accept: */*\n"), std::string::npos);
    // The text is "host:pa:ss" in Base64, so it also proves that the second SetLogin changed
    // nothing.
    EXPECT_NE(headers.find("Authorization: Basic aG9zdDpwYTpzcw==\n"), std::string::npos) << headers;
}

// A web server that keeps connections open (HTTP/1.1, as a host's server
// does) and answers every request with the port its connection came from.
const char kKeepAliveServer[] = R"(
import http.server, sys
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def reply(self):
        length = int(self.headers.get('Content-Length') or 0)
        if length:
            self.rfile.read(length)
        body = str(self.client_address[1]).encode()
        self.send_response(200)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    do_GET = reply
    do_POST = reply
    def log_message(self, *args):
        pass
http.server.ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), Handler).serve_forever()
)";

// A sequence of requests of one object, of every kind, goes over one
// connection where the server keeps it; another object has its own.
TEST_F(HttpTransfer, OneObjectKeepsItsConnectionAcrossRequests)
{
    testsupport::ServerProcess server;
    ASSERT_TRUE(server.Start([](int port) {
        // After -c, Python puts the following arguments from sys.argv[1] on, which is where the
        // script looks for its port.
        return std::vector<std::string>{"python3", "-c", kKeepAliveServer, std::to_string(port)};
    })) << server.Output();
    const wxString url = wxString::Format("http://127.0.0.1:%d/site/nscript.php?s=nftp", server.Port());
    UrlTransfer t;
    // Each reply is the client's port, and a set keeps equal ones once. Five requests over one
    // connection therefore leave a single element.
    std::set<std::string> ports;
    // The requests send sizeof data, 11 bytes: the ten characters and the closing zero.
    const char data[] = "event body";
    wxMemoryOutputStream sink;
    const std::function<bool()> requests[] = {
        [&] { return t.Get(url, false); },
        [&] { return t.Post(url, data, sizeof data, false, false); },
        [&] { return t.PostData(url, data, sizeof data, false); },
        [&] { return t.GetToStream(url, &sink, false); },
        [&] { return t.Get(url + "&again", false); },
    };
    for (const auto& request : requests) {
        ASSERT_TRUE(request()) << t.GetErrorText().utf8_string();
        // The streamed reply goes to sink and not into the object, so an empty body is passed over
        // here and the port is taken from sink after the loop.
        if (!Body(t).empty()) ports.insert(Body(t));
    }
    ports.insert(std::string(static_cast<const char*>(sink.GetOutputStreamBuffer()->GetBufferStart()),
                             sink.GetSize()));
    EXPECT_EQ(ports.size(), 1u);
    UrlTransfer other;
    // Sent while t still exists. A connection that t keeps open holds its port, so the new one
    // must come from another.
    ASSERT_TRUE(other.Get(url, false));
    EXPECT_EQ(ports.count(Body(other)), 0u) << "the server tells connections apart";
}

TEST_F(HttpTransfer, ErrorStatusesFailAndAreLoggedWithoutTheQuery)
{
    for (int status : {401, 403, 404, 500}) {
        SCOPED_TRACE(status);
        // A new log for each status, so that a line from the round before cannot satisfy the
        // checks.
        testsupport::ProgramLogFile log;
        UrlTransfer t;
        const std::string path = "record.php?status=" + std::to_string(status) + "&code=secret123";
        EXPECT_FALSE(t.Get(Url(path), false));
        // libcurl gives this one code for all four statuses; the status itself is still available
        // from GetResponseCode.
        EXPECT_EQ(t.GetLastCode(), CURLE_HTTP_RETURNED_ERROR);
        EXPECT_EQ(t.GetResponseCode(), status);
        const std::string text = log.Text();
        // The address is logged up to the question mark, directly followed by the error line, so
        // nothing of the query can stand between them.
        EXPECT_NE(text.find(site->Url("record.php") + "\nError="), std::string::npos) << text;
        EXPECT_NE(text.find("HTTP/1.1 " + std::to_string(status)), std::string::npos) << text;
        EXPECT_EQ(text.find("secret123"), std::string::npos) << text;
    }
    testsupport::ProgramLogFile log;
    UrlTransfer quiet;
    // Turns off the log only: the call must still return false.
    quiet.logErrors = false;
    EXPECT_FALSE(quiet.Get(Url("record.php?status=500"), false));
    EXPECT_EQ(log.Text(), "");
}

// A probe's 404 is an answer, not a fault: one information line. Every other
// failure of the same transfer stays an error.
TEST_F(HttpTransfer, ExpectedRefusalIsLoggedAsInformation)
{
    const struct {
        const char* path;
        bool information;
    } cases[] = {
        {"record.php?status=404&code=secret123", true},
        {"record.php?status=500", false},
        {"record.php?status=403", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        testsupport::ProgramLogFile log;
        UrlTransfer t;
        {
            // Set for all three rows, though only the 404 may profit from it; 403 and 500 must be
            // logged as errors in spite of it.
            ExpectedRefusal expected(t);
            EXPECT_FALSE(t.Get(Url(c.path), false));
        }
        // The guard is gone with its block, and the flag must be back to false for the object's
        // next request.
        EXPECT_FALSE(t.refusalExpected);
        const std::string text = log.Text();
        if (c.information) {
            EXPECT_NE(text.find("Info: " + site->Url("record.php") + " answered 404"), std::string::npos) << text;
            EXPECT_EQ(text.find("secret123"), std::string::npos) << text;
            EXPECT_EQ(text.find("\nError="), std::string::npos) << text;
        } else {
            EXPECT_NE(text.find("\nError="), std::string::npos) << text;
            EXPECT_EQ(text.find("Info: "), std::string::npos) << text;
        }
    }
}

// A request that waits on a slow server leaves the windows painting: the
// server answers only once the window, made to need painting as the request
// starts, was painted.
TEST_F(HttpTransfer, WindowsPaintWhileARequestWaits)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "painted while waiting");
    const std::string flag = site->DocRoot() + "/records/painted";
    // Keeps paints from before the request, such as the first one after Show, from writing the
    // file the server waits for.
    bool waiting = false;
    frame->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
        // wxWidgets wants this object created in a paint handler even when nothing is drawn;
        // otherwise the area may count as still unpainted and the event come again.
        wxPaintDC dc(frame);
        if (waiting) testsupport::WriteBytes(flag, "yes");
    });
    frame->Show();
    // Lets the first paint happen now, while waiting is still false.
    wxTheApp->Yield();
    // The paint handler writes into this folder, so it has to exist before the request starts.
    fs::create_directories(site->DocRoot() + "/records");
    waiting = true;
    // Only marks the window as needing a paint. The handler runs later, when events are handled
    // inside Get.
    frame->Refresh();
    UrlTransfer t;
    {
        // In the program a request starts from an event: the GUI's loop runs.
        wxGUIEventLoop loop;
        wxEventLoopActivator running(&loop);
        EXPECT_TRUE(t.Get(Url("waitpaint.php"), false)) << t.GetErrorText();
    }
    waiting = false;
    EXPECT_EQ(Body(t), "painted");
    // A top-level window is not deleted at once. Yield handles what is pending while the variables
    // the handler refers to still exist.
    frame->Destroy();
    wxTheApp->Yield();
}

// A timer that comes due while a request holds the window's thread never
// runs its handler inside it, whether the request only lets the windows paint
// or a progress display lets everything run: its own request on the same
// object follows, and both succeed in their order.
TEST_F(HttpTransfer, ATimerDueDuringARequestRunsAfterIt)
{
    const struct {
        const char* name;
        ProgressFunction progress;
    } cases[] = {
        {"windows painted", nullptr},
        {"a display that yields everything",
         [](void*, double, double, double, double) {
             // With true, a Yield within another Yield is quietly skipped and not reported as an
             // error. The 0 returned lets the transfer go on.
             wxTheApp->Yield(true);
             return 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes the first request of each case number 1, which the count and the number 2 below
        // rely on.
        ResetRecords(*site);
        UrlTransfer t;
        std::vector<std::string> order;
        // Declared after t and order, so it is destroyed before them and its handler cannot run on
        // objects that are gone.
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            // Uses the same object as the request in progress. Run inside that request, it would
            // put its entry first and disturb the other's reply.
            order.push_back(t.Get(Url("record.php?reply=second"), false) ? "second " + Body(t)
                                                                          : "second failed: " + t.GetErrorText().utf8_string());
        });
        wxGUIEventLoop loop;
        wxEventLoopActivator running(&loop);
        // The first request takes a second on the server: the timer comes
        // due while it waits.
        timer.StartOnce(1);
        // The first case sets no callback, so there the client itself has to keep the windows
        // painted.
        if (c.progress) t.SetProgressCallback(c.progress, nullptr);
        order.push_back(t.Get(Url("record.php?sleep=1&reply=first"), false) ? "first " + Body(t)
                                                                            : "first failed: " + t.GetErrorText().utf8_string());
        // Gives a timer event that was held back its turn, as the program's own loop would.
        wxTheApp->ProcessPendingEvents();
        // Each entry is a label and the reply's text, so "second second" shows both the order and
        // that the body belongs to the right request.
        EXPECT_EQ(order, (std::vector<std::string>{"first first", "second second"}));
        EXPECT_EQ(RecordedCount(*site), 2);
        EXPECT_EQ(Recorded(*site, 2, "query"), "reply=second");
    }
}

TEST_F(HttpTransfer, ResponseCodeIsZeroBeforeAnyRequest)
{
    UrlTransfer t;
    EXPECT_EQ(t.GetResponseCode(), 0);
    EXPECT_EQ(t.GetResponseHeaders(), "");
    // Starts at 1, so that the 0 checked below must have been set by the call.
    size_t count = 1;
    EXPECT_EQ(t.GetResponseData(count), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(HttpTransfer, PostsSendTheBodyByteExact)
{
    // The length 6 is given because the added text begins with a zero byte, which would otherwise
    // end it at once. A body cut at a zero, or with changed line ends, would not compare equal.
    const std::string data = Pattern(70000) + std::string("\0\r\n--x", 6);
    struct Case {
        const char* title;
        std::function<bool(UrlTransfer&)> post;
        std::string contentType;
    };
    const wxString url = Url("record.php");
    const Case cases[] = {
        {"text", [&](UrlTransfer& t) { return t.Post(url, data.data(), data.size(), true, false); }, "text/plain"},
        {"binary", [&](UrlTransfer& t) { return t.Post(url, data.data(), data.size(), false, false); },
         "application/octet-stream"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        UrlTransfer t;
        ASSERT_TRUE(c.post(t));
        // Every post adds one record, so n counts along with the server.
        ++n;
        EXPECT_EQ(Recorded(*site, n, "method"), "POST");
        EXPECT_EQ(Recorded(*site, n, "body"), data);
        EXPECT_NE(Recorded(*site, n, "headers").find("Content-Type: " + c.contentType + "\n"), std::string::npos);
    }
}

TEST_F(HttpTransfer, FormPostsSendOneUserfilePart)
{
    testsupport::TempDir dir;
    const std::string fileData = Pattern(100000);
    const std::string path = dir.File("Slide 1.jpg");
    ASSERT_TRUE(testsupport::WriteBytes(path, fileData));
    // Blocks up to 1 MB go as one buffer, larger ones in MIME parts; the
    // lines inside look like boundaries.
    const std::string boundaryLike = "\r\n------------------------0123456789abcdef--\r\n";
    const std::string blockData = std::string("\0\xff\r\n", 4) + Pattern(5000) + boundaryLike;
    // Exactly 1048576 bytes, the largest block that goes as one buffer: the two boundary-like
    // texts and a pattern that fills the space between them. One more byte, as in parts, takes the
    // other way.
    const std::string oneBuffer = boundaryLike + Pattern(1024 * 1024 - 2 * boundaryLike.size()) + boundaryLike;
    const std::string parts = oneBuffer + "x";

    UrlTransfer t;
    ASSERT_TRUE(t.PostFile(Url("record.php?dir=a"), wxString::FromUTF8(path), false));
    ASSERT_TRUE(t.PostData(Url("record.php?dir=b"), blockData.data(), blockData.size(), false));
    ASSERT_TRUE(t.PostData(Url("record.php?dir=c"), oneBuffer.data(), oneBuffer.size(), false));
    ASSERT_TRUE(t.PostData(Url("record.php?dir=d"), parts.data(), parts.size(), false));

    const struct {
        int n;
        const char* fileName;
        // A reference, to avoid copying the large blocks; the strings outlive the table.
        const std::string& content;
    } expected[] = {{1, "Slide 1.jpg", fileData}, {2, "temp.tmp", blockData}, {3, "temp.tmp", oneBuffer},
                    {4, "temp.tmp", parts}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.fileName);
        EXPECT_NE(Recorded(*site, e.n, "headers").find("Content-Type: multipart/form-data; boundary="),
                  std::string::npos);
        std::string partHeaders, content;
        ASSERT_TRUE(ParseFormPart(Recorded(*site, e.n, "body"), partHeaders, content));
        // Compared as a whole, so an extra header fails too. A file is sent under its own name
        // without its folder, a block from memory as "temp.tmp".
        EXPECT_EQ(partHeaders, std::string("Content-Disposition: form-data; name=\"userfile\"; filename=\"") +
                                   e.fileName + "\"\r\nContent-Type: application/octet-stream");
        EXPECT_EQ(content, e.content);
    }
}

// Secrets named in an address (every name of the list the site scripts
// share) never reach the server's request line: every kind of request
// sends them in its body, and keeps the rest of the query as it was.
TEST_F(HttpTransfer, SecretsInTheAddressTravelInTheBody)
{
    // 26 characters and two zero bytes, the written one and the literal's own end. The "&key=x" in
    // the middle is content, and must not be taken for a field.
    const std::string data = std::string("<message>a&key=x</message>\0", 28);
    // Name, value, and the value as a URL-encoded form field; each secret
    // sits between plain arguments.
    std::vector<std::string> fields;
    std::string query = "s=nftp&id=7";
    // Takes the names from the program's own list, so a name added there is tested without a
    // change here.
    for (const std::string& name : SecretQueryNames()) {
        query += "&" + name + "=v%26" + name + "+1&arg1=a%2Fb";
        // For a name N the address has "v%26N+1". That means "v&N 1", which a form field writes as
        // "v%26N%201": the plus sign is read as a blank and comes back as %20.
        fields.insert(fields.end(), {name, "v&" + name + " 1", "v%26" + name + "%201"});
    }
    const wxString url = Url("record.php?" + query);
    std::string kept = "s=nftp&id=7";
    // One arg1 for each secret, as each was followed by one. Its escape %2F must stay as it was
    // written.
    for (size_t i = 0; i < SecretQueryNames().size(); ++i) kept += "&arg1=a%2Fb";
    struct Case {
        const char* title;
        std::function<bool(UrlTransfer&)> send;
        // Tells which form the moved secrets take: parts with their plain values, or URL-encoded
        // fields.
        bool multipart;
        std::string own;  // what the request sends itself: a form field's text, or the part's name and content
    };
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::WriteBytes(dir.File("f.txt"), data));
    wxMemoryOutputStream sink;
    const Case cases[] = {
        {"get", [&](UrlTransfer& t) { return t.Get(url, false); }, false, ""},
        {"get to a stream", [&](UrlTransfer& t) { return t.GetToStream(url, &sink, false); }, false, ""},
        {"fields", [&](UrlTransfer& t) { return t.PostFields(url, "arg2=x%20y", false); }, false, "arg2=x%20y"},
        {"raw body", [&](UrlTransfer& t) { return t.Post(url, data.data(), data.size(), false, false); }, true,
         "name=\"body\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data},
        {"one-buffer form", [&](UrlTransfer& t) { return t.PostData(url, data.data(), data.size(), false); }, true,
         "name=\"userfile\"; filename=\"temp.tmp\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data},
        {"file form", [&](UrlTransfer& t) { return t.PostFile(url, wxString::FromUTF8(dir.File("f.txt")), false); },
         true, "name=\"userfile\"; filename=\"f.txt\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        UrlTransfer t;
        ASSERT_TRUE(c.send(t));
        ++n;
        // Holds for the two get requests as well: with secrets to carry they need a body, and so
        // go out as POST.
        EXPECT_EQ(Recorded(*site, n, "method"), "POST");
        EXPECT_EQ(Recorded(*site, n, "query"), kept);
        const std::string body = Recorded(*site, n, "body");
        // Steps by three, as each secret added its name, plain value and encoded value.
        for (size_t i = 0; i < fields.size(); i += 3) {
            // A part carries the value as it is, so fields[i + 1] is looked for; a URL-encoded
            // body needs fields[i + 2].
            const std::string field = c.multipart ? "name=\"" + fields[i] + "\"\r\n\r\n" + fields[i + 1] + "\r\n"
                                                  : fields[i] + "=" + fields[i + 2];
            EXPECT_NE(body.find(field), std::string::npos) << fields[i] << "\n" << body;
        }
        EXPECT_NE(body.find(c.own), std::string::npos) << body;
    }
}

// A path argument that names a viewer parameter or password file leaves the
// address too: a server that reads no access rules serves the one by name,
// and the other's name tells the password's sum. So does one with a password
// meeting's event folder in it, which only the password should tell. Other
// paths stay.
TEST(RequestSecretsTest, PathsOfPrivateFilesTravelInTheBody)
{
    // Rows with an empty last list must come back unchanged. For event folders they mark the
    // limits: "evt_ab", "evt5_Ab" and "evt-2201_..." move, while "evt" alone, a sign without
    // digits, two underscores, nothing after the underscore, a letter that is no hex digit, or
    // digits without an underscore all stay. The argument's name counts too: "from=evt_ab" stays,
    // though the same value in evtdir moves.
    const struct {
        const char* url;
        const char* kept;
        // Decoded values in the order of the address: "%2F" in the first row becomes a slash here,
        // while what stays in the address keeps its escapes.
        std::vector<FormField> moved;
    } cases[] = {
        {"s?cmd=mpost&arg1=nmeetings%2Fmt1%2Fvar0123456789abcdef0123456789abcdef.inf&arg2=&id=7",
         "s?cmd=mpost&arg2=&id=7", {{"arg1", "nmeetings/mt1/var0123456789abcdef0123456789abcdef.inf"}}},
        {"s?cmd=rmfile&arg1=nmeetings/mt1/pas-2201.php&id=7", "s?cmd=rmfile&id=7",
         {{"arg1", "nmeetings/mt1/pas-2201.php"}}},
        {"s?cmd=rename&arg1=a/pas12.inf&arg2=b/PAS13.INF", "s?cmd=rename", {{"arg1", "a/pas12.inf"}, {"arg2", "b/PAS13.INF"}}},
        {"s?cmd=get&arg1=nmeetings/mt1/nmeeting.xml", "s?cmd=get&arg1=nmeetings/mt1/nmeeting.xml", {}},
        {"s?cmd=get&arg1=var/x.inf&arg3=pas1.php", "s?cmd=get&arg1=var/x.inf&arg3=pas1.php", {}},
        {"s?cmd=get&arg1=passes.php#pas1.php", "s?cmd=get&arg1=passes.php#pas1.php", {}},
        {"s?cmd=rename&arg1=m/evt*&arg2=m%2Fevt_0f1e2d3c4b5a69788796a5b4c3d2e1f0", "s?cmd=rename&arg1=m/evt*",
         {{"arg2", "m/evt_0f1e2d3c4b5a69788796a5b4c3d2e1f0"}}},
        {"s?cmd=mkdir&arg1=m/evt-2201_0f1e2d3c4b5a69788796a5b4c3d2e1f0/nframes&arg2=index.html",
         "s?cmd=mkdir&arg2=index.html", {{"arg1", "m/evt-2201_0f1e2d3c4b5a69788796a5b4c3d2e1f0/nframes"}}},
        {"npostevent.php?evtdir=evt_ab&type=SendSlide&from=42", "npostevent.php?type=SendSlide&from=42",
         {{"evtdir", "evt_ab"}}},
        {"nuploadfile.php?dir=evt_ab%2Fnaudio&from=42", "nuploadfile.php?from=42", {{"dir", "evt_ab/naudio"}}},
        {"npostevent.php?evtdir=evt&type=SendSlide", "npostevent.php?evtdir=evt&type=SendSlide", {}},
        {"npostevent.php?evtdir=evt5_Ab&id=1", "npostevent.php?id=1", {{"evtdir", "evt5_Ab"}}},
        {"npostevent.php?evtdir=evt-_ab&id=1", "npostevent.php?evtdir=evt-_ab&id=1", {}},
        {"npostevent.php?evtdir=evt-7_&id=1", "npostevent.php?evtdir=evt-7_&id=1", {}},
        {"npostevent.php?evtdir=evt__ab&id=1", "npostevent.php?evtdir=evt__ab&id=1", {}},
        {"npostevent.php?evtdir=evt_abg&id=1", "npostevent.php?evtdir=evt_abg&id=1", {}},
        {"npostevent.php?evtdir=evt7ab&id=1", "npostevent.php?evtdir=evt7ab&id=1", {}},
        {"s?cmd=get&arg1=m/evtx_ab/a&from=evt_ab", "s?cmd=get&arg1=m/evtx_ab/a&from=evt_ab", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::vector<FormField> moved;
        EXPECT_EQ(TakeSecretFields(c.url, moved), c.kept);
        EXPECT_EQ(moved, c.moved);
    }
}

TEST_F(HttpTransfer, TimeOutFailsWithItsCode)
{
    // One second against the three that the script sleeps, so the time-out comes before any
    // answer.
    TotalTimeout timeout(1);
    UrlTransfer t;
    EXPECT_FALSE(t.Get(Url("record.php?sleep=3"), false));
    EXPECT_EQ(t.GetLastCode(), CURLE_OPERATION_TIMEDOUT);
    EXPECT_FALSE(t.GetErrorText().empty());
}

// The first attempt stops half-way through the body; the second gets it whole.
TEST_F(HttpTransfer, ResumedDownloadKeepsNothingOfTheFailedAttempt)
{
    const size_t size = 300000;
    const wxString url = Url("download.php?size=300000&stall=4");
    // In memory: a small body, and one large enough for a buffer of its own
    // whose pages are brought in while it fills.
    for (size_t bytes : {size, size_t(9000000)}) {
        SCOPED_TRACE(bytes);
        // The stall of 4 seconds outlasts this limit, so the first attempt fails; the answer then
        // allows 30 seconds for the second.
        TotalTimeout timeout(2);
        UrlTransfer t;
        bool ok = false;
        {
            ResumeAnswer answer(true, [] { UrlTransfer::SetTotalTimeout(30); });
            ok = t.Get(Url("download.php?size=" + std::to_string(bytes) + "&stall=4"), true);
        }
        ASSERT_TRUE(ok);
        // Bytes left from the first attempt would make the body longer or shift it, and either
        // breaks the comparison.
        EXPECT_TRUE(Body(t) == Pattern(bytes));
        // The next round again needs a first attempt that stalls, so the server's records are
        // cleared.
        ResetRecords(*site);
    }
    {
        TotalTimeout timeout(2);
        testsupport::TempDir dir;
        const std::string path = dir.File("download.bin");
        wxFileOutputStream out(wxString::FromUTF8(path));
        UrlTransfer t;
        bool ok = false;
        {
            ResumeAnswer answer(true, [] { UrlTransfer::SetTotalTimeout(30); });
            // Here the failed attempt has already written to the file, so its bytes have to be
            // taken back before the second one writes.
            ok = t.GetToStream(url, &out, true);
        }
        ASSERT_TRUE(ok);
        // Closed before reading, so that the file on disk is complete.
        out.Close();
        EXPECT_EQ(ReadBytes(path), Pattern(size));
    }
}

// Replies whose length differs from the announced one arrive whole all the
// same: the buffer grows past the announcement, or is left partly unused.
TEST(HttpTransferReplies, BodiesLongerOrShorterThanAnnouncedArriveWhole)
{
    class Announcing : public ReplySource {
    public:
        // Gives the same reply whatever is asked, so it has to be filled in before Get.
        SourcedReply Reply(const std::string&, const std::vector<std::string>&) override { return reply; }
        SourcedReply reply;
    };
    const struct {
        // The pairs cover a body longer than announced, a shorter one, a small one that outgrows
        // its announcement, and one with no announcement, written as 0.
        size_t announced, sent;
    } cases[] = {{5000000, 7000000}, {7000000, 5000000}, {6000, 9000}, {0, 5000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.announced) + " announced, " + std::to_string(c.sent) + " sent");
        Announcing source;
        source.reply.header = "HTTP/1.1 200 OK\r\n\r\n";
        source.reply.body = Pattern(c.sent);
        // A 0 in the table becomes -1, which stands for a reply that announces no length.
        source.reply.announcedLength = c.announced ? static_cast<long long>(c.announced) : -1;
        UrlTransfer t;
        // Only the address is handed over, so source has to live as long as the transfer uses it;
        // being declared first, it is destroyed last.
        t.SetReplySource(&source);
        ASSERT_TRUE(t.Get("http://h/big", false));
        size_t count = 0;
        const char* data = t.GetResponseData(count);
        // Fatal, since the comparison below reads count bytes from data.
        ASSERT_EQ(count, c.sent);
        EXPECT_TRUE(std::string(data, count) == source.reply.body);
        // A zero must follow the last byte without being counted, also where the buffer had to
        // grow, so the reply can be read as C text.
        EXPECT_EQ(data[count], '\0');
    }
}

// A file that takes limit bytes and refuses the rest, as a full disk does.
class FillingFile : public wxFileOutputStream {
public:
    FillingFile(const std::string& path, size_t limit) : wxFileOutputStream(wxString::FromUTF8(path)), limit_(limit) {}

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        // taken_ never passes limit_, so the subtraction cannot wrap around. With limit 100000 and
        // 90000 taken, a write of 16384 bytes gets 10000 through.
        const size_t take = std::min(size, limit_ - taken_);
        taken_ += wxFileOutputStream::OnSysWrite(buffer, take);
        // Only a write that was cut short is an error; one that just reaches the limit is still
        // good.
        if (take < size)
            m_lasterror = wxSTREAM_WRITE_ERROR;
        return take;
    }

private:
    size_t limit_, taken_ = 0;
};

// The body reaches a file in pieces larger than one receive: a refusal still
// fails the download, also when it comes with the last piece.
TEST_F(HttpTransfer, DownloadToAFileArrivesWholeOrFailsWhereTheFileRefuses)
{
    // The largest size_t, so the file never refuses anything.
    const size_t kAll = std::string::npos;
    const struct {
        // The limits refuse the body part of the way through, and with 0 from the very first byte.
        size_t size, limit;
    } cases[] = {{2000000, kAll}, {300000, kAll}, {300000, 100000}, {300000, 0}, {2000000, 1000000}};
    testsupport::TempDir dir;
    const std::string path = dir.File("download.bin");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, " +
                     (c.limit == kAll ? std::string("no limit") : "limit " + std::to_string(c.limit)));
        FillingFile file(path, c.limit);
        UrlTransfer t;
        const bool ok = t.GetToStream(Url("download.php?size=" + std::to_string(c.size)), &file, false);
        file.Close();
        if (c.limit == kAll) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(ReadBytes(path) == Pattern(c.size));
        } else {
            EXPECT_FALSE(ok);
            // libcurl's code for a receiver that took fewer bytes than it was given.
            EXPECT_EQ(t.GetLastCode(), CURLE_WRITE_ERROR);
            EXPECT_FALSE(t.GetErrorText().empty());
        }
    }
}

TEST_F(HttpTransfer, DownloadRefusedForResumeLeavesNoPartialData)
{
    const wxString url = Url("download.php?size=300000&stall=4");
    TotalTimeout timeout(2);
    {
        UrlTransfer t;
        // Starts as true, so that the false checked below must come from Get.
        bool ok = true;
        {
            // Declines to resume, so the time-out of the first attempt is the final result.
            ResumeAnswer answer(false);
            ok = t.Get(url, true);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(t.GetLastCode(), CURLE_OPERATION_TIMEDOUT);
        // The half that did arrive is dropped, so a caller cannot take it for a whole reply.
        EXPECT_EQ(Body(t), "");
        EXPECT_EQ(t.GetResponseCode(), 200);  // the status line stays readable
    }
    ResetRecords(*site);
    {
        testsupport::TempDir dir;
        const std::string path = dir.File("download.bin");
        ASSERT_TRUE(testsupport::WriteBytes(path, ""));
        wxFileOutputStream out(wxString::FromUTF8(path));
        out.Write("head", 4);  // what the caller wrote before stays
        UrlTransfer t;
        // Passes false and sets up no answer, so the first failure ends the call.
        EXPECT_FALSE(t.GetToStream(url, &out, false));
        out.Close();
        // The stream must go back to where the download began, not to the start of the file: the
        // partial body is gone, the four bytes before it are not.
        EXPECT_EQ(ReadBytes(path), "head");
    }
}

TEST_F(HttpTransfer, ResumedUploadSendsTheWholeBodyAgain)
{
    const std::string data = Pattern(200000);
    // The first request sleeps 3 seconds against a limit of 1 and so times out; the answer raises
    // the limit to 30 for the second.
    const wxString url = Url("record.php?sleep=3&slowfirst=1");
    struct Case {
        const char* title;
        std::function<bool(UrlTransfer&)> upload;
        bool form;
    };
    const Case cases[] = {
        {"post", [&](UrlTransfer& t) { return t.Post(url, data.data(), data.size(), false, true); }, false},
        {"form", [&](UrlTransfer& t) { return t.PostData(url, data.data(), data.size(), true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Makes the failed attempt request 1 and the resumed one request 2 in each case.
        ResetRecords(*site);
        TotalTimeout timeout(1);
        UrlTransfer t;
        bool ok = false;
        {
            ResumeAnswer answer(true, [] { UrlTransfer::SetTotalTimeout(30); });
            ok = c.upload(t);
        }
        ASSERT_TRUE(ok);
        EXPECT_EQ(Body(t), "OK");
        // The server keeps the first request although the client gave up on it. Two records mean
        // exactly one resumed attempt.
        ASSERT_EQ(RecordedCount(*site), 2);
        // For a plain post the content is the body itself; for a form ParseFormPart replaces it
        // with what the part holds.
        std::string body = Recorded(*site, 2, "body"), headers, content = body;
        if (c.form) {
            ASSERT_TRUE(ParseFormPart(body, headers, content));
        }
        EXPECT_EQ(content, data);
    }
}

}  // namespace
