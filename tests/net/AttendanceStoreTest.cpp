// The attendee state of a live meeting (a journal, bucket files and a state
// compacted now and then) against the scripts as they were when every post
// rewrote the whole state and log: one scripted meeting played into both,
// under the PHP built-in server and under Apache, gives the same replies,
// attendee lists, poll counts, meeting logs and recording. Damage between
// posts (a journal line cut short, a lost index, a journal record the state
// already holds, records left padded with blanks) changes none of it.
//
// The earlier scripts are a committed copy (fixtures/attendance-before), not
// taken from the repository's history: a test run needs no history, and a
// shallow clone has none.
#include "support/LoopbackClient.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// What a step checks after its post, on both sides.
enum Check { kNone = 0, kAttendees = 1, kPolls = 2, kBoth = 3 };

// One post: the client (its address 127.0.0.<client> and its user agent),
// whether it carries the host's key, the event, and what is compared after it.
struct Step {
    int client;
    bool key;
    std::string type;
    std::string from;
    std::string to;
    std::string body;
    Check check = kNone;
};

std::string Card(const std::string& name, const std::string& email)
{
    return "<attendeeinfo fullname=\"" + name + "\" email=\"" + email +
           "\" company=\"Acme &amp; Sons\" phone=\"+1 555\" title=\"&lt;ops&gt;\"/>";
}

std::string Answer(int question, int choice)
{
    return "<answer questionid=\"" + std::to_string(question) + "\" choice=\"" + std::to_string(choice) + "\"/>";
}

std::string Question(int id, int choices)
{
    std::string text = "<question id=\"" + std::to_string(id) + "\" text=\"Which one &amp; why?\" correct=\"1\">";
    for (int i = 0; i < choices; ++i) text += "<choice text=\"choice " + std::to_string(i) + "\"/>";
    return text + "</question>";
}

// A meeting that touches every rule of the state and the log: joins (one
// again with a new card, one after leaving), hands, the host's grants,
// answers changed, refused, out of the choices and after the question's end,
// enough posts to compact the state during the run, and a second run in the
// same event folder.
std::vector<Step> Meeting()
{
    std::vector<Step> steps = {{1, true, "StartMeeting", "42", "", ""}};
    for (int i = 1; i <= 6; ++i)
        steps.push_back({1 + i, false, "AddAttendee", "a" + std::to_string(i), "",
                         Card("Attendee " + std::to_string(i) + " \xc3\xa9", "a" + std::to_string(i) + "@example.org"),
                         i == 6 ? kAttendees : kNone});
    const std::vector<Step> more = {
        {2, false, "AddAttendee", "a1", "", Card("Zo\xc3\xab \"Al\" <O'Neil>", "zoe@example.org"), kAttendees},
        {2, false, "RaiseHand", "a1", "", ""},
        {3, false, "RaiseHand", "a2", "", "", kAttendees},
        {1, true, "UnraiseHand", "a1", "", ""},
        {1, true, "AllowDrawing", "42", "a2", ""},
        {1, true, "AllowPresenting", "42", "a3", ""},
        {1, true, "AllowDrawing", "42", "nobody", ""},
        {1, true, "DenyDrawing", "42", "a2", ""},
        {1, true, "GrantControl", "42", "a3", "<serverinfo url=\"vnc://10.0.0.1:5900/?pwd=secret\"/>", kAttendees},
        {1, true, "SendQuestion", "42", "", Question(7, 3), kPolls},
        {2, false, "SendAnswer", "a1", "", Answer(7, 0)},
        {3, false, "SendAnswer", "a2", "", Answer(7, 1), kPolls},
        {2, false, "SendAnswer", "a1", "", Answer(7, 2), kPolls},
        {5, false, "SendAnswer", "a4", "", Answer(7, 4), kPolls},
        {9, false, "SendAnswer", "zz", "", Answer(7, 1), kPolls},
        {4, false, "SendAnswer", "a3", "", Answer(8, 1)},
        {1, true, "EndQuestion", "42", "", ""},
        {6, false, "SendAnswer", "a5", "", Answer(7, 1), kPolls},
        {1, true, "SendQuestion", "42", "", Question(8, 2)},
        {3, false, "SendAnswer", "a2", "", Answer(8, 1)},
        {4, false, "SendAnswer", "a3", "", Answer(8, 0), kBoth},
        {5, false, "RemoveAttendee", "a4", "", "", kAttendees},
        {5, false, "RaiseHand", "a4", "", ""},
        {5, false, "AddAttendee", "a4", "", Card("Back again", "a4@example.org"), kAttendees},
        {7, false, "RemoveAttendee", "a6", "", ""},
        {1, true, "SendQuestion", "42", "", Question(9, 5), kPolls},
    };
    steps.insert(steps.end(), more.begin(), more.end());
    // Forty attendees from their own addresses, five tracked posts each: the
    // journal fills and is compacted during the run.
    for (int i = 0; i < 40; ++i) {
        const int client = 20 + i;
        const std::string id = "b" + std::to_string(i);
        steps.push_back({client, false, "AddAttendee", id, "", Card("Bulk " + std::to_string(i), id + "@example.org")});
        steps.push_back({client, false, "RaiseHand", id, "", ""});
        steps.push_back({client, false, "SendAnswer", id, "", Answer(9, i % 5),
                         i % 10 == 9 ? kBoth : (i % 6 == 0 ? kPolls : kNone)});
        steps.push_back({client, false, "UnraiseHand", id, "", ""});
        steps.push_back({client, false, "SendMessage", id, "", "<message>hello</message>"});
        // Some change their answer after the count has taken their first one.
        if (i % 3 == 0)
            steps.push_back({client, false, "SendAnswer", id, "", Answer(9, (i + 1) % 5), i % 6 == 0 ? kPolls : kNone});
    }
    const std::vector<Step> end = {
        {1, true, "EndMeeting", "42", "", "", kBoth},
        {2, false, "RaiseHand", "a1", "", "", kAttendees},
        {1, true, "StartMeeting", "42", "", ""},
        {2, false, "AddAttendee", "a1", "", Card("Second run", "a1@example.org")},
        {1, true, "SendQuestion", "42", "", Question(3, 2)},
        {2, false, "SendAnswer", "a1", "", Answer(3, 1), kBoth},
        {1, true, "EndMeeting", "42", "", "", kBoth},
    };
    steps.insert(steps.end(), end.begin(), end.end());
    return steps;
}

