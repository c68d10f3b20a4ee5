// The profile dialog and store: the seven texts in "/Profile", OK and Cancel,
// the picture state across Cancel, the VoIP service box and Help.
#include "ProfileFixture.h"

#include "meeting/AttendeeInfo.h"
#include "options/OptionsHost.h"
#include "support/WxGuiTest.h"

#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

namespace {

// The cast is checked at most by a debug assertion, so the id has to belong to a text control of
// this dialog.
wxTextCtrl* Text(wxDialog* dialog, int id)
{
    return wxStaticCast(dialog->FindWindow(id), wxTextCtrl);
}

wxComboBox* ServiceBox(wxDialog* dialog)
{
    return wxStaticCast(dialog->FindWindow(NProfileDlg::ID_VOIP_SERVICE), wxComboBox);
}

// Key names below "/Profile/", in the form that Stored takes. The test of OK without a full name
// walks all seven, because OK is expected to write the empty fields too.
const char* const kKeys[] = {"FullName", "Title", "Company", "Email", "Phone", "IPPhoneName", "IPPhoneID"};

using ProfileDialog = PrivateHome;

TEST_F(ProfileDialog, TypedProfileIsStoredAndReadByTheNextRun)
{
    NProfileDlg* dialog = MakeProfileDialog();
    const int answer = ShowAndAct(dialog, [dialog] {
        // The typed values hold a non-ASCII letter, an apostrophe, angle brackets and an
        // ampersand, so a slip in encoding or escaping on the way through the file shows up in the
        // comparisons below.
        Text(dialog, NProfileDlg::ID_FULL_NAME)->SetValue(wxString::FromUTF8("Zoë O'Neil"));
        Text(dialog, NProfileDlg::ID_TITLE)->SetValue("Chief <Host>");
        Text(dialog, NProfileDlg::ID_COMPANY)->SetValue("A & B");
        Text(dialog, NProfileDlg::ID_EMAIL)->SetValue("zoe@example.org");
        Text(dialog, NProfileDlg::ID_PHONE)->SetValue("+1 555 0100");
        ServiceBox(dialog)->SetValue("Skype");
        Text(dialog, NProfileDlg::ID_VOIP_ID)->SetValue("zoe.oneil");
        ClickButton(dialog, NProfileDlg::ID_OK);
    });
    EXPECT_EQ(answer, wxID_OK);
    dialog->Destroy();
    EXPECT_EQ(Stored("Title"), "Chief <Host>");

    // The next run reads the file afresh.
    wxConfigBase::Set(nullptr);
    // Reopen runs before the assignment destroys the old store, so the new one sees only what has
    // already reached the file. The global configuration pointer was cleared first because it
    // still pointed at the store that dies here.
    store_ = Reopen();
    wxConfigBase::Set(store_.get());
    NProfileDlg* next = MakeProfileDialog();
    AttendeeInfo card;
    // The dialog has not been shown yet, so these values must already be there once it is
    // constructed, not only after its controls are filled.
    next->GetProfile(card);
    const AttendeeInfo expected{wxString::FromUTF8("Zoë O'Neil"), "Chief <Host>", "A & B", "zoe@example.org",
                                "+1 555 0100", "Skype", "zoe.oneil"};
    EXPECT_EQ(card.fullName, expected.fullName);
    EXPECT_EQ(card.title, expected.title);
    EXPECT_EQ(card.company, expected.company);
    EXPECT_EQ(card.email, expected.email);
    EXPECT_EQ(card.phone, expected.phone);
    EXPECT_EQ(card.voipService, expected.voipService);
    EXPECT_EQ(card.voipId, expected.voipId);
    // The main window reads the full name through the window-name query.
    EXPECT_EQ(static_cast<wxWindow*>(next)->GetName(), expected.fullName);
    // On this class GetTitle gives the person's title, not the window caption "Profile".
    // OnlyProfileDialogs::Enter names wxTopLevelWindow::GetTitle explicitly for that reason.
    EXPECT_EQ(next->GetTitle(), "Chief <Host>");
    ShowAndAct(next, [next] {
        EXPECT_EQ(Text(next, NProfileDlg::ID_COMPANY)->GetValue(), "A & B");
        EXPECT_EQ(ServiceBox(next)->GetValue(), "Skype");
        ClickButton(next, NProfileDlg::ID_CANCEL);
    });
    next->Destroy();
}

// Enter in a field (GTK's activation of the entry) presses OK: the typed
// name is stored.
TEST_F(ProfileDialog, EnterInFullNamePressesOk)
{
    NProfileDlg* dialog = MakeProfileDialog();
    const int answer = ShowAndAct(dialog, [dialog] {
        wxTextCtrl* name = Text(dialog, NProfileDlg::ID_FULL_NAME);
        name->SetValue("Ada Lovelace");
        // Activating the native widget needs neither a key event nor keyboard focus, so the test
        // does not depend on which window is active.
        gtk_widget_activate(name->GetHandle());
    });
    EXPECT_EQ(answer, wxID_OK);
    dialog->Destroy();
    EXPECT_EQ(Stored("FullName"), "Ada Lovelace");
}

TEST_F(ProfileDialog, MissingGroupLeavesEveryFieldEmpty)
{
    NProfileDlg* dialog = MakeProfileDialog();
    // Every field starts as "x", so the test passes only if GetProfile overwrites each of them
    // with an empty text; a field left alone would fail.
    AttendeeInfo card{"x", "x", "x", "x", "x", "x", "x"};
    dialog->GetProfile(card);
    for (const wxString& field :
         {card.fullName, card.title, card.company, card.email, card.phone, card.voipService, card.voipId})
        EXPECT_TRUE(field.empty()) << field;
    EXPECT_FALSE(dialog->HasPicture());
    ShowAndAct(dialog, [dialog] {
        EXPECT_TRUE(Text(dialog, NProfileDlg::ID_FULL_NAME)->IsEmpty());
        EXPECT_TRUE(ServiceBox(dialog)->GetValue().empty());
        EXPECT_FALSE(dialog->GetHeldPicture().IsOk());
        ClickButton(dialog, NProfileDlg::ID_CANCEL);
    });
    dialog->Destroy();
    // "(missing)" differs from an empty text: showing the dialog and cancelling it must not create
    // the key at all.
    EXPECT_EQ(Stored("FullName"), "(missing)");
}

// The first OK stores all seven keys but does not end the modal loop, as there is no full name;
// the second, with a name, ends it. Tests that need OK to close the dialog must therefore supply a
// full name first.
TEST_F(ProfileDialog, OkWithoutFullNameSavesAndStaysOpenUntilANameIsTyped)
{
    NProfileDlg* dialog = MakeProfileDialog();
    bool stayedOpen = false;
    // Capturing by reference works because ShowAndAct returns only after the modal loop has ended,
    // while stayedOpen is still in scope.
    const int answer = ShowAndAct(dialog, [&] {
        Text(dialog, NProfileDlg::ID_COMPANY)->SetValue("Acme");
        ClickButton(dialog, NProfileDlg::ID_OK);
        stayedOpen = dialog->IsModal() && dialog->IsShown();
        // After the first OK the store must hold "Acme" under Company and an empty text under the
        // other six. The std::string makes the comparison one of characters; two const char
        // pointers would compare addresses.
        for (const char* key : kKeys)
            EXPECT_EQ(Stored(key), key == std::string("Company") ? "Acme" : "") << key;
        Text(dialog, NProfileDlg::ID_FULL_NAME)->SetValue("Ann Host");
        ClickButton(dialog, NProfileDlg::ID_OK);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(answer, 5100);
    EXPECT_EQ(Stored("FullName"), "Ann Host");
    EXPECT_EQ(dialog->GetFullName(), "Ann Host");
    dialog->Destroy();
}

TEST_F(ProfileDialog, CancelAndCloseBoxKeepFieldsAndSettings)
{
    // Written before the dialog is built, since the dialog takes its fields from the store. Both
    // cases start from these two values, so a change leaking out of the first would also upset the
    // second.
    store_->Write("/Profile/FullName", "Ann Host");
    store_->Write("/Profile/Phone", "123");
    const struct {
        const char* how;
        std::function<void(NProfileDlg*)> end;
    } cases[] = {
        {"Cancel button", [](NProfileDlg* d) { ClickButton(d, NProfileDlg::ID_CANCEL); }},
        {"close box", [](NProfileDlg* d) { d->Close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        NProfileDlg* dialog = MakeProfileDialog();
        const int answer = ShowAndAct(dialog, [&] {
            Text(dialog, NProfileDlg::ID_FULL_NAME)->SetValue("Someone Else");
            Text(dialog, NProfileDlg::ID_PHONE)->SetValue("999");
            c.end(dialog);
        });
        EXPECT_EQ(answer, 5101);
        EXPECT_EQ(dialog->GetFullName(), "Ann Host");
        EXPECT_EQ(dialog->GetPhone(), "123");
        EXPECT_EQ(Stored("FullName"), "Ann Host");
        EXPECT_EQ(Stored("Phone"), "123");
        // Email was never written. Finding it missing shows that Cancel does not store the fields
        // at all, rather than storing the old values again.
        EXPECT_EQ(Stored("Email"), "(missing)");
        dialog->Destroy();
    }
}

// Unlike the text fields, a picture choice takes effect at once: selecting or resetting one inside
// the dialog outlives Cancel. Both cases begin with the red picture, then either the lime one
// replaces it or the reset removes it.
TEST_F(ProfileDialog, CancelKeepsASelectedOrResetPicture)
{
    const std::string first = File("first.bmp");
    const std::string second = File("second.bmp");
    DrawPicture(first, 96, 96, {{0, 0, 95, 95, "red"}});
    DrawPicture(second, 96, 96, {{0, 0, 95, 95, "lime"}});
    const struct {
        const char* what;
        bool reset;
        // In the reset case this value is not read, as the check that uses it runs only when a
        // picture is held.
        unsigned char expectedGreen;  // of the held picture after Cancel, when one is held
    } cases[] = {{"select", false, 255}, {"reset", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NProfileDlg* dialog = MakeProfileDialog();
        dialog->SelectPicture(wxString::FromUTF8(first));
        ASSERT_TRUE(dialog->HasPicture());
        const int answer = ShowAndAct(dialog, [&] {
            if (c.reset)
                ClickButton(dialog, NProfileDlg::ID_RESET_PICTURE);
            else
                dialog->SelectPicture(wxString::FromUTF8(second));
            ClickButton(dialog, NProfileDlg::ID_CANCEL);
        });
        EXPECT_EQ(answer, wxID_CANCEL);
        EXPECT_EQ(dialog->HasPicture(), !c.reset);
        EXPECT_EQ(dialog->GetHeldPicture().IsOk(), !c.reset);
        if (!c.reset) {
            // The held picture is compared exactly, lime having a green value of 255. The copy
            // read back from the file went through lossy JPEG, so it is only checked against
            // bounds.
            EXPECT_EQ(dialog->GetHeldPicture().GetGreen(50, 50), c.expectedGreen);
            // The file holds the second picture too: the next showing loads it.
            wxImage stored;
            ASSERT_TRUE(stored.LoadFile(dialog->GetPicturePath()));
            EXPECT_GT(stored.GetGreen(50, 50), 200);
            EXPECT_LT(stored.GetRed(50, 50), 50);
        }
        const wxStaticBitmap* shown = wxStaticCast(dialog->FindWindow(NProfileDlg::ID_PICTURE), wxStaticBitmap);
        // The control is examined after the modal loop has ended, so Cancel must not have put an
        // earlier bitmap back or cleared the selected one.
        EXPECT_EQ(shown->GetBitmap().IsOk(), !c.reset);
        dialog->Destroy();
    }
}

TEST_F(ProfileDialog, TypedVoipServiceIsKeptAsTyped)
{
    NProfileDlg* dialog = MakeProfileDialog();
    // Without a full name, OK would leave the modal loop running and ShowAndAct would not return.
    dialog->SetFullName("Ann Host");
    ShowAndAct(dialog, [dialog] {
        // The two entries are only suggestions; the box must also accept a text outside them, here
        // with a non-ASCII sign.
        EXPECT_EQ(ServiceBox(dialog)->GetCount(), 2u);
        ServiceBox(dialog)->SetValue(wxString::FromUTF8("Jitsi Meet ☎"));
        ClickButton(dialog, NProfileDlg::ID_OK);
    });
    EXPECT_EQ(dialog->GetIPPhoneName(), wxString::FromUTF8("Jitsi Meet ☎"));
    EXPECT_EQ(Stored("IPPhoneName"), "Jitsi Meet ☎");
    // Shown again, the box holds the name though it is not among its entries.
    ShowAndAct(dialog, [dialog] {
        EXPECT_EQ(ServiceBox(dialog)->GetValue(), wxString::FromUTF8("Jitsi Meet ☎"));
        ClickButton(dialog, NProfileDlg::ID_CANCEL);
    });
    dialog->Destroy();
}

class HelpRecorder : public OptionsHost {
public:
    const InitFile* GetInitFile() const override { return nullptr; }
    void OpenHelp(const wxString& topic) override { topics.push_back(topic); }
    std::vector<wxString> topics;
};

TEST_F(ProfileDialog, HelpOpensTheProfileTopicAndEscapeIsNoCancel)
{
    HelpRecorder host;
    // The options code is given a pointer to a local object, so it has to be cleared again before
    // host goes out of scope.
    SetOptionsHost(&host);
    NProfileDlg* dialog = MakeProfileDialog();
    ShowAndAct(dialog, [dialog] {
        ClickButton(dialog, NProfileDlg::ID_HELP);
        EXPECT_TRUE(dialog->IsModal());
        // By default wxWidgets turns Escape into a press of the child with wxID_CANCEL or, failing
        // that, of the affirmative button, normally wxID_OK. The dialog's buttons carry their own
        // ids, so neither lookup finds one.
        EXPECT_EQ(dialog->FindWindow(wxID_CANCEL), nullptr);
        EXPECT_EQ(dialog->FindWindow(wxID_OK), nullptr);
        ClickButton(dialog, NProfileDlg::ID_CANCEL);
    });
    SetOptionsHost(nullptr);
    // Comparing the whole vector also proves that Help was requested exactly once.
    EXPECT_EQ(host.topics, std::vector<wxString>{"Profile"});
    dialog->Destroy();
}

}  // namespace
