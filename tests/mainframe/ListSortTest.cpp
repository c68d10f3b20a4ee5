// The shared column sort: directions per click, header pictures, and the
// order of the rows it hands to the comparison.
#include <wx/frame.h>
#include <wx/listctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainframe/ListSort.h"

namespace {

// Checks SortListByColumn on a real three-row list: the direction state after each click, the
// picture in each header and the resulting row order. SetUp gives each row its index as item data,
// the comparison looks up values_ by that index, and Order reads the indices back. The sort and
// the comparison share state_, so the tests must pass that very object. The two numbers here are
// only picture indices handed to the sort and read back, as the list has no image list.
constexpr int kAsc = 14;
constexpr int kDesc = 15;

class ListSortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame_ = new wxFrame(nullptr, wxID_ANY, "sort");
        list_ = new wxListCtrl(frame_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
        for (int c = 0; c < 3; ++c)
            list_->AppendColumn(wxString::Format("c%d", c));
        // Item data 0..2; the values each column sorts by.
        const int values[3][3] = {{2, 1, 3}, {1, 3, 2}, {3, 2, 1}};
        for (int row = 0; row < 3; ++row) {
            long item = list_->InsertItem(row, wxString::Format("r%d", row));
            // The sort moves rows but the data moves with them, so it identifies the original row
            // and indexes values_.
            list_->SetItemData(item, row);
            for (int c = 0; c < 3; ++c)
                values_[row][c] = values[row][c];
        }
        // Direction 1 keeps the sign, -1 reverses it and 0 would make all rows equal.
        compare_ = [this](wxIntPtr a, wxIntPtr b, int column) {
            columns_.push_back(column);
            // As the window's comparisons do, the direction comes from the state.
            return state_[column] * (values_[a][column] - values_[b][column]);
        };
    }
    // The list is a child of the frame and is destroyed with it.
    void TearDown() override { frame_->Destroy(); }

    std::vector<long> Order() const
    {
        std::vector<long> order;
        for (int row = 0; row < list_->GetItemCount(); ++row)
            order.push_back(static_cast<long>(list_->GetItemData(row)));
        return order;
    }
    int Picture(int column) const
    {
        wxListItem item;
        // GetColumn fills in only what the mask asks for; a column without a picture gives -1.
        item.SetMask(wxLIST_MASK_IMAGE);
        list_->GetColumn(column, item);
        return item.GetImage();
    }

    wxFrame* frame_ = nullptr;
    wxListCtrl* list_ = nullptr;
    int values_[3][3] = {};
    std::vector<int> columns_;
    ListSortState state_{0, 0, 0};
    ListCompare compare_;
};

TEST_F(ListSortTest, ClicksAlternateDirectionAndMovePictures)
{
    // A reference, not a copy: compare_ reads state_, so a copy would sort by a stale direction.
    ListSortState& state = state_;
    struct Click {
        int column;
        ListSortState state;
        std::vector<long> order;
        int pictures[3];
    };
    // values: row0 {2,1,3}, row1 {1,3,2}, row2 {3,2,1}
    const Click clicks[] = {
        {0, {1, 0, 0}, {1, 0, 2}, {kAsc, -1, -1}},
        {0, {-1, 0, 0}, {2, 0, 1}, {kDesc, -1, -1}},
        {1, {0, 1, 0}, {0, 2, 1}, {-1, kAsc, -1}},
        {2, {0, 0, 1}, {2, 1, 0}, {-1, -1, kAsc}},
        {2, {0, 0, -1}, {0, 1, 2}, {-1, -1, kDesc}},
    };
    for (const Click& click : clicks) {
        // Leaves only the columns compared during this click.
        columns_.clear();
        SortListByColumn(state, *list_, click.column, kAsc, kDesc, compare_, true);
        SCOPED_TRACE(click.column);
        EXPECT_EQ(state, click.state);
        EXPECT_EQ(Order(), click.order);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(Picture(c), click.pictures[c]) << "column " << c;
        for (int seen : columns_)
            EXPECT_EQ(seen, click.column);
    }
}

TEST_F(ListSortTest, ReapplyKeepsStateAndWithoutToggleKeepsDirection)
{
    ListSortState& state = state_;
    state = {0, -1, 0};
    // Column -1 sorts again by the column already set, and the toggle flag does not reverse it.
    // Column 1 holds 1, 3, 2, so descending gives rows 1, 2, 0.
    SortListByColumn(state, *list_, -1, kAsc, kDesc, compare_, true);
    EXPECT_EQ(state, (ListSortState{0, -1, 0}));
    EXPECT_EQ(Order(), (std::vector<long>{1, 2, 0}));
    EXPECT_EQ(Picture(1), kDesc);

    SortListByColumn(state, *list_, 1, kAsc, kDesc, compare_, false);
    EXPECT_EQ(state, (ListSortState{0, -1, 0}));

    // With no column set there is nothing to reapply, so the comparison must not be called at all.
    state = {0, 0, 0};
    columns_.clear();
    SortListByColumn(state, *list_, -1, kAsc, kDesc, compare_, true);
    EXPECT_TRUE(columns_.empty());
}

} // namespace
