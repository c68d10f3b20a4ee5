// The attendee state of a live meeting (a journal, bucket files and a state
// compacted now and then) against the scripts as they were when every post
// rewrote the whole state and log: one scripted meeting played into both,
// under the PHP built-in server and under Apache, gives the same replies,
// attendee lists, poll counts, recording, and meeting logs as the program's
// reader reads them into a report (the new side writes each post's change
// into its log, the earlier scripts wrote it whole). Damage between posts (a
// journal line cut short, a lost index, a journal record the state already
// holds, records left padded with blanks, a post stopped between the writes
// of its index or of its log, an index and a log of an earlier version)
// changes none of it.
// Ids made to share a bucket of the index go to buckets of their own.
//
// The earlier scripts are a committed copy (fixtures/attendance-before), not
// taken from the repository's history: a test run needs no history, and a
// shallow clone has none.
#include "meeting/MeetingLogFile.h"
#include "meeting/ReportWriter.h"
#include "support/LoopbackClient.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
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
        // Another client posting under a bound id is refused.
        if (i % 4 == 3) steps.push_back({250, false, "RaiseHand", id, "", ""});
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
    kKeepLog,
    kLogWriteCut,
    kEarlierLogWriteCut,
    kEarlierLog,
    kLostLog,
    kNoRedoLeft,
    kCutJournalLine,
    kLostHead,
    kLostIndex,
    kRecordAlreadyApplied,
    kRecordsLeftPadded,
    kKeepIndex,
    kStoppedBetweenWrites,
    kRedoFilesBlocked,
    kRedoFilesFreed,
    kCutRedoRecord,
    kEarlierIndex,
    kLostPollCount,
    kUnreadablePollHead,
    kKeepPollAnswers,
    kPollAnswersBehind,
    kEarlierPollCount
};

// What the program's reader gives a report of a log, one line per call.
class ReportLines : public ReportWriter {
public:
    void AddLogEntry(const wxString& title, int64_t time, const wxString& type, const wxString& by) override
    {
        lines += "entry " + title.utf8_string() + "|" + std::to_string(time) + "|" + type.utf8_string() + "|" +
                 by.utf8_string() + "\n";
    }
    void AddMeetingEvent(const wxString& name, int64_t start, int64_t end, const XmlNode& element) override
    {
        lines += "person " + name.utf8_string() + "|" + std::to_string(start) + "|" + std::to_string(end) + "|";
        for (auto it = element.AttributesBegin(); it != element.AttributesEnd(); ++it)
            lines += it->GetName().utf8_string() + "=" + it->GetValue().utf8_string() + " ";
        lines += "\n";
    }
    void AddPollResults(const wxString& question, const wxArrayString& answers, int correct,
                        const wxArrayString& names, const std::vector<int>& choices) override
    {
        lines += "poll " + question.utf8_string() + "|" + wxJoin(answers, ',').utf8_string() + "|" +
                 std::to_string(correct) + "|";
        for (size_t i = 0; i < names.size(); ++i) lines += names[i].utf8_string() + ":" + std::to_string(choices[i]) + " ";
        lines += "\n";
    }
    void CloseSection() override { lines += "close\n"; }
    std::string lines;
};

// The report of a log's text as the program reads it.
std::string ReportOf(const std::string& text)
{
    TempDir dir;
    EXPECT_TRUE(WriteBytes(dir.File("log.xml"), text));
    ReportLines report;
    report.Begin(nullptr, nullptr, "Report", "");
    return report.AddLog(wxString::FromUTF8(dir.File("log.xml")), "log") ? report.lines : "(not read)";
}

