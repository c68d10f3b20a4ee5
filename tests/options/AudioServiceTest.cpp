// The audio-conference service buttons against a fake provider under php -S
// that records each query as PHP parsed it and answers from files: what each
// button sends, how replies change the stored numbers, the confirmation, and
// that a second click while a request runs does nothing.
#include "ProfilesFixture.h"

#include "net/UrlTransfer.h"
#include "options/ProfileRules.h"
#include "support/PhpServer.h"
#include "support/WxGuiTest.h"
#include "util/MessageBox.h"

#include <gtest/gtest.h>
#include <sstream>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace testsupport;

namespace {

using Query = std::vector<std::pair<std::string, std::string>>;

// Compared with the text of the box in full, line break included.
const char kQuestion[] = "The current phone number and codes will be deleted.\nDo you want to proceed?";

// Answers the confirmation box; act runs while it is open.
class ConfirmAnswer : public wxModalDialogHook {
public:
    // The hook is active from construction to destruction, so the scope of the variable decides
    // which dialogs it answers.
    explicit ConfirmAnswer(int answer) : answer_(answer) { Register(); }
    ~ConfirmAnswer() override { Unregister(); }
    std::vector<std::string> questions;
    std::function<void()> act;

protected:
    // Returning anything but wxID_NONE makes wxWidgets skip the dialog and hand that value to the
    // caller of ShowModal, so no box appears and no test waits for a user.
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box) {
            // Another kind of dialog fails the test but is still answered with Cancel, so the run
            // does not hang in a modal loop.
            ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle();
            return wxID_CANCEL;
        }
        questions.push_back(box->GetMessage().utf8_string());
        EXPECT_EQ(box->GetTitle(), MessageBoxTitle());
        EXPECT_TRUE(box->GetMessageDialogStyle() & wxNO_DEFAULT);  // a question that deletes
        // The code that asked is still waiting for its answer here, so clicks made by act land
        // inside the handler of the first click.
        if (act)
            act();
        return answer_;
    }
    void Exit(wxDialog*) override {}

private:
    int answer_;
};

