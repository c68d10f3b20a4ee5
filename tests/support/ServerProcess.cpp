#include "ServerProcess.h"

#include <chrono>

namespace testsupport {

bool ServerProcess::Start(const CommandLine& commandLine, const std::string& workDir,
                          const std::vector<std::string>& extraEnv)
{
    process_.Stop();
    // A port found free may be taken again before the server binds it: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = FreeLoopbackPort();
        if (!process_.Start(commandLine(port_), workDir, extraEnv))
            break;
        // A server that lost the port exits; one still starting on a busy
        // machine is waited for. The bound only ends a server that hangs.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (process_.Running() && std::chrono::steady_clock::now() < giveUp) {
            if (WaitForPort(port_, std::chrono::seconds(1)))
                return process_.Running();
        }
        process_.Stop();
    }
    port_ = -1;
    return false;
}

}  // namespace testsupport
