// The bus frames and the rules that tell a reply from a notification.
#include "features/MessengerBus.h"
#include "features/SkypeReplies.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Taking int lets a table hold 0xff, which does not fit a signed char inside braces. Bytes are
// added one at a time, so zeros are kept and do not end the string.
std::string Raw(std::initializer_list<int> bytes)
{
    std::string out;
    for (int b : bytes)
        out += static_cast<char>(b);
    return out;
}

TEST(MessengerFrames, ReadBackWhatIsWrittenInAnyPieces)
{
    // One attach frame and three texts, among them one with a two-byte UTF-8 letter and an empty
    // one, which must still arrive as a frame.
    const std::string stream = messenger::AttachFrame(messenger::kAttachAvailable) +
                               messenger::TextFrame("USERS anna, bob") + messenger::TextFrame("Z\xc3\xbcrich") +
                               messenger::TextFrame("");
    // Single bytes split even the length field, three bytes cut across frame borders, and the
    // whole stream brings four frames in one Feed.
    for (size_t piece : {size_t(1), size_t(3), stream.size()}) {
        SCOPED_TRACE(piece);
        messenger::FrameReader reader;
        std::vector<messenger::Frame> frames;
        for (size_t at = 0; at < stream.size(); at += piece) {
            reader.Feed(stream.data() + at, std::min(piece, stream.size() - at));
            messenger::Frame frame;
            // One Feed can complete several frames or none, so Next is asked until it has no full
            // frame left; the rest waits in the reader.
            while (reader.Next(frame) == messenger::FrameReader::kFrame)
                frames.push_back(frame);
        }
        ASSERT_EQ(frames.size(), 4u);
        EXPECT_EQ(frames[0].kind, 'A');
        // Compared with the number itself, so that a changed constant is noticed, which a
        // comparison with the constant would not show.
        EXPECT_EQ(frames[0].attach, 0x8001u);
        EXPECT_EQ(frames[1].text, "USERS anna, bob");
        EXPECT_EQ(frames[2].text, "Z\xc3\xbcrich");
        EXPECT_EQ(frames[3].kind, 'T');
        EXPECT_EQ(frames[3].text, "");
    }
}

TEST(MessengerFrames, BrokenFramesEndTheStream)
{
    // The first four bytes are the length, highest byte first, and it counts the kind byte and
    // what follows: 0, 0, 0, 4 covers 'A' and three more. The second case says 65537 and the third
    // 4294967295; both are refused although one byte of content is there, so the reader does not
    // wait for the rest.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"zero length", Raw({0, 0, 0, 0})},
        {"longer than the bound", Raw({0, 1, 0, 1, 'T'})},
        {"huge length", Raw({0xff, 0xff, 0xff, 0xff, 'T'})},
        {"unknown kind", Raw({0, 0, 0, 2, 'X', 0})},
        {"attach of three bytes", Raw({0, 0, 0, 4, 'A', 0, 0, 0})},
        {"text without its NUL", Raw({0, 0, 0, 3, 'T', 'a', 'b'})},
        {"NUL inside the text", Raw({0, 0, 0, 4, 'T', 'a', 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messenger::FrameReader reader;
        reader.Feed(c.bytes.data(), c.bytes.size());
        messenger::Frame frame;
        EXPECT_EQ(reader.Next(frame), messenger::FrameReader::kMalformed);
        // Nothing after a broken frame is trusted.
        const std::string good = messenger::TextFrame("PONG");
        // With a broken frame the start of the next one cannot be found, so even a well-formed
        // frame fed later must not bring the reader back.
        reader.Feed(good.data(), good.size());
        EXPECT_EQ(reader.Next(frame), messenger::FrameReader::kMalformed);
    }
}

TEST(SkypeReplies, LeadingWordsTellRepliesFromNotifications)
{
    wxArrayString fullName;
    fullName.push_back("USER");
    fullName.push_back("bob");
    fullName.push_back("FULLNAME");
    // The words are compared whole and with case: "bobby" and "BOB" do not pass for "bob". A reply
    // may end right after them, and an ERROR line answers any of the three expectations below.
    const ReplyExpectation user = ReplyExpectation::LeadingWords(fullName);
    const ReplyExpectation users = ReplyExpectation::LeadingWords(wxArrayString(1, wxString("USERS")));
    // SENDING is a step on the way and must not end the wait; SENT and FAILUREREASON both do.
    // IsChatMessageSent then tells success from failure.
    const ReplyExpectation chat = ReplyExpectation::ChatMessage();
    const struct {
        const ReplyExpectation* expected;
        const char* text;
        bool matches;
    } cases[] = {
        {&user, "USER bob FULLNAME Bob Brown", true},
        {&user, "USER bob FULLNAME", true},
        {&user, "USER bob ONLINESTATUS AWAY", false},
        {&user, "USER bobby FULLNAME Bobby", false},
        {&user, "USER BOB FULLNAME Bob", false},
        {&user, "ERROR 7 Invalid user", true},
        {&users, "USERS", true},
        {&users, "USERS anna, bob", true},
        {&users, "USER bob ONLINESTATUS AWAY", false},
        {&users, "CONTACTS USERS anna", false},
        {&chat, "MESSAGE 12 STATUS SENDING", false},
        {&chat, "MESSAGE 12 STATUS SENT", true},
        {&chat, "MESSAGE 12 FAILUREREASON 4", true},
        {&chat, "CHATMESSAGE 12 STATUS SENT", false},
        {&chat, "ERROR 26 Invalid user handle", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected->Matches(c.text), c.matches);
    }
    // An expectation made without words matches nothing, rather than everything.
    EXPECT_FALSE(ReplyExpectation().Matches("PONG"));
    EXPECT_TRUE(IsChatMessageSent("MESSAGE 12 STATUS SENT"));
    EXPECT_FALSE(IsChatMessageSent("MESSAGE 12 FAILUREREASON 4"));
}

}  // namespace

namespace {

// A listener run as another user: the link must not talk to it. Needs root
// to start a process as "nobody", which CI has.
TEST(MessengerPeer, AClientOfAnotherUserIsRefused)
{
    ASSERT_EQ(getuid(), 0u) << "starting a process as another user needs root (the test run is root)";
    testsupport::TempDir dir;
    // The listener runs under another user id and has to create and rename its socket in this
    // folder, which belongs to root.
    chmod(dir.Path().c_str(), 0777);
    const std::string socket = dir.File("messenger");
    // The socket gets its name only once it listens: a name that is there
    // before would refuse the connection for a reason of its own.
    const char* listener =
        "import os, socket, sys, time\n"
        "s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
        "s.bind(sys.argv[1] + '.part')\n"
        "s.listen(4)\n"
        "os.rename(sys.argv[1] + '.part', sys.argv[1])\n"
        "time.sleep(600)\n";
    testsupport::ChildProcess other;
    ASSERT_TRUE(other.Start({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c",
                             listener, socket}));
    // The wait also ends when the listener exits, so a failed start is reported at once with its
    // output.
    testsupport::WaitForReport([&] { return testsupport::FileExists(socket) || !other.Running(); });
    ASSERT_TRUE(testsupport::FileExists(socket)) << other.Output();
    wxString why;
    // The listener never accepts, but a pending connection is enough for connect to succeed. The
    // refusal therefore comes from the look at the peer's user, and the number in the reason is
    // the one given to setpriv.
    EXPECT_EQ(messenger::ConnectToClient(wxString::FromUTF8(socket.c_str()), &why), -1);
    EXPECT_EQ(why, "the client runs as another user (65534)");
    // The script would otherwise sleep on for ten minutes.
    other.Stop();
}

}  // namespace