// Times differ between the sides by the clock alone.
std::string WithoutTimes(const std::string& text)
{
    static const std::regex time(R"re(((?:time|startTime|endTime)=")[0-9]+")re");
    return std::regex_replace(text, time, "$1T\"");
}

// The number of the step that posts the given type from the given sender for the nth time.
size_t StepOf(const std::vector<Step>& steps, const std::string& type, const std::string& from, int nth = 0)
{
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].type == type && steps[i].from == from && nth-- == 0) return i;
    ADD_FAILURE() << "no step " << type << " from " << from;
    return steps.size();
}

long long Inode(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? (long long)status.st_ino : -1;
}

// Damage done to the new side's state folder between two posts: to the
// attendee state, and to the poll count (a copy of its answers kept, then put
// back beside the head written after it, as a call leaves them that stopped
// between its head and its answers).
enum class Damage {
    kCutJournalLine,
    kLostHead,
    kLostIndex,
    kRecordAlreadyApplied,
    kRecordsLeftPadded,
    kLostPollCount,
    kUnreadablePollHead,
    kKeepPollAnswers,
    kPollAnswersBehind,
    kEarlierPollCount
};

class AttendanceStoreTest : public ::testing::TestWithParam<WebServer> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.Start(ScriptsOnly(GetParam()))) << site.Error();
        // The earlier scripts in a version folder of their own.
        const std::string before = site.Path("before");
        fs::copy(site.Path(site.Settings().version), before, fs::copy_options::recursive);
        for (const auto& entry : fs::directory_iterator(SourceDir() + "/tests/net/fixtures/attendance-before"))
            fs::copy_file(entry.path(), before + "/" + entry.path().filename().string(),
                          fs::copy_options::overwrite_existing);
    }

    // The rooms of one play: "new<n>" runs the scripts of now, "old<n>" the earlier ones.
    void MakeRooms(const std::string& n)
    {
        newRoom_ = "new" + n;
        oldRoom_ = "old" + n;
        for (const std::string& room : {newRoom_, oldRoom_}) {
            const std::string meeting = room + "/nmeetings/mt1";
            ASSERT_TRUE(site.MakeRoomFolder(room, "h1", "code1"));
            ASSERT_TRUE(site.WriteStub(meeting));
            ASSERT_TRUE(WriteBytes(site.Path(meeting + "/nmhost.php"), MeetingHostScript("42")));
            ASSERT_TRUE(WriteBytes(site.Path(meeting + "/nmeeting.xml"),
                                   "<meeting title=\"Plans &amp; Goals\" hostname=\"Ann &lt;Host&gt;\"/>"));
        }
        ASSERT_TRUE(WriteBytes(site.Path(oldRoom_ + "/nmeetings/mt1/" + site.StubName()),
                               "<?php $ext='.php'; $gScriptDir='../../../before/'; require "
                               "'../../../before/nscript.php'; ?>"));
    }

    std::string Script(const std::string& room, const std::string& query) const
    {
        return site.Url(room + "/nmeetings/mt1/" + site.StubName() + "?s=" + query);
    }
    std::string Post(const std::string& room, const Step& step, int number)
    {
        std::vector<std::pair<std::string, std::string>> form = {{"body", step.body}};
        if (step.key) form.push_back({"key", kTestMeetingKey});
        return client_.Send(Script(room, "npostevent&evtdir=evt&type=" + step.type + "&from=" + step.from +
                                             "&to=" + step.to + "&id=" + std::to_string(number)),
                            "127.0.0." + std::to_string(step.client), "agent " + std::to_string(step.client), form);
    }
    std::string HostAsks(const std::string& room, const std::string& query)
    {
        return WithoutTimes(client_.Send(Script(room, query), "127.0.0.1", "Dravo", {{"key", kTestMeetingKey}}));
    }
    std::string State(const std::string& relative) const
    {
        return site.Path(newRoom_ + "/nmeetings/mt1/evt/nattendees/" + relative);
    }
    // The new side's state file of the given kind (".json", ".jnl"), index folder or poll count folder.
    std::string StateFile(const std::string& suffix) const
    {
        const std::string prefix = suffix == "index" ? "nindex_" : suffix == "polls" ? "npolls_" : "nstate_";
        for (const auto& entry : fs::directory_iterator(State("")))
            if (entry.path().filename().string().rfind(prefix, 0) == 0 &&
                (suffix == "index" || suffix == "polls" || entry.path().extension() == suffix))
                return entry.path().string();
        return {};
    }
    void Harm(Damage damage)
    {
        const std::string journal = StateFile(".jnl");
        ASSERT_FALSE(journal.empty());
        const std::string polls = StateFile("polls");
        if (damage >= Damage::kRecordsLeftPadded) {
            ASSERT_FALSE(polls.empty());
        }
        const std::string kept = dir.File("answers");
        switch (damage) {
        case Damage::kCutJournalLine:
            // A post whose journal write was cut short: never answered OK.
            ASSERT_TRUE(WriteBytes(journal, ReadBytes(journal) + "{\"n\":999,\"type\":\"AddAttendee\",\"fr"));
            break;
        case Damage::kLostHead: fs::remove(StateFile("index") + "/head.json"); break;
        case Damage::kLostIndex: fs::remove_all(StateFile("index")); break;
        case Damage::kRecordAlreadyApplied:
            // Left behind by a crash between writing the state and emptying the journal.
            ASSERT_TRUE(WriteBytes(journal, ReadBytes(journal) +
                                                "{\"n\":1,\"type\":\"AddAttendee\",\"from\":\"ghost\",\"to\":\"\","
                                                "\"eid\":1,\"sender\":false,\"time\":1,\"card\":{},\"ip\":\"1\","
                                                "\"agent\":\"\"}\n"));
            break;
        case Damage::kRecordsLeftPadded:
            // Left by posts stopped between rewriting their records in place,
            // padded with blanks to the old length, and cutting them to their own.
            for (const auto& folder : {StateFile("index"), polls, State("")}) {
                for (const auto& entry : fs::directory_iterator(folder)) {
                    const std::string file = entry.path().string();
                    if (entry.path().extension() != ".json" || entry.path().filename().string().rfind("nstate_", 0) == 0)
                        continue;
                    ASSERT_TRUE(WriteBytes(file, ReadBytes(file) + std::string(300, ' ')));
                }
            }
            break;
        case Damage::kLostPollCount: fs::remove_all(polls); break;
        case Damage::kUnreadablePollHead: ASSERT_TRUE(WriteBytes(polls + "/head.json", "{\"inode\":")); break;
        case Damage::kKeepPollAnswers:
            fs::remove_all(kept);
            fs::copy(polls, kept);
            break;
        case Damage::kPollAnswersBehind:
            for (const auto& entry : fs::directory_iterator(polls))
                if (entry.path().filename() != "head.json") fs::remove(entry.path());
            for (const auto& entry : fs::directory_iterator(kept))
                if (entry.path().filename() != "head.json") fs::copy(entry.path(), polls);
            break;
        case Damage::kEarlierPollCount:
            // An earlier version's count, every sender's answer in one file; it
            // counted nobody yet up to the list's end.
            fs::remove_all(polls);
            ASSERT_TRUE(WriteBytes(State("npolls_0123456789abcdef.json"),
                                   "{\"inode\":" + std::to_string(Inode(EventList())) + ",\"offset\":" +
                                       std::to_string(ReadBytes(EventList()).rfind("</eventlist")) +
                                       ",\"poll\":{\"question\":\"9\",\"choices\":5,\"ended\":false,\"last\":{}}}"));
            break;
        }
    }
    std::string EventList() const { return site.Path(newRoom_ + "/nmeetings/mt1/evt/nevents.xml"); }
    // The meeting's logs of a room, in the order of their number.
    std::vector<std::string> Logs(const std::string& room) const
    {
        std::vector<std::pair<std::string, std::string>> logs;
        for (const auto& entry : fs::directory_iterator(site.Path(room + "/nlogs"))) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".xml") logs.push_back({name.substr(name.rfind('_')), ReadBytes(entry.path())});
        }
        std::sort(logs.begin(), logs.end());
        std::vector<std::string> texts;
        for (const auto& log : logs) texts.push_back(log.first + "\n" + WithoutTimes(log.second));
        return texts;
    }
    // The files of a recording the host makes of the event folder, and its list.
    std::string Recording(const std::string& room)
    {
        const std::string folder = room + "/nmeetings/mt2";
        fs::create_directories(site.Path(folder));
        EXPECT_TRUE(WriteBytes(site.Path(folder + "/nmeeting.xml"), "<meeting status=\"recorded\"/>"));
        EXPECT_EQ("OK", HostAsks(room, "nsave&evtdir=evt&from=42&to=mt2"));
        std::string files;
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(site.Path(folder + "/evt")))
            names.push_back(fs::relative(entry.path(), site.Path(folder)).string());
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) files += name + "\n";
        return files + WithoutTimes(ReadBytes(site.Path(folder + "/evt/nevents.xml")));
    }

    // Plays the meeting into both sides, harming the new side before the steps given.
    void Play(const std::string& rooms, const std::vector<std::pair<size_t, Damage>>& harms = {})
    {
        MakeRooms(rooms);
        const std::vector<Step> steps = Meeting();
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i) + ": " + steps[i].type + " from " + steps[i].from);
            for (const auto& harm : harms)
                if (harm.first == i) Harm(harm.second);
            const std::string before = Post(oldRoom_, steps[i], int(i) + 1);
            ASSERT_EQ(before, Post(newRoom_, steps[i], int(i) + 1));
            if (steps[i].check & kAttendees) {
                const std::string query = "ngetattendees&evtdir=evt&from=42";
                ASSERT_EQ(HostAsks(oldRoom_, query), HostAsks(newRoom_, query));
            }
            if (steps[i].check & kPolls) {
                const std::string query = "ngetpolls&evtdir=evt";
                ASSERT_EQ(HostAsks(oldRoom_, query), HostAsks(newRoom_, query));
            }
        }
        const std::vector<std::string> logs = Logs(oldRoom_);
        ASSERT_EQ(2u, logs.size());
        EXPECT_EQ(logs, Logs(newRoom_));
        EXPECT_EQ(Recording(oldRoom_), Recording(newRoom_));
    }

    // Posts the steps into the new side alone: the host's poll count after each that checks it.
    std::vector<std::string> CountNew(const std::vector<Step>& steps)
    {
        MakeRooms("");
        std::vector<std::string> counts;
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ("OK", Post(newRoom_, steps[i], int(i) + 1)) << steps[i].type << " from " << steps[i].from;
            if (steps[i].check & kPolls) counts.push_back(HostAsks(newRoom_, "ngetpolls&evtdir=evt"));
        }
        return counts;
    }
    // The new side's files of its state folder with the given prefix.
    std::vector<std::string> StateFiles(const std::string& prefix) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(State("")))
            if (entry.path().filename().string().rfind(prefix, 0) == 0 && entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        return names;
    }

    TestSite site;
    TempDir dir;

