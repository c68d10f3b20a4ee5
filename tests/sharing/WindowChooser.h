// The sharing frame's window chooser as a test picks from it. Header-only.
#pragma once

#include "sharing/SharedFrm.h"

#include <memory>
#include <wx/menu.h>
#include <wx/utils.h>

namespace sharingtest {

// The chooser's index of the window titled title, once the frame offers it
// (menu keeps the chooser's menu); -1 when it is not offered within 10
// seconds.
inline int OfferedWindow(NSharedFrm& frame, const wxString& title, std::unique_ptr<wxMenu>& menu)
{
    for (int tries = 0; tries < 100; ++tries) {
        menu.reset(frame.MakeWindowMenu());
        for (size_t i = 0; i < frame.GetWindowList().size(); ++i) {
            const wxMenuItem* item = menu->FindItem(ID_SHARE_WINDOW_FIRST + int(i));
            if (item && item->GetItemLabelText() == title)
                return int(i);
        }
        wxMilliSleep(100);
    }
    return -1;
}

}  // namespace sharingtest
