// The remote folder browser: the FTP server's folders as a tree that is listed
// one level each time a branch is opened, so that the user can pick the
// meeting folder instead of typing it. GUI thread only.
#pragma once

#include <memory>
#include <wx/dialog.h>
#include <wx/treebase.h>

class FtpTreeFiller;
class SiteConnection;
class wxStaticText;
class wxTreeCtrl;
class wxTreeEvent;

class NFtpBrowserDlg : public wxDialog {
public:
    enum {
        ID_DIALOG = 13200,
        ID_TREE = 13201,
        ID_OK = 13202,
        ID_CANCEL = 13203,
    };

    NFtpBrowserDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                   const wxSize& size, long style);
    ~NFtpBrowserDlg() override;

    // Lists the start folder through site, which must be logged in by FTP and
    // outlive the dialog; folders on the wanted path are selected. False when
    // the listing failed: the dialog is then not to be shown.
    bool Browse(SiteConnection& site, const wxString& startPath, const wxString& wantedPath);
    // The remote path of an item: the root's text and the item texts down to
    // it, e.g. "/www/meeting/".
    wxString GetItemPath(const wxTreeItemId& item) const;

    wxStaticText* prompt = nullptr;  // the line above the tree; the caller sets it
    wxTreeCtrl* tree = nullptr;

private:
    void CreateControls();
    // Lists item's folder under it and marks it listed; an item left without
    // children loses its expand button. False when the listing failed.
    bool ListItem(const wxTreeItemId& item, const wxString& path);
    void OnItemExpanding(wxTreeEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxString startPath_;
    std::unique_ptr<FtpTreeFiller> filler_;
    SiteConnection* site_ = nullptr;

    wxDECLARE_CLASS(NFtpBrowserDlg);
    wxDECLARE_EVENT_TABLE();
};
