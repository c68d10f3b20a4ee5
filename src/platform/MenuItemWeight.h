// Menu entries in the bold face of the menu font. The toolkit sets fonts on
// menu entries only where it draws them itself; under GTK the entry's label
// carries the weight.
#pragma once

class wxMenuItem;

// For an entry already appended to its menu; nothing otherwise.
void SetMenuItemBold(wxMenuItem* item);
bool IsMenuItemBold(const wxMenuItem* item);
