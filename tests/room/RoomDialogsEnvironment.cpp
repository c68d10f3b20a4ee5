// The toolkit's GUI and the transfer layer, started once for the room dialog tests.
#include "RoomDialogsTest.h"

#include "net/UrlTransfer.h"

namespace roomtest {
namespace {

// GoogleTest owns the registered instance, runs SetUp before the first test and TearDown after the
// last, so the transfer layer is initialised once per run, not per test.
class TransferEnvironment : public ::testing::Environment {
public:
    void SetUp() override { UrlTransfer::GlobalInit("quorvex-test"); }
    void TearDown() override { UrlTransfer::GlobalCleanup(); }
};

// The GUI comes up first and goes down last.
::testing::Environment* const gui = testsupport::AddWxGuiEnvironment();
::testing::Environment* const transfers = ::testing::AddGlobalTestEnvironment(new TransferEnvironment);

}  // namespace

void Click(wxWindow* window, int id)
{
    wxWindow* button = window->FindWindow(id);
    // A failed assertion returns from Click only; the calling test carries on unless it checks for
    // fatal failures.
    ASSERT_NE(button, nullptr) << "no control " << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    // Handlers run synchronously before this returns, and an unhandled command event climbs from
    // the button to its parents, so a handler bound on the dialog sees it.
    button->GetEventHandler()->ProcessEvent(event);
}

int ShowAndAct(wxDialog* dialog, std::function<void()> act)
{
    // Queued before ShowModal because that call blocks; act must lead to the dialog closing, or
    // the test hangs.
    dialog->CallAfter(std::move(act));
    return dialog->ShowModal();
}

std::vector<std::string> ChildTexts(const wxTreeCtrl* tree, const wxTreeItemId& item)
{
    std::vector<std::string> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
         child = tree->GetNextChild(item, cookie))
        texts.push_back(tree->GetItemText(child).utf8_string());
    return texts;
}

// Looks at direct children only and returns the first exact, case-sensitive match.
wxTreeItemId FindChild(const wxTreeCtrl* tree, const wxTreeItemId& item, const std::string& text)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
         child = tree->GetNextChild(item, cookie)) {
        if (tree->GetItemText(child).utf8_string() == text)
            return child;
    }
    return wxTreeItemId();
}

std::string MakeFtpTree(const std::string& home)
{
    namespace fs = std::filesystem;
    // Missing parents, home included, are created too, and existing folders are no error.
    for (const char* folder : {"www/meeting/nmeetings", "www/other", "pub", "v1.2"})
        fs::create_directories(fs::path(home) / folder);
    testsupport::WriteBytes(home + "/readme.txt", "hello");
    testsupport::WriteBytes(home + "/www/index.html", "<p>");
    return home;
}

}  // namespace roomtest
