#include "app/InstanceLock.h"

#include "app/InstanceServer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    const wxScopedCharBuffer name = path.utf8_str();
    for (;;) {
        // Close-on-exec: a browser or server the program starts must not keep
        // holding the lock after the program has ended.
        const int fd = open(name, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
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
        // The copy that held it removes the file as it quits: a lock taken on
        // a file no longer at the path keeps nobody out, so take the new one.
        struct stat held {}, named {};
        if (fstat(fd, &held) == 0 && stat(name, &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            fd_ = fd;
            path_ = path;
            return Outcome::Acquired;
        }
        close(fd);
    }
}

void InstanceLock::Release()
{
    if (fd_ < 0)
        return;
    // The file goes while the lock is held, so that no stale file stays after
    // quitting; a copy that opened it meanwhile notices it is gone (TryAcquire).
    unlink(path_.utf8_str());
    // Closing the only descriptor of the open file gives the lock up.
    close(fd_);
    fd_ = -1;
}
