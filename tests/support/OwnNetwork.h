// A network namespace of a test's own, for tests that play many clients of
// few networks: entered by the calling thread and so by every process it
// starts after, its loopback is up and carries the given IPv6 addresses
// besides 127.0.0.0/8. Left again on destruction; the namespace goes with
// the last process in it. Needs root, as CI runs. Header-only.
#pragma once

#include "TestSite.h"
#include "TestSupport.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testsupport {

class OwnNetwork {
public:
    explicit OwnNetwork(const std::vector<std::string>& addresses)
    {
        home_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (home_ < 0 || unshare(CLONE_NEWNET) != 0) {
            error_ = "cannot make a network namespace (the test runs as root)";
            return;
        }
        std::string batch = "link set lo up\n";
        for (const std::string& a : addresses) batch += "addr add " + a + "/128 dev lo nodad\n";
        TempDir dir;
        WriteBytes(dir.File("batch"), batch);
        std::string out;
        if (RunCommand({"ip", "-batch", dir.File("batch")}, &out) != 0) error_ = "ip: " + out;
    }
    ~OwnNetwork()
    {
        if (home_ >= 0) {
            setns(home_, CLONE_NEWNET);
            close(home_);
        }
    }
    OwnNetwork(const OwnNetwork&) = delete;
    OwnNetwork& operator=(const OwnNetwork&) = delete;

    // Empty when the namespace is entered and its addresses are up.
    const std::string& Error() const { return error_; }

private:
    int home_ = -1;
    std::string error_;
};

// Starts the site's scripts under the web server on every address of the
// namespace, with the room "room" (host "host1", code "code1") and the stub
// of the meeting folder; false with the site's error when one step failed.
inline bool StartNamespaceSite(TestSite& site, WebServer server, int workers, const std::string& meeting)
{
    TestSite::Options options = ScriptsOnly(server);
    options.listen = "[::]";
    options.workers = workers;
    return site.Start(options) && site.MakeRoomFolder("room", "host1", "code1") && site.WriteStub(meeting);
}

}  // namespace testsupport
