// Reads the slides of a presentation package (.pptx and its relatives) as the
// presentation model needs them: slide order, shapes in document order, each
// shape's text and which shape is the title placeholder.
#pragma once

#include <string>
#include <vector>

namespace slideconv {

struct ShapeContent {
    bool hasTextFrame = false;  // pictures, groups, tables and connectors have none
    bool isTitle = false;       // the slide's title placeholder
    // Paragraphs joined by CR, line breaks inside a paragraph as vertical tab.
    std::u16string text;
};

struct SlideContent {
    bool hidden = false;
    std::vector<ShapeContent> shapes;  // the top-level shapes of the slide
};

// Reads every slide of the package at path in presentation order. False when
// the file is no presentation package in the transitional form, or its
// presentation part or a slide part cannot be read.
bool ReadPptx(const std::string& path, std::vector<SlideContent>* slides);

}  // namespace slideconv
