/*
 * Shows the folders of an FTP server as a tree and fills a branch when it is first opened. Browse
 * has to succeed before the dialog is shown: it stores the connection, gives the root the start
 * path as its text and lists the first level. Later levels come through OnItemExpanding, which
 * calls ListItem for items the filler does not yet count as listed. No item stores its path;
 * GetItemPath rebuilds it from the item texts.
 */
#include "room/NFtpBrowserDlg.h"

#include "room/FtpTreeFiller.h"
#include "room/RoomDialogs.h"
#include "util/TextUtil.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

wxIMPLEMENT_CLASS(NFtpBrowserDlg, wxDialog);

wxBEGIN_EVENT_TABLE(NFtpBrowserDlg, wxDialog)
    EVT_TREE_ITEM_EXPANDING(NFtpBrowserDlg::ID_TREE, NFtpBrowserDlg::OnItemExpanding)
    EVT_BUTTON(NFtpBrowserDlg::ID_OK, NFtpBrowserDlg::OnOk)
    EVT_BUTTON(NFtpBrowserDlg::ID_CANCEL, NFtpBrowserDlg::OnCancel)
wxEND_EVENT_TABLE()

NFtpBrowserDlg::NFtpBrowserDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
{
    CreateRoomDialog(this, parent, id, caption, pos, size, style);
    CreateControls();
    FinishRoomDialog(this, ID_CANCEL);
    // Fitting shrinks the dialog to its controls; the caller's size is the
    // one it opens at, as far as the controls leave room.
    if (size != wxDefaultSize) {
        wxSize opened = GetSize();
        // IncTo takes the larger value in each direction: a fitted 260x310 with a wanted 400x300
        // opens at 400x310.
        opened.IncTo(size);
        SetSize(opened);
        Centre(wxBOTH);
    }
    // The filler works on the tree, so it can be made only after CreateControls.
    filler_ = std::make_unique<FtpTreeFiller>(tree);
}

// Defined here because the header only forward declares FtpTreeFiller, and unique_ptr needs the
// complete type to delete it.
NFtpBrowserDlg::~NFtpBrowserDlg() = default;

void NFtpBrowserDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    prompt = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    top->Add(prompt, 0, wxGROW | wxALL, 5);
    tree = new wxTreeCtrl(this, ID_TREE, wxDefaultPosition, wxSize(-1, 200),
                          wxTR_HAS_BUTTONS | wxTR_SINGLE | wxTR_LINES_AT_ROOT);
    top->Add(tree, 1, wxGROW | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* ok = new wxButton(this, ID_OK, _("OK"));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_CANCEL, _("Cancel")), 0, wxALL, 5);
}

bool NFtpBrowserDlg::Browse(SiteConnection& site, const wxString& startPath, const wxString& wantedPath)
{
    // Kept for the expansions that happen after Browse has returned; the dialog does not own it.
    site_ = &site;
    startPath_ = startPath;
    const wxTreeItemId root = tree->GetRootItem();
    tree->SetItemText(root, startPath);
    // A root that is already listed is not listed again, so wantedPath counts only on a call that
    // lists it.
    if (!filler_->IsListed(root)) {
        filler_->SetWantedPath(wantedPath);
        if (!ListItem(root, startPath))
            return false;
    }
    tree->Expand(root);
    return true;
}

bool NFtpBrowserDlg::ListItem(const wxTreeItemId& item, const wxString& path)
{
    filler_->SetParentItem(item);
    bool listed = false;
    if (site_) {
        filler_->ClearStop();
        listed = filler_->WalkFtpFolder(*site_, path, true);
    }
    // The false argument counts direct children only. The test also runs after a failed listing.
    if (tree->GetChildrenCount(item, false) == 0)
        tree->SetItemHasChildren(item, false);
    return listed;
}

void NFtpBrowserDlg::OnItemExpanding(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    if (item.IsOk() && !filler_->IsListed(item))
        ListItem(item, GetItemPath(item));
    event.Skip();
}

wxString NFtpBrowserDlg::GetItemPath(const wxTreeItemId& item) const
{
    wxString path;
    const wxTreeItemId root = tree->GetRootItem();
    wxTreeItemId at = item;
    // Climbs from the item to the root and puts each text in front: for b under a under the root
    // /www, b is taken first, then a before it, and /www last. For the root itself the loop does
    // not run.
    while (at.IsOk() && at != root) {
        path = JoinPath(tree->GetItemText(at), path);
        at = tree->GetItemParent(at);
    }
    return JoinPath(tree->GetItemText(root), path);
}

void NFtpBrowserDlg::OnOk(wxCommandEvent&)
{
    EndRoomDialog(this, wxID_OK);
}

void NFtpBrowserDlg::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
