/*
 * Checks the proxy settings dialog on its own and then the settings flow around it. The dialog's
 * public members carry the data: a test sets them before the dialog is shown and reads them after
 * it has closed, while an action queued beforehand works the controls inside the modal loop. The
 * flow test shows no dialog; a scripted answer takes its place and changes those members directly,
 * against a temporary settings store. That test also replaces the process-wide config object, log
 * file, verbosity and proxy, and puts them back at its end.
 */
#include "net/ProxySettings.h"
#include "net/UrlTransfer.h"
#include "options/NNetworkDlg.h"
#include "options/NetworkSettings.h"
#include "platform/SettingsStore.h"
#include "support/TestSupport.h"
#include "support/WxGuiTest.h"
#include "util/Log.h"

#include <functional>
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

namespace {

// Initialising this variable registers the environment before main runs the tests.
auto* const gui = testsupport::AddWxGuiEnvironment();

// The caller owns the dialog and has to call Destroy on it. The id and title are the ones
// NetworkAnswer expects from the settings flow.
NNetworkDlg* MakeDialog()
{
    return new NNetworkDlg(nullptr, 10002, "Network", wxDefaultPosition, wxSize(400, 300),
                           wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER);
}

void Click(wxWindow* window, wxEventType type, int id)
{
    wxCommandEvent event(type, id);
    event.SetEventObject(window);
    // A real choice event carries the new selection. SetSelection sends no event, so the number is
    // filled in here; without it a handler reading the event would see 0.
    if (type == wxEVT_CHOICE)
        event.SetInt(static_cast<wxChoice*>(window)->GetSelection());
    // ProcessEvent runs the handlers before it returns, so the callers can check the result on the
    // next line.
    window->GetEventHandler()->ProcessEvent(event);
}

// Shows the dialog for real and runs act inside its modal loop.
int ShowAndAct(NNetworkDlg* dialog, std::function<void()> act)
{
    // Queued before ShowModal and run once the modal loop handles events. The action has to close
    // the dialog itself, or ShowModal does not return.
    dialog->CallAfter(std::move(act));
    return dialog->ShowModal();
}

TEST(NNetworkDlg, ShownValuesSetWhichTextsAreEnabled)
{
    // The first row matters most: authentication is on but the type is 0, so the user and password
    // texts must still be disabled.
    const struct {
        int type;
        bool authentication;
    } cases[] = {{0, true}, {1, false}, {2, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        NNetworkDlg* dialog = MakeDialog();
        dialog->proxyType = c.type;
        dialog->authentication = c.authentication;
        dialog->password = "hidden";
        const int answer = ShowAndAct(dialog, [&] {
            EXPECT_EQ(dialog->proxyTypeChoice->GetSelection(), c.type);
            EXPECT_EQ(dialog->serverText->IsEnabled(), c.type > 0);
            EXPECT_EQ(dialog->portText->IsEnabled(), c.type > 0);
            // Without a proxy server nothing else of the box applies.
            EXPECT_EQ(dialog->userText->IsEnabled(), c.type > 0 && c.authentication);
            EXPECT_EQ(dialog->passwordText->IsEnabled(), c.type > 0 && c.authentication);
            EXPECT_EQ(dialog->bypassCheck->IsEnabled(), c.type > 0);
            EXPECT_EQ(dialog->authenticationCheck->IsEnabled(), c.type > 0);
            // The port field holds a whole port number.
            EXPECT_GE(dialog->portText->GetClientSize().x, dialog->portText->GetTextExtent("65535").x);
            EXPECT_TRUE(dialog->passwordText->HasFlag(wxTE_PASSWORD));
            EXPECT_EQ(dialog->passwordText->GetValue(), "hidden");
            // Ends the modal loop; each row builds a new dialog.
            Click(dialog->FindWindow(NNetworkDlg::ID_CANCEL), wxEVT_BUTTON, NNetworkDlg::ID_CANCEL);
        });
        EXPECT_EQ(answer, wxID_CANCEL);
        dialog->Destroy();
    }
}

TEST(NNetworkDlg, OkReturnsWhatWasEnteredAndKeepsDisabledTexts)
{
    NNetworkDlg* dialog = MakeDialog();
    dialog->proxyType = 2;
    dialog->host = "socks.example";
    dialog->port = "1080";
    const int answer = ShowAndAct(dialog, [&] {
        // SetValue changes the box without an event, so the click that enables the user and
        // password texts is sent separately.
        dialog->authenticationCheck->SetValue(true);
        Click(dialog->authenticationCheck, wxEVT_CHECKBOX, NNetworkDlg::ID_AUTHENTICATION);
        EXPECT_TRUE(dialog->userText->IsEnabled());
        dialog->userText->SetValue("me");
        dialog->passwordText->SetValue("pw");
        dialog->bypassCheck->SetValue(true);
        // Type 0 disables the texts after they were filled, so OK is pressed while they are grey
        // and must still return their contents.
        dialog->proxyTypeChoice->SetSelection(0);
        Click(dialog->proxyTypeChoice, wxEVT_CHOICE, NNetworkDlg::ID_PROXY_TYPE);
        EXPECT_FALSE(dialog->serverText->IsEnabled());
        EXPECT_FALSE(dialog->userText->IsEnabled());
        EXPECT_EQ(dialog->serverText->GetValue(), "socks.example");
        Click(dialog->FindWindow(NNetworkDlg::ID_OK), wxEVT_BUTTON, NNetworkDlg::ID_OK);
    });
    EXPECT_EQ(answer, wxID_OK);
    // Pins the numeric value of wxID_OK as well, for code that compares with the plain number.
    EXPECT_EQ(answer, 5100);
    EXPECT_EQ(dialog->proxyType, 0);
    EXPECT_EQ(dialog->host, "socks.example");
    EXPECT_EQ(dialog->port, "1080");
    EXPECT_TRUE(dialog->authentication);
    EXPECT_EQ(dialog->user, "me");
    EXPECT_EQ(dialog->password, "pw");
    EXPECT_TRUE(dialog->bypass);
    dialog->Destroy();
}

TEST(NNetworkDlg, CancelAndCloseBoxKeepTheShownValues)
{
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        // Starts the log in each round, so that verbose logging is on when the dialog opens and
        // the check below can tell which way of closing ends it.
        ShowConnectionLog("trace", "Connection Logs", nullptr);
        NNetworkDlg* dialog = MakeDialog();
        dialog->proxyType = 1;
        dialog->host = "proxy";
        const int answer = ShowAndAct(dialog, [&] {
            dialog->serverText->SetValue("changed");
            // Changes the control alone; proxyType must still be 1 afterwards because neither way
            // of closing copies controls back.
            dialog->proxyTypeChoice->SetSelection(2);
            if (closeBox)
                dialog->Close();
            else
                Click(dialog->FindWindow(NNetworkDlg::ID_CANCEL), wxEVT_BUTTON, NNetworkDlg::ID_CANCEL);
        });
        EXPECT_EQ(answer, wxID_CANCEL);
        EXPECT_EQ(dialog->proxyType, 1);
        EXPECT_EQ(dialog->host, "proxy");
        // The close box also ends the verbose connection log.
        EXPECT_EQ(wxLog::GetVerbose(), !closeBox);
        dialog->Destroy();
        // After Cancel the log is still running, so it is closed here before the next round.
        CloseConnectionLog();
    }
}

// The answer to the dialog in the settings flow: checks what it was shown
// and enters new values.
class NetworkAnswer : public wxExpectModalBase<NNetworkDlg, NetworkAnswer> {
public:
    // id is the result the settings flow gets from the dialog; act checks or changes the dialog
    // before that.
    NetworkAnswer(int id, std::function<void(NNetworkDlg*)> act) : id_(id), act_(std::move(act)) {}

protected:
    // Called in place of showing the dialog, so act works on the members and not on the controls.
    int OnInvoked(NNetworkDlg* dialog) const override
    {
        EXPECT_EQ(dialog->GetId(), 10002);
        EXPECT_EQ(dialog->GetTitle(), "Network");
        act_(dialog);
        return id_;
    }

private:
    int id_;
    std::function<void(NNetworkDlg*)> act_;
};

TEST(NetworkSettings, OkAppliesAndStoresCancelChangesNothing)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("config/Olvessa/dravo.conf");
    SettingsStore store("dravo", "Olvessa", path, dir.File("none.conf"));
    // Set returns the previous object. It has to be put back before store, a local variable, is
    // destroyed.
    wxConfigBase* old = wxConfigBase::Set(&store);
    // The flow may change the path while it reads and writes; the check near the end wants it back
    // at this group.
    store.SetPath("/MainFrame");
    ProxySettings stored;
    stored.type = 1;
    stored.host = "proxy";
    stored.port = "8080";
    stored.useLogin = true;
    stored.user = "me";
    stored.password = "old-pw";
    WriteProxySettings(store, stored);
    testsupport::TempDir logDir;
    // With the log verbose and in a file of its own, a cancelled dialog can be seen to log
    // nothing.
    SetLogFile(wxString::FromUTF8(logDir.File("dravo.log")));
    SetVerboseLog(true);

