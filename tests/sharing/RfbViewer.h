// A VNC viewer for the tests that the server connects out to: it listens on
// a loopback address, takes the server's connection, logs in (no
// authentication, or VNC authentication with a password) and sends pointer
// events.
#pragma once

#include <string>

#include "support/TestSupport.h"

namespace sharingtest {

class RfbViewer {
public:
    RfbViewer() = default;
    ~RfbViewer();
    RfbViewer(const RfbViewer&) = delete;
    RfbViewer& operator=(const RfbViewer&) = delete;

    // Listens on address (e.g. "127.0.0.2") at a free port.
    bool Listen(const std::string& address);
    int Port() const { return port_; }
    // Waits for the server's connection (so long that only a hung run gives
    // up), then runs the handshake. The security types the server offered
    // are kept ("1" none, "2" VNC).
    bool Accept(int seconds = int(testsupport::kReportWait.count()));
    bool Handshake(const std::string& password);
    bool Pointer(int x, int y, int buttons = 0);

    std::string securityTypes;
    std::string error;
    int width = 0, height = 0;

private:
    bool Read(void* data, size_t size);
    bool Write(const void* data, size_t size);

    int listen_ = -1;
    int socket_ = -1;
    int port_ = 0;
};

}  // namespace sharingtest
