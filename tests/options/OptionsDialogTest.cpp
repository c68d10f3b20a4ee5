// The options dialog shown: the Audio Conference radio buttons, OK, Cancel,
// the close box and Escape, the Network page against a real web server, the
// proxy and help buttons, and pictures of the six pages.
#include "OptionsFixture.h"

#include "net/UrlTransfer.h"
#include "support/PhpServer.h"
#include "support/WxGuiTest.h"
#include "util/Log.h"

#include <gtest/gtest.h>
#include <regex>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace testsupport;

namespace {

// The three audio-conference numbers in plain strings, for either of the two sets the dialog
// keeps.
struct Numbers {
    std::string phone, host, attendee;
};

Numbers Shown(const NOptionsDlg& dialog)
{
    return {dialog.phoneNumberText->GetValue().utf8_string(), dialog.hostCodeText->GetValue().utf8_string(),
            dialog.attendeeCodeText->GetValue().utf8_string()};
}

// Compares field by field, so a failure names the number that differs.
void ExpectNumbers(const Numbers& actual, const Numbers& expected)
{
    EXPECT_EQ(actual.phone, expected.phone);
    EXPECT_EQ(actual.host, expected.host);
    EXPECT_EQ(actual.attendee, expected.attendee);
}

// Asks the sizer, since the rows are hidden and shown there as one item.
bool ServiceRowsShown(const NOptionsDlg& dialog)
{
    return dialog.audioGroup->IsShown(dialog.serviceRows);
}

// SetValue alone sends no event, so the click is sent after it; that is what makes the dialog's
// handler swap the numbers.
void SelectRadio(wxRadioButton* radio)
{
    radio->SetValue(true);
    Click(radio, wxEVT_RADIOBUTTON);
}

TEST(OptionsDialog, AudioConferenceRadiosSwapTheNumbersInTheFields)
{
    TempSettings settings;
    TestOptionsHost host(kServersInitFile);
    NOptionsDlg* dialog = MakeOptionsDialog();
    // Each value has a prefix, D for the service's set and O for the other one, so a mix-up of the
    // two sets shows in the failure text.
    dialog->DefPhoneNumber = "D-phone";
    dialog->DefHostCode = "D-host";
    dialog->DefAttendeeCode = "D-att";
    dialog->PhoneNumber = "O-phone";
    dialog->HostCode = "O-host";
    dialog->AttendeeCode = "O-att";
    const int answer = ShowAndAct(dialog, [dialog] {
        // Opened on the service's numbers, read-only.
        ExpectNumbers(Shown(*dialog), {"D-phone", "D-host", "D-att"});
        EXPECT_FALSE(dialog->phoneNumberText->IsEditable());
        EXPECT_TRUE(dialog->audioServiceChoice->IsEnabled());
        EXPECT_TRUE(ServiceRowsShown(*dialog));

        // Typed into the field, not into the member: the switch has to save the fields to the set
        // being left before it loads the other. So DefPhoneNumber becomes "D-typed" while the
        // field goes on to show "O-phone".
        dialog->phoneNumberText->ChangeValue("D-typed");
        SelectRadio(dialog->otherAudioRadio);
        EXPECT_EQ(dialog->DefPhoneNumber, "D-typed");
        ExpectNumbers(Shown(*dialog), {"O-phone", "O-host", "O-att"});
        EXPECT_TRUE(dialog->phoneNumberText->IsEditable());
        EXPECT_FALSE(dialog->audioServiceChoice->IsEnabled());
        EXPECT_FALSE(dialog->audioServiceRadio->GetValue());
        EXPECT_FALSE(ServiceRowsShown(*dialog));

        // The same in the other direction: "O-typed" must land in HostCode, and the earlier
        // "D-typed" must come back from its own set.
        dialog->hostCodeText->ChangeValue("O-typed");
        SelectRadio(dialog->audioServiceRadio);
        EXPECT_EQ(dialog->HostCode, "O-typed");
        ExpectNumbers(Shown(*dialog), {"D-typed", "D-host", "D-att"});
        EXPECT_TRUE(dialog->audioServiceChoice->IsEnabled());
        EXPECT_FALSE(dialog->otherAudioRadio->GetValue());

        // The rows stay hidden for another vendor; the service vendor brings them back.
        EXPECT_EQ(dialog->audioServiceChoice->GetSelection(), 0);
        EXPECT_FALSE(ServiceRowsShown(*dialog));
        // Made editable by hand, so that the read-only state expected below can come only from the
        // choice handler.
        dialog->phoneNumberText->SetEditable(true);
        dialog->audioServiceChoice->SetSelection(1);
        Click(dialog->audioServiceChoice, wxEVT_CHOICE);
        EXPECT_TRUE(ServiceRowsShown(*dialog));
        EXPECT_FALSE(dialog->phoneNumberText->IsEditable());
        // OK with the service's set showing; the checks after the loop want both sets back with
        // their typed values.
        Click(dialog->okButton, wxEVT_BUTTON);
    });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_TRUE(dialog->DefAudioConf);
    EXPECT_FALSE(dialog->OtherAudioConf);
    EXPECT_EQ(dialog->AudioServiceIndex, 1);
    EXPECT_EQ(dialog->DefPhoneNumber, "D-typed");
    EXPECT_EQ(dialog->PhoneNumber, "O-phone");
    EXPECT_EQ(dialog->HostCode, "O-typed");
    dialog->Destroy();
}

TEST(OptionsDialog, FileNumbersOpenReadOnlyAndBecomeEditableOnRequest)
{
    TempSettings settings;
    TestOptionsHost host(kFullInitFile);
    NOptionsDlg* dialog = MakeOptionsDialog();
    // The numbers come from the init file here, with no member set by the test. The service rows
    // stay hidden, and choosing the other radio button is enough to unlock the fields.
    ShowAndAct(dialog, [dialog] {
        ExpectNumbers(Shown(*dialog), {"555-0100", "1234", "5678"});
        EXPECT_FALSE(dialog->phoneNumberText->IsEditable());
        EXPECT_FALSE(ServiceRowsShown(*dialog));
        SelectRadio(dialog->otherAudioRadio);
        EXPECT_TRUE(dialog->phoneNumberText->IsEditable());
        Click(dialog->cancelButton, wxEVT_BUTTON);
    });
    dialog->Destroy();
}

// Sends Escape as the keyboard does.
void PressEscape(wxDialog* dialog)
{
    // wxWidgets offers a key to the dialog as a char hook event before any control gets it, and
    // there the dialog turns Escape into Cancel.
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(escape);
}

TEST(OptionsDialog, OkTransfersBackWhileCancelAndCloseBoxTransferNothing)
{
    enum class End { Ok, Cancel, CloseBox, Escape };
    // Every row makes the same changes to the controls, so the results can differ only through the
    // way the dialog was closed.
    const struct {
        const char* name;
        End end;
        int answer;
    } cases[] = {{"OK", End::Ok, wxID_OK},
                 {"Cancel", End::Cancel, wxID_CANCEL},
                 {"close box", End::CloseBox, wxID_CANCEL},
                 {"Escape", End::Escape, wxID_CANCEL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempSettings settings;
        TestOptionsHost host(kServersInitFile);
        NOptionsDlg* dialog = MakeOptionsDialog();
        // Set before showing, so that the old values can be told from empty defaults when nothing
        // is transferred back.
        dialog->VideoServerUrl = "http://before.example/";
        dialog->RelayPwd = "before";
        // Opens the trace, so the check at the end of the row can see that each way of closing
        // ends it.
        ShowConnectionLog("trace", "Connection Logs", nullptr);
        const int answer = ShowAndAct(dialog, [&] {
            EXPECT_TRUE(dialog->FindWindow(NOptionsDlg::ID_RELAY_PASSWORD)->HasFlag(wxTE_PASSWORD));
            static_cast<wxTextCtrl*>(dialog->FindWindow(NOptionsDlg::ID_VIDEO_SERVER_URL))
                ->SetValue("http://after.example/");
            static_cast<wxTextCtrl*>(dialog->FindWindow(NOptionsDlg::ID_RELAY_PASSWORD))->SetValue("after");
            // Neither SetSelection call sends an event; OK has to read the controls themselves.
            dialog->startVideoBox->SetSelection(1);
            dialog->relayChoice->SetSelection(2);
            if (c.end == End::Ok)
                Click(dialog->okButton, wxEVT_BUTTON);
            else if (c.end == End::Cancel)
                Click(dialog->cancelButton, wxEVT_BUTTON);
            else if (c.end == End::Escape)
                PressEscape(dialog);
            else
                dialog->Close();
        });
        EXPECT_EQ(answer, c.answer);
        const bool ok = c.end == End::Ok;
        EXPECT_EQ(dialog->VideoServerUrl, ok ? "http://after.example/" : "http://before.example/");
        EXPECT_EQ(dialog->RelayPwd, ok ? "after" : "before");
        // Both choices start at 0, so 0 after Cancel, the close box or Escape means they were left
        // alone.
        EXPECT_EQ(dialog->EnableVideoChoice, ok ? 1 : 0);
        EXPECT_EQ(dialog->DefRelayChoice, ok ? 2 : 0);
        // Lets events still queued by the closing run before the trace is looked at.
        RunPendingEvents();
        EXPECT_EQ(ConnectionLogText(), "");
        dialog->Destroy();
    }
}

TEST(OptionsDialog, OnlyTheVideoAndRelayRadiosClearTheirPartnerByThemselves)
{
    TempSettings settings;
    TestOptionsHost host(kServersInitFile);
    NOptionsDlg* dialog = MakeOptionsDialog();
    dialog->ChooseService = true;
    dialog->ChooseProfile = false;
    ShowAndAct(dialog, [dialog] {
        // Sets the buttons without sending clicks, so just the toolkit's own grouping is at work.
        // It clears the partner in the video and relay pairs.
        dialog->videoServerRadio->SetValue(true);
        EXPECT_FALSE(dialog->videoHostRadio->GetValue());
        dialog->otherRelayRadio->SetValue(true);
        EXPECT_FALSE(dialog->defRelayRadio->GetValue());
        // These two pairs keep both buttons on, so the dialog's click handlers have to clear the
        // partner; a new code path that sets one of them must do so too.
        dialog->ownSiteRadio->SetValue(true);
        EXPECT_TRUE(dialog->hostingRadio->GetValue());
        dialog->otherAudioRadio->SetValue(true);
        EXPECT_TRUE(dialog->audioServiceRadio->GetValue());
        Click(dialog->cancelButton, wxEVT_BUTTON);
    });
    dialog->Destroy();
}

// Holds the Control key down on the X display while it lives.
class ControlKeyHeld {
public:
    // Presses the real key, because a button event made by hand carries no modifier keys. Held is
    // false when the command did not succeed.
    ControlKeyHeld() { held_ = RunCommand({"xdotool", "keydown", "Control_L"}) == 0; }
    // Must run however the block is left, or the key would stay down on the display for the tests
    // that follow.
    ~ControlKeyHeld() { RunCommand({"xdotool", "keyup", "Control_L"}); }
    bool Held() const { return held_; }

private:
    bool held_ = false;
};

// Returns the result label straight after the click, so it relies on the transfer finishing inside
// the handler.
std::string Connect(NOptionsDlg* dialog, const std::string& url)
{
    dialog->testUrlText->SetValue(wxString::FromUTF8(url));
    Click(dialog->connectButton, wxEVT_BUTTON);
    return dialog->connectResult->GetLabel().utf8_string();
}

class NetworkPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(UrlTransfer::GlobalInit("quorvex-test"));
        ASSERT_TRUE(server_.AddFile("hello.txt", "hello"));
        ASSERT_TRUE(server_.Start());
        dialog_ = MakeOptionsDialog();
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp stopped it early, and then there is no
        // dialog yet.
        if (dialog_)
            dialog_->Destroy();
        CloseConnectionLog();
    }
    TempSettings settings_;
    TestOptionsHost host_;
    PhpServer server_;
    NOptionsDlg* dialog_ = nullptr;
};

