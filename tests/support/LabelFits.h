// Whether a label shows its whole text: every line of it as wide as the
// toolkit draws it fits in the label, and the label lies inside its window's
// client area. Header-only.
#pragma once

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>

namespace testsupport {

inline ::testing::AssertionResult LabelShowsWholeText(const wxStaticText& label)
{
    const wxRect box = label.GetRect();
    const wxSize room = label.GetParent()->GetClientSize();
    if (box.GetRight() >= room.x || box.GetBottom() >= room.y)
        return ::testing::AssertionFailure() << "the label (" << box.x << "," << box.y << " " << box.width << "x"
                                             << box.height << ") leaves its window (" << room.x << "x" << room.y
                                             << ")";
    int lines = 0;
    int lineHeight = 0;
    wxStringTokenizer split(label.GetLabel(), "\n", wxTOKEN_RET_EMPTY_ALL);
    while (split.HasMoreTokens()) {
        const wxString line = split.GetNextToken();
        const wxSize extent = label.GetTextExtent(line.empty() ? wxString("x") : line);
        lineHeight = std::max(lineHeight, extent.y);
        ++lines;
        if (extent.x > box.width)
            return ::testing::AssertionFailure() << "the line \"" << line.utf8_string() << "\" needs " << extent.x
                                                 << " pixels of " << box.width;
    }
    if (lines * lineHeight > box.height)
        return ::testing::AssertionFailure() << lines << " lines need " << lines * lineHeight << " pixels of "
                                             << box.height;
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
