// Remote control from the sharing frame against real peers: Tessrel and
// x11vnc on a private Xvfb display, the site's PHP server as the meeting's
// event script and as the relay service, and a viewer of ours that the
// restarted server connects out to. An event loop is active, as in the
// program, so the restart's waits handle what arrives meanwhile.
#include "RfbViewer.h"
#include "SharedFrmSiteFixture.h"

#include "sharing/ServerControl.h"
#include "support/ErrorCapture.h"
#include "support/ProgramLogFile.h"
#include "util/TextUtil.h"
#include "util/MessageBox.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

using namespace sharingtest;
using namespace testsupport;

namespace {

// Set during static initialisation, so the call runs before main starts the tests. Nothing reads
// the pointer, hence maybe_unused.
[[maybe_unused]] auto* const gui = AddWxGuiEnvironment();

const char* const kViewerPage = "http://relay.example/view.html";
// The space and the ampersand must be escaped in the request. An ampersand sent raw would end the
// value at "relay pw", and the relay script would answer "ERROR wrong password".
const char* const kRelayPassword = "relay pw&1";

// A grant record that counts its deletions.
struct CountedTarget : RemoteControlTarget {
    // The counter is held by reference, so it must outlive the record. The tests declare it before
    // they send the command.
    CountedTarget(const char* name, const char* id, int& deletions)
        : RemoteControlTarget(name, id), deletions_(deletions)
    {
    }
    ~CountedTarget() override { ++deletions_; }

private:
    int& deletions_;
};

// Answers every message box with OK and keeps its caption and text.
class MessageBoxes : public wxModalDialogHook {
public:
    MessageBoxes() { Register(); }
    ~MessageBoxes() override { Unregister(); }
    std::vector<std::string> texts;

protected:
    // Any result other than wxID_NONE keeps the dialog from being shown and becomes ShowModal's
    // return value, so no test blocks on a box.
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box) {
            ADD_FAILURE() << "unexpected dialog \"" << dialog->GetTitle().utf8_string() << "\"";
            return wxID_CANCEL;
        }
        EXPECT_EQ(box->GetTitle(), MessageBoxTitle());
        texts.push_back(box->GetMessage().utf8_string());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

class SharedFrmRemoteTest : public SharedFrmSiteTest {
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which passes the flag to the desk when it starts.
        // InputsEnabled reads the record this produces.
        recordServer = true;
        SharedFrmSiteTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // setup would go on with no site or desk.
        if (HasFatalFailure())
            return;
        // PHP has already decoded the password when the script compares it. With the right one,
        // the reply is whatever reply.txt holds at that moment, so a test changes the relay's
        // answer by rewriting the file.
        ASSERT_TRUE(WriteBytes(site.Path("relay.php"),
                               "<?php if (($_GET['pas'] ?? '') !== 'relay pw&1') { echo 'ERROR wrong password'; exit; }\n"
                               "readfile(__DIR__ . '/reply.txt');\n"));
        ASSERT_TRUE(viewer.Listen("127.0.0.1")) << viewer.error;
        // The first number is the viewer's port plus 5500, so a viewer on port 40000 is announced
        // as 45500. The second returns as port= in the viewer page's address, and the last field
        // is a password whose ampersand needs escaping there.
        AnswerRelay("OK " + std::to_string(viewer.Port() + 5500) + " 5901 v&w");
        relayUrl = wxString::FromUTF8(site.Url("relay.php"));
    }

    // Prepares the session with the relay and the user the session record names.
    void InitRemote(const char* userId = "", const char* userName = "")
    {
        SharingSessionInfo info;
        info.relayServer = relayUrl;
        info.relayClient = kViewerPage;
        info.relayPassword = kRelayPassword;
        info.remoteUserId = userId;
        info.remoteUserName = userName;
        Init("", "42", info);
        frame->Show(true);
    }

    // The ASSERT only leaves this helper. A failed write fails the test but does not stop its
    // caller.
    void AnswerRelay(const std::string& reply) { ASSERT_TRUE(WriteBytes(site.Path("reply.txt"), reply)); }

    // Runs a remote-control command as the menu or the main window sends it.
    void Command(int id, RemoteControlTarget* target = nullptr)
    {
        // ProcessWindowEvent runs the handler before it returns, restart included. The record
        // travels as a bare pointer and the frame deletes it, so callers must pass one made with
        // new, or null.
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetClientData(target);
        frame->ProcessWindowEvent(command);
    }