TEST_F(NetworkPage, ConnectShowsOkTheTransferErrorOrMissingUrl)
{
    // A loopback port with nothing listening on it, so the connection is refused at once without
    // leaving the machine.
    const std::string closed = "http://127.0.0.1:" + std::to_string(FreeLoopbackPort()) + "/";
    // Makes the same failing request directly to learn the error text, so the test does not depend
    // on how the transfer library words it.
    UrlTransfer reference;
    // This failure is expected and is kept out of the log.
    reference.logErrors = false;
    ASSERT_FALSE(reference.Get(wxString::FromUTF8(closed), false));
    const std::string refused = reference.GetErrorText().utf8_string();
    ASSERT_FALSE(refused.empty());

    const struct {
        std::string url;
        std::string result;
    } cases[] = {{"", "Missing URL"}, {server_.Url("hello.txt"), "OK"}, {closed, refused}};
    // The error text tells how long the attempt took.
    const std::regex duration("after [0-9]+ ms");
    // Both texts lose their number before they are compared: "after 0 ms" and "after 3 ms" both
    // become "after ms".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(std::regex_replace(Connect(dialog_, c.url), duration, "after ms"),
                  std::regex_replace(c.result, duration, "after ms"));
    }
    // Without the Control key nothing is traced.
    RunPendingEvents();
    EXPECT_EQ(ConnectionLogText(), "");
}

