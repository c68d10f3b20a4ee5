#include "platform/ListeningSockets.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kListenState = "0A";

// Looks through one table: "sl local_address rem_address st ..." with the
// address as hexadecimal "ADDRESS:PORT".
bool TableHasListener(const char* path, int port)
{
    std::ifstream table(path);
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        if (!(fields >> slot >> local >> remote >> state) || state != kListenState)
            continue;
        const size_t colon = local.rfind(':');
        if (colon == std::string::npos)
            continue;
        try {
            if (std::stoi(local.substr(colon + 1), nullptr, 16) == port)
                return true;
        } catch (const std::exception&) {
        }
    }
    return false;
}

}  // namespace

bool IsTcpPortListening(int port)
{
    return port > 0 && (TableHasListener("/proc/net/tcp", port) || TableHasListener("/proc/net/tcp6", port));
}