class AttendanceStoreTest : public ::testing::TestWithParam<WebServer> {
protected:
    virtual TestSite::Options SiteOptions() const { return ScriptsOnly(GetParam()); }
    void SetUp() override
    {
        ASSERT_TRUE(site.Start(SiteOptions())) << site.Error();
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
        return PostFrom(room, "127.0.0." + std::to_string(step.client), step, number);
    }
    std::string PostFrom(const std::string& room, const std::string& address, const Step& step, int number)
    {
        std::vector<std::pair<std::string, std::string>> form = {{"body", step.body}};
        if (step.key) form.push_back({"key", kTestMeetingKey});
        return client_.Send(Script(room, "npostevent&evtdir=evt&type=" + step.type + "&from=" + step.from +
                                             "&to=" + step.to + "&id=" + std::to_string(number)),
                            address, "agent " + address, form);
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
        case Damage::kKeepIndex:
            fs::remove_all(kept);
            fs::copy(StateFile("index"), kept);
            break;
        case Damage::kStoppedBetweenWrites: StopBetweenWrites(StateFile("index"), kept); break;
        case Damage::kRedoFilesBlocked:
            // A folder in the way of each file but the head that the redo
            // record names: the next posts cannot apply it.
            ASSERT_FALSE(redoNames_.empty());
            for (const std::string& name : redoNames_) {
                if (name == "head.json") continue;
                fs::remove(StateFile("index") + "/" + name);
                fs::create_directory(StateFile("index") + "/" + name);
            }
            break;
        case Damage::kRedoFilesFreed:
            for (const std::string& name : redoNames_)
                if (fs::is_directory(StateFile("index") + "/" + name)) fs::remove(StateFile("index") + "/" + name);
            break;
        case Damage::kCutRedoRecord:
            // A redo record whose write was cut short, never marked whole: nothing it names was written.
            ASSERT_TRUE(WriteBytes(StateFile("index") + "/nredo.jnl", "0{\"head.json\":\"{}\",\"limits.json\":\"{\\\"pu"));
            break;
        case Damage::kEarlierIndex: MakeEarlierIndex(); break;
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
        case Damage::kKeepLog: keptLog_ = ReadBytes(NewLog()); break;
        case Damage::kLogWriteCut: CutLogWrite(false); break;
        case Damage::kEarlierLogWriteCut: CutLogWrite(true); break;
        case Damage::kLostLog: fs::remove(NewLog()); break;
        case Damage::kNoRedoLeft:
            // The post before found the log gone: it left no record of its change.
            EXPECT_NE(0u, ReadBytes(StateFile("index") + "/nredo.jnl").rfind('1', 0));
            EXPECT_FALSE(fs::exists(State("nlog.redo")));
            break;
        case Damage::kEarlierLog: MakeEarlierLog(); break;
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
    // The index as a post leaves it that stopped after its redo record and the
    // head (which then vouches for the rest): the index before the post is in
    // kept, the post's own after it.
    void StopBetweenWrites(const std::string& index, const std::string& kept)
    {
        std::vector<std::string> changed;
        std::string redo = "1{";
        for (const auto& entry : fs::directory_iterator(index)) {
            const std::string name = entry.path().filename().string();
            const std::string before = kept + "/" + name;
            if (name == "nredo.jnl" || (fs::exists(before) && ReadBytes(before) == ReadBytes(entry.path())))
                continue;
            changed.push_back(name);
            redo += std::string(redo.size() > 2 ? "," : "") + "\"" + name + "\":" + JsonString(ReadBytes(entry.path()));
        }
        for (const auto& entry : fs::directory_iterator(kept))
            if (!fs::exists(index + "/" + entry.path().filename().string())) {
                changed.push_back(entry.path().filename().string());
                redo += std::string(redo.size() > 2 ? "," : "") + "\"" + changed.back() + "\":null";
            }
        ASSERT_GE(changed.size(), 3u) << "the post changes the head, the limits and buckets";
        redoNames_ = changed;
        for (const std::string& name : changed) {
            if (name == "head.json") continue;
            fs::remove(index + "/" + name);
            if (fs::exists(kept + "/" + name)) fs::copy_file(kept + "/" + name, index + "/" + name);
        }
        ASSERT_TRUE(WriteBytes(index + "/nredo.jnl", redo + "}\n"));
    }
    static std::string JsonString(const std::string& text)
    {
        std::string json = "\"";
        for (char c : text) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            json += c == '"' || c == '\\' ? std::string("\\") + c : (unsigned char)c < 0x20 ? escaped : std::string(1, c);
        }
        return json + "\"";
    }
    // The index as the earlier version kept it: buckets placed by an unkeyed
    // digest, and the limits beside the index.
    void MakeEarlierIndex()
    {
        const char* script = R"(
            $index = $argv[1];
            $buckets = array();
            foreach (glob($index . '/[a-z][0-9a-f][0-9a-f][0-9a-f].json') as $file) {
                if (basename($file) === 'head.json') {
                    continue;
                }
                foreach (json_decode(file_get_contents($file), true) as $key => $value) {
                    $kind = basename($file)[0];
                    $buckets[$kind . substr(hash('sha256', $kind . "\n" . $key), 0, 3)][$key] = $value;
                }
                unlink($file);
            }
            foreach ($buckets as $name => $bucket) {
                file_put_contents($index . '/' . $name . '.json', json_encode($bucket));
            }
            unlink($index . '/nkey.txt');
            rename($index . '/limits.json', dirname($index) . '/nlimits_0123456789abcdef.json');
        )";
        std::string out;
        ASSERT_EQ(0, RunCommand({"php", "-r", script, StateFile("index")}, &out)) << out;
    }
    // The new side's log of the run.
    std::string NewLog() const
    {
        for (const auto& entry : fs::directory_iterator(site.Path(newRoom_ + "/nlogs")))
            if (entry.path().extension() == ".xml") return entry.path().string();
        ADD_FAILURE() << "no log";
        return {};
    }
    // The log as the last post leaves it that stopped while writing its
    // change: cut at the tail it found, part of its change written, its redo
    // record whole (the log before the post is in keptLog_): the change in
    // the index's record (its own files written), or in the record of
    // the earlier scripts, "nlog.redo" beside the state.
    void CutLogWrite(bool earlier)
    {
        static const std::string tail = "\t</log>\n</logs>\n";
        const std::string log = NewLog();
        const std::string after = ReadBytes(log);
        const size_t at = keptLog_.size() - tail.size();
        ASSERT_EQ(tail, keptLog_.substr(at));
        size_t first = 0;
        while (first < at && after[first] == keptLog_[first]) ++first;
        size_t last = at;
        while (last > first && after[last - 1] == keptLog_[last - 1]) --last;
        const std::string appended = after.substr(at, after.size() - tail.size() - at);
        const std::string name = fs::path(log).filename().string();
        if (earlier) {
            std::string head = "{\"log\":\"" + name + "\",\"tail\":" + std::to_string(at) + ",\"edits\":[";
            if (last > first) head += "[" + std::to_string(first) + "," + std::to_string(last - first) + "]";
            ASSERT_TRUE(WriteBytes(State("nlog.redo"), head + "],\"append\":" + std::to_string(appended.size()) +
                                                            "}\n" + after.substr(first, last - first) + appended));
        } else {
            std::string pieces;
            if (last > first) pieces = "[" + std::to_string(first) + "," + JsonString(after.substr(first, last - first)) + "],";
            pieces += "[" + std::to_string(at) + "," + JsonString(appended + tail) + "]";
            ASSERT_TRUE(WriteBytes(StateFile("index") + "/nredo.jnl", "1{\"nlogs/" + name + "\":{\"cut\":" +
                                                                          std::to_string(at) + ",\"at\":[" + pieces + "]}}\n"));
        }
        // Cut at the tail, half its change written.
        std::string cut = keptLog_.substr(0, at);
        cut.replace(first, (last - first) / 2, after.substr(first, (last - first) / 2));
        ASSERT_TRUE(WriteBytes(log, cut + appended.substr(0, appended.size() / 2)));
        EXPECT_EQ("(not read)", ReportOf(ReadBytes(log))) << "a reader takes no cut log for a whole one";
    }
    // The log as the earlier scripts wrote it (the old side's, whole), and a
    // head that knows nothing of the places of its pieces.
    void MakeEarlierLog()
    {
        std::string old;
        for (const auto& entry : fs::directory_iterator(site.Path(oldRoom_ + "/nlogs")))
            if (entry.path().extension() == ".xml") old = ReadBytes(entry.path());
        ASSERT_EQ(std::string::npos, old.find("order=\""));
        ASSERT_TRUE(WriteBytes(NewLog(), old));
        ForgetLogPlaces();
    }
    // A head that knows nothing of the places of the log's pieces: the next
    // post writes the log whole.
    void ForgetLogPlaces()
    {
        std::string out;
        ASSERT_EQ(0, RunCommand({"php", "-r",
                                 "$f = $argv[1] . '/head.json'; $h = json_decode(file_get_contents($f), true);"
                                 "unset($h['lv']); file_put_contents($f, json_encode($h));",
                                 StateFile("index")},
                                &out))
            << out;
    }
    std::string EventList() const { return site.Path(newRoom_ + "/nmeetings/mt1/evt/nevents.xml"); }
    // The meeting's logs of a room, in the order of their number, as the program reads them.
    std::vector<std::string> Logs(const std::string& room) const
    {
        std::vector<std::pair<std::string, std::string>> logs;
        for (const auto& entry : fs::directory_iterator(site.Path(room + "/nlogs"))) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".xml") logs.push_back({name.substr(name.rfind('_')), ReadBytes(entry.path())});
        }
        std::sort(logs.begin(), logs.end());
        std::vector<std::string> texts;
        for (const auto& log : logs) texts.push_back(log.first + "\n" + ReportOf(WithoutTimes(log.second)));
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
            ASSERT_EQ(before, Post(newRoom_, steps[i], int(i) + 1)) << site.HttpLog();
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

    // Ids whose attendee bucket is the given attendee's: by the digest of an
    // unkeyed index, or by the meeting's own secret of the new side's index.
    std::vector<std::string> IdsBeside(const std::string& id, int count, bool keyed)
    {
        const char* script = R"(
            $secret = $argv[3] === '' ? null : trim(file_get_contents($argv[3] . '/nkey.txt'));
            $place = function ($id) use ($secret) {
                $text = "a\n" . $id;
                return substr($secret === null ? hash('sha256', $text) : hash_hmac('sha256', $text, $secret), 0, 3);
            };
            $want = $place($argv[1]);
            for ($i = 0, $n = 0; $n < (int)$argv[2]; $i++) {
                if ($place('c' . $i) === $want) {
                    echo 'c', $i, "\n";
                    $n++;
                }
            }
        )";
        std::string out;
        EXPECT_EQ(0, RunCommand({"php", "-r", script, id, std::to_string(count), keyed ? StateFile("index") : ""}, &out));
        std::vector<std::string> ids;
        for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
            ids.push_back(out.substr(at, end - at));
        return ids;
    }
    // The most keys in one bucket of the new side's index, and in the bucket
    // of the attendee record of the given id.
    std::pair<int, int> BucketKeys(const std::string& id)
    {
        const char* script = R"(
            $most = 0;
            $his = 0;
            foreach (glob($argv[1] . '/[a-z][0-9a-f][0-9a-f][0-9a-f].json') as $file) {
                if (basename($file) === 'head.json') {
                    continue;
                }
                $bucket = json_decode(file_get_contents($file), true);
                $most = max($most, count($bucket));
                if (basename($file)[0] === 'a' && isset($bucket[$argv[2]])) {
                    $his = count($bucket);
                }
            }
            echo $most, ' ', $his;
        )";
        std::string out;
        EXPECT_EQ(0, RunCommand({"php", "-r", script, StateFile("index"), id}, &out)) << out;
        std::pair<int, int> keys{-1, -1};
        std::sscanf(out.c_str(), "%d %d", &keys.first, &keys.second);
        return keys;
    }

    TestSite site;
    TempDir dir;
    std::string newRoom_;
    std::string oldRoom_;

