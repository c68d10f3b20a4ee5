// What the program says of the meeting site on this computer: the command
// that starts it here (installed, in a source checkout, or none) and where it
// runs, read from the run script's settings and checked on the loopback port.
#include "net/LocalSite.h"
#include "platform/ProgramLayout.h"
#include "support/TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using testsupport::TempDir;

// A listening socket on a free loopback port, closed on destruction.
class Listener {
public:
    Listener()
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 4) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~Listener() { close(fd_); }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The layout of a program in a tree of the test's own, for its lifetime.
class StandInLayout {
public:
    StandInLayout(const std::string& programs, bool installed) : old_(ProgramLayout::Own())
    {
        ProgramLayout layout = old_;
        layout.programs = programs;
        layout.installed = installed;
        ProgramLayout::SetOwn(layout);
    }
    ~StandInLayout() { ProgramLayout::SetOwn(old_); }

private:
    ProgramLayout old_;
};

TEST(LocalSiteTest, TheAdviceNamesWhatIsTrueOnThisComputer)
{
    Listener running;
    ASSERT_GT(running.Port(), 0);
    const int stopped = testsupport::FreeLoopbackPort();
    const struct {
        const char* what;
        bool installed;
        bool hasCommand;  // quorvex-local-site beside the program, or scripts/run in the checkout
        int sitePort;     // the port the run script kept; 0: it never ran
        bool roomOnSite;  // the room's address names that port
        bool roomFolder;  // the room's folder lies in the local site's folder
        const char* says;
        const char* never;
    } cases[] = {
        {"installed, stopped", true, true, -1, true, true, "start it with the command quorvex-local-site", "runs at"},
        {"checkout, stopped", false, true, -1, true, true, "/scripts/run", "quorvex-local-site"},
        {"no command, stopped", true, false, -1, true, true, "start its web server", "command"},
        {"never ran: a host's own server", true, true, 0, true, false, "", "quorvex-local-site"},
        {"running elsewhere", true, true, 1, false, true, "runs at 'http://127.0.0.1:", "start it"},
        {"running there", true, true, 1, true, true, "", "start"},
        {"a host's own server beside the running site", true, true, 1, false, false, "", "local"},
        {"a host's own server beside the stopped site", true, true, -1, false, false, "", "quorvex-local-site"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tree;
        testsupport::EnvGuard env;
        env.Set("XDG_DATA_HOME", tree.File("data"));
        const std::string programs = c.installed ? tree.File("usr/bin") : tree.File("checkout/build/bin");
        std::filesystem::create_directories(programs);
        if (c.hasCommand) {
            const std::string command =
                c.installed ? programs + "/quorvex-local-site" : tree.File("checkout/scripts/run");
            std::filesystem::create_directories(std::filesystem::path(command).parent_path());
            ASSERT_TRUE(testsupport::WriteBytes(command, "#!/bin/sh\n"));
        }
        const int sitePort = c.sitePort == 1 ? running.Port() : c.sitePort == -1 ? stopped : 0;
        if (sitePort != 0) {
            std::filesystem::create_directories(tree.File("data/Olvessa/dravo"));
            ASSERT_TRUE(testsupport::WriteBytes(tree.File("data/Olvessa/dravo/local-site.conf"),
                                                "login=host\npassword=x\nport=" + std::to_string(sitePort) + "\n"));
        }
        if (c.roomFolder)
            std::filesystem::create_directories(tree.File("data/Olvessa/dravo/local-site/room1"));
        StandInLayout layout(programs, c.installed);
        EXPECT_EQ(LocalSitePort(), sitePort);
        int elsewhere = stopped;  // a port that is not the site's
        while (elsewhere == sitePort)
            elsewhere = testsupport::FreeLoopbackPort();
        const int roomPort = c.roomOnSite ? (sitePort ? sitePort : stopped) : elsewhere;
        const wxString address = wxString::Format("http://127.0.0.1:%d/room1/", roomPort);
        const std::string advice = LocalSiteAdvice(address).utf8_string();
        if (*c.says) {
            EXPECT_NE(advice.find(c.says), std::string::npos) << advice;
        } else {
            EXPECT_EQ(advice, "");
        }
        EXPECT_EQ(advice.find(c.never), std::string::npos) << advice;
    }
}

}  // namespace
