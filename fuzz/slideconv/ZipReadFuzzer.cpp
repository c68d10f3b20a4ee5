// Opens arbitrary bytes as a ZIP package and reads every entry that a central
// directory record in the input names, then reads it as a presentation.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MemoryFile.h"
#include "slideconv/PptxReader.h"
#include "slideconv/ZipReader.h"

namespace {

// Names from anything that looks like a central directory record.
std::vector<std::string> RecordNames(const uint8_t* data, size_t size)
{
    std::vector<std::string> names;
    for (size_t at = 0; at + 46 <= size; ++at) {
        if (std::memcmp(data + at, "PK\x01\x02", 4) != 0)
            continue;
        size_t length = data[at + 28] | (data[at + 29] << 8);
        if (length <= size - at - 46)
            names.emplace_back(reinterpret_cast<const char*>(data + at + 46), length);
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MemoryFile file;
    file.Write(data, size);

    slideconv::ZipReader zip;
    if (zip.Open(file.Path())) {
        for (const std::string& name : RecordNames(data, size)) {
            std::string bytes;
            if (zip.Read(name, &bytes) && bytes.size() > slideconv::ZipReader::kMaxPartSize)
                abort();
            (void)zip.Has(name);
        }
    }
    std::vector<slideconv::SlideContent> slides;
    (void)slideconv::ReadPptx(file.Path(), &slides);
    return 0;
}
