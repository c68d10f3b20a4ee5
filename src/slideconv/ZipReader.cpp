#include "slideconv/ZipReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace slideconv {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kDirectorySignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndSize = 22;
constexpr size_t kDirectoryEntrySize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kMaxComment = 0xFFFF;
constexpr uint64_t kMaxDeflateRatio = 1032;

uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Whether length bytes from offset lie inside a file of fileSize bytes; checked
// before any buffer is sized from a length the file claims.
bool Within(uint64_t fileSize, uint64_t offset, uint64_t length)
{
    return offset <= fileSize && length <= fileSize - offset;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool Inflate(const std::string& packed, uint32_t size, std::string* bytes)
{
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    // One spare byte lets inflate reach the stream's end even for an empty part
    // and shows a part that is longer than its directory entry says.
    bytes->assign(size + 1, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(bytes->data());
    stream.avail_out = size + 1;
    int rc = inflate(&stream, Z_FINISH);
    bool ok = rc == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    bytes->resize(size);
    return ok;
}

}  // namespace

ZipReader::~ZipReader()
{
    if (fd_ >= 0)
        close(fd_);
}

bool ZipReader::ReadAt(uint64_t offset, void* buffer, size_t length) const
{
    if (!Within(fileSize_, offset, length))
        return false;
    auto* out = static_cast<char*>(buffer);
    while (length > 0) {
        ssize_t got = pread(fd_, out, length, static_cast<off_t>(offset));
        if (got <= 0)
            return false;
        out += got;
        offset += static_cast<uint64_t>(got);
        length -= static_cast<size_t>(got);
    }
    return true;
}

bool ZipReader::Open(const std::string& path)
{
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    fileSize_ = static_cast<uint64_t>(info.st_size);
    if (fileSize_ < kEndSize)
        return false;
    // The end record sits in the last 22 bytes plus at most a 64 KiB comment.
    size_t tailSize = static_cast<size_t>(std::min<uint64_t>(fileSize_, kEndSize + kMaxComment));
    std::vector<unsigned char> tail(tailSize);
    if (!ReadAt(fileSize_ - tailSize, tail.data(), tailSize))
        return false;
    for (size_t pos = tailSize - kEndSize + 1; pos-- > 0;) {
        const unsigned char* end = tail.data() + pos;
        if (Get32(end) != kEndSignature)
            continue;
        return ReadDirectory(Get32(end + 16), Get32(end + 12), Get16(end + 10));
    }
    return false;
}

bool ZipReader::ReadDirectory(uint64_t offset, uint32_t size, uint16_t count)
{
    if (!Within(fileSize_, offset, size))
        return false;
    std::vector<unsigned char> directory(size);
    if (!ReadAt(offset, directory.data(), size))
        return false;
    size_t pos = 0;
    for (uint16_t i = 0; i < count; ++i) {
        if (size - pos < kDirectoryEntrySize)
            return false;
        const unsigned char* record = directory.data() + pos;
        if (Get32(record) != kDirectorySignature)
            return false;
        size_t nameLength = Get16(record + 28);
        size_t variable = nameLength + Get16(record + 30) + Get16(record + 32);
        if (size - pos - kDirectoryEntrySize < variable)
            return false;
        Entry entry;
        entry.method = Get16(record + 10);
        entry.crc = Get32(record + 16);
        entry.compressedSize = Get32(record + 20);
        entry.size = Get32(record + 24);
        entry.headerOffset = Get32(record + 42);
        std::string name(reinterpret_cast<const char*>(record + kDirectoryEntrySize), nameLength);
        entries_.emplace(Lower(name), entry);
        pos += kDirectoryEntrySize + variable;
    }
    return true;
}

bool ZipReader::Has(const std::string& name) const { return entries_.count(Lower(name)) != 0; }

bool ZipReader::Read(const std::string& name, std::string* bytes) const
{
    auto found = entries_.find(Lower(name));
    if (found == entries_.end())
        return false;
    const Entry& entry = found->second;
    // 0xFFFFFFFF marks sizes kept in a ZIP64 record; no part of ours is that large.
    if (entry.size > kMaxPartSize || entry.compressedSize > kMaxPartSize)
        return false;
    // Deflate gives at most 1032 bytes for one packed byte (a 258-byte match
    // in two bits): a larger claim is damage, and no buffer is sized from it.
    // A small archive thus costs little memory and work, however many
    // entries it names.
    if (entry.method == 8 && entry.size > uint64_t{entry.compressedSize} * kMaxDeflateRatio)
        return false;
    unsigned char local[kLocalHeaderSize];
    if (!ReadAt(entry.headerOffset, local, sizeof local) || Get32(local) != kLocalSignature)
        return false;
    uint64_t dataOffset = uint64_t{entry.headerOffset} + kLocalHeaderSize + Get16(local + 26) + Get16(local + 28);
    if (!Within(fileSize_, dataOffset, entry.compressedSize))
        return false;
    std::string packed(entry.compressedSize, '\0');
    if (!ReadAt(dataOffset, packed.data(), packed.size()))
        return false;
    if (entry.method == 0) {
        if (entry.compressedSize != entry.size)
            return false;
        *bytes = std::move(packed);
    } else if (entry.method == 8) {
        if (!Inflate(packed, entry.size, bytes))
            return false;
    } else {
        return false;
    }
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes->data()), static_cast<uInt>(bytes->size()));
    return crc == entry.crc;
}

}  // namespace slideconv
