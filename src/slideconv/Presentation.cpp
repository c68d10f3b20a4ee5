/*
 * Holds the slides as numbered objects over data read beforehand. Shape records are copied in, and
 * images are made on demand through one SlideImages shared by the slides. Lookups outside the
 * range give null, which is also how a slide without a title and a closed presentation answer.
 */
#include "slideconv/Presentation.h"

namespace slideconv {

Shape::Shape(const ShapeContent& content) : hasTextFrame_(content.hasTextFrame), range_{content.text} {}

Slide::Slide(const SlideContent& content, int number, SlideImages& images) : number_(number), images_(images)
{
    for (const ShapeContent& shape : content.shapes) {
        shapes_.emplace_back(shape);
        // The size just after the append is the shape's 1-based index; the first title wins.
        if (shape.isTitle && title_ == 0)
            title_ = static_cast<int>(shapes_.size());
    }
}

const Shape* Slide::GetShape(int index) const
{
    return index >= 1 && index <= ShapeCount() ? &shapes_[static_cast<size_t>(index - 1)] : nullptr;
}

const Shape* Slide::Title() const { return GetShape(title_); }

bool Slide::Export(const std::string& file, const std::string& format, int width, int height, std::string* why)
{
    return images_.Export(number_, file, format, width, height, why);
}

Presentation::Presentation(const std::vector<SlideContent>& slides, std::unique_ptr<SlideImages> images)
    : images_(std::move(images))
{
    // images is empty after the move, so the slides refer to images_.
    for (size_t i = 0; i < slides.size(); ++i)
        slides_.emplace_back(slides[i], static_cast<int>(i + 1), *images_);
}

Slide* Presentation::GetSlide(int number)
{
    return number >= 1 && number <= SlideCount() ? &slides_[static_cast<size_t>(number - 1)] : nullptr;
}

void Presentation::Close()
{
    slides_.clear();
}

}  // namespace slideconv
