#include "room/FtpTreeFiller.h"

#include <wx/treectrl.h>

namespace {

// The walk's answer for a folder that is not to be entered.
constexpr int kDoNotDescend = -1;

// Attached to an item once its folder was listed; it carries nothing.
class ListedMarker : public wxTreeItemData {};

}  // namespace

FtpTreeFiller::FtpTreeFiller(wxTreeCtrl* tree) : tree_(tree)
{
    tree_->DeleteAllItems();
    parentItem_ = tree_->AddRoot("root");
}

void FtpTreeFiller::SetParentItem(const wxTreeItemId& item)
{
    parentItem_ = item;
    if (!IsListed(item))
        tree_->SetItemData(item, new ListedMarker);
}

bool FtpTreeFiller::IsListed(const wxTreeItemId& item) const
{
    return tree_->GetItemData(item) != nullptr;
}

int FtpTreeFiller::OnFtpFolder(SiteConnection&, const wxString& path)
{
    wxString folder = path;
    if (folder.EndsWith("/"))
        folder.RemoveLast();
    const wxString name = folder.AfterLast('/') + "/";
    const wxTreeItemId item = tree_->AppendItem(parentItem_, name);
    if (wantedPath_.Contains(path))
        tree_->SelectItem(item);
    tree_->SetItemHasChildren(item, true);
    return kDoNotDescend;
}
