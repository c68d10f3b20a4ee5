/*
 * Keeps the bytes in an anonymous memory file reached through its /proc/self/fd path, which names
 * it only while the descriptor is open, so the object must outlive the path's use.
 */
#include "MemoryFile.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

MemoryFile::MemoryFile()
{
    fd_ = memfd_create("fuzz-input", MFD_CLOEXEC);
    if (fd_ < 0)
        abort();
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() { close(fd_); }

void MemoryFile::Write(const void* data, size_t size)
{
    // Emptied first, so a shorter input keeps no tail of a longer one.
    if (ftruncate(fd_, 0) != 0)
        abort();
    const char* at = static_cast<const char*>(data);
    off_t offset = 0;
    while (size > 0) {
        ssize_t written = pwrite(fd_, at, size, offset);
        if (written <= 0)
            abort();
        at += written;
        offset += written;
        size -= static_cast<size_t>(written);
    }
}
