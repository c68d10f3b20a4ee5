// The slides view's grid: rows that fit the width in order, each label
// centred under its own picture, selection by keys and mouse.
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/listbase.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mainframe/ThumbnailGrid.h"
#include "support/WxTestEnvironment.h"

namespace {

// Puts a ThumbnailGrid with five pictures in a frame and checks where it places them and how it
// answers keys and clicks. The fixture derives the window width from the grid's own cell width, so
// the expected column counts do not depend on font or theme. Key and mouse events are handed
// straight to the grid, and the list events it sends are collected in two vectors that are
// compared in order. After a resize the event loop has to run before rectangles are read again.
constexpr int kPictureWidth = 100;
constexpr int kPictureHeight = 75;

class ThumbnailGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame_ = new wxFrame(nullptr, wxID_ANY, "grid");
        grid_ = new ThumbnailGrid(frame_, wxID_ANY);
        for (int i = 0; i < 5; ++i) {
            wxBitmap picture(kPictureWidth, kPictureHeight);
            pictures_.Add(picture);
        }
        wxArrayString labels;
        for (int i = 1; i <= 5; ++i)
            labels.Add(wxString::Format("Slide %d", i));
        // One label far wider than its picture.
        labels[4] = "A slide title much too long to stand under a picture of a hundred pixels";
        // The grid is given the address of pictures_, a fixture member, so the list outlives the
        // test body.
        grid_->SetItems(&pictures_, labels);
        grid_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) { selected_.push_back(event.GetIndex()); });
        grid_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) { activated_.push_back(event.GetIndex()); });
        frame_->Show();
        // Room for three and a half cells: three in a row.
        SetGridWidth(600);
        // The first layout, at 600, yields the margin and the cell width. With a margin of 10 and
        // cells of 120, the final width is 20 + 360 + 60 = 440, half a cell from losing the third
        // column and from gaining a fourth.
        const int cell = grid_->GetItemRect(0).width;
        SetGridWidth(grid_->GetItemRect(0).x * 2 + cell * 3 + cell / 2);
    }
    void TearDown() override { frame_->Destroy(); }

    void SetGridWidth(int width)
    {
        // The height goes back to 600 on each call, so the low-window check further down sets its
        // sizes itself.
        frame_->SetClientSize(width, 600);
        grid_->SetSize(frame_->GetClientSize());
        testsupport::PumpEvents();
    }
    void Key(int code)
    {
        // ProcessWindowEvent runs the handlers before it returns and needs no keyboard focus, so
        // the selection can be checked right after the call.
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetEventObject(grid_);
        grid_->ProcessWindowEvent(key);
    }
    void Mouse(wxEventType type, long item)
    {
        wxMouseEvent click(type);
        // Clicks the middle of the picture, 50 right of and 37 below its corner.
        const wxPoint centre = grid_->GetPictureRect(item).GetPosition() + wxSize(kPictureWidth / 2, kPictureHeight / 2);
        click.m_x = centre.x;
        click.m_y = centre.y;
        click.SetEventObject(grid_);
        grid_->ProcessWindowEvent(click);
    }

    wxFrame* frame_ = nullptr;
    ThumbnailGrid* grid_ = nullptr;
    wxImageList pictures_{kPictureWidth, kPictureHeight, true, 5};
    std::vector<long> selected_;
    std::vector<long> activated_;
};

}  // namespace

