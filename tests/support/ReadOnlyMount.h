// A mount namespace of a test's own in which a folder is made read-only, as
// a version folder that the web server's user may not change (scripts
// uploaded over FTP by another user): even a server that runs as root, or
// with CAP_DAC_OVERRIDE, cannot write there. Entered by the calling thread,
// and so by every process it starts after; the folder turns read-only at
// MakeReadOnly, for the servers already started in the namespace as well.
// Left again on destruction; the namespace goes with the last process in it,
// and no mount of the machine is touched. Needs root, as CI runs. Header-only.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace testsupport {

class ReadOnlyMount {
public:
    ReadOnlyMount()
    {
        home_ = open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (home_ < 0 || unshare(CLONE_NEWNS) != 0) {
            error_ = std::string("cannot make a mount namespace (the test runs as root): ") + std::strerror(errno);
            return;
        }
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            error_ = std::string("cannot make the mounts private: ") + std::strerror(errno);
    }
    ~ReadOnlyMount()
    {
        if (home_ >= 0) {
            setns(home_, CLONE_NEWNS);
            close(home_);
        }
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    // Empty when the namespace is entered.
    const std::string& Error() const { return error_; }

    // Makes the folder read-only in the namespace; false with Error() on failure.
    bool MakeReadOnly(const std::string& folder)
    {
        if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            error_ = "cannot mount " + folder + " read-only: " + std::strerror(errno);
            return false;
        }
        return true;
    }

private:
    int home_ = -1;
    std::string error_;
};

}  // namespace testsupport
