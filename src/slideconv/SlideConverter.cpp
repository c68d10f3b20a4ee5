#include "slideconv/SlideConverter.h"

#include "slideconv/SlideXml.h"
#include "slideconv/TimedProcess.h"
#include "slideconv/Utf8Bytes.h"

#include <cstdio>

namespace slideconv {

namespace {

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

void ConvertSlide(Slide& slide, int number, const ConverterArgs& args)
{
    std::string stem = args.folder + "/";
    slide.Export(stem + "Slide" + std::to_string(number) + "." + args.format, args.format, args.width,
                 args.height);
    std::vector<std::u16string> texts;
    for (int index = 1; index <= slide.ShapeCount(); ++index) {
        const Shape* shape = slide.GetShape(index);
        const TextRange* range = shape ? shape->TextFrameRange() : nullptr;
        if (range && !range->text.empty())
            texts.push_back(range->text);
    }
    const Shape* titleShape = slide.Title();
    const TextRange* titleRange = titleShape ? titleShape->TextFrameRange() : nullptr;
    std::u16string title = SlideTitle(titleRange ? titleRange->text : std::u16string());
    std::vector<unsigned char> bytes;
    Utf8Bytes(BuildSlideXml(number, title, texts), bytes);
    WriteFile(stem + "slide" + std::to_string(number) + ".xml", bytes);
}

}  // namespace

bool ConvertSlides(const ConverterArgs& args, OfficeApplication& app)
{
    std::unique_ptr<Presentation> presentation = app.Open(args.presentation);
    if (!presentation)
        return false;
    for (int number = 1; number <= presentation->SlideCount() && !StopRequested(); ++number) {
        if (Slide* slide = presentation->GetSlide(number))
            ConvertSlide(*slide, number, args);
    }
    presentation->Close();
    return true;
}

}  // namespace slideconv