private:
    LoopbackClient client_;
    std::string keptLog_;
    std::vector<std::string> redoNames_;  // the files of the last redo record StopBetweenWrites made
};

INSTANTIATE_TEST_SUITE_P(Servers, AttendanceStoreTest, ::testing::Values(WebServer::Php, WebServer::Apache),
                         [](const auto& info) { return std::string(WebServerName(info.param)); });

TEST_P(AttendanceStoreTest, AMeetingHoldsWhatTheEarlierScriptsGave)
{
    Play("");
    // The index of its 47 attendees is folded away when the meeting ends.
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(State("")))
        files += entry.is_regular_file();
    EXPECT_LE(files, 24u);
}

// Ids made to share an attendee's bucket under a digest of the id alone (ids
// are public in the event list), joined from 20 /24s as far as their limits
// let them and then posting: they spread over the index like any ids, and the
// attendee and the host still post. The store is the same under either server.
using CraftedIdsTest = AttendanceStoreTest;
INSTANTIATE_TEST_SUITE_P(Servers, CraftedIdsTest, ::testing::Values(WebServer::Apache),
                         [](const auto& info) { return std::string(WebServerName(info.param)); });

TEST_P(CraftedIdsTest, IdsMadeToShareABucketSpreadOut)
{
    MakeRooms("");
    int number = 0;
    ASSERT_EQ("OK", Post(newRoom_, {1, true, "StartMeeting", "42", "", ""}, ++number));
    ASSERT_EQ("OK", Post(newRoom_, {2, false, "AddAttendee", "victim", "", Card("Vic", "v@example.org")}, ++number));
    const std::vector<std::string> ids = IdsBeside("victim", 2000, false);
    ASSERT_EQ(2000u, ids.size());
    // Each /24 (its addresses 127.<30+n>.0.1 to .6) joins ids until refused;
    // each id raises its hand.
    size_t joined = 0;
    for (int net = 0; net < 20 && joined < ids.size(); ++net) {
        for (int host = 1; host <= 6 && joined < ids.size(); ++host) {
            const std::string address = "127." + std::to_string(30 + net) + ".0." + std::to_string(host);
            while (joined < ids.size()) {
                const std::string reply = PostFrom(
                    newRoom_, address, {0, false, "AddAttendee", ids[joined], "", Card(std::string(200, 'x'), "x")},
                    ++number);
                if (reply != "OK") {
                    ASSERT_EQ("ERROR: too many attendees from this address", reply);
                    break;
                }
                ASSERT_EQ("OK", PostFrom(newRoom_, address, {0, false, "RaiseHand", ids[joined], "", ""}, ++number));
                ++joined;
            }
        }
    }
    ASSERT_EQ(ids.size(), joined);
    const auto keys = BucketKeys("victim");
    EXPECT_LE(keys.first, 12) << "the most keys in a bucket";
    EXPECT_LE(keys.second, 12) << "keys beside the attendee's";
    EXPECT_GE(keys.second, 1);
    EXPECT_EQ("OK", Post(newRoom_, {2, false, "RaiseHand", "victim", "", ""}, ++number));
    EXPECT_EQ("OK", Post(newRoom_, {1, true, "AllowDrawing", "42", "victim", ""}, ++number));
    EXPECT_EQ("OK", Post(newRoom_, {3, false, "AddAttendee", "newcomer", "", Card("New", "n@example.org")}, ++number));
}