private:
    LoopbackClient client_;
    std::string newRoom_;
    std::string oldRoom_;
};

INSTANTIATE_TEST_SUITE_P(Servers, AttendanceStoreTest, ::testing::Values(WebServer::Php, WebServer::Apache),
                         [](const auto& info) { return std::string(WebServerName(info.param)); });

TEST_P(AttendanceStoreTest, AMeetingHoldsWhatTheEarlierScriptsGave)
{
    Play("");
}

// A sender counts once, for his last answer, whether he changes it between
// two counts or twice before one.
TEST_P(AttendanceStoreTest, AChangedAnswerCountsOnce)
{
    const std::vector<Step> steps = {
        {1, true, "StartMeeting", "42", "", ""},
        {1, true, "SendQuestion", "42", "", Question(7, 3)},
        {2, false, "AddAttendee", "a1", "", Card("One", "a1@example.org")},
        {3, false, "AddAttendee", "a2", "", Card("Two", "a2@example.org")},
        {2, false, "SendAnswer", "a1", "", Answer(7, 0), kPolls},
        {2, false, "SendAnswer", "a1", "", Answer(7, 2), kPolls},
        {2, false, "SendAnswer", "a1", "", Answer(7, 2), kPolls},
        {3, false, "SendAnswer", "a2", "", Answer(7, 2)},
        {2, false, "SendAnswer", "a1", "", Answer(7, 0)},
        {2, false, "SendAnswer", "a1", "", Answer(7, 1), kPolls},
        {3, false, "SendAnswer", "a2", "", Answer(7, 1), kPolls},
    };
    EXPECT_EQ((std::vector<std::string>{"total=1&a=1&b=0&c=0&d=0&e=0", "total=1&a=0&b=0&c=1&d=0&e=0",
                                        "total=1&a=0&b=0&c=1&d=0&e=0", "total=2&a=0&b=1&c=1&d=0&e=0",
                                        "total=2&a=0&b=2&c=0&d=0&e=0"}),
              CountNew(steps));
}

