// Notebooks whose tabs all show: under GTK a notebook narrower than its tab
// row scrolls the row and hides tabs behind arrows, which the toolkit's own
// size calculation does not account for.
#pragma once

class wxNotebook;

// Makes the notebook's least width that of its whole row of tabs (taken
// after its pages were added, in the current language) and stops the row
// from scrolling. Call again after tabs were added, removed or relabelled.
void ShowAllTabs(wxNotebook* notebook);

// True when every tab of the notebook is on the screen (none hidden behind
// scroll arrows). A notebook that is not shown counts as showing them.
bool AreAllTabsShown(const wxNotebook* notebook);
