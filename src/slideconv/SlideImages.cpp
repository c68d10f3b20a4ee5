/*
 * Makes slide images in stages whose results are kept for later calls: the office turns the
 * presentation into one PDF, rasteriser processes turn its pages into image files, and Export
 * copies the file of the slide asked for. The PDF is tried once per object, and the pages are
 * rendered once for each format and size, failures included. Pages are matched to slides by count
 * and number, and when they do not fit, no slide gets an image rather than a wrong one.
 */
#include "slideconv/SlideImages.h"

#include "slideconv/TimedProcess.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace slideconv {

namespace {

// The PDF export skips hidden slides unless told otherwise.
const char* const kPdfTarget = "pdf:impress_pdf_Export:{\"ExportHiddenSlides\":{\"type\":\"boolean\",\"value\":\"true\"}}";

struct RasterFormat {
    const char* name;
    const char* option;     // the rasteriser's switch
    const char* extension;  // what the rasteriser names its files
};

// Names match exactly, upper case only; two spellings of a format share one switch and extension.
const RasterFormat kFormats[] = {
    {"JPG", "-jpeg", "jpg"}, {"JPEG", "-jpeg", "jpg"}, {"PNG", "-png", "png"},
    {"TIF", "-tiff", "tif"}, {"TIFF", "-tiff", "tif"},
};

const RasterFormat* FindFormat(const std::string& name)
{
    for (const RasterFormat& format : kFormats) {
        if (name == format.name)
            return &format;
    }
    return nullptr;
}

// The page number of a rasteriser output file "page-<digits>.<extension>", or 0.
int PageNumber(const fs::path& file, const std::string& extension)
{
    std::string name = file.filename().string();
    const std::string prefix = "page-";
    std::string suffix = "." + extension;
    // The <= asks for at least one digit, so std::stoi below never gets empty text: "page-.png"
    // has 9 characters, just prefix and suffix, and gives 0.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Six digits at most keep std::stoi within int. Leading zeros are fine: "page-007.jpg" gives
    // 7.
    if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return 0;
    return std::stoi(digits);
}

// Rasteriser processes run side by side, each on its own range of pages.
int RasterJobs(int pages)
{
    // The core count may be 0 when unknown, which gives one job. With 30 pages, 6 cores give 3
    // jobs and 16 cores give the limit of 4.
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(1, std::min({pages, 4, cores > 1 ? cores / 2 : 1}));
}

}  // namespace

std::string SlideImages::CheckRequest(const std::string& formatName, int width, int height)
{
    if (!FindFormat(formatName)) {
        std::string known;
        for (const RasterFormat& format : kFormats)
            known += std::string(known.empty() ? "" : ", ") + format.name;
        return "the image format '" + formatName + "' is not one of " + known;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return "the size " + std::to_string(width) + " x " + std::to_string(height) + " is not between 1 and " +
            std::to_string(kMaxSide) + " pixels a side";
    return {};
}

bool SlideImages::MakePdf()
{
    if (!pdfTried_) {
        // Set before the conversion, so a failed one is not run again for each slide.
        pdfTried_ = true;
        if (!office_.Convert(source_, kPdfTarget, "pdf", &pdf_))
            pdf_.clear();
    }
    return !pdf_.empty();
}

const std::map<int, std::string>& SlideImages::Render(const std::string& formatName, int width, int height)
{
    RenderKey key(formatName, width, height);
    auto done = rendered_.find(key);
    if (done != rendered_.end())
        return done->second;
    // The empty entry is made up front, so an early return below is remembered as a failure for
    // this key and the next slides don't repeat the work. References into a std::map stay valid as
    // it grows.
    std::map<int, std::string>& slides = rendered_[key];
    const RasterFormat* format = FindFormat(formatName);
    int slideCount = static_cast<int>(hidden_.size());
    if (!CheckRequest(formatName, width, height).empty() || slideCount == 0 || !MakePdf())
        return slides;
    std::string folder = work_.NewFolder("pages");
    if (folder.empty())
        return slides;
    // The PDF has at most one page per slide; a range past its end is cut short.
    int jobs = RasterJobs(slideCount);
    std::vector<std::vector<std::string>> commands;
    for (int job = 0; job < jobs; ++job) {
        // Integer division splits the pages without gap or overlap: 10 slides in 4 jobs give 1-2,
        // 3-5, 6-7 and 8-10. There are never more jobs than slides, so no range is empty.
        int first = 1 + slideCount * job / jobs;
        int last = slideCount * (job + 1) / jobs;
        commands.push_back({"pdftoppm", format->option, "-f", std::to_string(first), "-l", std::to_string(last),
                            "-scale-to-x", std::to_string(width), "-scale-to-y", std::to_string(height), pdf_,
                            folder + "/page"});
    }
    // A range that starts past the last page makes its job fail; the pages
    // found below decide what can be used.
    RunTimed(commands, LibreOffice::kTimeLimit);
    std::map<int, std::string> pages;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        // Numbers are read from the names because the rasteriser pads them with zeros to suit the
        // page count.
        if (int page = PageNumber(entry.path(), format->extension))
            pages[page] = entry.path().string();
    }
    slides = MapPagesToSlides(pages);
    return slides;
}

// One page per slide, or one per shown slide when the office left hidden slides
// out after all; any other count cannot be matched up safely.
std::map<int, std::string> SlideImages::MapPagesToSlides(const std::map<int, std::string>& pages) const
{
    int slideCount = static_cast<int>(hidden_.size());
    int shown = static_cast<int>(std::count(hidden_.begin(), hidden_.end(), false));
    bool all = static_cast<int>(pages.size()) == slideCount;
    if (!all && static_cast<int>(pages.size()) != shown)
        return {};
    std::map<int, std::string> slides;
    int page = 1;
    for (int slide = 1; slide <= slideCount; ++slide) {
        // With 5 slides, slide 2 hidden and 4 pages, slides 1, 3, 4 and 5 take pages 1 to 4.
        if (!all && hidden_[slide - 1])
            continue;
        auto found = pages.find(page++);
        // A gap in the page numbers, such as 1, 2, 4 for three slides, voids the whole match.
        if (found == pages.end())
            return {};
        slides[slide] = found->second;
    }
    return slides;
}

bool SlideImages::Export(int number, const std::string& file, const std::string& format, int width, int height,
                         std::string* why)
{
    std::string reason = CheckRequest(format, width, height);
    if (reason.empty()) {
        const auto& slides = Render(format, width, height);
        auto found = slides.find(number);
        if (found != slides.end()) {
            std::error_code error;
            fs::copy_file(found->second, file, fs::copy_options::overwrite_existing, error);
            if (!error)
                return true;
            reason = "'" + file + "' could not be written: " + error.message();
        } else if (pdf_.empty()) {
            reason = "the office suite could not export the presentation";
        } else {
            reason = "the PDF rasteriser made no image of it";
        }
    }
    if (why)
        *why = reason;
    return false;
}

}  // namespace slideconv
