// A PHP built-in web server ("php -S") on a free loopback port, serving a
// document root of the test's scripts; stopped on destruction.
#pragma once

#include "ServerProcess.h"
#include "TestSupport.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class PhpServer {
public:
    // docRoot empty: a fresh temporary folder that goes with the server.
    explicit PhpServer(const std::string& docRoot = {});
    ~PhpServer();
    PhpServer(const PhpServer&) = delete;
    PhpServer& operator=(const PhpServer&) = delete;

    // An ini setting passed as "-d name=value"; call before Start.
    void SetIni(const std::string& name, const std::string& value);
    // A router script (relative to the document root) that sees every request.
    void SetRouter(const std::string& script) { router_ = script; }
    // Starts the server and waits until it accepts connections.
    bool Start();
    void Stop();

    int Port() const { return server_.Port(); }
    // "http://127.0.0.1:<port>/" followed by path.
    std::string Url(const std::string& path = {}) const;
    const std::string& DocRoot() const { return root_; }
    // Writes a file under the document root, creating its folders.
    bool AddFile(const std::string& relativePath, const std::string& content) const;
    // What the server wrote so far (its request log and PHP's messages).
    std::string Output() const { return server_.Output(); }

private:
    std::unique_ptr<TempDir> ownRoot_;
    std::string root_;
    std::string router_;
    std::vector<std::pair<std::string, std::string>> ini_;
    ServerProcess server_;
};

}  // namespace testsupport