// Ids made to share a bucket under the meeting's own secret (which only the
// scripts read) fill it to its bound and no further; other ids still join.
TEST_P(CraftedIdsTest, ABucketHoldsNoMoreThanItsBound)
{
    MakeRooms("");
    int number = 0;
    ASSERT_EQ("OK", Post(newRoom_, {1, true, "StartMeeting", "42", "", ""}, ++number));
    ASSERT_EQ("OK", Post(newRoom_, {2, false, "AddAttendee", "first", "", Card("First", "f@example.org")}, ++number));
    const std::vector<std::string> ids = IdsBeside("first", 40, true);
    ASSERT_EQ(40u, ids.size());
    std::vector<std::string> replies;
    for (size_t i = 0; i < ids.size(); ++i)
        replies.push_back(PostFrom(newRoom_, "127.0." + std::to_string(10 + i / 20) + ".1",
                                   {0, false, "AddAttendee", ids[i], "", Card("Beside", "b@example.org")}, ++number));
    EXPECT_EQ(31, std::count(replies.begin(), replies.end(), "OK"));
    EXPECT_EQ(9, std::count(replies.begin(), replies.end(), "ERROR: too many attendees"));
    EXPECT_EQ(32, BucketKeys("first").second);
    EXPECT_EQ("OK", Post(newRoom_, {3, false, "AddAttendee", "other", "", Card("Other", "o@example.org")}, ++number));
}

// The host's attendee list of a large meeting takes megabytes of the
// script's memory. PHP keeps what a request held and frees it over the next
// requests of the same server process, and the host's posts come on the
// connection his list came on: each would pay a part of a cost that grows
// with the meeting (at 5,000 attendees about four of PHP's 2 MB blocks
// freed over the next few posts, each a millisecond on a loaded machine).
// The list gives its memory back itself: the request after it on that
// connection finds kept for it to free (what PHP counts as its memory when
// it starts) at most the one block PHP keeps back, beside what it finds after
// the list of a small meeting.
using ListMemoryTest = AttendanceStoreTest;
INSTANTIATE_TEST_SUITE_P(Servers, ListMemoryTest, ::testing::Values(WebServer::Apache),
                         [](const auto& info) { return std::string(WebServerName(info.param)); });

