/*
 * Looks for a listener on a port in the kernel's socket tables, and finds a free port by binding a
 * short-lived socket.
 */
#include "platform/ListeningSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kListenState = "0A";

// Looks through one table: "sl local_address rem_address st ..." with the
// address as hexadecimal "ADDRESS:PORT".
bool TableHasListener(const char* path, int port)
{
    // A table that cannot be opened yields no lines, so it counts as having no listener.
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
            // The port is the hexadecimal part after the last colon: "0100007F:1F90" gives 0x1F90,
            // which is 8080. Text that is no number throws, and only that line is passed over.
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

int FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // sin_port is still 0 here, so bind picks a port and getsockname writes it into address.
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    close(fd);
    return bound ? ntohs(address.sin_port) : -1;
}
