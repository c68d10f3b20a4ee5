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
    return server_.Start([this](int port) {
        return std::vector<std::string>{Python(), "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", std::to_string(port),
                                        "-w", "-d", home_, "-u", user_, "-P", password_};
    });
}

void FtpServer::Stop() { server_.Stop(); }

std::string FtpServer::Url(const std::string& path) const
{
    return "ftp://127.0.0.1:" + std::to_string(Port()) + "/" + path;
}

}  // namespace testsupport
