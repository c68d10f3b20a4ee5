#include "ServerProcess.h"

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
        if (WaitForPort(port_) && process_.Running())
            return true;
        process_.Stop();
    }
    port_ = -1;
    return false;
}

}  // namespace testsupport