TEST_F(NetworkPage, ControlHeldTracesTheRequestUntilOkClosesTheLog)
{
    const int answer = ShowAndAct(dialog_, [this] {
        {
            // The inner block releases the key before anything else is checked, so the second
            // request below runs without it.
            ControlKeyHeld control;
            ASSERT_TRUE(control.Held());
            EXPECT_EQ(Connect(dialog_, server_.Url("hello.txt")), "OK");
        }
        // The handler has to switch tracing off again after its request.
        EXPECT_FALSE(UrlTransfer::IsConnectionLog());
        RunPendingEvents();
        EXPECT_NE(ConnectionLogText().find("GET /hello.txt"), std::string::npos) << ConnectionLogText();
        // The switch held for that one request only.
        EXPECT_EQ(Connect(dialog_, server_.Url("hello.txt?again")), "OK");
        RunPendingEvents();
        EXPECT_EQ(ConnectionLogText().find("again"), std::string::npos);
        Click(dialog_->okButton, wxEVT_BUTTON);
    });
    EXPECT_EQ(answer, wxID_OK);
    RunPendingEvents();
    // The log was open until OK was clicked, so an empty text shows that OK closed it.
    EXPECT_EQ(ConnectionLogText(), "");
}

TEST_F(NetworkPage, ProxyAndHelpButtonsReachTheirDialogAndPage)
{
    // Answers the dialog that the proxy button opens and notes its title, so the click comes back
    // without a user.
    AnswerOtherDialogs answers;
    Click(dialog_->FindWindow(NOptionsDlg::ID_PROXY_SERVER), wxEVT_BUTTON);
    EXPECT_EQ(answers.titles, std::vector<std::string>{"Network"});
    Click(dialog_->FindWindow(NOptionsDlg::ID_HELP), wxEVT_BUTTON);
    EXPECT_EQ(host_.helpTopics, std::vector<wxString>{"Options"});
}

