// A meeting site for tests: the PHP built-in server and an FTP server (pyftpdlib)
// on free loopback ports, sharing one temporary document root that holds the
// deployed site scripts (or nothing, for tests of the deployment itself). Both
// servers are stopped when the object goes away.
#pragma once

#include "support/ApacheServer.h"
#include "support/FtpServer.h"
#include "support/ServerProcess.h"
#include "support/TestSupport.h"

#include <csignal>
#include <memory>
#include <string>

namespace testsupport {

// The key code of the meetings that tests start by hand (40 digits, as the
// program makes them), and the host script "nmhost.php" of such a meeting:
// the host id, the key code, then extra assignments ("$presenters='43';").
inline constexpr char kTestMeetingKey[] = "3141592653589793238462643383279502884197";
std::string MeetingHostScript(const std::string& hostId, const std::string& extra = {});

// The web server that runs the site's scripts.
enum class WebServer { Php, Apache };

// "php" or "apache", for test names.
const char* WebServerName(WebServer server);

struct TestSiteOptions {
    WebServer server = WebServer::Php;  // Apache serves plain sites only (not routed)
    bool ftp = true;                  // also start the FTP server
    std::string ftpUser = "host";
    std::string ftpPassword = "ftp-secret";
    std::string version = "2.0.31.0"; // version folder of the deployed scripts
    std::string phpExt = "php";       // extension the deployed scripts get
    bool deploy = true;               // false: the document root starts empty (no scripts, no stub)
    bool ftpRefusesPassive = false;   // the FTP server answers PASV and EPSV with 502
    int ftpDataRate = 0;              // bytes a second each FTP data connection carries at most (0: no limit)
    // Non-empty: the FTP account's root lies above the document root, which is
    // its sub-folder of this name; the login lands there, so PWD answers "/<name>".
    std::string ftpLoginFolder;
    // Every request passes a router that delays or fails the paths chosen
    // through DelayPaths and FailPaths (it can be changed while the site runs).
    bool routed = false;
    // Non-empty: every request must carry this login (HTTP basic
    // authentication); Apache only, as a host protects a site.
    std::string httpUser;
    std::string httpPassword;
    // More than 1: the web server answers that many requests at once, as a
    // host's server does.
    int workers = 1;
    // Apache only: what the site's ".htaccess" files may set.
    std::string allowOverride = "All";
    // The address the web server listens on. "[::]" takes IPv4 and IPv6
    // clients alike (IPv4 ones as "::ffff:<address>"): only for a test in a
    // network namespace of its own, where it reaches no other machine.
    std::string listen = "127.0.0.1";
};

// A site of the scripts alone (no FTP server) under the given web server.
TestSiteOptions ScriptsOnly(WebServer server);

class TestSite {
public:
    using Options = TestSiteOptions;

    TestSite() = default;
    ~TestSite();
    TestSite(const TestSite&) = delete;
    TestSite& operator=(const TestSite&) = delete;

    // Deploys the scripts of files/scripts into <root>/<version>/, writes the stub
    // into the root and starts the servers; false (with the reason in Error()) when
    // a server does not come up.
    bool Start(const Options& options = Options());
    bool Start(bool withFtp);
    void Stop();

    // The document root.
    const std::string& Root() const { return docRoot_; }
    // <root>/<relative>, or the root itself for an empty text.
    std::string Path(const std::string& relative) const;
    // "http://127.0.0.1:<port>/" followed by the relative path.
    std::string Url(const std::string& relative = {}) const;
    // "ftp://127.0.0.1:<port>" (no trailing slash), empty without FTP.
    std::string FtpUrl() const;
    int HttpPort() const { return apache_ ? apache_->Port() : http_.Port(); }
    int FtpPort() const { return ftp_ ? ftp_->Port() : 0; }
    // php -S's process id, for a test that stops the site (SIGSTOP); -1 under Apache.
    pid_t PhpPid() const { return apache_ ? -1 : http_.Pid(); }
    const Options& Settings() const { return options_; }
    // Name of the combined script stub, e.g. "nscript20310.php".
    std::string StubName() const;
    const std::string& Error() const { return error_; }

    // Writes the combined-script stub into a folder of the root ("" for the root
    // itself), pointing back at the version folder.
    bool WriteStub(const std::string& folder) const;
    // Writes the host file nh<id>.php holding the code into a folder of the root.
    bool WriteHostFile(const std::string& folder, const std::string& id, const std::string& code) const;
    // Copies the scripts of files/scripts into a folder of the root under their
    // own names, so that they can be called by name (the plain URL form).
    bool CopyScripts(const std::string& folder) const;
    // A room folder as room creation leaves it: the folder, its host file
    // nh<id>.php holding the code, and its stub (which reaches the scripts
    // once the version folder is deployed).
    bool MakeRoomFolder(const std::string& folder, const std::string& id, const std::string& code) const;
    // Routed sites only: requests whose path (without the query) contains the
    // text (or, for "=<path>", is that path) wait ms milliseconds before they are served; FailPaths answers them
    // with status 500 and "ERROR" instead. ClearRoutes serves everything again.
    bool DelayPaths(const std::string& text, int ms);
    bool FailPaths(const std::string& text);
    bool ClearRoutes();

    // The FTP server's log so far (one line per command or transfer); empty without FTP.
    std::string FtpLog() const;
    // The web server's log so far (one line per request, with its query).
    std::string HttpLog() const { return apache_ ? apache_->Output() : http_.Output(); }

private:
    bool Deploy();
    bool StartFtp();
    bool AddRoute(const std::string& line);
    std::string RoutesFile() const { return private_.Path() + "/routes.txt"; }

    Options options_;
    std::unique_ptr<TempDir> root_ = std::make_unique<TempDir>();  // the FTP account's root
    std::string docRoot_ = root_->Path();
    TempDir private_;  // server files that must not lie in the document root
    ServerProcess http_;                    // php -S
    std::unique_ptr<ApacheServer> apache_;  // or Apache, while it runs
    std::unique_ptr<FtpServer> ftp_;  // while the FTP server runs
    std::string error_;
};

// Holds php -S still (SIGSTOP) while it lives, as a site that stopped
// answering: requests wait in its queue and are served once it goes on.
class StoppedSite {
public:
    explicit StoppedSite(const TestSite& site) : pid_(site.PhpPid()) { stopped_ = pid_ > 0 && kill(pid_, SIGSTOP) == 0; }
    ~StoppedSite() { Resume(); }
    StoppedSite(const StoppedSite&) = delete;
    StoppedSite& operator=(const StoppedSite&) = delete;

    bool Stopped() const { return stopped_; }
    void Resume()
    {
        if (stopped_)
            kill(pid_, SIGCONT);
        stopped_ = false;
    }

private:
    pid_t pid_;
    bool stopped_ = false;
};

}  // namespace testsupport
