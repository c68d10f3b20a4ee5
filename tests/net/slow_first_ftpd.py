# An FTP server whose first data connection receives slowly, so that a client
# with a short time-out fails in the middle of its first upload.
# Arguments: port, home folder, user, password.
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


class SlowFirstDTPHandler(ThrottledDTPHandler):
    connections = 0

    def __init__(self, sock, cmd_channel):
        SlowFirstDTPHandler.connections += 1
        self.read_limit = 64 * 1024 if SlowFirstDTPHandler.connections == 1 else 0
        super().__init__(sock, cmd_channel)


def main():
    port, home, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, home, perm="elradfmwMT")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.dtp_handler = SlowFirstDTPHandler
    FTPServer(("127.0.0.1", port), handler).serve_forever()


if __name__ == "__main__":
    main()