class AudioService : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(UrlTransfer::GlobalInit("quorvex-test")); }

    // The init text contains the provider's address, so the server is started first, then the text
    // is built, then the host and the dialog that work from it.
    void SetUp() override
    {
        const std::string script = ReadBytes(SourceDir() + "/tests/options/provider/index.php");
        // Stops here if nothing was read, rather than serve an empty index.php.
        ASSERT_FALSE(script.empty());
        ASSERT_TRUE(provider.AddFile("ac/index.php", script));
        ASSERT_TRUE(provider.Start());
        // The vendor id holds a blank and a plus on purpose: PHP decodes a raw plus in a query as
        // a blank, so "R 42+x" comes back unchanged only if it was escaped.
        initXml = "<dravoInit vendor=\"Vendor Ltd\" vendorId=\"R 42+x\"><audioVendors>"
                  "<audioVendor name=\"Telvaro Audio\" description=\"Telvaro conferencing\" getUrl=\"" +
                  provider.Url("ac/") + "\"/></audioVendors></dravoInit>";
        host = std::make_unique<ProfilesHost>(initXml.c_str());
        dialog = MakeOptionsDialog();
        // No site profile yet: the own-site choice would open the wizard.
        dialog->ChooseService = true;
        dialog->ChooseProfile = false;
        // These tests never show the dialog, so the transfer that showing it would trigger is made
        // by hand.
        dialog->TransferDataToWindow();
    }

    void TearDown() override
    {
        // The trace window may belong to the dialog: it goes first.
        CloseConnectionLog();
        dialog->Destroy();
    }

    // Puts the reply where the provider script looks for it. Status 200 writes no status file and
    // removes none, so a test that reuses an action after a failure has to delete the old one
    // itself.
    void Answer(const std::string& action, const std::string& body, int status = 200)
    {
        ASSERT_TRUE(provider.AddFile("ac/" + action + ".txt", body));
        if (status != 200) {
            ASSERT_TRUE(provider.AddFile("ac/" + action + ".status", std::to_string(status)));
        }
    }

    void Fill(const char* phone, const char* hostCode, const char* attendeeCode)
    {
        // ChangeValue sends no text event, so filling the fields runs no handler of the dialog.
        dialog->phoneNumberText->ChangeValue(phone);
        dialog->hostCodeText->ChangeValue(hostCode);
        dialog->attendeeCodeText->ChangeValue(attendeeCode);
    }

    // The tests look at the log and the labels right after this call, so they count on the request
    // being over when the click returns.
    void Press(int id) { Click(dialog->FindWindow(id), wxEVT_BUTTON); }

    // The queries the provider received, each as PHP parsed it.
    std::vector<Query> Queries() const
    {
        // The log has one line for each query, with name=value pairs separated by tabs; their
        // order is kept, so the tests also check the order of the parameters. With no log the list
        // is expected to be empty, which is how the tests see that nothing was sent.
        std::vector<Query> queries;
        std::istringstream lines(ReadBytes(provider.DocRoot() + "/ac/queries.log"));
        for (std::string line; std::getline(lines, line);) {
            Query query;
            std::istringstream pairs(line);
            for (std::string pair; std::getline(pairs, pair, '\t');) {
                // Splits at the first equals sign, so a value may contain more of them:
                // "modcode=12&delete=1" gives "modcode" and "12&delete=1".
                const size_t equals = pair.find('=');
                query.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
            }
            queries.push_back(query);
        }
        return queries;
    }

    std::string Status() const { return dialog->audioStatus->GetLabel().utf8_string(); }
    std::vector<std::string> Shown() const
    {
        return {dialog->phoneNumberText->GetValue().utf8_string(), dialog->hostCodeText->GetValue().utf8_string(),
                dialog->attendeeCodeText->GetValue().utf8_string()};
    }
    // Same order as Shown (phone, host code, attendee code), so one expected list can serve for
    // both.
    std::vector<std::string> Stored() const
    {
        return {dialog->DefPhoneNumber.utf8_string(), dialog->DefHostCode.utf8_string(),
                dialog->DefAttendeeCode.utf8_string()};
    }

    // Members are destroyed in reverse order: the host goes before the text it was built from,
    // then the server and the log, and the temporary settings last.
    TempSettings settings;
    ProgramLogFile log;
    PhpServer provider;
    std::string initXml;
    std::unique_ptr<ProfilesHost> host;
    NOptionsDlg* dialog = nullptr;
};

TEST_F(AudioService, VerifySendsEveryValueEscapedAndStoresNothing)
{
    Answer("verify", "RESPONSE\nOK");
    // The host code would add a delete parameter of its own if its ampersand were sent raw, and
    // the attendee code has both a blank and a plus. The phone number is expected without its
    // dashes.
    Fill("555-123-4567", "12&delete=1", "a b+c");
    UrlTransfer::SetConnectionLog(true);
    Press(NOptionsDlg::ID_VERIFY_NUMBER);
    UrlTransfer::SetConnectionLog(false);
    EXPECT_EQ(Queries(), (std::vector<Query>{{{"verify", "1"},
                                              {"respond", "1"},
                                              {"phone", "5551234567"},
                                              {"modcode", "12&delete=1"},
                                              {"attcode", "a b+c"},
                                              {"reseller", "R 42+x"}}}));
    EXPECT_EQ(Status(), "RESPONSE\nOK");
    EXPECT_EQ(Stored(), (std::vector<std::string>{"", "", ""}));
    // The typed numbers must reach neither the dialog's stored values, checked above, nor the
    // settings.
    EXPECT_FALSE(wxConfigBase::Get()->HasEntry("/Options/DefPhoneNumber"));
    // The flag has to be released once the request is over, or the service buttons would stay
    // dead.
    EXPECT_FALSE(OptionsBusy);
}

