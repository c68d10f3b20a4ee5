#include "util/PartFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Parts of the same target differ by process and by a count.
std::atomic<unsigned> g_partCount{0};

// Asked once: a copy of many small files makes thousands of parts, and each
// system call counts there. (A forked child keeps its parent's number; the
// exclusive create still keeps their parts apart.)
long ProcessId()
{
    static const long id = long(getpid());
    return id;
}

}  // namespace

bool PartFile::Create(const wxString& target)
{
    Discard();
    // The hidden name goes beside the target: its folder part kept as it is.
    // (Made by hand, as a download of many small files makes thousands.)
    const int slash = target.Find('/', true);
    const size_t nameStart = slash == wxNOT_FOUND ? 0 : size_t(slash) + 1;
    const wxString hidden = target.Left(nameStart) + '.' + target.Mid(nameStart);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".%ld-%u.part", ProcessId(), g_partCount++);
        const wxString path = hidden + wxString::FromAscii(suffix);
        const int fd = open(path.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            path_ = path;
            target_ = target;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool PartFile::Truncate()
{
    return fd_ >= 0 && ftruncate(fd_, 0) == 0 && lseek(fd_, 0, SEEK_SET) == 0;
}

bool PartFile::Close()
{
    if (fd_ < 0) return false;
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    return closed;
}

bool PartFile::Commit()
{
    if (path_.empty()) return false;
    if ((fd_ < 0 || Close()) && rename(path_.fn_str(), target_.fn_str()) == 0) {
        path_.clear();
        return true;
    }
    Discard();
    return false;
}

void PartFile::Discard()
{
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!path_.empty()) unlink(path_.fn_str());
    path_.clear();
}
