/*
 * Carries bytes between this client and a VNC server on the loopback address, moving exact byte
 * counts over one TCP socket. Connect has to succeed first: sending, receiving and waiting return
 * -1 while no handle is open. A transfer that fails closes the handle itself, so the caller keeps
 * getting -1 until it connects again. Waits for incoming data go through Poll, which watches the
 * wake signal beside the socket so that raising it cuts them short.
 */
#include "sharing/engine/RfbSocket.h"

#include "sharing/engine/EngineLog.h"
#include "sharing/engine/WakeSignal.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

bool RfbSocket::Connect()
{
    Close();
    EngineLog("Connecting to host %d.%d.%d.%d at port %d", 127, 0, 0, 1, port_);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each attempt takes a fresh socket, because the state of one whose connect failed is
        // unspecified.
        handle_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (handle_ < 0) {
            EngineLog("Socket create error: code=%d", errno);
            return false;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port_));
        if (connect(handle_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            // Small messages go out at once instead of being held back to be merged with later
            // ones.
            const int on = 1;
            setsockopt(handle_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return true;
        }
        // Saved first, since logging and closing may overwrite errno.
        const int error = errno;
        EngineLog("Socket connect error: code=%d", error);
        Close();
        if (error != ETIMEDOUT && error != ECONNREFUSED && error != EHOSTUNREACH && error != ENETUNREACH)
            break;
        if (attempt < 2) {
            EngineLog("Reconnecting socket...");
            if (!SleepUnlessWoken(wake_, 1000))
                break;
        }
    }
    return false;
}

void RfbSocket::Close()
{
    if (handle_ >= 0)
        ::close(handle_);
    handle_ = -1;
}

int RfbSocket::SendAll(const void* data, size_t length)
{
    if (handle_ < 0)
        return -1;
    auto* p = static_cast<const char*>(data);
    while (length > 0) {
        // MSG_NOSIGNAL turns a connection the peer has closed into an EPIPE error instead of a
        // SIGPIPE, which would by default end the process. One call may take only part of the
        // data.
        const ssize_t sent = send(handle_, p, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0) {
            EngineLog("Socket send error: send=%d wrote=%d code=%d", static_cast<int>(length), -1, errno);
            Close();
            EngineLog("Socket connection closed.");
            return -1;
        }
        p += sent;
        length -= static_cast<size_t>(sent);
    }
    return 0;
}

// The time limit holds for each wait, not for the whole message, so a slow server that keeps
// sending is not cut off.
int RfbSocket::RecvAll(void* buffer, size_t length, bool peek)
{
    if (handle_ < 0)
        return -1;
    auto* p = static_cast<char*>(buffer);
    while (length > 0) {
        const int ready = Poll(receiveTimeLimitMs_);
        if (ready == -2 && errno == EINTR)
            continue;
        if (ready == -1) {
            Close();
            EngineLog("Socket connection closed: stopped");
            return -1;
        }
        if (ready == 0) {
            EngineLog("Socket recv timed out: read=%d", static_cast<int>(length));
            Close();
            EngineLog("Socket connection closed");
            return -1;
        }
        const ssize_t got = recv(handle_, p, length, peek ? (MSG_PEEK | MSG_WAITALL) : 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0) {
            EngineLog("Socket closed: read=%d recv=%d", static_cast<int>(length), 0);
            Close();
            return -1;
        }
        if (got < 0) {
            EngineLog("Socket recv error: read=%d recv=%d code=%d", static_cast<int>(length), -1, errno);
            Close();
            EngineLog("Socket connection closed");
            return -1;
        }
        // A peek leaves the bytes queued, so neither p nor length moves: a retry reads the same
        // bytes again into the start of the buffer.
        if (peek) {
            if (static_cast<size_t>(got) == length)
                return 0;
            continue;  // fewer bytes than asked are there yet: wait for the rest
        }
        p += got;
        length -= static_cast<size_t>(got);
    }
    return 0;
}

int RfbSocket::WaitReadable(int milliseconds)
{
    if (handle_ < 0)
        return -1;
    const int ready = Poll(milliseconds);
    // A wake counts as no data and, unlike in RecvAll, leaves the connection open. A failed poll
    // counts as readable.
    return ready == 0 || ready == -1 ? 0 : 1;
}

int RfbSocket::Poll(int milliseconds) const
{
    // poll ignores an entry with a negative descriptor, so a missing wake signal needs no separate
    // call.
    pollfd watched[2] = {{handle_, POLLIN, 0}, {wake_ ? wake_->Handle() : -1, POLLIN, 0}};
    if (wake_ && wake_->IsRaised())
        return -1;
    const int ready = poll(watched, 2, milliseconds);
    // Checked again after the wait, so a wake wins even when data arrived too.
    if (wake_ && wake_->IsRaised())
        return -1;
    if (ready < 0)
        return -2;
    return ready == 0 ? 0 : 1;
}
