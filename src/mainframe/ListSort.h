// Column sorting shared by the window's report lists (meetings,
// registrations, attendees): one direction per column, header pictures on
// the sorted column, and the rows ordered by a comparison of item data.
#pragma once

#include <wx/listctrl.h>

#include <array>
#include <functional>

// Direction per column: 1 ascending, -1 descending, 0 not sorted.
using ListSortState = std::array<int, 3>;

// Compares the item data of two rows for the given sort column.
using ListCompare = std::function<int(wxIntPtr, wxIntPtr, int)>;

// Sorts `list` by `column`. Column -1 re-applies the state as it stands
// (the first column with a direction becomes the sort column). For a given
// column the others lose their direction and picture; with `toggle` its
// direction is reversed, and a column without one starts ascending.
// The header shows `descPicture` for a descending column, else `ascPicture`.
void SortListByColumn(ListSortState& state, wxListCtrl& list, int column,
                      int ascPicture, int descPicture, const ListCompare& compare,
                      bool toggle);
