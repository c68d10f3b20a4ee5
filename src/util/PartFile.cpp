#include "util/PartFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <wx/filename.h>

namespace {

// Parts of the same target differ by process and by a count.
std::atomic<unsigned> g_partCount{0};

}  // namespace

bool PartFile::Create(const wxString& target)
{
    Discard();
    const wxFileName name(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const wxString path = name.GetPathWithSep() + wxString::Format(".%s.%ld-%u.part", name.GetFullName(),
                                                                        long(getpid()), g_partCount++);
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
