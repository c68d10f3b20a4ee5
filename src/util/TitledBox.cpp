#include "util/TitledBox.h"

wxSize TitledBox::DoGetBestSize() const
{
    int top = 0;
    int other = 0;
    GetBordersForSizer(&top, &other);
    // The title sits inside the border on either side, with a character's
    // room for the frame's line before it.
    const wxSize title = GetTextExtent(GetLabelText());
    return wxSize(title.x + 2 * other + GetCharWidth(), top + other);
}