    // Whether the last server started with its inputs on.
    bool InputsEnabled() const
    {
        const std::string record = ReadBytes(desk.recordFile);
        // Each server start adds to the record, so the search runs from the end to find the
        // latest. The 15 characters compared are the 14 of the key and its value, and the npos
        // check comes first because compare throws on a position past the end.
        const size_t at = record.rfind("InputsEnabled=");
        return at != std::string::npos && record.compare(at, 15, "InputsEnabled=1") == 0;
    }

    // The one running Tessrel, once there is exactly one.
    static int Server()
    {
        std::vector<int> running;
        // Short-lived Tessrel commands or an outgoing server can run beside the current one, so
        // this waits for the count to settle at one. It gives -1 if that does not happen, which
        // the callers' checks for a positive id catch.
        WaitFor([&] { return (running = SharingDesk::Processes("Tessrel")).size() == 1; }, 30);
        return running.size() == 1 ? running[0] : -1;
    }

    // The GrantControl events in the meeting's list.
    size_t Grants() const
    {
        // Events waits for the post queue to empty first, so grants sent just before the call are
        // counted.
        const std::vector<std::string> types = Events();
        return size_t(std::count(types.begin(), types.end(), "GrantControl"));
    }

    // The loop is declared before its activator, so the activator is destroyed first and never
    // refers to a loop that is gone.
    wxGUIEventLoop loop;
    wxEventLoopActivator active{&loop};
    RfbViewer viewer;
    wxString relayUrl;
};

