#include "util/PromptParent.h"

#include "util/DesktopWindows.h"

#include <algorithm>
#include <vector>
#include <wx/toplevel.h>

namespace {

// The progress displays open now, the newest last.
std::vector<wxWindow*>& OpenDisplays()
{
    static std::vector<wxWindow*> displays;
    return displays;
}

}  // namespace

OperationDisplayMark::OperationDisplayMark(wxWindow* display) : display_(display)
{
    OpenDisplays().push_back(display_);
}

OperationDisplayMark::~OperationDisplayMark()
{
    auto& open = OpenDisplays();
    open.erase(std::remove(open.begin(), open.end(), display_), open.end());
}

wxWindow* PromptParent(wxWindow* preferred)
{
    const auto& open = OpenDisplays();
    for (auto display = open.rbegin(); display != open.rend(); ++display) {
        if ((*display)->IsShownOnScreen())
            return *display;
    }
    return preferred;
}

wxWindow* OperationDisplayOwner()
{
    // The main window is named once; one that is gone is no owner.
    wxWindow* main = GetMainWindow();
    if (!main || !wxTopLevelWindows.Find(main)) return nullptr;
    return main->IsShownOnScreen() && !main->IsBeingDeleted() ? main : nullptr;
}
