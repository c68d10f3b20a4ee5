// Report lists sized to what they show: every column as wide as its longest
// entry and its header, the room left over given to one column.
#pragma once

class wxListCtrl;

// Widens or narrows each column of a report list to its longest entry and
// its header; the stretch column (-1 for none) takes the width left over in
// the list. GUI thread; call again after the entries or the size change.
void FitListColumns(wxListCtrl* list, int stretch);

// Keeps the list's columns fitted while the list changes size.
void KeepListColumnsFitted(wxListCtrl* list, int stretch);
