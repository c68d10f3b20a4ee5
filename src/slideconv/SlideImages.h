// Slide images for the presentation model: the office exports the whole
// presentation once as PDF (hidden slides included) and the PDF rasteriser
// turns its pages into images of exactly the requested size.
#pragma once

#include "slideconv/LibreOffice.h"
#include "slideconv/WorkFolder.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace slideconv {

class SlideImages {
public:
    // The largest width or height rendered; a larger request fails like any
    // other failed export instead of asking for gigabytes of pixels.
    static constexpr int kMaxSide = 16384;

    // source is the presentation file as the user gave it; hidden holds one
    // entry per slide. office and work must outlive this.
    SlideImages(LibreOffice& office, WorkFolder& work, std::string source, std::vector<bool> hidden)
        : office_(office), work_(work), source_(std::move(source)), hidden_(std::move(hidden)) {}

    // Why no image can be made in format at width x height (the format is not
    // one of "JPG", "JPEG", "PNG", "TIF" and "TIFF", or a side is outside 1 to
    // kMaxSide); empty when the request is good.
    static std::string CheckRequest(const std::string& format, int width, int height);

    // Writes the image of slide number (1-based) to file in format at width x
    // height pixels. The first call renders every slide at once; later calls
    // with the same format and size only copy. False when anything on the way
    // fails, with the reason in why when given.
    bool Export(int number, const std::string& file, const std::string& format, int width, int height,
                std::string* why = nullptr);

private:
    using RenderKey = std::tuple<std::string, int, int>;

    LibreOffice& office_;
    WorkFolder& work_;
    std::string source_;
    std::vector<bool> hidden_;
    bool pdfTried_ = false;
    std::string pdf_;
    // Rendered images by slide number, for each format and size asked for.
    std::map<RenderKey, std::map<int, std::string>> rendered_;

    bool MakePdf();
    const std::map<int, std::string>& Render(const std::string& format, int width, int height);
    std::map<int, std::string> MapPagesToSlides(const std::map<int, std::string>& pages) const;
};

}  // namespace slideconv