TEST_F(AudioService, RequestRepliesAndWhatTheyStore)
{
    // Five tokens are needed: RESPONSE, OK, the phone number and two codes. Blanks and line feeds
    // separate them, but a carriage return stays part of its token, so "RESPONSE\r" is not
    // accepted. The refusal also has five tokens, so it has to be told by its second word and not
    // by the count.
    const struct {
        const char* name;
        const char* reply;
        int status;
        std::vector<std::string> stored;  // the service numbers afterwards
    } cases[] = {
        {"ten digits get dashes", "RESPONSE\nOK\n5551234567\n1111\n2222\n", 200, {"555-123-4567", "1111", "2222"}},
        {"blanks separate too, more tokens are ignored", "RESPONSE OK  5551234567 1111 2222 extra", 200,
         {"555-123-4567", "1111", "2222"}},
        {"eleven digits stay as they are", "RESPONSE\nOK\n15551234567\n1111\n2222", 200,
         {"15551234567", "1111", "2222"}},
        {"carriage returns spoil the first token", "RESPONSE\r\nOK\r\n5551234567\r\n1111\r\n2222\r\n", 200,
         {"", "", ""}},
        {"four tokens are too few", "RESPONSE\nOK\n5551234567\n1111", 200, {"", "", ""}},
        {"the service's refusal", "RESPONSE\nERROR no numbers left\n", 200, {"", "", ""}},
        {"not the service's reply", "Server busy", 200, {"", "", ""}},
        {"a failed request", "RESPONSE\nOK\n5551234567\n1111\n2222", 500, {"", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Answer leaves an old status file in place, so it is removed here and no row depends on
        // the one before. Removing a file that is not there does no harm.
        std::remove((provider.DocRoot() + "/ac/request.status").c_str());
        // Starts the log afresh, so Queries returns just this row's request.
        std::remove((provider.DocRoot() + "/ac/queries.log").c_str());
        Answer("request", c.reply, c.status);
        // Clears what a successful row stored; otherwise its numbers would still be there when a
        // failing row expects empty ones.
        dialog->DefPhoneNumber = dialog->DefHostCode = dialog->DefAttendeeCode = "";
        wxConfigBase::Get()->DeleteEntry("/Options/DefPhoneNumber");
        Fill("", "", "");
        Press(NOptionsDlg::ID_REQUEST_NUMBER);  // empty fields: no question
        EXPECT_EQ(Queries(), (std::vector<Query>{{{"request", "1"}, {"respond", "1"}, {"reseller", "R 42+x"}}}));
        // The reply is shown word for word even when it is refused; a failed transfer shows no
        // body at all.
        EXPECT_EQ(Status(), c.status == 200 ? c.reply : "");
        EXPECT_EQ(Stored(), c.stored);
        EXPECT_EQ(Shown(), c.stored);
        // Read gives an empty string for a missing entry, so the failing rows pass whether the
        // entry is absent or empty.
        EXPECT_EQ(wxConfigBase::Get()->Read("/Options/DefPhoneNumber"), c.stored[0]);
    }
}

TEST_F(AudioService, FilledFieldsAreSentOnlyAfterTheUserAgrees)
{
    Answer("request", "RESPONSE\nOK\n5550001111\n3333\n4444");
    // No comes first and the log is not cleared between the rounds, so the single query expected
    // below also proves that No sent nothing.
    for (int answer : {wxID_NO, wxID_YES}) {
        SCOPED_TRACE(answer == wxID_YES ? "Yes" : "No");
        Fill("555-999-8888", "77", "88");
        ConfirmAnswer confirm(answer);
        Press(NOptionsDlg::ID_REQUEST_NUMBER);
        EXPECT_EQ(confirm.questions, std::vector<std::string>{kQuestion});
    }
    EXPECT_EQ(Queries(), (std::vector<Query>{{{"request", "1"},
                                              {"respond", "1"},
                                              {"reseller", "R 42+x"},
                                              {"phone", "5559998888"},
                                              {"modcode", "77"},
                                              {"attcode", "88"}}}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"555-000-1111", "3333", "4444"}));
}

TEST_F(AudioService, DeleteEmptiesTheNumbersOnlyWhenConfirmedAndAnswered)
{
    Answer("delete", "RESPONSE\nOK deleted");
    dialog->DefPhoneNumber = "555-000-1111";
    dialog->DefHostCode = "3333";
    dialog->DefAttendeeCode = "4444";
    // Saves the numbers first, so that the empty entry at the end can come only from the deletion.
    dialog->SaveSettings();

    // One field empty: the status is cleared and nothing is asked or sent.
    dialog->audioStatus->SetLabel("before");
    Fill("555-000-1111", "", "4444");
    Press(NOptionsDlg::ID_DELETE_NUMBER);
    EXPECT_EQ(Status(), "");
    EXPECT_TRUE(Queries().empty());

    Fill("555-000-1111", "3333", "4444");
    {
        // The inner scope unregisters this hook before the one that answers Yes is made.
        ConfirmAnswer no(wxID_NO);
        Press(NOptionsDlg::ID_DELETE_NUMBER);
        EXPECT_TRUE(Queries().empty());
    }
    ConfirmAnswer yes(wxID_YES);
    Press(NOptionsDlg::ID_DELETE_NUMBER);
    EXPECT_EQ(Queries(), (std::vector<Query>{{{"delete", "1"},
                                              {"respond", "1"},
                                              {"phone", "5550001111"},
                                              {"modcode", "3333"},
                                              {"attcode", "4444"},
                                              {"reseller", "R 42+x"}}}));
    EXPECT_EQ(Status(), "RESPONSE\nOK deleted");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"", "", ""}));
    // The default "unset" tells an entry stored as empty from one that is missing: the deletion
    // must write the empty value.
    EXPECT_EQ(wxConfigBase::Get()->Read("/Options/DefAttendeeCode", "unset"), "");
}

