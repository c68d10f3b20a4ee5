/*
 * Walks all columns once to settle directions and header pictures, then sorts the rows by the one
 * column found.
 */
#include "ListSort.h"

namespace {

struct SortCall {
    const ListCompare* compare;
    int column;
};

// SortItems accepts only a plain function and one integer, so the comparison and column travel as
// the address of a SortCall.
int wxCALLBACK CompareThroughCall(wxIntPtr item1, wxIntPtr item2, wxIntPtr data)
{
    const SortCall* call = reinterpret_cast<const SortCall*>(data);
    return (*call->compare)(item1, item2, call->column);
}

void SetHeaderPicture(wxListCtrl& list, int column, int picture)
{
    // The state has three entries even when the list shows fewer columns.
    if (column >= list.GetColumnCount())
        return;
    wxListItem item;
    item.SetMask(wxLIST_MASK_IMAGE);
    item.SetImage(picture);
    list.SetColumn(column, item);
}

} // namespace

void SortListByColumn(ListSortState& state, wxListCtrl& list, int column,
                      int ascPicture, int descPicture, const ListCompare& compare,
                      bool toggle)
{
    int sortColumn = -1;
    for (int c = 0; c < static_cast<int>(state.size()); ++c) {
        if (column == -1) {
            if (state[c] == 0) {
                SetHeaderPicture(list, c, -1);
                continue;
            }
            if (sortColumn == -1)
                sortColumn = c;
            SetHeaderPicture(list, c, state[c] == -1 ? descPicture : ascPicture);
        } else if (c != column) {
            state[c] = 0;
            SetHeaderPicture(list, c, -1);
        } else {
            if (toggle)
                state[c] = -state[c];
            // Negating 0 leaves 0, so an unsorted column starts at 1; a second toggle gives -1.
            if (state[c] == 0)
                state[c] = 1;
            sortColumn = c;
            SetHeaderPicture(list, c, state[c] == -1 ? descPicture : ascPicture);
        }
    }
    if (sortColumn == -1 || !compare)
        return;
    // May live on the stack because SortItems returns only after sorting.
    SortCall call{&compare, sortColumn};
    list.SortItems(CompareThroughCall, reinterpret_cast<wxIntPtr>(&call));
}