// Every control of a page lies inside the page with a size of its own.
void ExpectInsidePage(wxWindow* page)
{
    // The rectangles of the children are relative to the page, so the area starts at 0,0 and not
    // at the page's own position.
    const wxRect area(wxPoint(0, 0), page->GetClientSize());
    for (wxWindow* child : page->GetChildren()) {
        // Hidden children take no part in the layout, so their rectangles say nothing.
        if (!child->IsShown())
            continue;
        const wxRect rect = child->GetRect();
        // Adds the label to a failure, to tell which control is outside.
        SCOPED_TRACE(child->GetLabel().utf8_string());
        EXPECT_GT(rect.width, 0);
        EXPECT_GT(rect.height, 0);
        EXPECT_TRUE(area.Contains(rect)) << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
    }
}

TEST(OptionsDialog, SixPagesAreLaidOutAndPictured)
{
    const std::string folder = BinaryDir() + "/screenshots/options";
    // The full flag creates missing parent folders and accepts a folder that is already there from
    // an earlier run.
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(folder), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    TempSettings settings;
    // Written before the dialog is made, so that it can read them as stored settings.
    settings.Store().Write("/Options/MessageSound", "/home/host/sounds/bell.wav");
    settings.Store().Write("/Options/MessageSoundIndex", 2L);
    TestOptionsHost host(kServersInitFile);
    NOptionsDlg* dialog = MakeOptionsDialog();
    dialog->DefPhoneNumber = "+1 555 0100";
    ShowAndAct(dialog, [&] {
        ASSERT_EQ(dialog->notebook->GetPageCount(), 6u);
        for (size_t i = 0; i < dialog->notebook->GetPageCount(); ++i) {
            SCOPED_TRACE(dialog->notebook->GetPageText(i).utf8_string());
            dialog->notebook->SetSelection(i);
            wxWindow* page = dialog->notebook->GetPage(i);
            // The picture is only looked at: a late repaint spoils no result.
            for (int round = 0; round < 250 && (round < 10 || !page->IsShownOnScreen()); ++round) {
                // Waits 20 ms a round, for at least 10 rounds and at most 250: the page gets 0.2
                // seconds to paint even if it is visible at once, and 5 seconds to appear before
                // the assertion below gives up.
                RunPendingEvents();
                wxMilliSleep(20);
            }
            ASSERT_TRUE(page->IsShownOnScreen());
            ExpectInsidePage(page);
            // The X server's own picture of the screen, cut to the dialog.
            const wxRect rect = dialog->GetScreenRect();
            const std::string file = folder + "/page" + std::to_string(i + 1) + ".png";
            // The form is width x height + left + top, so a dialog of 640 by 480 at 100,50 gives
            // "640x480+100+50". Screen coordinates are used because the picture is taken of the
            // root window.
            const std::string area = std::to_string(rect.width) + "x" + std::to_string(rect.height) + "+" +
                                     std::to_string(rect.x) + "+" + std::to_string(rect.y);
            std::string output;
            // A failed picture is reported with the command's output, but the remaining pages are
            // still checked.
            EXPECT_EQ(RunCommand({"import", "-window", "root", "-crop", area, "+repage", file}, &output), 0) << output;
        }
        Click(dialog->cancelButton, wxEVT_BUTTON);
    });
    dialog->Destroy();
}

}  // namespace

