// The messenger page of the invitation dialog against the scripted fake
// client: the friend list, its order, recipients and the chat messages.
#include "FakeMessenger.h"
#include "InviteFixture.h"
#include "features/MessengerBus.h"
#include "features/SkypeContacts.h"
#include "features/SkypeLink.h"
#include "support/WxTestEnvironment.h"

#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/textdlg.h>

using namespace testsupport;

namespace {

// A client that attaches at once and answers from rules.
std::string Client(const std::string& rules)
{
    // A comma follows the caller's rules directly, so at least one rule must be given or the
    // script is no valid JSON. PING is answered here for all tests, as sending an invitation asks
    // it first.
    return R"({"sessions": [{"on_connect": [{"attach": 0}], "rules": [)" + rules +
           R"(, {"match": "PING", "actions": [{"text": "PONG"}]}]}]})";
}

std::string Rule(const std::string& match, const std::string& reply)
{
    // Both texts go into the JSON unescaped: a quote or a backslash in them would break the
    // script.
    return R"({"match": ")" + match + R"(", "actions": [{"text": ")" + reply + R"("}]})";
}

std::string Friend(const std::string& name, const std::string& fullName, const std::string& status)
{
    // The reply repeats the words of the request before the value: Friend("bob", "bob", "AWAY")
    // answers "GET USER bob ONLINESTATUS" with "USER bob ONLINESTATUS AWAY".
    return Rule("GET USER " + name + " FULLNAME", "USER " + name + " FULLNAME " + fullName) + ", " +
           Rule("GET USER " + name + " ONLINESTATUS", "USER " + name + " ONLINESTATUS " + status);
}

// The run-time folder, the fake client on the link's socket and the link.
class SkypePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable is set before the link is created and before a test asks for the socket
        // path, so both work with this test's own folder.
        env_.Set("XDG_RUNTIME_DIR", runtime_.Path());
        // The friend list outlives the dialogs, so one test's friends would show up in the next.
        // It is cleared before and after each test; the refreshed mark is a separate matter and
        // stays.
        ClearSkypeContacts();
        ASSERT_TRUE(link.CreateMessageWindow());
    }
    void TearDown() override { ClearSkypeContacts(); }
    // Each test starts the client itself because the script differs; SetUp must have set the
    // run-time folder by then.
    bool StartClient(const std::string& script)
    {
        return fake.Start(messenger::SocketPath(nullptr).utf8_string(), script);
    }
    // The cast is unchecked, so the id must be that of a list control in this dialog.
    static wxListCtrl* List(NInviteDlg* dialog, int id) { return static_cast<wxListCtrl*>(dialog->FindWindow(id)); }
    static std::vector<std::string> Labels(wxListCtrl* list)
    {
        std::vector<std::string> labels;
        for (long row = 0; row < list->GetItemCount(); ++row)
            labels.push_back(list->GetItemText(row).utf8_string());
        return labels;
    }
    static std::vector<int> Images(wxListCtrl* list)
    {
        std::vector<int> images;
        for (long row = 0; row < list->GetItemCount(); ++row) {
            wxListItem item;
            item.SetId(row);
            // GetItem fills in just what the mask asks for; without this the image index would not
            // be read.
            item.SetMask(wxLIST_MASK_IMAGE);
            list->GetItem(item);
            images.push_back(item.GetImage());
        }
        return images;
    }
    static void SelectAll(wxListCtrl* list, std::initializer_list<long> rows)
    {
        // This adds to the selection: rows chosen earlier stay chosen.
        for (long row : rows)
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }

    // Members are destroyed from the last to the first: the link goes before the client it talks
    // to, and the folder with the socket goes last.
    TempDir runtime_;
    EnvGuard env_;
    FakeMessenger fake;
    SkypeLink link;
};

