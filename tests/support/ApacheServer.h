// Apache 2.4 with mod_php on a free loopback port, serving a document root as a
// Debian host's web server does (Debian's module configuration, PHP's
// included; "Options Indexes"; ".htaccess" files honoured), from a
// configuration file of its own; stopped on destruction. Run as root, it gives
// up root for the unprivileged "nobody" and keeps only the right to read and
// write the test's files, since Apache refuses to serve as root.
#pragma once

#include "ServerProcess.h"
#include "TestSupport.h"

#include <string>

namespace testsupport {

class ApacheServer {
public:
    explicit ApacheServer(const std::string& docRoot);
    ~ApacheServer();
    ApacheServer(const ApacheServer&) = delete;
    ApacheServer& operator=(const ApacheServer&) = delete;

    // Files with this extension run as PHP besides those Debian's PHP
    // configuration runs; call before Start.
    void SetScriptExtension(const std::string& ext) { scriptExt_ = ext; }
    // What ".htaccess" files may set ("All" unless told; hosts often leave out
    // "Options"); call before Start.
    void SetAllowOverride(const std::string& kinds) { allowOverride_ = kinds; }
    // The address to listen on ("127.0.0.1" unless told); call before Start.
    void SetListenAddress(const std::string& address) { listen_ = address; }
    // Every request must carry this login (HTTP basic authentication, as a
    // host protects a site with a password file); call before Start. False
    // when the password file could not be written.
    bool RequireLogin(const std::string& user, const std::string& password);
    // Starts the server and waits until it accepts connections.
    bool Start();
    void Stop();

    int Port() const { return server_.Port(); }
    std::string Url(const std::string& path = {}) const;
    // The request log (one "<request line> <status>" per request) and Apache's and PHP's messages.
    std::string Output() const { return server_.Output(); }

private:
    std::string Configuration(int port) const;

    std::string root_;
    std::string scriptExt_ = "php";
    std::string allowOverride_ = "All";
    std::string listen_ = "127.0.0.1";
    std::string passwordFile_;  // empty: no login asked
    TempDir private_;  // configuration, pid file and locks: outside the document root
    ServerProcess server_;
};

}  // namespace testsupport
