/*
 * Drives the conversion slide by slide: the image comes first through the slide's export, then the
 * texts are gathered, turned into XML and written as UTF-8. A failed step is reported and counted
 * but does not end the run. Failures are added up over the slides, and the result is good only
 * when the sum is zero and no stop cut the loop short.
 */
#include "slideconv/SlideConverter.h"

#include "slideconv/SlideXml.h"
#include "slideconv/TimedProcess.h"
#include "slideconv/Utf8Bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace slideconv {

namespace {

// Writes bytes to path; false with the reason in why.
bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string* why)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *why = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (!ok)
        *why = std::strerror(errno);
    // fclose writes out what is still buffered, so a full disk may show only here. It runs even
    // after a short write, whose reason is then kept.
    if (std::fclose(file) != 0 && ok) {
        *why = std::strerror(errno);
        ok = false;
    }
    return ok;
}

// Converts one slide; the number of failures, each reported. imageProblem,
// when not empty, says why no image can be made at all (already reported).
int ConvertSlide(Slide& slide, int number, const ConverterArgs& args, const std::string& imageProblem,
                 const FailureReport& report)
{
    int failures = 0;
    std::string stem = args.folder + "/";
    std::string why = imageProblem;
    if (imageProblem.empty() && !slide.Export(stem + "Slide" + std::to_string(number) + "." + args.format,
                                              args.format, args.width, args.height, &why))
        report("Couldn't make the image of slide " + std::to_string(number) + ": " + why + ".");
    // Export gives a reason whenever it fails and leaves why alone when it succeeds, so a
    // non-empty why means one failure here, including an image problem already reported.
    if (!why.empty())
        ++failures;
    std::vector<std::u16string> texts;
    for (int index = 1; index <= slide.ShapeCount(); ++index) {
        const Shape* shape = slide.GetShape(index);
        const TextRange* range = shape ? shape->TextFrameRange() : nullptr;
        // The title's text is gathered too, as the title is one of the shapes.
        if (range && !range->text.empty())
            texts.push_back(range->text);
    }
    const Shape* titleShape = slide.Title();
    const TextRange* titleRange = titleShape ? titleShape->TextFrameRange() : nullptr;
    std::u16string title = SlideTitle(titleRange ? titleRange->text : std::u16string());
    std::vector<unsigned char> bytes;
    Utf8Bytes(BuildSlideXml(number, title, texts), bytes);
    const std::string textFile = stem + "slide" + std::to_string(number) + ".xml";
    if (!WriteFile(textFile, bytes, &why)) {
        report("Couldn't write '" + textFile + "': " + why + ".");
        ++failures;
    }
    return failures;
}

}  // namespace

bool ConvertSlides(const ConverterArgs& args, OfficeApplication& app, const FailureReport& report)
{
    std::string why;
    std::unique_ptr<Presentation> presentation = app.Open(args.presentation, &why);
    if (!presentation) {
        report("Couldn't open the presentation '" + args.presentation + "': " + why + ".");
        return false;
    }
    // A request no image can meet is told once, not for every slide; the
    // text files are still written.
    const std::string imageProblem = SlideImages::CheckRequest(args.format, args.width, args.height);
    if (!imageProblem.empty() && presentation->SlideCount() > 0)
        report("Couldn't make the slide images: " + imageProblem + ".");
    int failures = 0;
    int number = 1;
    for (; number <= presentation->SlideCount() && !StopRequested(); ++number) {
        if (Slide* slide = presentation->GetSlide(number))
            failures += ConvertSlide(*slide, number, args, imageProblem, report);
    }
    // Taken before Close, which empties the slide list and would make the count 0. A stop before
    // slide 3 of 5 leaves number at 3, while a full run leaves it at 6.
    const bool stopped = number <= presentation->SlideCount();
    presentation->Close();
    return failures == 0 && !stopped;
}

}  // namespace slideconv
