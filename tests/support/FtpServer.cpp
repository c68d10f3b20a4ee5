#include "FtpServer.h"

#include <unistd.h>

namespace testsupport {

namespace {

// Debian's interpreter, which holds python3-pyftpdlib, before any other
// python3 that PATH may name first.
std::string Python()
{
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

}  // namespace

FtpServer::FtpServer(const std::string& home, const std::string& user, const std::string& password)
    : user_(user), password_(password)
{
    if (home.empty()) {
        ownHome_ = std::make_unique<TempDir>();
        home_ = ownHome_->Path();
    } else {
        home_ = home;
    }
}

FtpServer::~FtpServer() { Stop(); }

bool FtpServer::Available()
{
    return RunCommand({Python(), "-c", "import pyftpdlib"}) == 0;
}

bool FtpServer::Start()
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = FreeLoopbackPort();
        if (!process_.Start({Python(), "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", std::to_string(port_), "-w",
                             "-d", home_, "-u", user_, "-P", password_}))
            return false;
        if (WaitForPort(port_) && process_.Running())
            return true;
        process_.Stop();
    }
    port_ = -1;
    return false;
}

void FtpServer::Stop() { process_.Stop(); }

std::string FtpServer::Url(const std::string& path) const
{
    return "ftp://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

}  // namespace testsupport
