/*
 * Runs real transfers through UrlTransfer against a local recording site, with tinyproxy,
 * microsocks and stunnel as child processes in between. The proxy test walks a table of settings
 * and judges each row by the result of Get and by what the site recorded. The TLS test makes a
 * short-lived authority and server certificate with openssl, then judges by error code and failure
 * class. Proxy and CA bundle are set on the UrlTransfer class, not on one transfer, so they are
 * put back after use.
 */
#include "TransferTestSupport.h"

#include "net/SiteFailure.h"
#include "net/UrlTransfer.h"

#include <gtest/gtest.h>

using namespace transfertest;
using testsupport::ChildProcess;
using testsupport::FreeLoopbackPort;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WaitForPort;
using testsupport::WriteBytes;

namespace {

class ProxyAndTls : public RecordingSiteTest {
protected:
    // This hides the base class's static function of the same name, and GoogleTest calls only the
    // one found through the fixture, so the base version has to be called here.
    static void TearDownTestSuite()
    {
        UrlTransfer::SetProxy(ProxySettings());
        RecordingSiteTest::TearDownTestSuite();
    }
    // Runs after a failed assertion too, so the last proxy of one test does not carry over into
    // the next.
    void TearDown() override { UrlTransfer::SetProxy(ProxySettings()); }

    // The table below uses type 0 for no proxy, 1 for HTTP and 2 for SOCKS5. A null user switches
    // the login off; null texts become empty ones because a string cannot be built from a null
    // pointer.
    static ProxySettings Proxy(int type, int port, const char* user, const char* password, bool bypass)
    {
        ProxySettings p;
        p.type = type;
        p.host = "127.0.0.1";
        p.port = wxString::Format("%d", port);
        p.useLogin = user != nullptr;
        p.user = user ? user : "";
        p.password = password ? password : "";
        p.bypassLocal = bypass;
        return p;
    }