TEST_P(ListMemoryTest, AListLeavesNoMemoryToTheHostsNextPosts)
{
    MakeRooms("");
    ASSERT_TRUE(WriteBytes(site.Path("kept.php"), "<?php echo getmypid(), ' ', memory_get_usage(true);"));
    ASSERT_EQ("OK", Post(newRoom_, {1, true, "StartMeeting", "42", "", ""}, 1));
    // The host's requests on one kept connection: the bytes kept for the
    // request after the list, in the process that served the list.
    LoopbackClient host;
    const auto keptAfterList = [&] {
        const std::string before = host.Send(site.Url("kept.php"), "127.0.0.1", "Dravo", {});
        const std::string list = host.Send(Script(newRoom_, "ngetattendees&evtdir=evt&from=42"), "127.0.0.1",
                                           "Dravo", {{"key", kTestMeetingKey}});
        const std::string after = host.Send(site.Url("kept.php"), "127.0.0.1", "Dravo", {});
        EXPECT_NE(std::string::npos, list.find("</attendeelist>")) << list.substr(0, 200);
        EXPECT_EQ(before.substr(0, before.find(' ')), after.substr(0, after.find(' '))) << "one server process";
        return std::stol(after.substr(after.find(' ') + 1));
    };
    // Attendees from..to-1 join, each from a network of his own.
    const auto grow = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const std::string id = "g" + std::to_string(i);
            ASSERT_EQ("OK", PostFrom(newRoom_, "127." + std::to_string(1 + i / 256) + "." + std::to_string(i % 256) + ".1",
                                     {0, false, "AddAttendee", id, "", Card("Attendee " + id, id + "@example.org")},
                                     2 + i));
        }
    };
    grow(0, 30);
    const long small = keptAfterList();
    grow(30, 5000);
    const long block = 2 << 20;
    EXPECT_LE(keptAfterList(), small + block) << "bytes kept after the list of 5,000 attendees, against " << small
                                              << " after 30";
    EXPECT_LE(keptAfterList(), small + block) << "and after the next list";
}

// The host's attendee list and an attendee's post while many clients hold
// the site's workers: each of them has a download of a large file under way
// and reads nothing of it until the list and the post are answered (a
// client that keeps its connection open between requests holds its worker
// the same way). Both are answered, and every download then comes whole: a
// site that had no worker left for them would have made them wait until it
// gave one of the held downloads up.
using HeldWorkersTest = AttendanceStoreTest;
INSTANTIATE_TEST_SUITE_P(Servers, HeldWorkersTest, ::testing::Values(WebServer::Apache),
                         [](const auto& info) { return std::string(WebServerName(info.param)); });

TEST_P(HeldWorkersTest, AListAndAPostGoThroughBesideHeldConnections)
{
    MakeRooms("");
    ASSERT_EQ("OK", Post(newRoom_, {1, true, "StartMeeting", "42", "", ""}, 1));
    ASSERT_EQ("OK", Post(newRoom_, {2, false, "AddAttendee", "a1", "", Card("Ann", "ann@example.org")}, 2));
    // Larger than what the loopback's buffers take in: the server's worker
    // stays on a download its client does not read.
    const size_t bytes = size_t(32) << 20;
    ASSERT_TRUE(WriteBytes(site.Path("large.bin"), std::string(bytes, 'x')));
    struct Held {
        size_t received = 0;
        std::mutex* mutex;
        std::condition_variable* changed;
        bool* open;
        int* started;
    };
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int started = 0;
    const int heldCount = 24;
    std::vector<Held> held(heldCount, Held{0, &mutex, &changed, &open, &started});
    std::vector<std::thread> downloads;
    for (Held& h : held)
        downloads.emplace_back([this, &h] {
            CURL* curl = curl_easy_init();
            curl_easy_setopt(curl, CURLOPT_URL, site.Url("large.bin").c_str());
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &h);
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void* data) {
                Held& h = *static_cast<Held*>(data);
                std::unique_lock<std::mutex> lock(*h.mutex);
                if (h.received == 0) {
                    ++*h.started;
                    h.changed->notify_all();
                    h.changed->wait(lock, [&] { return *h.open; });
                }
                h.received += size * count;
                return size * count;
            });
            curl_easy_perform(curl);
            curl_easy_cleanup(curl);
            // A download that failed before its first bytes holds nothing up.
            std::lock_guard<std::mutex> lock(*h.mutex);
            if (h.received == 0) {
                ++*h.started;
                h.changed->notify_all();
            }
        });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return started == heldCount; });
    }
    LoopbackClient host;
    const std::string list = host.Send(Script(newRoom_, "ngetattendees&evtdir=evt&from=42"), "127.0.0.1", "Dravo",
                                       {{"key", kTestMeetingKey}});
    const std::string post = Post(newRoom_, {2, false, "RaiseHand", "a1", "", ""}, 3);
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
    }
    changed.notify_all();
    for (std::thread& t : downloads) t.join();
    EXPECT_NE(std::string::npos, list.find("userid=\"a1\"")) << list.substr(0, 200);
    EXPECT_EQ("OK", post);
    for (const Held& h : held) EXPECT_EQ(bytes, h.received) << "a held download was given up";
    EXPECT_NE(std::string::npos, HostAsks(newRoom_, "ngetattendees&evtdir=evt&from=42").find("raiseHand=\"true\""));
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

