// A server run as a child process on a free loopback port: started, waited for
// until it accepts connections, and stopped on destruction.
#pragma once

#include "TestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class ServerProcess {
public:
    // The server's command line for the port it is to listen on.
    using CommandLine = std::function<std::vector<std::string>(int port)>;

    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the server on a free port and waits until it accepts connections;
    // false (and Port() -1) when it does not come up. extraEnv entries are
    // "NAME=value"; workDir may be empty.
    bool Start(const CommandLine& commandLine, const std::string& workDir = {},
               const std::vector<std::string>& extraEnv = {});
    void Stop() { process_.Stop(); }
    bool Running() { return process_.Running(); }

    int Port() const { return port_; }
    // The server's process id (-1 while none runs), for a test that stops it.
    pid_t Pid() const { return process_.Pid(); }
    // What the server wrote to standard output and error so far.
    std::string Output() const { return process_.Output(); }

private:
    ChildProcess process_;
    int port_ = -1;
};

}  // namespace testsupport
