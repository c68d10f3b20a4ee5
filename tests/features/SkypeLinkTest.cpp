// The messenger link against the scripted fake client: attaching, the waits,
// what counts as a reply, the mailbox and broken streams.
#include "FakeMessenger.h"
#include "MessageBoxAnswer.h"
#include "features/MessengerBus.h"
#include "features/SkypeLink.h"
#include "support/ProgramLogFile.h"
#include "support/WxTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <wx/app.h>

using testsupport::MessageAnswer;

namespace {

// Runs SkypeLink against a fake client whose JSON script says what it does on connecting and how
// it answers commands, then compares results, message boxes, received texts and log lines with
// what is expected. Session, Rule and Script build the JSON, a LinkCase pairs it with an action
// and its outcome, and RunCase plays one case with a client and a link of its own. The cases of a
// test share the fixture's socket path, so they run one after another. kEnvironment is initialised
// only for the effect of the call, ahead of the tests.
const bool kEnvironment = testsupport::RegisterWxEnvironment(false);

// The cases compare these texts with the whole message, so a changed word or line break in a box
// fails them.
const char* const kNotRunning = "Skype is not currently running.";
const char* const kNotAccepted =
    "Couldn't connect to Skype because the connection was not accepted.\n"
    "Please open Skype's \"Manage other program's access\" under \"Options/Privacy\".\n"
    "Click \"quorvex\" and change access to 'Allow this program to use Skype'.";
const char* const kNotConnected =
    "Couldn't connect to Skype. Please make sure Skype is running\n"
    "and your have the latest version of Skype (1.0.0.97 or above)";

// A link that remembers every text handed to it.
class RecordingLink : public SkypeLink {
public:
    void OnSkypeMessage(const wxString& text) override
    {
        // Recorded first, then passed on, so that the link still acts on the text. The link's own
        // notices arrive here too: after a plain attach the list holds "#connected".
        handed.push_back(text.utf8_string());
        SkypeLink::OnSkypeMessage(text);
    }
    std::vector<std::string> handed;
};

// The private run-time folder of one test, where the link finds the socket.
class MessengerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to precede SocketPath, which is meant to yield a path inside this test's own folder.
        env_.Set("XDG_RUNTIME_DIR", runtime_.Path());
        socket_ = messenger::SocketPath(nullptr).utf8_string();
        ASSERT_FALSE(socket_.empty());
    }
    bool StartClient(const std::string& script) { return fake.Start(socket_, script); }

    // Members are destroyed in reverse order, so the fake client goes before the folder its socket
    // lies in.
    testsupport::TempDir runtime_;
    testsupport::EnvGuard env_;
    std::string socket_;
    testsupport::FakeMessenger fake;
    testsupport::ProgramLogFile log;
};

// Both arguments are the insides of JSON arrays: several actions or rules are joined by commas in
// the caller's string, and an empty string gives an empty array.
std::string Session(const std::string& onConnect, const std::string& rules = "")
{
    return "{\"on_connect\": [" + onConnect + "], \"rules\": [" + rules + "]}";
}

// The comma is written only when a later session follows, since a trailing one would break the
// JSON.
std::string Script(const std::string& session, const std::string& later = "")
{
    return "{\"sessions\": [" + session + (later.empty() ? "" : ", " + later) + "]}";
}

// The match text goes in unescaped, so it must hold no quote or backslash. Rule("PING",
// R"({"text": "PONG"})") gives {"match": "PING", "actions": [{"text": "PONG"}]}.
std::string Rule(const std::string& match, const std::string& actions)
{
    return "{\"match\": \"" + match + "\", \"actions\": [" + actions + "]}";
}

const std::string kPong = Rule("PING", R"({"text": "PONG"})");
// Built from kPong during initialisation, so it has to stay below it.
const std::string kAttached = Script(Session(R"({"attach": 0})", kPong));

// The tables fill this by position, so the order of the fields is also the order of each row's
// values.
struct LinkCase {
    const char* name;
    std::string script;  // empty: no client runs
    std::function<bool(RecordingLink&)> run;
    bool result;
    const char* message;  // the one message box expected; "" none
    // Every text the client got, in order; an attach alone adds none.
    std::vector<std::string> received;
    // Tells a reused connection (1 after two connects) from a new announcement (2).
    int connections;
    // Further checks on the link while it still exists; nullptr for none.
    std::function<void(RecordingLink&)> check;
};

