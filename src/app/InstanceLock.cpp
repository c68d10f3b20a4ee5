#include "app/InstanceLock.h"

#include "app/InstanceServer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool GetInstanceLockPath(wxString& path, wxString* error)
{
    if (!GetInstanceSocketPath(path, error))
        return false;
    path += ".lock";
    return true;
}

InstanceLock::~InstanceLock()
{
    Release();
}

InstanceLock::Outcome InstanceLock::TryAcquire(wxString* error)
{
    if (fd_ >= 0)
        return Outcome::Acquired;
    wxString path;
    if (!GetInstanceLockPath(path, error))
        return Outcome::Unavailable;
    // Close-on-exec: a browser or server the program starts must not keep
    // holding the lock after the program has ended.
    const int fd = open(path.utf8_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error)
            *error = wxString::Format("'%s': %s", path, strerror(errno));
        return Outcome::Unavailable;
    }
    int rc;
    do
        rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int reason = errno;
        close(fd);
        if (reason == EWOULDBLOCK)
            return Outcome::HeldElsewhere;
        if (error)
            *error = wxString::Format("'%s': %s", path, strerror(reason));
        return Outcome::Unavailable;
    }
    fd_ = fd;
    return Outcome::Acquired;
}

void InstanceLock::Release()
{
    if (fd_ < 0)
        return;
    // Closing the only descriptor of the open file gives the lock up.
    close(fd_);
    fd_ = -1;
}