TEST_F(SharedFrmRemoteTest, GrantWhileSharingThenSameUserThenNone)
{
    InitRemote();
    frame->StartSharing();
    ASSERT_EQ(frame->GetState(), NSharedFrm::kSharing);
    const int viewOnly = Server();
    ASSERT_GT(viewOnly, 0);
    EXPECT_FALSE(InputsEnabled());

    ProgramLogFile log;
    MessageBoxes boxes;
    int deletions = 0;
    // A call queued before the restart runs after its waits, not inside them.
    std::vector<int> restartSeen{-1};
    frame->CallAfter([&] { restartSeen = frame->GetRestartProgress(); });
    Command(ID_SHARE_REMOTE_USER, new CountedTarget("Ann & Bob", "7", deletions));
    // Runs the call queued above as well as the outcome of the grant's post, which brings up the
    // message box.
    Posted();
    // Had the queued call run inside one of the restart's waits, it would have copied a shorter
    // list.
    EXPECT_EQ(restartSeen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(frame->GetRemoteUserId(), "7");
    EXPECT_EQ(frame->GetRemoteUserName(), "Ann & Bob");
    EXPECT_EQ(frame->GetRestartProgress(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

    const int controlled = Server();
    EXPECT_GT(controlled, 0);
    EXPECT_NE(controlled, viewOnly);
    EXPECT_TRUE(InputsEnabled());
    ASSERT_TRUE(viewer.Accept()) << viewer.error;
    ASSERT_TRUE(viewer.Handshake(GetServerPassword().ToStdString())) << viewer.error;
    EXPECT_GT(viewer.width, 0);

    // The restart itself posts nothing: no pause and no second start appear between SetView and
    // the grant.
    EXPECT_EQ(Events(), (std::vector<std::string>{"StartScreenSharing", "SetView", "GrantControl"}));
    const std::string list = EventList();
    const std::string host = EncodeUrlText(wxGetHostName()).utf8_string();
    // The address stands in an XML attribute, so its ampersands appear as &amp; in the list.
    EXPECT_NE(list.find(std::string(kViewerPage) + "?host=" + host + "&amp;port=5901&amp;"), std::string::npos)
        << list;
    // The public list keeps the address without its password (the attendee
    // given control reads it whole from the site).
    EXPECT_NE(list.find("&amp;pwd=\"/>"), std::string::npos) << list;
    EXPECT_EQ(list.find("v%26w"), std::string::npos) << list;
    EXPECT_NE(list.find("to=\"7\""), std::string::npos) << list;
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"You have given remote control to 'Ann & Bob'."}));
    EXPECT_TRUE(frame->GetMenu().IsChecked(ID_SHARE_REMOTE_USER));
    EXPECT_EQ(frame->GetState(), NSharedFrm::kSharing);
    EXPECT_TRUE(frame->HasCaptureThread()) << "capture resumes on the new server";

    // The same user again: the event and the box once more, no restart.
    Command(ID_SHARE_REMOTE_USER, new CountedTarget("Ann & Bob", "7", deletions));
    Posted();
    EXPECT_EQ(deletions, 2);
    // The same process id shows that the server was left alone.
    EXPECT_EQ(Server(), controlled);
    EXPECT_EQ(Grants(), 2u);
    EXPECT_EQ(boxes.texts.size(), 2u);

    // None while paused: view-only again, still paused, no capture.
    frame->PauseSharing();
    Command(ID_SHARE_REMOTE_NONE);
    EXPECT_EQ(frame->GetRestartProgress(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    const int viewOnlyAgain = Server();
    EXPECT_NE(viewOnlyAgain, controlled);
    EXPECT_FALSE(InputsEnabled());
    EXPECT_TRUE(frame->GetMenu().IsChecked(ID_SHARE_REMOTE_NONE));
    EXPECT_EQ(frame->GetState(), NSharedFrm::kPaused);
    EXPECT_FALSE(frame->HasCaptureThread());
    ASSERT_EQ(boxes.texts.size(), 3u);
    EXPECT_EQ(boxes.texts[2], "You have disabled remote control.");

    // Looks for the passwords both plain and URL-encoded. "relay pw" stops before the ampersand,
    // so it also finds a password that was cut off there.
    for (const char* secret : {"v&w", "v%26w", "relay pw", "relay%20pw", "view.html"})
        EXPECT_EQ(log.Text().find(secret), std::string::npos) << secret << " in\n" << log.Text();
}

TEST_F(SharedFrmRemoteTest, GrantCommandWithAndWithoutItsRecord)
{
    // The preset user goes into the session record, and the grant record is laid over it. An empty
    // id in the grant record leaves the preset one: preset 5/Zoe with record Kim and no id gives
    // 5/Kim.
    struct Case {
        const char* name;
        const char* presetId;
        const char* presetName;
        const char* recordName;  // null: no record
        const char* recordId;
        const char* sender;
        bool granted;
        const char* userId;
        const char* userName;
    } cases[] = {
        {"record, no earlier user", "", "", "Ann", "7", "42", true, "7", "Ann"},
        {"no record, user of the session record", "5", "Zoe", nullptr, nullptr, "42", true, "5", "Zoe"},
        {"no record, no user", "", "", nullptr, nullptr, "42", false, "", ""},
        {"record without an id", "5", "Zoe", "Kim", "", "42", true, "5", "Kim"},
        {"refused by the site", "", "", "Ann", "7", "99", false, "7", "Ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new frame, the first included, so no user or progress carries over.
        // Destroy only schedules the deletion, which the pending events then carry out, and the
        // old server must be gone before the next case looks for one.
        frame->EndSharing();
        frame->Destroy();
        RunPendingEvents();
        ASSERT_TRUE(SharingDesk::WaitForNone("Tessrel"));
        frame = new NSharedFrm(parent);
        HideHint(*frame);
        InitRemote(c.presetId, c.presetName);
        // Comes after InitRemote, so the session still belongs to 42 and only the events posted
        // from here on carry the case's sender.
        UseSender(c.sender);
        // The site and its event list outlive each case, so grants are measured as a difference.
        const size_t before = Grants();

        MessageBoxes boxes;
        LogCapture errors;
        int deletions = 0;
        Command(ID_SHARE_REMOTE_USER, c.recordName ? new CountedTarget(c.recordName, c.recordId, deletions) : nullptr);
        Posted();
        EXPECT_EQ(deletions, c.recordName ? 1 : 0);
        EXPECT_EQ(frame->GetRemoteUserId(), c.userId);
        EXPECT_EQ(frame->GetRemoteUserName(), c.userName);
        // A user id is all the restart needs. The refused case restarts too, because the site's
        // answer arrives only after the server is up.
        const bool restarted = *c.userId != '\0';
        // No server is running beforehand here, so the progress ends at 2 instead of the 6 reached
        // when a running one is replaced.
        const std::vector<int> steps = restarted ? std::vector<int>{0, 1, 2} : std::vector<int>{};
        EXPECT_EQ(frame->GetRestartProgress(), steps);
        EXPECT_EQ(IsServerRunning(), restarted);
        UseSender("42");
        EXPECT_EQ(Grants() - before, c.granted ? 1u : 0u);
        if (c.granted) {
            EXPECT_NE(EventList().find(std::string("to=\"") + c.userId + "\""), std::string::npos);
            EXPECT_EQ(boxes.texts, (std::vector<std::string>{std::string("You have given remote control to '") +
                                                             c.userName + "'."}));
        } else {
            EXPECT_TRUE(boxes.texts.empty());
        }
        if (restarted && !c.granted) {
            ASSERT_EQ(errors.Errors().size(), 1u);
            // rfind from position 0 tests for a prefix; the text after it comes from the failed
            // post.
            EXPECT_EQ(errors.Errors()[0].rfind("Couldn't send event GrantControl. Error=", 0), 0u);
        } else {
            EXPECT_TRUE(errors.Errors().empty());
        }
        EXPECT_EQ(frame->GetMenu().IsChecked(ID_SHARE_REMOTE_USER), restarted);
        // Granting control starts the server but does not start sharing.
        EXPECT_EQ(frame->GetState(), NSharedFrm::kStopped);
        EXPECT_FALSE(frame->HasCaptureThread());
    }
}

TEST_F(SharedFrmRemoteTest, RelayFailureKeepsTheServerAndTheNextGrantTriesAgain)
{
    // Accept is never called on it. The system completes the connection from the listen queue, so
    // the request is sent and then waits until the time-out.
    RfbViewer silent;  // takes the connection and never answers
    ASSERT_TRUE(silent.Listen("127.0.0.1")) << silent.error;
    // The time-out is static and applies to every transfer, so it is shortened for the silent
    // relay and put back after the loop.
    const int timeout = UrlTransfer::GetTotalTimeout();
    UrlTransfer::SetTotalTimeout(3);
    struct Case {
        const char* name;
        const char* reply;  // null: the silent relay
    } cases[] = {{"relay refuses", "ERROR busy"}, {"relay does not answer", nullptr}};
    InitRemote();
    MessageBoxes boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply) {
            AnswerRelay(c.reply);
            frame->SetRelay(relayUrl, kViewerPage, kRelayPassword);
        } else {
            frame->SetRelay(wxString::Format("http://127.0.0.1:%d/relay", silent.Port()), kViewerPage, kRelayPassword);
        }
        LogCapture errors;
        const auto start = std::chrono::steady_clock::now();
        Command(ID_SHARE_REMOTE_USER, new RemoteControlTarget("Ann", "7"));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        ASSERT_FALSE(errors.Errors().empty());
        // Other errors, such as the relay's own, may come before this one, so only the last is
        // compared.
        EXPECT_EQ(errors.Errors().back(), "Couldn't start remote control.");
        // Steps count from 0, so a complete run ends at its size minus one whatever its length: 2
        // for three steps, 6 for seven.
        EXPECT_EQ(size_t(frame->GetRestartProgress().back()), frame->GetRestartProgress().size() - 1)
            << "the progress ran to its end";
        EXPECT_TRUE(IsServerRunning());
        EXPECT_GT(Server(), 0);
        // The restarted server stays up with its inputs on even though no viewer was reached,
        // while the menu goes back to None.
        EXPECT_TRUE(InputsEnabled());
        EXPECT_EQ(Grants(), 0u);
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_TRUE(frame->GetMenu().IsChecked(ID_SHARE_REMOTE_NONE));
    }
    UrlTransfer::SetTotalTimeout(timeout);

    // The relay answers again: the same user's grant restarts and connects.
    AnswerRelay("OK " + std::to_string(viewer.Port() + 5500) + " 5901 v&w");
    frame->SetRelay(relayUrl, kViewerPage, kRelayPassword);
    // The user is the same as in the failed attempts. If those had counted as control given, this
    // would skip the restart, as a repeated grant does in the first test.
    Command(ID_SHARE_REMOTE_USER, new RemoteControlTarget("Ann", "7"));
    Posted();
    EXPECT_EQ(frame->GetRestartProgress(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(viewer.Accept()) << viewer.error;
    EXPECT_EQ(Grants(), 1u);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"You have given remote control to 'Ann'."}));
}

TEST_F(SharedFrmRemoteTest, SelectUserAsksTheMainWindow)
{
    InitRemote();
    // Choosing a user is left to the parent, which receives one request; the frame starts no
    // server by itself.
    Command(ID_SHARE_REMOTE_SELECT);
    RunPendingEvents();
    EXPECT_EQ(parent->remoteRequests, 1);
    EXPECT_FALSE(IsServerRunning());
}

}  // namespace
