// Reads presentations whose parts come from the input: the parts are separated
// by NUL bytes and stored, in this order, as the package relationships, the
// presentation, its relationships and two slides of a ZIP package, so the XML
// readers behind the container see the fuzzer's text unchanged.
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>
#include <zlib.h>

#include "MemoryFile.h"
#include "slideconv/PptxReader.h"

namespace {

// Part i of the input is stored under name i, so the order here is the input format. StoredZip
// indexes this table unchecked and relies on its caller to pass no more parts than there are
// names.
const char* const kPartNames[] = {
    "_rels/.rels",
    "ppt/presentation.xml",
    "ppt/_rels/presentation.xml.rels",
    "ppt/slides/slide1.xml",
    "ppt/slides/slide2.xml",
};

// Low byte first, as ZIP wants its numbers: 0x04034b50 passed through Put32 comes out as the bytes
// 50 4b 03 04.
void Put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A ZIP file with every part stored uncompressed.
std::string StoredZip(const std::vector<std::string>& parts)
{
    std::string file;
    std::string directory;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string name = kPartNames[i];
        const std::string& body = parts[i];
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
        // Taken before the local header is appended, because the directory entry must point at the
        // header and not at the body.
        const uint32_t offset = static_cast<uint32_t>(file.size());
        Put32(file, 0x04034b50);
        Put16(file, 20);
        Put16(file, 0);
        Put16(file, 0);  // stored
        Put32(file, 0);  // time and date
        Put32(file, crc);
        // Compressed and uncompressed size are equal, since a stored body is copied as it is.
        Put32(file, static_cast<uint32_t>(body.size()));
        Put32(file, static_cast<uint32_t>(body.size()));
        Put16(file, static_cast<uint32_t>(name.size()));
        Put16(file, 0);
        file += name;
        file += body;

        // The directory entry repeats the CRC, sizes and name of the local header. Entries gather
        // in their own string because the directory has to follow the last part.
        Put32(directory, 0x02014b50);
        Put16(directory, 20);
        Put16(directory, 20);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, crc);
        Put32(directory, static_cast<uint32_t>(body.size()));
        Put32(directory, static_cast<uint32_t>(body.size()));
        Put16(directory, static_cast<uint32_t>(name.size()));
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, offset);
        directory += name;
    }
    const uint32_t directoryOffset = static_cast<uint32_t>(file.size());
    file += directory;
    Put32(file, 0x06054b50);
    Put16(file, 0);
    Put16(file, 0);
    // The entry count on this disk and in total, the same for an archive in one piece.
    Put16(file, static_cast<uint32_t>(parts.size()));
    Put16(file, static_cast<uint32_t>(parts.size()));
    Put32(file, static_cast<uint32_t>(directory.size()));
    Put32(file, directoryOffset);
    Put16(file, 0);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= lets an empty input give one empty part and a trailing NUL a last empty one: "a\0"
    // gives "a" and "", then start is 3 and the loop ends. Bytes after the fifth part are ignored.
    while (start <= input.size() && parts.size() < std::size(kPartNames)) {
        size_t end = input.find('\0', start);
        if (end == std::string::npos)
            end = input.size();
        parts.push_back(input.substr(start, end - start));
        start = end + 1;
    }

    // Static, so that all runs share one descriptor and path; each Write replaces the package of
    // the run before.
    static MemoryFile file;
    const std::string zip = StoredZip(parts);
    file.Write(zip.data(), zip.size());
    std::vector<slideconv::SlideContent> slides;
    (void)slideconv::ReadPptx(file.Path(), &slides);
    return 0;
}
