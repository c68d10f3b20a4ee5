/*
 * Runs a pyftpdlib server on the loopback address as a child process, serving one home folder to
 * one login. Start hands server_ a function that turns a port into a command line: the stock
 * module when its options suffice, else the embedded script. The settings are read during Start,
 * so they must be set before it.
 */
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

// The same server as "python3 -m pyftpdlib -w", with the login folder, the
// refusal of passive mode and the data rate that the module's command line
// cannot ask for.
const char kShapedServer[] = R"(
import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.log import config_logging
from pyftpdlib.servers import FTPServer
host, port, home, user, password, login_folder, refuse, rate = sys.argv[1:9]
class Handler(FTPHandler):
    def on_login(self, username):
        if login_folder:
            self.fs.cwd = '/' + login_folder
    if refuse == '1':
        def ftp_PASV(self, line):
            self.respond('502 Passive mode refused.')
        def ftp_EPSV(self, line):
            self.respond('502 Passive mode refused.')
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm='elradfmwMT')
Handler.authorizer = authorizer
if int(rate) > 0:
    class Throttled(ThrottledDTPHandler):
        read_limit = int(rate)
        write_limit = int(rate)
    Handler.dtp_handler = Throttled
config_logging(level=logging.INFO)
FTPServer((host, int(port)), Handler).serve_forever()
)";

}  // namespace

FtpServer::FtpServer(const std::string& home, const std::string& user, const std::string& password)
    : user_(user), password_(password)
{
    // An empty home gets a temporary folder, which ownHome_ keeps for this object's lifetime.
    if (home.empty()) {
        ownHome_ = std::make_unique<TempDir>();
        home_ = ownHome_->Path();
    } else {
        home_ = home;
    }
}

// The body runs before members are destroyed, so the server is stopped while ownHome_ still
// exists.
FtpServer::~FtpServer() { Stop(); }

bool FtpServer::Available()
{
    return RunCommand({Python(), "-c", "import pyftpdlib"}) == 0;
}

bool FtpServer::Start()
{
    // One setting is enough: a rate of 50000 alone runs the script with an empty login folder and
    // "0" for refusal, so only throttling applies.
    if (!loginFolder_.empty() || refusePassive_ || dataRate_ > 0) {
        return server_.Start([this](int port) {
            // After "-c", sys.argv[1] is the host. The script unpacks eight values by position, so
            // an empty loginFolder_ must still be passed.
            return std::vector<std::string>{Python(), "-c", kShapedServer, "127.0.0.1", std::to_string(port),
                                            home_, user_, password_, loginFolder_, refusePassive_ ? "1" : "0",
                                            std::to_string(dataRate_)};
        });
    }
    return server_.Start([this](int port) {
        return std::vector<std::string>{Python(), "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", std::to_string(port),
                                        "-w", "-d", home_, "-u", user_, "-P", password_};
    });
}

void FtpServer::Stop() { server_.Stop(); }

std::string FtpServer::Url(const std::string& path) const
{
    // The slash is added here, so path comes without a leading one; the login is not included.
    return "ftp://127.0.0.1:" + std::to_string(Port()) + "/" + path;
}

}  // namespace testsupport
