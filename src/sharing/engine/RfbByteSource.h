// Where the RFB client's bytes come from and go to: the socket to the local
// VNC server, or a block of memory (tests, fuzzing). Used by one thread.
#pragma once

#include <cstddef>

class WakeSignal;

class RfbByteSource {
public:
    virtual ~RfbByteSource() = default;

    // Opens the connection; true on success.
    virtual bool Connect() = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // 0 when every byte was sent, -1 otherwise (the connection is then closed).
    virtual int SendAll(const void* data, size_t length) = 0;
    // 0 when exactly length bytes arrived, -1 otherwise (the connection is then
    // closed). With peek the bytes stay in the source. Never reconnects.
    virtual int RecvAll(void* buffer, size_t length, bool peek) = 0;
    // 1 when data can be read (or the wait itself failed), 0 when milliseconds
    // passed without data or the wake signal was raised, -1 when the
    // connection is not open.
    virtual int WaitReadable(int milliseconds) = 0;
    // A signal (may be none) that ends every wait at once: a raised signal
    // fails a receive and closes the connection. The signal must outlive its
    // use; sources in memory never wait and ignore it.
    virtual void SetWakeSignal(const WakeSignal* /*wake*/) {}
};
