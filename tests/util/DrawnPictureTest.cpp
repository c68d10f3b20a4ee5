// Pictures drawn by code come in two sizes: the double one drawn again on the
// finer grid, not the small one enlarged.
#include "util/DrawnPicture.h"

#include "support/WxGuiTest.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>

static auto* gui = testsupport::AddWxGuiEnvironment();

TEST(DrawnPicture, BothSizesAreDrawnAndWhiteIsTransparent)
{
    const wxBitmapBundle bundle = DrawBothSizes(wxSize(16, 16), [](wxDC& dc) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxRED_BRUSH);
        dc.DrawCircle(8, 8, 6);
    });
    ASSERT_EQ(bundle.GetDefaultSize(), wxSize(16, 16));
    const wxImage small = bundle.GetBitmap(wxSize(16, 16)).ConvertToImage();
    const wxImage large = bundle.GetBitmap(wxSize(32, 32)).ConvertToImage();
    ASSERT_EQ(large.GetSize(), wxSize(32, 32));
    // Corners are background, the middle is the disc, in both.
    for (const wxImage* image : {&small, &large}) {
        const int last = image->GetWidth() - 1;
        EXPECT_TRUE(image->IsTransparent(0, 0));
        EXPECT_TRUE(image->IsTransparent(last, last));
        EXPECT_FALSE(image->IsTransparent(last / 2, last / 2));
        EXPECT_EQ(image->GetRed(last / 2, last / 2), 255);
    }
    // The disc's edge at double size is not the small one's pixels doubled.
    const wxImage blocky = small.Scale(32, 32, wxIMAGE_QUALITY_NEAREST);
    int differing = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            differing += large.IsTransparent(x, y) != blocky.IsTransparent(x, y);
    EXPECT_GT(differing, 0);
}
