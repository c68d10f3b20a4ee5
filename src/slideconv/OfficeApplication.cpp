/*
 * Opens a presentation in up to two readings: the package reader tries the file itself, and when
 * it refuses, the office converts the file to pptx and the result is read instead. Either way the
 * slides read give the model its texts and the image renderer its hidden flags.
 */
#include "slideconv/OfficeApplication.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace slideconv {

std::unique_ptr<Presentation> OfficeApplication::Open(const std::string& path, std::string* why)
{
    auto refuse = [why](const std::string& reason) {
        if (why)
            *why = reason;
        return nullptr;
    };
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return refuse(std::strerror(errno));
    // stat follows links, so a link to a regular file passes this test.
    if (!S_ISREG(info.st_mode))
        return refuse("it is not a file");
    std::vector<SlideContent> slides;
    if (!ReadPptx(path, &slides)) {
        std::string converted;
        if (!office_.Convert(path, "pptx", "pptx", &converted) || !ReadPptx(converted, &slides))
            return refuse("the office suite could not read it as a presentation");
    }
    std::vector<bool> hidden;
    for (const SlideContent& slide : slides)
        hidden.push_back(slide.hidden);
    // Images come from the file as given, which the office renders most faithfully.
    auto images = std::make_unique<SlideImages>(office_, work_, path, std::move(hidden));
    return std::make_unique<Presentation>(slides, std::move(images));
}

}  // namespace slideconv
