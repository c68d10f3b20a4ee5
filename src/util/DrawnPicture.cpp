/*
 * Draws a picture at scales 1 and 2, each on its own white bitmap, and bundles both.
 */
#include "util/DrawnPicture.h"

#include <wx/dcmemory.h>

namespace {

wxBitmap DrawAtScale(const wxSize& size, int scale, const std::function<void(wxDC&)>& draw)
{
    wxBitmap bitmap(size * scale);
    {
        // The DC ends with this block, which releases the bitmap before the mask is built from it.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetUserScale(scale, scale);
        draw(dc);
    }
    bitmap.SetMask(new wxMask(bitmap, *wxWHITE));
    return bitmap;
}

}  // namespace

wxBitmapBundle DrawBothSizes(const wxSize& size, const std::function<void(wxDC&)>& draw)
{
    return wxBitmapBundle::FromBitmaps(DrawAtScale(size, 1, draw), DrawAtScale(size, 2, draw));
}