// OK with a chosen site profile that cannot work names what it lacks; the
// user goes back to it, or closes the options as they are.
TEST(OptionsDialog, OkWithAnIncompleteSiteProfileSaysWhatIsMissing)
{
    const struct {
        const char* name;
        int boxAnswer;
        int dialogAnswer;
    } cases[] = {{"back to the profile", wxID_NO, wxID_CANCEL}, {"closed anyway", wxID_YES, wxID_OK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempSettings settings;
        TestOptionsHost host(kServersInitFile);
        NOptionsDlg* dialog = MakeOptionsDialog();
        dialog->AddProfile("half");
        FtpProfile* profile = dialog->GetSelectedProfile();
        profile->server = "nftp";
        profile->user = "host";
        profile->folderUrl = "http://";
        // The profile is checked because the own-site choice is on; CurrentProfile has to match
        // the list entry that AddProfile selected.
        dialog->ChooseProfile = true;
        dialog->ChooseService = false;
        dialog->CurrentProfile = dialog->siteProfileChoice->GetSelection();
        MessageBoxRecorder boxes(c.boxAnswer);
        const int answer = ShowAndAct(dialog, [&] {
            Click(dialog->okButton, wxEVT_BUTTON);
            // After No the dialog is still open, and Cancel is needed to leave the modal loop.
            // After Yes it is already closing, so nothing more is clicked.
            if (c.boxAnswer == wxID_NO)
                Click(dialog->cancelButton, wxEVT_BUTTON);
        });
        EXPECT_EQ(answer, c.dialogAnswer);
        // Exactly one box in both cases, naming the address and the password but not the server or
        // the user that were given.
        const std::vector<std::string> expected = {
            "The site profile 'half' is missing:\nthe Web address of the meeting folder\nthe password\n\n"
            "Close the options anyway?"};
        EXPECT_EQ(boxes.messages, expected);
        dialog->Destroy();
    }
}
