/*
 * Plays the viewer's side of an RFB 3.8 session over plain sockets. Listen must come first, then
 * Accept, then Handshake: Accept needs the listening socket, and the handshake and the pointer
 * events use the accepted one. Read and Write carry the traffic and report failure as false, which
 * their callers pass on. Both sockets stay open until the destructor closes them.
 */
#include "RfbViewer.h"

#include "net/Des.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sharingtest {

RfbViewer::~RfbViewer()
{
    if (socket_ >= 0)
        close(socket_);
    if (listen_ >= 0)
        close(listen_);
}

bool RfbViewer::Listen(const std::string& address)
{
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Port 0 lets the kernel pick a free one; getsockname reads it back below for Port().
    addr.sin_port = 0;
    if (listen_ < 0 || inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1 ||
        bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_, 1) != 0) {
        error = "cannot listen on " + address;
        return false;
    }
    socklen_t length = sizeof addr;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &length);
    port_ = ntohs(addr.sin_port);
    return true;
}

bool RfbViewer::Accept(int seconds)
{
    pollfd p{listen_, POLLIN, 0};
    if (poll(&p, 1, seconds * 1000) != 1) {
        error = "no connection came";
        return false;
    }
    socket_ = accept(listen_, nullptr, nullptr);
    // Ten silent seconds end a recv, so Read returns false instead of hanging the test when the
    // server stops talking.
    timeval timeout{10, 0};
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return socket_ >= 0;
}

bool RfbViewer::Read(void* data, size_t size)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = recv(socket_, p, size, 0);
        if (n <= 0) {
            error = "connection ended";
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool RfbViewer::Write(const void* data, size_t size)
{
    // MSG_NOSIGNAL turns a write to a closed connection into a failed call instead of a SIGPIPE
    // that would end the test program.
    return send(socket_, data, size, MSG_NOSIGNAL) == ssize_t(size);
}

bool RfbViewer::Handshake(const std::string& password)
{
    char version[12];
    if (!Read(version, 12) || !Write("RFB 003.008\n", 12))
        return false;
    unsigned char count = 0;
    if (!Read(&count, 1) || count == 0)
        return false;
    std::string types(count, '\0');
    if (!Read(&types[0], count))
        return false;
    securityTypes.clear();
    for (char t : types)
        securityTypes += std::to_string(int(static_cast<unsigned char>(t)));
    // Type 1 (none) wins when offered, and the password then goes unused; otherwise VNC
    // authentication is asked for.
    const unsigned char chosen = types.find('\1') != std::string::npos ? 1 : 2;
    if (!Write(&chosen, 1))
        return false;
    if (chosen == 2) {
        unsigned char challenge[16];
        if (!Read(challenge, 16))
            return false;
        VncChallengeResponse(challenge, password);
        if (!Write(challenge, 16))
            return false;
    }
    unsigned char result[4];
    if (!Read(result, 4) || result[3] != 0) {
        error = "login refused";
        return false;
    }
    const unsigned char shared = 1;
    unsigned char init[24];
    if (!Write(&shared, 1) || !Read(init, 24))
        return false;
    width = init[0] << 8 | init[1];
    height = init[2] << 8 | init[3];
    const uint32_t nameLength =
        uint32_t(init[20]) << 24 | uint32_t(init[21]) << 16 | uint32_t(init[22]) << 8 | init[23];
    std::string name(nameLength, '\0');
    return nameLength < 4096 && (nameLength == 0 || Read(&name[0], nameLength));
}

bool RfbViewer::Pointer(int x, int y, int buttons)
{
    // Message type 5, the button mask, then x and y with the high byte first: x = 300 goes out as
    // 1, 44.
    const unsigned char event[6] = {5, static_cast<unsigned char>(buttons), static_cast<unsigned char>(x >> 8),
                                    static_cast<unsigned char>(x), static_cast<unsigned char>(y >> 8),
                                    static_cast<unsigned char>(y)};
    return Write(event, sizeof event);
}

}  // namespace sharingtest