TEST_F(ThumbnailGridTest, RowsFitTheWidthInOrderWithEachLabelCentredUnderItsPicture)
{
    ASSERT_EQ(3, grid_->GetColumnCount());
    // 1, 2, 3 in the first row from the left; 4, 5 in the next.
    const std::vector<std::pair<int, int>> places = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}};
    const wxRect first = grid_->GetItemRect(0);
    for (long item = 0; item < 5; ++item) {
        const wxRect cell = grid_->GetItemRect(item);
        EXPECT_EQ(first.x + places[item].first * first.width, cell.x) << item;
        EXPECT_EQ(first.y + places[item].second * first.height, cell.y) << item;
        EXPECT_LE(cell.GetRight(), grid_->GetClientSize().x) << item;

        const wxRect picture = grid_->GetPictureRect(item);
        const wxRect label = grid_->GetLabelRect(item);
        EXPECT_EQ(wxSize(kPictureWidth, kPictureHeight), picture.GetSize());
        EXPECT_TRUE(cell.Contains(picture)) << item;
        EXPECT_TRUE(cell.Contains(label)) << item << ": the label stays in its cell, cut short if need be";
        EXPECT_GT(label.y, picture.GetBottom()) << item;
        // Halving odd widths rounds down, hence the tolerance of one pixel.
        EXPECT_LE(std::abs((label.x + label.width / 2) - (picture.x + picture.width / 2)), 1) << item;
    }
    EXPECT_LT(grid_->GetLabelRect(0).width, kPictureWidth) << "short labels are not stretched";
    EXPECT_EQ(4, grid_->HitTest(grid_->GetLabelRect(4).GetPosition()));
    // The point lies in the second row's third column, which would be item 5 of a set that ends at
    // 4.
    EXPECT_EQ(-1, grid_->HitTest(grid_->GetItemRect(2).GetPosition() + wxSize(0, first.height)))
        << "under the third picture of the first row there is none";

    // Narrower: two in a row, the order goes on 1, 2 / 3, 4 / 5.
    SetGridWidth(first.x * 2 + first.width * 2 + first.width / 2);
    ASSERT_EQ(2, grid_->GetColumnCount());
    EXPECT_EQ(grid_->GetItemRect(0).x, grid_->GetItemRect(2).x);
    EXPECT_GT(grid_->GetItemRect(2).y, grid_->GetItemRect(1).y);
}

TEST_F(ThumbnailGridTest, KeysAndMouseSelectAndShow)
{
    // Each step goes on from the selection the one before it left, the first from none. Down adds
    // a row, 1 to 4; at an edge the selection stays. Eleven keys thus make seven changes.
    struct Step {
        int key;
        long selected;
    };
    // Three in a row, five in all.
    const std::vector<Step> steps = {
        {WXK_RIGHT, 0}, {WXK_RIGHT, 1}, {WXK_DOWN, 4}, {WXK_DOWN, 4}, {WXK_RIGHT, 4}, {WXK_UP, 1},
        {WXK_UP, 1},    {WXK_LEFT, 0},  {WXK_LEFT, 0}, {WXK_END, 4},  {WXK_HOME, 0},
    };
    for (const Step& step : steps) {
        Key(step.key);
        EXPECT_EQ(step.selected, grid_->GetSelection()) << step.key;
    }
    EXPECT_EQ((std::vector<long>{0, 1, 4, 1, 0, 4, 0}), selected_) << "reported once per change";
    Key(WXK_RETURN);
    EXPECT_EQ(std::vector<long>{0}, activated_);

    Mouse(wxEVT_LEFT_DOWN, 3);
    EXPECT_EQ(3, grid_->GetSelection());
    Mouse(wxEVT_LEFT_DCLICK, 2);
    EXPECT_EQ(2, grid_->GetSelection());
    EXPECT_EQ((std::vector<long>{0, 2}), activated_);

    // Low window: the selected picture is scrolled into sight.
    frame_->SetClientSize(frame_->GetClientSize().x, grid_->GetItemRect(0).height / 2 * 3);
    grid_->SetSize(frame_->GetClientSize());
    testsupport::PumpEvents();
    Key(WXK_END);
    // With room for one and a half rows the second row is reached by scrolling, so the rectangle
    // has to be in window coordinates, not those of the whole content.
    const wxRect last = grid_->GetItemRect(4);
    EXPECT_GE(last.y, 0);
    EXPECT_LE(last.GetBottom(), grid_->GetClientSize().y);
    Key(WXK_HOME);
    EXPECT_GE(grid_->GetItemRect(0).y, 0) << "back at the top";

    // A new set of pictures starts without a selection.
    grid_->Clear();
    EXPECT_EQ(-1, grid_->GetSelection());
    EXPECT_EQ(-1, grid_->HitTest(wxPoint(10, 10)));
}

TEST_F(ThumbnailGridTest, SlidesWithoutThumbnailsKeepAPicturesPlace)
{
    const wxRect before = grid_->GetItemRect(1);
    // This list has a picture size but no pictures, while two labels are passed with it.
    wxImageList unread(kPictureWidth, kPictureHeight, true, 0);
    wxArrayString labels;
    labels.Add("Slide 1");
    labels.Add("Slide 2");
    grid_->SetItems(&unread, labels);
    testsupport::PumpEvents();
    EXPECT_EQ(before, grid_->GetItemRect(1));
    EXPECT_EQ(wxSize(kPictureWidth, kPictureHeight), grid_->GetPictureRect(1).GetSize());
    // The grid was given the address of a local list, so it is emptied before that list goes out
    // of scope.
    grid_->Clear();
}