    testsupport::ForbidDialogs noDialogs;
};

TEST_F(ProxyAndTls, RequestsGoThroughTheHttpAndSocksProxies)
{
    TempDir dir;
    const int httpPort = FreeLoopbackPort();
    // BasicAuth makes the rows with a wrong or absent login fail, and the Via header that
    // tinyproxy adds is how the test recognizes a request that came through it.
    ASSERT_TRUE(WriteBytes(dir.File("tinyproxy.conf"),
                           "Port " + std::to_string(httpPort) +
                               "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\nAllow 127.0.0.1\n"
                               "BasicAuth proxyuser proxy-pw\nViaProxyName \"tinyproxy\"\n"));
    ChildProcess tinyproxy;
    ASSERT_TRUE(tinyproxy.Start({"tinyproxy", "-d", "-c", dir.File("tinyproxy.conf")}));
    ASSERT_TRUE(WaitForPort(httpPort)) << tinyproxy.Output();

    const int socksPort = FreeLoopbackPort();
    ChildProcess microsocks;
    ASSERT_TRUE(microsocks.Start({"microsocks", "-i", "127.0.0.1", "-p", std::to_string(socksPort), "-u",
                                  "socksuser", "-P", "socks-pw"}));
    ASSERT_TRUE(WaitForPort(socksPort));
    // No process is started on this port, so a transfer that really uses it as its proxy cannot
    // connect.
    const int deadPort = FreeLoopbackPort();

    // The two dead proxy rows differ only in bypassLocal: with the same port, false must fail and
    // true must succeed, which shows that the proxy was skipped. In rows that fail, viaHttpProxy
    // is not looked at.
    const struct {
        const char* title;
        ProxySettings proxy;
        bool ok;
        bool viaHttpProxy;
    } cases[] = {
        {"no proxy", Proxy(0, httpPort, nullptr, nullptr, false), true, false},
        {"HTTP proxy", Proxy(1, httpPort, "proxyuser", "proxy-pw", false), true, true},
        {"HTTP proxy, wrong password", Proxy(1, httpPort, "proxyuser", "wrong", false), false, false},
        {"HTTP proxy, no login", Proxy(1, httpPort, nullptr, nullptr, false), false, false},
        {"SOCKS5 proxy", Proxy(2, socksPort, "socksuser", "socks-pw", false), true, false},
        {"SOCKS5 proxy, wrong password", Proxy(2, socksPort, "socksuser", "wrong", false), false, false},
        {"dead proxy", Proxy(1, deadPort, nullptr, nullptr, false), false, false},
        {"dead proxy bypassed for this computer", Proxy(1, deadPort, nullptr, nullptr, true), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Clears the earlier rows' records, so that the count and record 1 below belong to this
        // row.
        ResetRecords(*site);
        UrlTransfer::SetProxy(c.proxy);
        UrlTransfer t;
        EXPECT_EQ(t.Get(wxString::FromUTF8(site->Url("record.php")), false), c.ok) << t.GetErrorText();
        if (!c.ok) {
            // A request refused by its proxy must not be retried directly: the site may not have
            // seen it at all.
            EXPECT_EQ(RecordedCount(*site), 0);
            continue;
        }
        const std::string headers = Recorded(*site, 1, "headers");
        // SOCKS relays the bytes without adding headers, so a Via header is expected in the HTTP
        // proxy row alone.
        EXPECT_EQ(headers.find("Via:") != std::string::npos, c.viaHttpProxy) << headers;
        // The proxy's login is meant for the proxy and must not be passed on to the site.
        EXPECT_EQ(headers.find("Proxy-Authorization"), std::string::npos);
    }
}

TEST_F(ProxyAndTls, LocalHostTest)
{
    EXPECT_TRUE(UrlTransfer::IsLocalHost("http://127.0.0.1:8080/x"));
    EXPECT_TRUE(UrlTransfer::IsLocalHost("http://localhost/"));
    EXPECT_TRUE(UrlTransfer::IsLocalHost("http://127.0.0.1:8080/x"));  // cached answer
    EXPECT_FALSE(UrlTransfer::IsLocalHost("http://no-such-host.invalid/"));
    EXPECT_FALSE(UrlTransfer::IsLocalHost("http://192.0.2.7/"));
}

// stunnel in front of the PHP server with a certificate of a test authority
// that names 127.0.0.1 only.
TEST_F(ProxyAndTls, HttpsPeersAreVerified)
{
    TempDir dir;
    const auto file = [&](const char* name) { return dir.File(name); };
    std::string out;
    // A self-signed authority. Its ca.pem signs the server certificate below and later serves as
    // the CA bundle; -nodes leaves the key unencrypted, so that no command waits for a passphrase.
    ASSERT_EQ(RunCommand({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                          "/CN=Quorvex Test CA", "-keyout", file("ca.key"), "-out", file("ca.pem")},
                         &out),
              0)
        << out;
    ASSERT_EQ(RunCommand({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
                          file("server.key"), "-out", file("server.csr")},
                         &out),
              0)
        << out;
    // The signing step takes the alternative name from this extension file. It lists the address
    // and not "localhost", which the last check of this test depends on.
    ASSERT_TRUE(WriteBytes(file("ext.cnf"), "subjectAltName=IP:127.0.0.1\n"));
    ASSERT_EQ(RunCommand({"openssl", "x509", "-req", "-in", file("server.csr"), "-CA", file("ca.pem"), "-CAkey",
                          file("ca.key"), "-CAcreateserial", "-days", "2", "-extfile", file("ext.cnf"), "-out",
                          file("server.pem")},
                         &out),
              0)
        << out;
    const int port = FreeLoopbackPort();
    // Running in the foreground keeps stunnel the direct child of the test, and the empty pid
    // setting means no pid file. It ends TLS on its own port and forwards plain HTTP to the
    // recording site.
    ASSERT_TRUE(WriteBytes(file("stunnel.conf"), "foreground = yes\npid =\n[https]\naccept = 127.0.0.1:" +
                                                    std::to_string(port) + "\nconnect = 127.0.0.1:" +
                                                    std::to_string(site->Port()) + "\ncert = " + file("server.pem") +
                                                    "\nkey = " + file("server.key") + "\n"));
    ChildProcess stunnel;
    ASSERT_TRUE(stunnel.Start({"stunnel4", file("stunnel.conf")}));
    ASSERT_TRUE(WaitForPort(port)) << stunnel.Output();

    // Both addresses reach the same listener and certificate; only the host name to be verified
    // differs.
    const wxString byAddress = wxString::Format("https://127.0.0.1:%d/record.php?reply=secure", port);
    const wxString byName = wxString::Format("https://localhost:%d/record.php?reply=secure", port);
    {
        UrlTransfer t;  // the system's authorities do not know the test's
        EXPECT_FALSE(t.Get(byAddress, false));
        EXPECT_EQ(t.GetLastCode(), CURLE_PEER_FAILED_VERIFICATION);
        EXPECT_EQ(ClassifySiteFailure(t), SiteFailureCause::Certificate);
        // A handshake with a port that speaks no TLS fails before any
        // certificate is seen: it is not called a certificate problem.
        UrlTransfer plain;
        EXPECT_FALSE(plain.Get(wxString::Format("https://127.0.0.1:%d/record.php", site->Port()), false));
        EXPECT_EQ(ClassifySiteFailure(plain), SiteFailureCause::SecureConnection) << plain.GetErrorText();
        const std::string text = DescribeSiteFailure(plain, "https://127.0.0.1/").utf8_string();
        EXPECT_EQ(text.find("certificate"), std::string::npos) << text;
    }
    UrlTransfer::SetCaBundle(wxString::FromUTF8(file("ca.pem")));
    {
        UrlTransfer t;
        ASSERT_TRUE(t.Get(byAddress, false)) << t.GetErrorText();
        size_t count = 0;
        // The reply is compared by pointer and length, without relying on a terminating zero.
        const char* data = t.GetResponseData(count);
        EXPECT_EQ(std::string(data, count), "secure");
        UrlTransfer wrongName;  // the certificate does not name "localhost"
        // The authority is now known, as the transfer above proved, so this failure comes from the
        // name alone, although it carries the same code as an unknown authority.
        EXPECT_FALSE(wrongName.Get(byName, false));
        EXPECT_EQ(wrongName.GetLastCode(), CURLE_PEER_FAILED_VERIFICATION);
    }
    // TearDown resets only the proxy, so the bundle is cleared here.
    UrlTransfer::SetCaBundle(wxString());
}

}  // namespace
