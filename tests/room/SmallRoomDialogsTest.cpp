// The site login dialog and the delete-room dialog: what they show, what they
// hand back and with which end code.
#include "RoomDialogsTest.h"

#include "room/NDeleteRoomDlg.h"
#include "room/NLoginDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using roomtest::Click;
using roomtest::ShowAndAct;

namespace {

NLoginDlg* MakeLoginDialog()
{
    return new NLoginDlg(nullptr, wxID_ANY, "Login");
}

// wxStaticCast checks the type only in debug builds, so id has to belong to a text control.
wxTextCtrl* Text(wxWindow* dialog, int id)
{
    return wxStaticCast(dialog->FindWindow(id), wxTextCtrl);
}

TEST(NLoginDlg, OkHandsBackWhatWasTypedWithRememberTickedAtFirst)
{
    NLoginDlg* dialog = MakeLoginDialog();
    dialog->addressLabel->SetLabel("http://site.example/room/");
    // The steps run while the dialog is modal. ShowAndAct hands back its end code, so the lambda
    // must end the dialog itself.
    const int code = ShowAndAct(dialog, [&] {
        auto* remember = wxStaticCast(dialog->FindWindow(NLoginDlg::ID_REMEMBER), wxCheckBox);
        EXPECT_TRUE(remember->GetValue());
        EXPECT_TRUE(Text(dialog, NLoginDlg::ID_PASSWORD)->HasFlag(wxTE_PASSWORD));
        EXPECT_EQ(dialog->addressLabel->GetLabel(), "http://site.example/room/");
        Text(dialog, NLoginDlg::ID_USER)->SetValue("visitor");
        // "&" marks a shortcut letter in wxWidgets labels, so this password shows that the value
        // comes back unchanged, space included.
        Text(dialog, NLoginDlg::ID_PASSWORD)->SetValue("p&ss word");
        remember->SetValue(false);
        Click(dialog, NLoginDlg::ID_OK);
    });
    // 5100 is the value of wxID_OK and 5101 that of wxID_CANCEL. The numbers are written out, so a
    // changed id would show up here.
    EXPECT_EQ(code, 5100);
    EXPECT_EQ(dialog->GetUserName(), "visitor");
    EXPECT_EQ(dialog->GetPassword(), "p&ss word");
    EXPECT_FALSE(dialog->remember);
    dialog->Destroy();
}

TEST(NLoginDlg, CancelAndCloseBoxKeepTheValuesOfConstruction)
{
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        NLoginDlg* dialog = MakeLoginDialog();
        const int code = ShowAndAct(dialog, [&] {
            // Both controls are changed before the dialog is left, so the checks below prove that
            // their contents are dropped: the user name stays empty and remember stays true.
            Text(dialog, NLoginDlg::ID_USER)->SetValue("someone");
            wxStaticCast(dialog->FindWindow(NLoginDlg::ID_REMEMBER), wxCheckBox)->SetValue(false);
            if (closeBox)
                dialog->Close();
            else
                Click(dialog, NLoginDlg::ID_CANCEL);
        });
        EXPECT_EQ(code, 5101);
        EXPECT_EQ(dialog->GetUserName(), "");
        EXPECT_EQ(dialog->GetPassword(), "");
        EXPECT_TRUE(dialog->remember);
        dialog->Destroy();
    }
}

TEST(NDeleteRoomDlg, EachWayOutHasItsEndCode)
{
    enum class Way { RemoveFromList, DeleteWebsite, CancelButton, CloseBox };
    const struct {
        const char* name;
        Way way;
        // Whether the delete button is usable. The rows with false show that removing from the
        // list and closing the box work without it.
        bool websiteEnabled;
        int code;
    } cases[] = {
        {"remove from list", Way::RemoveFromList, true, 6110},
        {"delete website", Way::DeleteWebsite, true, 6109},
        {"remove from list, not the host", Way::RemoveFromList, false, 6110},
        {"Cancel", Way::CancelButton, true, 5101},
        {"close box", Way::CloseBox, false, 5101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new NDeleteRoomDlg(nullptr, NDeleteRoomDlg::ID_DIALOG, "Confirmation");
        dialog->deleteWebsiteButton->Enable(c.websiteEnabled);
        const int code = ShowAndAct(dialog, [&] {
            switch (c.way) {
            case Way::RemoveFromList: Click(dialog, NDeleteRoomDlg::ID_REMOVE_FROM_LIST); break;
            case Way::DeleteWebsite: Click(dialog, NDeleteRoomDlg::ID_DELETE_WEBSITE); break;
            case Way::CancelButton: Click(dialog, NDeleteRoomDlg::ID_CANCEL); break;
            case Way::CloseBox: dialog->Close(); break;
            }
        });
        EXPECT_EQ(code, c.code);
        dialog->Destroy();
    }
}

TEST(NDeleteRoomDlg, DisabledDeleteWebsiteCannotEndTheDialog)
{
    auto* dialog = new NDeleteRoomDlg(nullptr, NDeleteRoomDlg::ID_DIALOG, "Confirmation");
    dialog->deleteWebsiteButton->Disable();
    bool stillOpen = false;
    const int code = ShowAndAct(dialog, [&] {
        Click(dialog, NDeleteRoomDlg::ID_DELETE_WEBSITE);
        // Read at once, while the dialog should still be running; if the click had ended it,
        // IsModal() would be false here.
        stillOpen = dialog->IsModal();
        // Escape presses Cancel.
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        // wxKeyEvent has no setter for its key code, so the public member is filled in directly.
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(dialog);
        // Besides testing Escape this ends the modal loop, which the disabled button could not do.
        dialog->GetEventHandler()->ProcessEvent(escape);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(code, 5101);
    dialog->Destroy();
}

TEST(NDeleteRoomDlg, CanBeMadeThroughItsClassRecord)
{
    // Creates the object by class name, which needs a class record and a default constructor. The
    // window and its button exist only after the separate Create() call.
    wxObject* object = wxCreateDynamicObject("NDeleteRoomDlg");
    ASSERT_NE(object, nullptr);
    auto* dialog = wxDynamicCast(object, NDeleteRoomDlg);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->Create(nullptr, NDeleteRoomDlg::ID_DIALOG, "Confirmation"));
    EXPECT_NE(dialog->deleteWebsiteButton, nullptr);
    dialog->Destroy();
}

}  // namespace