TEST_F(AudioService, ASecondClickWhileARequestRunsDoesNothing)
{
    Answer("request", "RESPONSE\nOK\n5550001111\n3333\n4444");
    // Verify has a good reply ready, so a nested click that got through would show up as a second
    // query.
    Answer("verify", "RESPONSE\nOK");
    Fill("555-999-8888", "mod-Secret-5", "88");
    ConfirmAnswer confirm(wxID_YES);
    confirm.act = [&] {
        // The question box runs its own loop while Request holds the flag.
        Press(NOptionsDlg::ID_VERIFY_NUMBER);
        Press(NOptionsDlg::ID_VERIFY_LOGIN);
        Press(NOptionsDlg::ID_REQUEST_NUMBER);
    };
    Press(NOptionsDlg::ID_REQUEST_NUMBER);
    EXPECT_EQ(confirm.questions.size(), 1u);
    // Fatal, because the next line indexes the first query.
    ASSERT_EQ(Queries().size(), 1u);
    EXPECT_EQ(Queries()[0][0].first, "request");
    // The login check was clicked too and must have left its status label untouched.
    EXPECT_EQ(dialog->webSiteStatus->GetLabel(), "");
    EXPECT_FALSE(OptionsBusy);
    // The moderator code reaches neither the program log nor the trace.
    EXPECT_EQ(log.Text().find("mod-Secret-5"), std::string::npos);
}

TEST_F(AudioService, ModeratorCodeStaysOutOfTheConnectionTrace)
{
    Answer("verify", "RESPONSE\nOK");
    Fill("555-123-4567", "mod-Secret-5", "88");
    UrlTransfer::SetConnectionLog(true);
    Press(NOptionsDlg::ID_VERIFY_NUMBER);
    UrlTransfer::SetConnectionLog(false);
    // Handles waiting events first, so that trace output still in the queue is there to be read.
    RunPendingEvents();
    const std::string trace = ConnectionLogText();
    // Shows that the request was traced at all; an empty trace would pass the next check for the
    // wrong reason.
    EXPECT_NE(trace.find("GET"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("mod-Secret-5"), std::string::npos) << trace;
    EXPECT_EQ(log.Text().find("mod-Secret-5"), std::string::npos);
}

TEST(AudioServiceRules, PhoneNumberForms)
{
    // Ten characters are cut into 3, 3 and 4, whatever they are. "555-123-45" has ten with its
    // dashes, so it is cut into "555", "-12" and "3-45" and joined to "555--12-3-45". Any other
    // length is returned as it came.
    const struct {
        const char* text;
        const char* formatted;
        const char* stripped;
    } cases[] = {
        {"5551234567", "555-123-4567", "5551234567"},
        {"555123456", "555123456", "555123456"},
        {"15551234567", "15551234567", "15551234567"},
        {"555-123-45", "555--12-3-45", "55512345"},  // the rule goes by length alone
        {"abcdefghij", "abc-def-ghij", "abcdefghij"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatPhoneNumber(c.text), c.formatted) << c.text;
        EXPECT_EQ(StripDashes(c.text), c.stripped) << c.text;
    }
}

}  // namespace
