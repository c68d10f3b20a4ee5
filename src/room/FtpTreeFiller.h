// Fills the remote folder browser's tree one level at a time: an FTP walk of
// one folder that appends an item per sub-folder and never descends.
// GUI thread only.
#pragma once

#include "net/SiteWalker.h"

#include <wx/treebase.h>

class wxTreeCtrl;

class FtpTreeFiller : public SiteWalker {
public:
    // Empties the tree and gives it the root item "root", the first parent.
    explicit FtpTreeFiller(wxTreeCtrl* tree);

    // Folders listed next go under item, which is marked as listed.
    void SetParentItem(const wxTreeItemId& item);
    // True when the item's folder was listed (or is being listed).
    bool IsListed(const wxTreeItemId& item) const;
    // Folders whose full path occurs in this text are selected when listed.
    void SetWantedPath(const wxString& path) { wantedPath_ = path; }

    // Appends the folder as "name/" under the parent item, marked as having
    // children until it is opened; selects it when it is on the wanted path.
    int OnFtpFolder(SiteConnection& site, const wxString& path) override;

private:
    wxTreeCtrl* tree_;
    wxTreeItemId parentItem_;
    wxString wantedPath_;
};