// First in this program: the refreshed mark lives for the whole run.
TEST_F(SkypePageTest, OpeningThePageFetchesTheListOncePerRun)
{
    // The mark is process-wide and no step of the fixture resets it, so shuffled or repeated runs
    // in one process stop here.
    ASSERT_FALSE(AreSkypeContactsRefreshed()) << "this test must run first in its program";
    ASSERT_TRUE(StartClient(Client(Rule("SEARCH FRIENDS", "USERS"))));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        NInviteDlg* dialog = OpenInviteDialog(MeetingTexts(), &link);
        auto* notebook = static_cast<wxNotebook*>(dialog->FindWindow(NInviteDlg::ID_NOTEBOOK));
        // SetSelection sends the page-change events, as a user's click on the tab would, and these
        // start the fetch. ChangeSelection would not.
        notebook->SetSelection(1);
        // The condition is never true, so the full 300 ms pass. That gives an unwanted second
        // request time to reach the client before the texts are compared.
        PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_EQ(List(dialog, NInviteDlg::ID_CONTACTS)->GetItemCount(), 0);
        CloseInviteDialog(dialog);
    }
    // "USERS" without names: no per-friend requests; the second dialog asks nothing.
    EXPECT_EQ(fake.Texts(), std::vector<std::string>{"SEARCH FRIENDS"});
    EXPECT_TRUE(AreSkypeContactsRefreshed());
}

TEST_F(SkypePageTest, FriendsAreListedOnlineLikeFirstByFullName)
{
    // The names are parted by a comma and a blank, a bare comma and a bare blank in turn; all five
    // must still come out as single names. The friends carry different states so that sorting and
    // images can be told apart.
    ASSERT_TRUE(StartClient(Client(Rule("SEARCH FRIENDS", "USERS zed, anna,bob carl, dora") + ", " +
                                   Friend("zed", "zed", "ONLINE") + ", " + Friend("anna", "Anna", "OFFLINE") +
                                   ", " + Friend("bob", "bob", "AWAY") + ", " + Friend("dora", "Dora D", "BUSY") +
                                   ", " + Rule("GET USER carl FULLNAME", "USER carl FULLNAME") + ", " +
                                   Rule("GET USER carl ONLINESTATUS", "USER carl ONLINESTATUS ONLINE"))));
    NInviteDlg* dialog = OpenInviteDialog(MeetingTexts(), &link);
    // ChangeSelection sends no page events, so the requests compared below come from the Refresh
    // button and not from opening the page.
    static_cast<wxNotebook*>(dialog->FindWindow(NInviteDlg::ID_NOTEBOOK))->ChangeSelection(1);
    ClickButton(dialog, NInviteDlg::ID_REFRESH);
    wxListCtrl* contacts = List(dialog, NInviteDlg::ID_CONTACTS);
    // carl's full-name reply has three words only: listed under his Skype name;
    // dora's unlisted state sorts with the online-like group and has no image.
    EXPECT_EQ(Labels(contacts), (std::vector<std::string>{"bob", "carl", "Dora D", "zed", "Anna"}));
    // In the order of the rows: bob away 2, carl online 0, Dora D without an image -1, zed online
    // 0, Anna offline 5. The names sort without regard to case, as plain byte order would put
    // "Dora D" before "bob".
    EXPECT_EQ(Images(contacts), (std::vector<int>{2, 0, -1, 0, 5}));
    // The requests follow the order of the client's reply, not the sorted list, with the full name
    // asked before the state for each friend.
    EXPECT_EQ(fake.Texts(), (std::vector<std::string>{
                                "SEARCH FRIENDS", "GET USER zed FULLNAME", "GET USER zed ONLINESTATUS",
                                "GET USER anna FULLNAME", "GET USER anna ONLINESTATUS", "GET USER bob FULLNAME",
                                "GET USER bob ONLINESTATUS", "GET USER carl FULLNAME", "GET USER carl ONLINESTATUS",
                                "GET USER dora FULLNAME", "GET USER dora ONLINESTATUS"}));
    PictureDialog(dialog, "skype");
    CloseInviteDialog(dialog);

    // A second dialog shows the same list at once.
    dialog = OpenInviteDialog(MeetingTexts(), &link);
    EXPECT_EQ(Labels(List(dialog, NInviteDlg::ID_CONTACTS)), (std::vector<std::string>{"bob", "carl", "Dora D", "zed", "Anna"}));
    CloseInviteDialog(dialog);
}