// An answer changed by an event whose number is the widest the event script
// takes (ten digits and a sign), with the widest choice, is written over the
// sender's piece in the log: the report keeps it in his first answer's place.
TEST_P(AttendanceStoreTest, AnAnswerOfTheWidestEventNumberKeepsItsPlace)
{
    MakeRooms("");
    const std::vector<std::pair<Step, int>> posts = {
        {{1, true, "StartMeeting", "42", "", ""}, 1},
        {{1, true, "SendQuestion", "42", "", Question(7, 3)}, 2},
        {{2, false, "AddAttendee", "a1", "", Card("One", "a1@example.org")}, 3},
        {{3, false, "AddAttendee", "a2", "", Card("Two", "a2@example.org")}, 4},
        {{2, false, "SendAnswer", "a1", "", Answer(7, 0)}, 5},
        {{3, false, "SendAnswer", "a2", "", Answer(7, 1)}, 6},
        // A choice of two digits too: the log keeps what was answered.
        {{2, false, "SendAnswer", "a1", "", Answer(7, 12)}, std::numeric_limits<int>::min()},
    };
    for (const auto& post : posts) ASSERT_EQ("OK", Post(newRoom_, post.first, post.second)) << post.first.type;
    const std::string report = ReportOf(ReadBytes(NewLog()));
    EXPECT_NE(std::string::npos, report.find("|1|One:12 Two:1 \n")) << report;
}

// A card that outgrows its piece again and again, and answers changed again
// and again: the log holds at most twice what a whole write of it holds, and
// the program's reader reads it to the report of the log the earlier scripts
// wrote whole.
TEST_P(AttendanceStoreTest, AGrowingCardAndChangedAnswersKeepTheLogBounded)
{
    MakeRooms("");
    std::vector<std::pair<std::string, Step>> steps = {{"127.0.0.1", {1, true, "StartMeeting", "42", "", ""}},
                                                       {"127.0.0.1", {1, true, "SendQuestion", "42", "", Question(7, 3)}}};
    for (int i = 1; i <= 3; ++i)
        steps.push_back({"127.0." + std::to_string(10 + i) + ".1",
                         {0, false, "AddAttendee", "a" + std::to_string(i), "",
                          Card("Attendee " + std::to_string(i), "a" + std::to_string(i) + "@example.org")}});
    for (int k = 0; k < 100; ++k)
        steps.push_back({"127.0.9.1",
                         {0, false, "AddAttendee", "g", "", Card("Grower " + std::string(2 * k, 'x'), "g@example.org")}});
    for (int k = 0; k < 100; ++k)
        steps.push_back({"127.0." + std::to_string(11 + k % 3) + ".1",
                         {0, false, "SendAnswer", "a" + std::to_string(1 + k % 3), "", Answer(7, k / 3 % 3)}});
    uintmax_t largest = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        ASSERT_EQ("OK", PostFrom(oldRoom_, steps[i].first, steps[i].second, int(i) + 1)) << "step " << i;
        ASSERT_EQ("OK", PostFrom(newRoom_, steps[i].first, steps[i].second, int(i) + 1)) << "step " << i;
        largest = std::max(largest, fs::file_size(NewLog()));
    }
    const std::string pieced = ReadBytes(NewLog());
    EXPECT_EQ(Logs(oldRoom_), Logs(newRoom_));
    // The same log written whole.
    ForgetLogPlaces();
    ASSERT_EQ("OK", PostFrom(newRoom_, "127.0.9.1", {0, false, "RaiseHand", "g", "", ""}, int(steps.size()) + 1));
    const std::string whole = ReadBytes(NewLog());
    EXPECT_EQ(ReportOf(WithoutTimes(whole)), ReportOf(WithoutTimes(pieced)));
    EXPECT_LE(pieced.size(), 2 * whole.size());
    EXPECT_LE(largest, 2 * whole.size());
}

// Where the web server reads no access rules (php -S, Apache at "AllowOverride
// None", Debian's default), every file of a path without a random part is
// served to anyone (the event folder is known to every attendee): none may
// hold, even for a moment, more than the public list shows. While attendees
// join, change their cards and answer from many addresses, and after the log
// went missing, every such path found on disk is requested.
class PrivatePathsTest : public AttendanceStoreTest {
protected:
    TestSite::Options SiteOptions() const override
    {
        TestSite::Options options = ScriptsOnly(GetParam());
        options.allowOverride = "None";
        options.workers = 8;
        return options;
    }
    // The files of the room without a random part in their path (16
    // hexadecimal digits, as the scripts' random names have), and the random
    // parts of the others.
    void Walk(std::vector<std::string>& fixed, std::set<std::string>& randoms) const
    {
        static const std::regex random("[0-9a-f]{16,}");
        std::error_code error;
        for (fs::recursive_directory_iterator it(site.Path(newRoom_), error), end; !error && it != end; it.increment(error)) {
            const std::string relative = fs::relative(it->path(), site.Root(), error).string();
            std::smatch found;
            if (std::regex_search(relative, found, random)) {
                randoms.insert(found.str());
            } else if (it->is_regular_file(error)) {
                fixed.push_back(relative);
            }
        }
    }
    // Requests every file of a fixed path once; what a reply gives away goes into leaks_.
    void Fetch(LoopbackClient& client, std::set<std::string>& randoms)
    {
        std::vector<std::string> fixed;
        Walk(fixed, randoms);
        for (const std::string& path : fixed) {
            const std::string body = client.Send(site.Url(path), "127.0.0.250", "poller", {});
            ++requests_;
            std::vector<std::string> secrets = {"@example.org", "+1 555", "Acme"};
            secrets.insert(secrets.end(), randoms.begin(), randoms.end());
            std::lock_guard<std::mutex> lock(mutex_);
            if (path.find("nattendees/") != std::string::npos) stateRequested_ = true;
            for (const std::string& secret : secrets)
                if (body.find(secret) != std::string::npos) leaks_.insert(path + " gave " + secret);
        }
    }

    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::set<std::string> leaks_;
    bool stateRequested_ = false;
};