void RunCase(const std::string& socket, const LinkCase& c)
{
    SCOPED_TRACE(c.name);
    // Declared before the link, so the link is destroyed first, while its client is still there.
    testsupport::FakeMessenger fake;
    if (!c.script.empty()) {
        ASSERT_TRUE(fake.Start(socket, c.script));
    }
    RecordingLink link;
    ASSERT_TRUE(link.CreateMessageWindow());
    // Starts as the opposite of the expected value, so a run that never assigned it fails below.
    bool result = !c.result;
    wxString message;
    // wxTEST_DIALOG fails when the expected box does not appear, so only cases that name a message
    // go through it. In the others message stays empty and equals the expected "".
    if (*c.message) {
        wxTEST_DIALOG(result = c.run(link), MessageAnswer(message));
    } else {
        result = c.run(link);
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(message.utf8_string(), c.message);
    if (c.check)
        c.check(link);
    // Read after the check, because a check may pump events until the worker has ended.
    EXPECT_EQ(fake.Texts(), c.received);
    EXPECT_EQ(fake.Connections(), c.connections);
}

bool ConnectTwice(RecordingLink& link)
{
    // EXPECT rather than ASSERT, as a fatal assertion returns no value and cannot stand in a
    // function returning bool.
    EXPECT_TRUE(link.Connect());
    return link.Connect();
}

bool Ask(RecordingLink& link, const std::function<bool(SkypeLink&)>& command)
{
    // A failure here is reported, yet the wait still runs and its result is what the case
    // compares.
    EXPECT_TRUE(link.Connect());
    EXPECT_TRUE(command(link));
    return link.WaitForReply();
}

TEST_F(MessengerTest, ConnectAndWaits)
{
    // Several rows put wrong answers ahead of the right one. For GET USER bob FULLNAME, the first
    // text has the right name but another property, and the second, "USER bobby FULLNAME Bobby",
    // begins with the same "USER bob"; only the third may end the wait. In the row with the delay
    // of 1500, Connect has to keep waiting through the pending state.
    const LinkCase cases[] = {
        {"no client runs: one message, nothing queued", "", [](RecordingLink& l) { return l.Connect(); }, false,
         kNotRunning, {}, 0, [](RecordingLink& l) { EXPECT_FALSE(l.IsWorkerRunning()); }},
        {"attached and answering: the second connect only pings", kAttached, ConnectTwice, true, "", {"PING"}, 1,
         [](RecordingLink& l) { EXPECT_TRUE(l.IsSkypeConnected()); }},
        {"refused in the client: told at once", Script(Session(R"({"attach": 1}, {"delay": 100}, {"attach": 2})")),
         [](RecordingLink& l) { return l.Connect(); }, false, kNotAccepted, {}, 1, nullptr},
        {"API not available", Script(Session(R"({"attach": 3})")), [](RecordingLink& l) { return l.Connect(); },
         false, kNotConnected, {}, 1, nullptr},
        {"pending, then allowed", Script(Session(R"({"attach": 1}, {"delay": 1500}, {"attach": 0})", kPong)),
         [](RecordingLink& l) { return l.Connect(); }, true, "", {}, 1, nullptr},
        {"logged out in any case: the next connect announces again",
         Script(Session(R"({"attach": 0})", Rule("PING", R"({"text": "connstatus LoggedOut"})"))),
         [](RecordingLink& l) {
             // The PING is answered by a logout notice in mixed case, so the wait fails and the
             // worker ends. Waiting for that end makes the last Connect start afresh: two
             // connections, but still just one PING.
             EXPECT_TRUE(l.Connect());
             EXPECT_TRUE(l.Ping());
             EXPECT_FALSE(l.WaitForReply());
             EXPECT_TRUE(testsupport::PumpUntil([&] { return !l.IsWorkerRunning(); }));
             return l.Connect();
         },
         true, "", {"PING"}, 2, nullptr},
        {"a notification does not answer SEARCH FRIENDS, USERS does",
         Script(Session(R"({"attach": 0})", Rule("SEARCH FRIENDS", R"({"text": "USER bob ONLINESTATUS AWAY"},
              {"text": "MESSAGE 3 STATUS SENT"}, {"text": "USERS anna, bob"})"))),
         [](RecordingLink& l) { return Ask(l, [](SkypeLink& s) { return s.SearchFriends(); }); }, true, "",
         {"SEARCH FRIENDS"}, 1, [](RecordingLink& l) { EXPECT_EQ(l.GetReply(), "USERS anna, bob"); }},
        {"a status notification about another name does not answer GET USER",
         Script(Session(R"({"attach": 0})", Rule("GET USER", R"({"text": "USER bob ONLINESTATUS AWAY"},
              {"text": "USER bobby FULLNAME Bobby"}, {"text": "USER bob FULLNAME Bob Brown"})"))),
         [](RecordingLink& l) { return Ask(l, [](SkypeLink& s) { return s.GetUser("bob", "FULLNAME"); }); }, true,
         "", {"GET USER bob FULLNAME"}, 1,
         [](RecordingLink& l) { EXPECT_EQ(l.GetReply(), "USER bob FULLNAME Bob Brown"); }},
        {"refused while a reply is awaited: the wait fails with no reply",
         Script(Session(R"({"attach": 0})", Rule("SEARCH FRIENDS", R"({"attach": 2})"))),
         [](RecordingLink& l) { return Ask(l, [](SkypeLink& s) { return s.SearchFriends(); }); }, false, "",
         {"SEARCH FRIENDS"}, 1, [](RecordingLink& l) { EXPECT_EQ(l.GetReply(), ""); }},
        {"an unlisted attach result is only logged",
         Script(Session(R"({"attach": 0})", Rule("GET AUDIO_IN", R"({"attach": 7}, {"delay": 100},
              {"text": "AUDIO_IN Built-in microphone"})"))),
         [](RecordingLink& l) { return Ask(l, [](SkypeLink& s) { return s.GetAudioIn(); }); }, true, "",
         {"GET AUDIO_IN"}, 1, [](RecordingLink& l) { EXPECT_EQ(l.GetReply(), "AUDIO_IN Built-in microphone"); }},
        {"texts before the attach are not handed on",
         Script(Session(R"({"text": "USERS early"}, {"delay": 100}, {"attach": 0})", kPong)),
         [](RecordingLink& l) { return l.Connect(); }, true, "", {}, 1,
         [](RecordingLink& l) { EXPECT_EQ(l.handed, std::vector<std::string>{"#connected"}); }},
        {"an oversize frame closes the connection",
         Script(Session(R"({"attach": 0})", Rule("PING", R"({"oversize": 1048576})"))),
         [](RecordingLink& l) { return Ask(l, [](SkypeLink& s) { return s.Ping(); }); }, false, "", {"PING"}, 1,
         [](RecordingLink& l) {
             // The worker ends on its own time after the wait has failed, so events are pumped
             // before the status is read.
             EXPECT_TRUE(testsupport::PumpUntil([&] { return !l.IsWorkerRunning(); }));
             EXPECT_EQ(l.GetStatus(), SkypeLink::kNotAttached);
         }},
    };
    for (const auto& c : cases)
        RunCase(socket_, c);
    // The log belongs to the fixture and spans all the cases; this line stems from the oversize
    // frame.
    EXPECT_NE(log.Text().find("Skype: a malformed frame from the client; connection closed"), std::string::npos);
}

// The client never answers: the waits run to their ends.
TEST_F(MessengerTest, SilentClientTimesOut)
{
    // Neither script has a rule, so no command gets an answer. In the second row the first Connect
    // succeeds on the attach, and the second sends the one PING and fails.
    const LinkCase cases[] = {
        {"the user never answers the authorisation question", Script(Session(R"({"attach": 1})")),
         [](RecordingLink& l) { return l.Connect(); }, false, kNotAccepted, {}, 1, nullptr},
        {"attached, but PING is not answered: no new announcement", Script(Session(R"({"attach": 0})")),
         ConnectTwice, false, kNotConnected, {"PING"}, 1,
         [](RecordingLink& l) {
             // The unanswered PING drops the status but leaves the worker running, which is why
             // the client counts one connection.
             EXPECT_TRUE(l.IsWorkerRunning());
             EXPECT_EQ(l.GetStatus(), SkypeLink::kNotAttached);
         }},
    };
    for (const auto& c : cases)
        RunCase(socket_, c);
}

TEST_F(MessengerTest, MailboxSendsWholeCommandsOnly)
{
    ASSERT_TRUE(StartClient(kAttached));
    RecordingLink link;
    ASSERT_TRUE(link.CreateMessageWindow());
    ASSERT_TRUE(link.Connect());

    // An empty command is taken but never sent.
    EXPECT_TRUE(link.SendCommand(""));
    // An emptied mailbox shows that the command was taken; the list of texts at the end shows that
    // it was not sent.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !link.HasPendingCommand(); }));

    // 1,023 bytes ending in a 3-byte character go whole; one byte more is refused.
    const wxString fits = wxString(wxUniChar('a'), 1020) + wxString::FromUTF8("\xe2\x82\xac");
    // 1,021 + 3 = 1,024 bytes but only 1,022 characters, so a limit counted in characters would
    // let it through.
    const wxString tooLong = wxString(wxUniChar('a'), 1021) + wxString::FromUTF8("\xe2\x82\xac");
    EXPECT_FALSE(link.SendCommand(tooLong));
    // The refused command leaves no reply to wait for, so the wait fails.
    EXPECT_FALSE(link.WaitForReply());
    EXPECT_TRUE(link.SendCommand(fits));
    // The script has no rule for this text, so its arrival at the client is the only sign of it.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return fake.Texts().size() == 1; }));

    // Shows that the link still works after an empty, a refused and an unanswered command.
    EXPECT_TRUE(link.Ping());
    EXPECT_TRUE(link.WaitForReply());
    EXPECT_EQ(link.GetReply(), "PONG");

    // A stop word in any case ends the worker and is not sent.
    EXPECT_TRUE(link.SendCommand("#QUIT"));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !link.IsWorkerRunning(); }));
    EXPECT_FALSE(link.IsSkypeConnected());
    // The exact list rules out the empty command, the refused one, any cut-off part of it, and
    // "#QUIT".
    EXPECT_EQ(fake.Texts(), (std::vector<std::string>{fits.utf8_string(), "PING"}));
    EXPECT_NE(log.Text().find("a command of 1024 bytes is longer than 1023; not sent"), std::string::npos);
}

}  // namespace
