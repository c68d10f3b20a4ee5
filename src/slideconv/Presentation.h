// The presentation model the converter drives: a presentation of slides, each
// with its shapes in document order, their text ranges and its title shape,
// and the export of a slide as an image.
#pragma once

#include "slideconv/PptxReader.h"
#include "slideconv/SlideImages.h"

#include <memory>
#include <string>
#include <vector>

namespace slideconv {

// The text of a shape's text frame.
struct TextRange {
    std::u16string text;
};

class Shape {
public:
    explicit Shape(const ShapeContent& content);
    // The text range of the shape's text frame; nullptr when the shape has no
    // text frame (pictures, groups, tables, connectors).
    const TextRange* TextFrameRange() const { return hasTextFrame_ ? &range_ : nullptr; }

private:
    bool hasTextFrame_;
    TextRange range_;
};

class Slide {
public:
    Slide(const SlideContent& content, int number, SlideImages& images);
    int ShapeCount() const { return static_cast<int>(shapes_.size()); }
    // Shape by 1-based index; nullptr outside 1..ShapeCount().
    const Shape* GetShape(int index) const;
    // The title placeholder; nullptr when the slide has none.
    const Shape* Title() const;
    // Writes the slide's image, see SlideImages::Export.
    bool Export(const std::string& file, const std::string& format, int width, int height,
                std::string* why = nullptr);

private:
    std::vector<Shape> shapes_;
    int title_ = 0;  // 1-based index of the title shape, 0 for none
    int number_;
    SlideImages& images_;
};

class Presentation {
public:
    // slides as read from the package; images renders the slides of the same
    // presentation and must outlive this.
    Presentation(const std::vector<SlideContent>& slides, std::unique_ptr<SlideImages> images);
    int SlideCount() const { return static_cast<int>(slides_.size()); }
    // Slide by 1-based number; nullptr outside 1..SlideCount().
    Slide* GetSlide(int number);
    // Ends the use of the presentation: no slide can be read afterwards.
    void Close();

private:
    std::unique_ptr<SlideImages> images_;
    std::vector<Slide> slides_;
};

}  // namespace slideconv
