// Read access to the parts of a ZIP package (the container of .pptx files):
// stored and deflated entries, found through the central directory.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace slideconv {

class ZipReader {
public:
    // The largest part read into memory; XML parts of real presentations stay
    // far below it.
    static constexpr uint32_t kMaxPartSize = 64u << 20;

    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Opens path and reads its central directory. False when it is no ZIP file
    // or its directory is damaged.
    bool Open(const std::string& path);

    bool Has(const std::string& name) const;

    // The uncompressed bytes of the entry called name (matched without regard
    // to ASCII case, as package part names are). False when there is no such
    // entry, it is too large, uses another compression method or fails its CRC.
    bool Read(const std::string& name, std::string* bytes) const;

private:
    struct Entry {
        uint16_t method = 0;
        uint32_t crc = 0;
        uint32_t compressedSize = 0;
        uint32_t size = 0;
        uint32_t headerOffset = 0;
    };

    int fd_ = -1;
    uint64_t fileSize_ = 0;
    std::map<std::string, Entry> entries_;  // keyed by lower-case name

    bool ReadAt(uint64_t offset, void* buffer, size_t length) const;
    bool ReadDirectory(uint64_t offset, uint32_t size, uint16_t count);
};

}  // namespace slideconv
