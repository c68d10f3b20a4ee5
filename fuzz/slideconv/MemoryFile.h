// A file in memory with a path, for readers that only open paths: rewritten
// for every input, so a run touches no disk.
#pragma once

#include <cstddef>
#include <string>

class MemoryFile {
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Replaces the contents; aborts when the file cannot be written.
    void Write(const void* data, size_t size);
    const std::string& Path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};