    // Starts as true, so the false expected after Cancel has to come from the call.
    bool ok = true;
    wxTEST_DIALOG(ok = RunNetworkSettingsDialog(), NetworkAnswer(wxID_CANCEL, [](NNetworkDlg* d) {
                      d->proxyType = 2;
                      d->host = "ignored";
                  }));
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadProxySettings(store).host, "proxy");
    EXPECT_EQ(testsupport::ReadBytes(logDir.File("dravo.log")), "");

    // The second run is shown the stored values again, which also proves that "ignored" from the
    // cancelled run went nowhere.
    wxTEST_DIALOG(ok = RunNetworkSettingsDialog(), NetworkAnswer(wxID_OK, [](NNetworkDlg* d) {
                      EXPECT_EQ(d->proxyType, 1);
                      EXPECT_EQ(d->host, "proxy");
                      EXPECT_EQ(d->port, "8080");
                      EXPECT_TRUE(d->authentication);
                      EXPECT_EQ(d->user, "me");
                      EXPECT_EQ(d->password, "old-pw");
                      EXPECT_FALSE(d->bypass);
                      d->proxyType = 2;
                      d->host = "socks";
                      d->port = "1080";
                      d->password = "new-pw";
                      d->bypass = true;
                  }));
    EXPECT_TRUE(ok);
    const ProxySettings saved = ReadProxySettings(store);
    EXPECT_EQ(saved.type, 2);
    EXPECT_EQ(saved.host, "socks");
    EXPECT_EQ(saved.password, "new-pw");
    EXPECT_TRUE(saved.bypassLocal);
    EXPECT_EQ(store.GetPath(), "/MainFrame");
    // The file must not contain the password as typed, although ReadProxySettings has just given
    // it back.
    EXPECT_EQ(testsupport::ReadBytes(path).find("new-pw"), std::string::npos);
    // The stored type 2 appears in the log by name, as SOCKS5.
    EXPECT_NE(testsupport::ReadBytes(logDir.File("dravo.log")).find("Proxy server type=SOCKS5 host=socks port=1080"),
              std::string::npos);

    SetVerboseLog(false);
    SetLogFile(wxString());
    // OK has applied the entered proxy to the whole process; the default settings replace it so
    // that later transfers do not try to go through "socks".
    UrlTransfer::SetProxy(ProxySettings());
    wxConfigBase::Set(old);
}

}  // namespace
