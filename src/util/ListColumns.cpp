/*
 * Measures each column by letting the list autosize it and reading the width back, then sets the
 * final widths in a second pass. KeepListColumnsFitted repeats this after size changes.
 */
#include "util/ListColumns.h"

#include <algorithm>
#include <vector>
#include <wx/listctrl.h>

void FitListColumns(wxListCtrl* list, int stretch)
{
    const int columns = list->GetColumnCount();
    std::vector<int> widths(static_cast<size_t>(columns));
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        list->SetColumnWidth(c, wxLIST_AUTOSIZE_USEHEADER);
        int width = list->GetColumnWidth(c);
        // Autosizing to the entries leaves the header out, so the wider of both results is kept.
        if (list->GetItemCount() > 0) {
            list->SetColumnWidth(c, wxLIST_AUTOSIZE);
            width = std::max(width, list->GetColumnWidth(c));
        }
        widths[static_cast<size_t>(c)] = width;
        total += width;
    }
    // Columns of 100 and 60 in a client width of 200 leave 40, so stretch 1 makes the second 100
    // wide.
    const int spare = list->GetClientSize().x - total;
    if (stretch >= 0 && stretch < columns && spare > 0)
        widths[static_cast<size_t>(stretch)] += spare;
    for (int c = 0; c < columns; ++c)
        list->SetColumnWidth(c, widths[static_cast<size_t>(c)]);
}

void KeepListColumnsFitted(wxListCtrl* list, int stretch)
{
    list->Bind(wxEVT_SIZE, [list, stretch](wxSizeEvent& event) {
        event.Skip();
        // After the list has taken its new size.
        list->CallAfter([list, stretch] { FitListColumns(list, stretch); });
    });
}
