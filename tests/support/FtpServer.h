// A real FTP server (Debian's python3-pyftpdlib) on a free loopback port with
// one user whose home is a folder of the test, write access granted; stopped
// on destruction.
#pragma once

#include "ServerProcess.h"
#include "TestSupport.h"

#include <memory>
#include <string>

namespace testsupport {

class FtpServer {
public:
    // home empty: a fresh temporary folder that goes with the server.
    explicit FtpServer(const std::string& home = {}, const std::string& user = "tester",
                       const std::string& password = "s3cret-pw");
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    // True when the server program can run here.
    static bool Available();
    // Before Start: the login lands in this folder below the home ("www"), so
    // that PWD answers "/www" as a hosting account's server may.
    void SetLoginFolder(const std::string& folder) { loginFolder_ = folder; }
    // Before Start: PASV and EPSV are answered 502, so only active mode works.
    void RefusePassive(bool on) { refusePassive_ = on; }
    // Before Start: each data connection carries at most bytesPerSecond each
    // way, as over a slow link (0: no limit).
    void LimitDataRate(int bytesPerSecond) { dataRate_ = bytesPerSecond; }
    // Starts the server and waits until it accepts connections.
    bool Start();
    void Stop();

    int Port() const { return server_.Port(); }
    // "ftp://127.0.0.1:<port>/" followed by path.
    std::string Url(const std::string& path = {}) const;
    const std::string& Home() const { return home_; }
    const std::string& User() const { return user_; }
    const std::string& Password() const { return password_; }
    // The server's log so far (one line per command).
    std::string Output() const { return server_.Output(); }

private:
    std::unique_ptr<TempDir> ownHome_;
    std::string home_;
    std::string user_;
    std::string password_;
    std::string loginFolder_;
    bool refusePassive_ = false;
    int dataRate_ = 0;
    ServerProcess server_;
};

}  // namespace testsupport