// The state folder is the same under either server: damage is done under php -S.
using AttendanceDamageTest = AttendanceStoreTest;
INSTANTIATE_TEST_SUITE_P(Servers, AttendanceDamageTest, ::testing::Values(WebServer::Php),
                         [](const auto& info) { return std::string(WebServerName(info.param)); });

TEST_P(AttendanceDamageTest, DamageBetweenPostsLosesNothing)
{
    // While the bulk attendees join, answer and raise hands (a journal with
    // records in it, a state compacted at the run's start and after 200 records).
    Play("", {{48, Damage::kCutJournalLine},
              {70, Damage::kLostHead},
              {100, Damage::kRecordAlreadyApplied},
              {120, Damage::kRecordsLeftPadded},
              {140, Damage::kLostIndex},
              {230, Damage::kCutJournalLine}});
}

TEST_P(AttendanceDamageTest, DamageToThePollCountLosesNothing)
{
    // Between the answers to the first question, and while the bulk attendees
    // answer and change their answers after the count took their first ones.
    const std::vector<Step> steps = Meeting();
    const size_t stopped = StepOf(steps, "SendAnswer", "b0");
    Play("", {{StepOf(steps, "SendAnswer", "a1", 1), Damage::kLostPollCount},
              {StepOf(steps, "SendAnswer", "zz"), Damage::kUnreadablePollHead},
              {stopped, Damage::kKeepPollAnswers},
              {stopped + 1, Damage::kPollAnswersBehind},
              {StepOf(steps, "SendAnswer", "b12"), Damage::kEarlierPollCount}});
    // The earlier version's file of every sender's answer is gone.
    EXPECT_TRUE(StateFiles("npolls_").empty());
}

}  // namespace