INSTANTIATE_TEST_SUITE_P(Servers, PrivatePathsTest, ::testing::Values(WebServer::Php, WebServer::Apache),
                         [](const auto& info) { return std::string(WebServerName(info.param)); });

TEST_P(PrivatePathsTest, NoFixedPathServesAPrivateRecord)
{
    MakeRooms("");
    int number = 0;
    const auto post = [&](const std::string& address, const Step& step) {
        EXPECT_EQ("OK", PostFrom(newRoom_, address, step, ++number)) << step.type << " from " << step.from;
    };
    post("127.0.0.1", {1, true, "StartMeeting", "42", "", ""});
    post("127.0.0.1", {1, true, "SendQuestion", "42", "", Question(7, 3)});
    std::atomic<bool> stop{false};
    std::thread poller([&] {
        LoopbackClient client;
        std::set<std::string> randoms;
        while (!stop) Fetch(client, randoms);
    });
    LoopbackClient client;
    std::set<std::string> randoms;
    for (int i = 0; i < 60; ++i) {
        const std::string id = "p" + std::to_string(i);
        const std::string address = "127.1." + std::to_string(i) + ".1";
        post(address, {0, false, "AddAttendee", id, "", Card("P " + std::to_string(i), id + "@example.org")});
        post(address, {0, false, "SendAnswer", id, "", Answer(7, i % 3)});
        if (i % 3 == 0) {
            post(address, {0, false, "AddAttendee", id, "", Card("P " + std::to_string(i) + " changed", id + "@example.org")});
            post(address, {0, false, "SendAnswer", id, "", Answer(7, (i + 1) % 3)});
        }
        if (i == 30) {
            // The log gone: the next post finds none to change.
            fs::remove(NewLog());
            post(address, {0, false, "AddAttendee", id, "", Card("P once more", id + "@example.org")});
            Fetch(client, randoms);
        }
    }
    stop = true;
    poller.join();
    Fetch(client, randoms);
    EXPECT_TRUE(stateRequested_);
    EXPECT_GT(requests_, 0);
    for (const std::string& leak : leaks_) ADD_FAILURE() << leak;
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

// A post stopped between the writes of the index (the bindings, floors,
// network counts, limits and head it changed), or while writing their redo
// record, a redo record whose files the next posts cannot write (it stays,
// read through, until they can), and an index of the earlier version met by
// the next post. The post
// after the stopped join is another client's under the joined id: refused
// only while the join's binding holds.
TEST_P(AttendanceDamageTest, AStoppedPostOrAnEarlierIndexLosesNothing)
{
    const std::vector<Step> steps = Meeting();
    const size_t joined = StepOf(steps, "AddAttendee", "b3");
    const size_t answered = StepOf(steps, "SendAnswer", "b7");
    Play("", {{joined, Damage::kKeepIndex},
              {joined + 1, Damage::kStoppedBetweenWrites},
              {answered, Damage::kKeepIndex},
              {answered + 1, Damage::kStoppedBetweenWrites},
              {StepOf(steps, "RaiseHand", "b9"), Damage::kCutRedoRecord},
              {StepOf(steps, "SendAnswer", "b11"), Damage::kKeepIndex},
              {StepOf(steps, "SendAnswer", "b11") + 1, Damage::kStoppedBetweenWrites},
              {StepOf(steps, "SendAnswer", "b11") + 1, Damage::kRedoFilesBlocked},
              {StepOf(steps, "AddAttendee", "b13"), Damage::kRedoFilesFreed},
              {StepOf(steps, "AddAttendee", "b15"), Damage::kEarlierIndex}});
    // The earlier version's limits were taken into the index.
    EXPECT_TRUE(StateFiles("nlimits_").empty());
}

// Posts stopped while writing their change into the log (a join, a new card,
// a changed answer, a leaving): the next post writes the change again from
// the redo record before its own; so it does from the record the earlier
// scripts left under a fixed name beside the state, and removes that. A log
// gone during the run leaves no record of a change behind and is written
// whole again. A log and head of the earlier scripts (the log written whole)
// are met by the next post, which writes the log anew in pieces and goes on
// from there.
TEST_P(AttendanceDamageTest, AStoppedLogWriteOrAnEarlierLogLosesNothing)
{
    const std::vector<Step> steps = Meeting();
    std::vector<std::pair<size_t, Damage>> harms;
    for (const size_t step : {StepOf(steps, "AddAttendee", "a3"), StepOf(steps, "AddAttendee", "a1", 1),
                              StepOf(steps, "SendAnswer", "a1", 1), StepOf(steps, "RemoveAttendee", "a4"),
                              StepOf(steps, "AddAttendee", "b20"), StepOf(steps, "AddAttendee", "b22")}) {
        harms.push_back({step, Damage::kKeepLog});
        harms.push_back({step + 1, step == StepOf(steps, "AddAttendee", "b22") ? Damage::kEarlierLogWriteCut
                                                                                : Damage::kLogWriteCut});
    }
    harms.push_back({StepOf(steps, "AddAttendee", "b24"), Damage::kLostLog});
    harms.push_back({StepOf(steps, "AddAttendee", "b24") + 1, Damage::kNoRedoLeft});
    Play("", harms);
    EXPECT_FALSE(fs::exists(State("nlog.redo")));
    Play("2", {{StepOf(steps, "SendAnswer", "b25"), Damage::kEarlierLog}});
    for (const auto& entry : fs::directory_iterator(site.Path(newRoom_ + "/nlogs"))) {
        if (entry.path().extension() == ".xml") {
            EXPECT_NE(std::string::npos, ReadBytes(entry.path()).find("order=\"")) << "written anew in pieces";
        }
    }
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

// More answers put back behind the count than one call puts into their
// buckets again beside its own: each sender's is there before his next
// answer is counted, and the calls after put in the rest.
TEST_P(AttendanceDamageTest, ManyAnswersPutBackBehindTheCountLoseNothing)
{
    MakeRooms("");
    int number = 0;
    const auto post = [&](const Step& step) { ASSERT_EQ("OK", Post(newRoom_, step, ++number)); };
    const auto count = [&] { return HostAsks(newRoom_, "ngetpolls&evtdir=evt"); };
    const int senders = 150;
    const auto sender = [](int i) { return Step{20 + i, false, "", "c" + std::to_string(i), "", ""}; };
    post({1, true, "StartMeeting", "42", "", ""});
    post({1, true, "SendQuestion", "42", "", Question(7, 3)});
    EXPECT_EQ("total=0&a=0&b=0&c=0&d=0&e=0", count());
    for (int i = 0; i < senders; ++i) {
        Step step = sender(i);
        post({step.client, false, "AddAttendee", step.from, "", Card("C " + std::to_string(i), "c@example.org")});
        post({step.client, false, "SendAnswer", step.from, "", Answer(7, 0)});
    }
    Harm(Damage::kKeepPollAnswers);
    EXPECT_EQ("total=150&a=150&b=0&c=0&d=0&e=0", count());
    Harm(Damage::kPollAnswersBehind);
    EXPECT_EQ("total=150&a=150&b=0&c=0&d=0&e=0", count());
    // The last to answer first: theirs are still to be put into their buckets.
    for (int i = senders - 1; i >= 0; --i) {
        Step step = sender(i);
        post({step.client, false, "SendAnswer", step.from, "", Answer(7, 1)});
        if (i == senders - 10) {
            EXPECT_EQ("total=150&a=140&b=10&c=0&d=0&e=0", count());
        }
    }
    EXPECT_EQ("total=150&a=0&b=150&c=0&d=0&e=0", count());
}

// The bytes that php -S (one process) has written so far, to its files and
// its clients: a count of the work done, which no machine's load moves.
long long WrittenBytes(pid_t server)
{
    const std::string io = ReadBytes("/proc/" + std::to_string(server) + "/io");
    const size_t at = io.find("wchar: ");
    return at == std::string::npos ? -1 : std::stoll(io.substr(at + 7));
}

// What an attendee's post writes does not grow with the meeting, in a room's
// meeting (which keeps a log) and in a meeting folder outside any room (which
// keeps none, and once made the whole index anew at every post).
TEST(AttendeePostCost, StaysTheSameAsTheMeetingGrows)
{
    for (const std::string folder : {"room/nmeetings/mt1", "mt1"}) {
        SCOPED_TRACE(folder);
        TestSite site;
        ASSERT_TRUE(site.Start(ScriptsOnly(WebServer::Php))) << site.Error();
        ASSERT_TRUE(site.WriteStub(folder));
        ASSERT_TRUE(WriteBytes(site.Path(folder + "/nmhost.php"), MeetingHostScript("42")));
        LoopbackClient client;
        const std::string script = site.Url(folder + "/" + site.StubName()) + "?s=npostevent&evtdir=evt";
        const auto post = [&](int who, const std::string& type, const std::string& body) {
            const std::string from = who < 0 ? "42" : "a" + std::to_string(who);
            std::vector<std::pair<std::string, std::string>> fields = {{"body", body}};
            if (who < 0) fields.push_back({"key", kTestMeetingKey});
            return client.Send(script + "&type=" + type + "&from=" + from + "&id=1",
                               // Each attendee from a network of his own (a network holds few ids).
                               who < 0 ? "127.0.0.1"
                                       : "127." + std::to_string(1 + who / 256) + "." + std::to_string(who % 256) + ".1",
                               "Mozilla/5.0 " + from, fields);
        };
        ASSERT_EQ("OK", post(-1, "StartMeeting", ""));
        int joined = 0;
        // The bytes written by a few posts of the attendees last joined once
        // the meeting holds n attendees.
        const auto written = [&](int n) {
            for (; joined < n; ++joined)
                EXPECT_EQ("OK", post(joined, "AddAttendee", Card("A " + std::to_string(joined), "a@example.org")));
            const long long before = WrittenBytes(site.PhpPid());
            for (int who = n - 4; who < n; ++who) {
                EXPECT_EQ("OK", post(who, "RaiseHand", ""));
                EXPECT_EQ("OK", post(who, "SendMessage", "<message>a question</message>"));
            }
            return WrittenBytes(site.PhpPid()) - before;
        };
        const long long few = written(20);
        const long long many = written(300);
        ASSERT_GT(few, 0);
        EXPECT_LT(many, 2 * few) << few << " bytes at 20 attendees";
    }
}

}  // namespace
