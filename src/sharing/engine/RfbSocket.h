// The TCP connection to the VNC server program on the local machine.
#pragma once

#include "sharing/engine/RfbByteSource.h"

class RfbSocket : public RfbByteSource {
public:
    static constexpr int kDefaultPort = 5999;
    // A server that sends nothing for this long in the middle of a message is
    // given up: the connection ends and the session starts anew.
    static constexpr int kReceiveTimeLimitMs = 10000;

    explicit RfbSocket(int port = kDefaultPort, int receiveTimeLimitMs = kReceiveTimeLimitMs)
        : port_(port), receiveTimeLimitMs_(receiveTimeLimitMs)
    {
    }
    ~RfbSocket() override { Close(); }
    RfbSocket(const RfbSocket&) = delete;
    RfbSocket& operator=(const RfbSocket&) = delete;

    // Connects to 127.0.0.1 at the port, up to three attempts one second apart
    // while the server refuses or cannot be reached.
    bool Connect() override;
    bool IsOpen() const override { return handle_ >= 0; }
    void Close() override;
    int SendAll(const void* data, size_t length) override;
    int RecvAll(void* buffer, size_t length, bool peek) override;
    int WaitReadable(int milliseconds) override;
    void SetWakeSignal(const WakeSignal* wake) override { wake_ = wake; }

private:
    // Waits for the socket to become readable, or the wake signal: 1
    // readable, 0 time ran out, -1 woken, -2 the poll failed.
    int Poll(int milliseconds) const;

    const WakeSignal* wake_ = nullptr;
    int port_;
    int receiveTimeLimitMs_;
    int handle_ = -1;
};
