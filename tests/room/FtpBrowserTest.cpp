// The remote folder browser over a real FTP server (pyftpdlib): one level per
// opened branch, each branch listed once, the wanted path pre-selected.
#include "RoomDialogsTest.h"

#include "net/SiteConnection.h"
#include "room/NFtpBrowserDlg.h"
#include "support/FtpServer.h"

#include <algorithm>

using roomtest::ChildTexts;
using roomtest::FindChild;
using testsupport::FtpServer;
using testsupport::TempDir;

namespace {

// Each test gets its own folder tree, a server over it, a logged-in connection and a dialog that
// is not yet filled; the tests call Browse themselves.
class FtpBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs, which is why it
        // checks the dialog for null.
        ASSERT_TRUE(FtpServer::Available()) << "python3-pyftpdlib is needed";
        roomtest::MakeFtpTree(home.Path());
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(site.FtpLogin("ftp://127.0.0.1:" + std::to_string(server.Port()), server.User(),
                                  server.Password(), true));
        dialog = new NFtpBrowserDlg(nullptr, NFtpBrowserDlg::ID_DIALOG, "Browse FTP Server", wxDefaultPosition,
                                    wxSize(400, 300), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    }
    void TearDown() override
    {
        // wxWidgets deletes a top-level window through Destroy, once its pending events are
        // handled.
        if (dialog)
            dialog->Destroy();
    }

    TempDir home;
    // Declared after home, whose path it takes. Members are destroyed in reverse order, so the
    // server goes before its folder.
    FtpServer server{home.Path()};
    SiteConnection site;
    NFtpBrowserDlg* dialog = nullptr;
};

TEST_F(FtpBrowserTest, OpensOneLevelPerBranchAndSelectsTheWantedPath)
{
    wxTreeCtrl* tree = dialog->tree;
    // Only the first level is listed now, so the wanted path can be followed no further than
    // "www/".
    ASSERT_TRUE(dialog->Browse(site, "/", "/www/meeting/"));
    const wxTreeItemId root = tree->GetRootItem();
    EXPECT_EQ(tree->GetItemText(root), "/");
    EXPECT_TRUE(tree->IsExpanded(root));
    std::vector<std::string> top = ChildTexts(tree, root);
    std::sort(top.begin(), top.end());
    // Folders only; a dot in a name stays part of it.
    EXPECT_EQ(top, (std::vector<std::string>{"pub/", "v1.2/", "www/"}));

    const wxTreeItemId www = FindChild(tree, root, "www/");
    ASSERT_TRUE(www.IsOk());
    EXPECT_EQ(tree->GetSelection(), www);
    // The branch shows an expand button although it has no children yet; opening it is what
    // fetches them.
    EXPECT_TRUE(tree->ItemHasChildren(www));
    EXPECT_TRUE(ChildTexts(tree, www).empty()) << "listed before it was opened";

    tree->Expand(www);
    std::vector<std::string> inside = ChildTexts(tree, www);
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ(inside, (std::vector<std::string>{"meeting/", "other/"}));
    const wxTreeItemId meeting = FindChild(tree, www, "meeting/");
    // Opening the branch carries the selection on to the wanted folder, which wasn't in the tree
    // before.
    EXPECT_EQ(tree->GetSelection(), meeting);
    // The path equals the item texts joined from the root down: "/" + "www/" + "meeting/".
    EXPECT_EQ(dialog->GetItemPath(meeting), "/www/meeting/");
    EXPECT_EQ(dialog->GetItemPath(www), "/www/");
    EXPECT_EQ(dialog->GetItemPath(root), "/");

    // Closing and opening again lists nothing more: a second listing would
    // append the two folders again.
    tree->Collapse(www);
    tree->Expand(www);
    EXPECT_EQ(ChildTexts(tree, www).size(), 2u);

    // An empty folder loses its expand button once opened.
    const wxTreeItemId pub = FindChild(tree, root, "pub/");
    EXPECT_TRUE(tree->ItemHasChildren(pub));
    tree->Expand(pub);
    EXPECT_FALSE(tree->ItemHasChildren(pub));
}

TEST_F(FtpBrowserTest, AStartFolderWithoutSubFoldersShowsOnlyTheRoot)
{
    // The root shows the start folder's whole path, and an empty wanted path asks for no
    // selection.
    ASSERT_TRUE(dialog->Browse(site, "/pub/", ""));
    const wxTreeItemId root = dialog->tree->GetRootItem();
    EXPECT_EQ(dialog->tree->GetItemText(root), "/pub/");
    EXPECT_EQ(dialog->tree->GetChildrenCount(root), 0u);
    EXPECT_FALSE(dialog->tree->ItemHasChildren(root));
}

TEST_F(FtpBrowserTest, BrowseFailsWhenTheStartFolderCannotBeListed)
{
    EXPECT_FALSE(dialog->Browse(site, "/no-such-folder/", ""));
    // Never logged in, so even "/", which the first test lists, must fail.
    SiteConnection notLoggedIn;
    NFtpBrowserDlg other(nullptr, NFtpBrowserDlg::ID_DIALOG, "Browse FTP Server", wxDefaultPosition,
                         wxSize(400, 300), wxCAPTION);
    EXPECT_FALSE(other.Browse(notLoggedIn, "/", ""));
}

}  // namespace