TEST_F(SkypePageTest, ErrorRepliesAreShownAsTheyStand)
{
    const struct {
        const char* name;
        std::string rules;
        std::vector<std::string> listed;
    } cases[] = {
        {"to the friend list", Rule("SEARCH FRIENDS", "ERROR 68 %s %n access denied"), {}},
        {"to a full name",
         Rule("SEARCH FRIENDS", "USERS zed, anna") + ", " + Friend("zed", "Zed Z", "ONLINE") + ", " +
             Rule("GET USER anna FULLNAME", "ERROR 68 %s %n access denied"),
         {"Zed Z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own script and so its own client, in place of the fixture's.
        FakeMessenger client;
        ASSERT_TRUE(client.Start(messenger::SocketPath(nullptr).utf8_string(), Client(c.rules)));
        NInviteDlg* dialog = OpenInviteDialog(MeetingTexts(), &link);
        // Capturing starts after the dialog is open, so just the errors of the refresh are
        // counted.
        CapturedLog errors;
        ClickButton(dialog, NInviteDlg::ID_REFRESH);
        // The reply holds percent signs on purpose: used as a format string it would ask for
        // arguments that are not there. It must reach the log letter by letter.
        EXPECT_EQ(errors.Errors(), std::vector<std::string>{"ERROR 68 %s %n access denied"});
        // An error to the search leaves the list empty. In the second case zed was read in full
        // before anna's name failed, so "Zed Z" stays and anna is left out.
        EXPECT_EQ(Labels(List(dialog, NInviteDlg::ID_CONTACTS)), c.listed);
        CloseInviteDialog(dialog);
        // The link is shared by all cases. It lets go of this client before the client stops, so
        // that the next round can listen on the same path and be connected to afresh.
        link.Quit();
        client.Stop();
    }
}

// Answers the text-entry box with a name.
class NameAnswer : public wxExpectModalBase<wxTextEntryDialog, NameAnswer> {
public:
    explicit NameAnswer(const wxString& name) : name_(name) {}

protected:
    // Called in place of the modal loop; the returned id is what the dialog's ShowModal gives to
    // the program.
    int OnInvoked(wxTextEntryDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetTitle(), "Input");
        dialog->SetValue(name_);
        return wxID_OK;
    }

private:
    wxString name_;
};

TEST_F(SkypePageTest, InvitationsGoToEachRecipient)
{
    // The MESSAGE rules name the command and the recipient alone, while the real request goes on
    // with the invitation text. zed's message succeeds and eve's fails, which gives the mixed
    // result reported below.
    ASSERT_TRUE(StartClient(Client(Rule("SEARCH FRIENDS", "USERS zed") + ", " + Friend("zed", "Zed Z", "ONLINE") +
                                   ", " + Rule("MESSAGE zed", "MESSAGE 1 STATUS SENT") + ", " +
                                   Rule("MESSAGE eve", "MESSAGE 2 FAILUREREASON 1"))));
    NInviteDlg* dialog = OpenInviteDialog(MeetingTexts(), &link);
    ClickButton(dialog, NInviteDlg::ID_REFRESH);
    wxListCtrl* contacts = List(dialog, NInviteDlg::ID_CONTACTS);
    ASSERT_EQ(contacts->GetItemCount(), 1);

    // The same contact twice, and two typed names of which the bad ones are refused.
    EXPECT_FALSE(dialog->FindWindow(NInviteDlg::ID_ADD)->IsEnabled());
    SelectAll(contacts, {0});
    // The dialog gets the chance to react to the selection before the state of Add is read.
    PumpEvents();
    EXPECT_TRUE(dialog->FindWindow(NInviteDlg::ID_ADD)->IsEnabled());
    ClickButton(dialog, NInviteDlg::ID_ADD);
    // The contact is still selected after the first Add, so this adds zed again. Duplicates are
    // kept, and each entry later gets a message of its own.
    ClickButton(dialog, NInviteDlg::ID_ADD);
    // A blank, a line break and a trailing tab. A name is put into the MESSAGE command as it is,
    // so white space in it would shift where the text begins, and a line break could start what
    // looks like another command.
    for (const char* refused : {"eve smith", "eve\nMESSAGE mallory hi", "eve\t"}) {
        SCOPED_TRACE(refused);
        CapturedLog errors;
        wxTEST_DIALOG(ClickButton(dialog, NInviteDlg::ID_ADD_OTHER), NameAnswer(refused));
        EXPECT_EQ(errors.Errors().size(), 1u);
    }
    wxTEST_DIALOG(ClickButton(dialog, NInviteDlg::ID_ADD_OTHER), NameAnswer("eve"));
    wxListCtrl* recipients = List(dialog, NInviteDlg::ID_RECIPIENTS);
    // A contact is listed under the full name, a typed recipient under the name as entered.
    EXPECT_EQ(Labels(recipients), (std::vector<std::string>{"Zed Z", "Zed Z", "eve"}));
    EXPECT_TRUE(dialog->FindWindow(NInviteDlg::ID_SEND)->IsEnabled());

    wxString message;
    wxTEST_DIALOG(ClickButton(dialog, NInviteDlg::ID_SEND), MessageAnswer(message));
    // One failure is enough for this message, and it names the failed recipients alone; the two
    // deliveries to zed are not mentioned.
    EXPECT_EQ(message.utf8_string(), "Couldn't send invitation to Skype users: \n eve");
    const std::string text = dialog->GetInvitationText().utf8_string();
    // One PING goes ahead of the whole batch, not one per recipient. The texts are compared before
    // the second sending adds to them.
    EXPECT_EQ(fake.Texts(), (std::vector<std::string>{"SEARCH FRIENDS", "GET USER zed FULLNAME",
                                                      "GET USER zed ONLINESTATUS", "PING", "MESSAGE zed " + text,
                                                      "MESSAGE zed " + text, "MESSAGE eve " + text}));

    // Without the failing one, all are reported sent.
    SelectAll(recipients, {2});
    PumpEvents();
    EXPECT_TRUE(dialog->FindWindow(NInviteDlg::ID_REMOVE)->IsEnabled());
    ClickButton(dialog, NInviteDlg::ID_REMOVE);
    // These are the Skype names, not the full names in the list. The temporary vector lives to the
    // end of the statement, long enough for the array to copy from it.
    EXPECT_EQ(dialog->GetRecipientNames(), (wxArrayString{2, std::vector<wxString>{"zed", "zed"}.data()}));
    wxTEST_DIALOG(ClickButton(dialog, NInviteDlg::ID_SEND), MessageAnswer(message));
    EXPECT_EQ(message.utf8_string(), "Invitation is sent to Skype users: \n Zed Z\n Zed Z");
    // Two rows go with one click, so removing the first must not make the dialog miss the one that
    // moves up.
    SelectAll(recipients, {0, 1});
    ClickButton(dialog, NInviteDlg::ID_REMOVE);
    EXPECT_EQ(recipients->GetItemCount(), 0);
    EXPECT_FALSE(dialog->FindWindow(NInviteDlg::ID_SEND)->IsEnabled());
    CloseInviteDialog(dialog);
}

TEST_F(SkypePageTest, NothingHappensWithoutALink)
{
    // No answer for message boxes is set up here, so a box opened by either button would hold up
    // the test.
    NInviteDlg* dialog = OpenInviteDialog(MeetingTexts(), nullptr);
    ClickButton(dialog, NInviteDlg::ID_REFRESH);
    ClickButton(dialog, NInviteDlg::ID_SEND);
    EXPECT_EQ(List(dialog, NInviteDlg::ID_CONTACTS)->GetItemCount(), 0);
    CloseInviteDialog(dialog);
}

}  // namespace
