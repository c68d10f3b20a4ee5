#include "slideconv/OfficeApplication.h"

#include <sys/stat.h>

namespace slideconv {

std::unique_ptr<Presentation> OfficeApplication::Open(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    std::vector<SlideContent> slides;
    if (!ReadPptx(path, &slides)) {
        std::string converted;
        if (!office_.Convert(path, "pptx", "pptx", &converted) || !ReadPptx(converted, &slides))
            return nullptr;
    }
    std::vector<bool> hidden;
    for (const SlideContent& slide : slides)
        hidden.push_back(slide.hidden);
    // Images come from the file as given, which the office renders most faithfully.
    auto images = std::make_unique<SlideImages>(office_, work_, path, std::move(hidden));
    return std::make_unique<Presentation>(slides, std::move(images));
}

}  // namespace slideconv
