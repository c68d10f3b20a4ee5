// VNC authentication against a real server: x11vnc on a private Xvfb display,
// with a password file made by x11vnc itself.
#include "net/Des.h"
#include "net/PasswordObscuring.h"

#include "HexBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

using namespace testsupport;

namespace {

// Starts Xvfb on the first display number that is free; false when none starts.
bool StartDisplay(ChildProcess& xvfb, std::string& display)
{
    // The process id spreads parallel runs over starting numbers 100 to 499; id 1234 starts at 134
    // and tries up to 173.
    for (int n = 100 + getpid() % 400, tries = 0; tries < 40; ++n, ++tries) {
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        // Either file marks the number as taken, even when it is only a leftover.
        if (FileExists("/tmp/.X" + std::to_string(n) + "-lock") || FileExists(socket))
            continue;
        display = ":" + std::to_string(n);
        if (!xvfb.Start({"Xvfb", display, "-nolisten", "tcp", "-screen", "0", "320x240x24"}))
            return false;
        // Waits at most 100 times 50 ms, about 5 seconds, for the socket that clients connect to.
        // An Xvfb that exits early, for instance because another process took the number first,
        // ends the wait at once.
        for (int wait = 0; wait < 100 && xvfb.Running() && !FileExists(socket); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (xvfb.Running() && FileExists(socket))
            return true;
        xvfb.Stop();
    }
    return false;
}

class Connection {
public:
    explicit Connection(int port)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        // A server that stays silent for 10 seconds makes recv fail, so Read returns false and the
        // test reports a result instead of hanging.
        timeval timeout{10, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Connection() { close(fd_); }
    bool Connected() const { return connected_; }

    bool Read(void* data, size_t count)
    {
        auto* p = static_cast<unsigned char*>(data);
        // TCP may deliver a message in pieces, so this loops until count bytes are in. Zero from
        // recv means the peer closed the connection, and counts as failure like an error.
        while (count > 0) {
            ssize_t n = recv(fd_, p, count, 0);
            if (n <= 0)
                return false;
            p += n;
            count -= size_t(n);
        }
        return true;
    }
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would end the test program. A partial send also counts as failure.
    bool Write(const void* data, size_t count) { return send(fd_, data, count, MSG_NOSIGNAL) == ssize_t(count); }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// Runs the RFB 3.8 handshake up to the security result: "OK", or what went wrong.
std::string Authenticate(int port, const std::string& password)
{
    Connection c(port);
    if (!c.Connected())
        return "no connection";
    char version[12];
    // The 12 bytes carry no terminating NUL, so the length is given explicitly.
    if (!c.Read(version, 12) || std::string(version, 4) != "RFB ")
        return "no version";
    if (!c.Write("RFB 003.008\n", 12))
        return "write failed";
    unsigned char count = 0;
    // In RFB 3.8 a count of zero means that the server refuses the connection.
    if (!c.Read(&count, 1) || count == 0)
        return "no security types";
    std::string types(count, '\0');
    // Each byte is one security type, and 2 is VNC authentication.
    if (!c.Read(types.data(), count) || types.find('\2') == std::string::npos)
        return "no VNC authentication offered";
    const unsigned char chosen = 2;
    unsigned char challenge[16];
    if (!c.Write(&chosen, 1) || !c.Read(challenge, 16))
        return "no challenge";
    // The response replaces the challenge in the same 16 bytes, which are then sent back.
    VncChallengeResponse(challenge, password);
    unsigned char result[4];
    if (!c.Write(challenge, 16) || !c.Read(result, 4))
        return "no security result";
    // The result is a 32-bit number where zero means success, so testing all four bytes needs no
    // byte-order conversion.
    if (result[0] == 0 && result[1] == 0 && result[2] == 0 && result[3] == 0)
        return "OK";
    return "failed";
}

}  // namespace

TEST(VncAuthentication, RealServerAcceptsOnlyTheRightPassword)
{
    TempDir dir;
    const std::string passwordFile = dir.File("passwd");
    std::string output;
    ASSERT_EQ(RunCommand({"x11vnc", "-storepasswd", "secretpw", passwordFile}, &output), 0) << output;

    // x11vnc obscures its password file with the same cipher, key-bit order
    // and key as the program's built-in obscuring key.
    unsigned char block[8] = {'s', 'e', 'c', 'r', 'e', 't', 'p', 'w'};
    DesKeySchedule schedule;
    DesSetKey(kDefaultObscuringKey, DesEncrypt, schedule);
    // The password is exactly 8 bytes, one DES block, so it needs no padding and is encrypted in
    // place.
    DesCryptBlock(schedule, block, block);
    EXPECT_EQ(ToHex(ReadBytes(passwordFile)), ToHex(block, 8));

    // Locals are destroyed in reverse order, so server goes before the display it uses, and the
    // folder with the password file goes last.
    ChildProcess xvfb;
    std::string display;
    ASSERT_TRUE(StartDisplay(xvfb, display)) << "Xvfb did not start";
    const int port = FreeLoopbackPort();
    ChildProcess server;
    // By default x11vnc exits when its first client leaves; -forever keeps it running for all five
    // logins below.
    ASSERT_TRUE(server.Start({"x11vnc", "-display", display, "-rfbauth", passwordFile, "-rfbport",
                              std::to_string(port), "-localhost", "-noipv6", "-forever", "-shared",
                              "-norc", "-noxdamage"}));
    ASSERT_TRUE(WaitForPort(port, testsupport::kReportWait)) << server.Output();

    struct Case {
        const char* password;
        const char* result;
    } cases[] = {
        {"secretpw", "OK"},
        {"secretpw and more", "OK"},  // only the first 8 bytes count
        {"secretp", "failed"},
        {"wrong", "failed"},
        {"", "failed"},
    };
    // Each case opens a connection of its own and so answers a new challenge. "secretp" lacks just
    // the eighth character, which shows that the last byte of the key counts too.
    for (const Case& c : cases)
        EXPECT_EQ(Authenticate(port, c.password), c.result) << "'" << c.password << "'\n" << server.Output();
}
