// What a live meeting's posts cost as the meeting grows, on a test site under
// Apache with Debian's mod_php. Meetings run side by side: an anchor meeting
// of 100 attendees and its control, another meeting of 100 (new ones at each
// size), and the grown one of 100, 1,000, 2,000 and 5,000 in turn;
// attendees join one by one, each from a loopback address of his own
// (127.a.b.1, a network of his own) and each answering the open question. At
// each size every operation runs in rounds on the three meetings, their order
// turning through all six: an attendee's RaiseHand (or UnraiseHand) and
// SendAnswer, a newcomer's AddAttendee and an attendee's RemoveAttendee (the
// meetings of 100 hold 99 or 100 through the rounds; the grown one reaches its
// size in ids with the rounds' newcomers), the host's AllowDrawing (or DenyDrawing, tracked)
// and SendSlide, and the host's ngetattendees and ngetpolls. The meetings do
// the same work: every post changes what the meeting holds (a hand, a grant,
// another answer), and every attendee post comes from an attendee still
// within his floor of the attendees' share (each posts at most eight
// events), in each meeting. Every reply is checked. Prints, for each
// operation, the median, 95th percentile and maximum in the grown meeting
// beside the same in the anchor meeting of 100 in the same rounds, their
// ratios, and the control's ratios to the anchor: what the same work in a
// meeting of the same size gives on the machine as it is (goal for the posts:
// from 2,000 attendees on, median and 95th percentile at most 1.5 and
// maximum at most 2; the control within the same at every size).
// ngetattendees answers the whole list, so it is also set beside a plain file
// of its reply's bytes served by the same Apache; and an attendee's RaiseHand
// while the host's ngetattendees runs in a loop beside it, in both meetings.
//
// Last, an attack on the index: 2,000 ids made to share one attendee's
// bucket under a digest of the id alone (ids are public in the event list)
// join a third meeting of 100 from 20 /24s as far as their limits let them,
// and their addresses go on posting within their rates between the rounds;
// that attendee's, another attendee's and the host's posts there beside the
// same in the anchor meeting (goal: at most 2, median and maximum).
//
// attendee_scale_bench [--scripts <folder>] [--largest <N>] [--busy-only]: the
// PHP files of the folder replace the deployed scripts
// (tests/net/fixtures/attendance-before gives the scripts as they were before
// the attendee journal); the run stops after the given size; only the posts
// beside looping lists are timed, at each size.
#include "support/LoopbackClient.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSizes[] = {100, 1000, 2000, 5000};
// Whole turns of the operations at each size, each order of the meetings as
// often: enough that a meeting of 100 beside another of 100 stays within the
// goal on a loaded machine.
constexpr int kRounds = 240;
// The rounds before them at each size warm up: they are not counted, and
// give each meeting's first medians.
constexpr int kWarmRounds = 10;
// A stall of the machine: a turn of an operation (the three meetings' posts
// one after the other) in which a meeting's post takes more than kStall times
// its median at this size so far (warm-up included) is measured again for
// all three meetings, in the next order, at most kStallTries times; of
// tries that all stalled, the least stalled is kept (MeasureTurn). A newcomer's turn measured again is followed by an attendee's
// leaving in each meeting, and a leaving's by a newcomer's joining, not
// timed, so that the meetings keep their sizes. On a loaded machine a post now and then waits tens of
// times its median for a processor or the disk, in whichever meeting it
// falls: the maximum of a hundred posts is such a wait, and so would be the
// ratio of two meetings' maxima. A cost of the meeting's own that comes back
// in every try stays; one that comes now and then sets off more turns
// measured again than the meetings of 100 do: each meeting's count is
// printed beside its row, and the grown meeting's is held to at most kGoal
// times the larger count of the two meetings of 100, and kStallSlack more.
constexpr double kStall = 3.0;
constexpr int kStallTries = 7;
constexpr int kStallSlack = 10;
// The newcomers that turns measured again may add to the grown meeting at
// each size from 1,000 on (it takes 5,000 ids at most); once they are spent,
// a newcomer's or a leaving's turn is no more measured again at that size.
constexpr int kSpareJoins = kRounds / 2;
// The rounds of an attendee's post beside the host's looping lists (each
// waits for lists of the whole meeting), after those that warm them up, and
// of the attack. Such a post may meet the list at any point of its work, so
// its time spreads more than a post's alone: a dozen rounds left the median
// of a meeting of 100 at 1.35-1.8 times another's.
constexpr int kBusyRounds = 60;
constexpr int kBusyWarmRounds = 3;
constexpr int kAttackRounds = 60;
constexpr int kQuestion = 7;
// The posts an attendee makes within his floor (npostevent's $NPE_FLOOR_EVENTS).
constexpr int kFloorEvents = 8;
// Growth: the grown meeting's median and 95th percentile at most kGoal of the
// meeting of 100's, its maximum at most kMaxGoal, from kJudgedFrom attendees on;
// the control meeting of 100 within the same at every size.
constexpr double kGoal = 1.5;
constexpr double kMaxGoal = 2.0;
constexpr int kJudgedFrom = 2000;
// The attack's posts: median and maximum at most kAttackGoal of the same without it.
constexpr double kAttackGoal = 2.0;
const char kHost[] = "42";

void Fail(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

struct Figures {
    double median;
    double p95;
    double max;
};

Figures Summary(std::vector<double> values)
{
    if (values.empty()) return {0, 0, 0};
    std::sort(values.begin(), values.end());
    const size_t p95 = std::min(values.size() - 1, size_t(std::ceil(values.size() * 0.95)) - 1);
    return {values[values.size() / 2], values[p95], values.back()};
}

class Meeting {
public:
    Meeting(testsupport::TestSite& site, const std::string& folder, int network)
        : script_(site.Url(folder + "/" + site.StubName() + "?s=")), network_(network)
    {
    }

    // The attendee i's own address: one network each, apart from other meetings'.
    std::string Address(int i) const
    {
        return "127." + std::to_string(network_ + i / 256) + "." + std::to_string(i % 256) + ".1";
    }
    std::string Id(int i) const { return "m" + std::to_string(network_) + "u" + std::to_string(i); }
    int Joined() const { return int(attendees_.size()); }
    // The attendees who joined and have not left.
    int Present() const { return Joined() - left_; }
    const std::string& Script() const { return script_; }

    // Posts an event from the address given (the host's key with it when
    // from is the host); the run ends unless the script answers OK.
    double PostAs(const std::string& type, const std::string& from, const std::string& address,
                  const std::string& to, const std::string& body)
    {
        const bool host = from == kHost;
        std::vector<std::pair<std::string, std::string>> fields = {{"body", body}};
        if (host) fields.push_back({"key", testsupport::kTestMeetingKey});
        double ms = 0;
        const std::string reply = (host ? hostPosts_ : client_).Send(script_ + "npostevent&evtdir=evt&type=" + type + "&from=" + from +
                                                   "&to=" + to + "&id=" + std::to_string(++eventId_),
                                               address, "Mozilla/5.0 attendee " + from, fields, &ms);
        if (reply != "OK") Fail(type + " from " + from + ": " + reply);
        return ms;
    }
    double Post(const std::string& type, int attendee, const std::string& to, const std::string& body)
    {
        if (attendee < 0) return PostAs(type, kHost, "127.0.0.1", to, body);
        ++attendees_[size_t(attendee)].posts;
        return PostAs(type, Id(attendee), Address(attendee), to, body);
    }
    // Starts the meeting and asks its question.
    void Start()
    {
        Post("StartMeeting", -1, "", "");
        Post("SendQuestion", -1, "",
             "<question id=\"7\" text=\"Which?\"><choice text=\"a\"/><choice text=\"b\"/><choice text=\"c\"/>"
             "</question>");
    }
    // Attendees join, each answering, until size are present (or, with ids,
    // until size ids joined, those who left among them); the mean
    // milliseconds of those posts.
    double Grow(int size, bool ids = false)
    {
        double ms = 0;
        const int from = Joined();
        while ((ids ? Joined() : Present()) < size) {
            const int i = Joined();
            ms += Join();
            ms += Post("SendAnswer", i, "", Answer(i % 3));
            attendees_.back().answered = true;
        }
        return Joined() > from ? ms / (2.0 * (Joined() - from)) : 0;
    }
    // A newcomer joins: the milliseconds of his AddAttendee.
    double Join()
    {
        const int i = Joined();
        attendees_.push_back({false, false, i % 3, 0, false, false});
        return Post("AddAttendee", i, "",
                    "<attendeeinfo fullname=\"Attendee " + std::to_string(i) + "\" email=\"" + Id(i) +
                        "@example.org\" company=\"Acme\"/>");
    }
    // A request of the host's: its reply and its milliseconds.
    std::string Ask(const std::string& query, double* ms)
    {
        return client_.Send(script_ + query, "127.0.0.1", "Dravo", {{"key", testsupport::kTestMeetingKey}}, ms);
    }
    std::string Fetch(const std::string& url, double* ms) { return client_.Send(url, "127.0.0.1", "Dravo", {}, ms); }

    // The next attendee, spread over the meeting, who may still post within
    // his floor (two posts each time: one before and one after the other meeting's).
    int Fresh()
    {
        for (int tries = 0; tries < Joined(); ++tries) {
            cursor_ = (cursor_ + 7919) % Joined();
            const Attendee& a = attendees_[size_t(cursor_)];
            if (a.posts < kFloorEvents && !a.left && a.answered && cursor_ != Joined() - 1) return cursor_;
        }
        Fail("no attendee within his floor is left");
        return 0;
    }

    // The milliseconds of operation op; the list ngetattendees answered is kept in list.
    double Run(size_t op, std::string& list)
    {
        double ms = 0;
        switch (op) {
        case 0: {
            const int who = Fresh();
            Attendee& a = attendees_[size_t(who)];
            a.hand = !a.hand;
            return Post(a.hand ? "RaiseHand" : "UnraiseHand", who, "", "");
        }
        case 1: {
            const int who = Fresh();
            Attendee& a = attendees_[size_t(who)];
            a.answer = (a.answer + 1) % 3;
            return Post("SendAnswer", who, "", Answer(a.answer));
        }
        case 2: {
            do cursor_ = (cursor_ + 7919) % Joined();
            while (attendees_[size_t(cursor_)].left);
            Attendee& a = attendees_[size_t(cursor_)];
            a.drawing = !a.drawing;
            return Post(a.drawing ? "AllowDrawing" : "DenyDrawing", -1, Id(cursor_), "");
        }
        case 3:
            return Post("SendSlide", -1, "",
                        "<slide slideurl=\"http://example.org/nslides/p1/Slide" + std::to_string(eventId_) +
                            ".JPG\" presentationid=\"5f3a9c\" count=\"120\" title=\"Figures\"/>");
        case 4:
            list = Ask("ngetattendees&evtdir=evt&from=42", &ms);
            CheckList(list);
            return ms;
        case 5: {
            const std::string counts = Ask("ngetpolls&evtdir=evt", &ms);
            const auto answered = std::count_if(attendees_.begin(), attendees_.end(),
                                                [](const Attendee& a) { return a.answered; });
            if (counts.rfind("total=" + std::to_string(answered) + "&", 0) != 0)
                Fail("ngetpolls: " + counts + ", not " + std::to_string(answered) + " answers");
            return ms;
        }
        case 6: {
            ms = Join();
            Post("SendAnswer", Joined() - 1, "", Answer(attendees_.back().answer));
            attendees_.back().answered = true;
            return ms;
        }
        case 7: {
            // One who has one post left within his floor leaves, so that the others keep theirs.
            int who = -1;
            for (int i = 0; i < Joined() - 1 && who < 0; ++i) {
                const Attendee& a = attendees_[size_t(i)];
                if (!a.left && a.answered && a.posts == kFloorEvents - 1) who = i;
            }
            who = who < 0 ? Fresh() : who;
            attendees_[size_t(who)].left = true;
            ++left_;
            return Post("RemoveAttendee", who, "", "");
        }
        }
        return 0;
    }
    // Fails unless the list is whole, holds the last attendee to join and
    // none of those who left.
    void CheckList(const std::string& list) const
    {
        for (size_t i = 0; i < attendees_.size(); ++i)
            if (attendees_[i].left && list.find("userid=\"" + Id(int(i)) + "\"") != std::string::npos)
                Fail("the attendee list holds one who left");
        if (list.find("userid=\"" + Id(Joined() - 1) + "\"") == std::string::npos ||
            list.size() < 16 || list.compare(list.size() - 16, 16, "</attendeelist>\n") != 0)
            Fail("the attendee list lacks the last to join or its end");
    }

    static std::string Answer(int choice)
    {
        return "<answer questionid=\"" + std::to_string(kQuestion) + "\" choice=\"" + std::to_string(choice) + "\"/>";
    }

private:
    // What the meeting holds of an attendee, as the posts left it, and the posts he made.
    struct Attendee {
        bool hand;
        bool drawing;
        int answer;
        int posts;
        bool answered;
        bool left;
    };

    std::string script_;
    int network_;
    std::vector<Attendee> attendees_;
    testsupport::LoopbackClient client_;
    // The host's posts go over a connection of their own, apart from his
    // lists: the program posts from its post worker's own transfer and reads
    // the lists through the room's.
    testsupport::LoopbackClient hostPosts_;
    int eventId_ = 0;
    int cursor_ = 0;
    int left_ = 0;
};

struct Operation {
    const char* name;
    bool post;  // held to the goal
};
const Operation kOperations[] = {{"attendee RaiseHand (or UnraiseHand)", true},
                                 {"attendee SendAnswer (another choice)", true},
                                 {"host AllowDrawing (or DenyDrawing)", true},
                                 {"host SendSlide", true},
                                 {"host ngetattendees", false},
                                 {"host ngetpolls", false},
                                 {"newcomer AddAttendee", true},
                                 {"attendee RemoveAttendee", true},
                                 {"ngetattendees / plain file of its bytes", false}};
constexpr size_t kListOp = 4;
constexpr size_t kJoinOp = 6;
constexpr size_t kLeaveOp = 7;
constexpr size_t kPlainFile = 8;
constexpr size_t kOperationCount = sizeof(kOperations) / sizeof(kOperations[0]);
// The row of an attendee's post beside the host's looping lists, after the operations.
constexpr size_t kBusyOp = kOperationCount;

// Each meeting's milliseconds of each operation: the grown meeting's, the anchor's, the control's.
using Turns = std::array<std::vector<std::vector<double>>, 3>;

// The six orders of the three meetings in turn.
void OrderOf(int round, int* order)
{
    for (int side = 0; side < 3; ++side) order[side] = side;
    std::rotate(order, order + round % 3, order + 3);
    if ((round / 3) % 2) std::swap(order[1], order[2]);
}

// One turn of operation op in the three meetings, in the order of round:
// measure(side) gives a meeting's milliseconds, into ms. A counted turn in
// which a meeting's post takes more than kStall times its median so far (in
// kept) is measured again in the next order, at most kStallTries times and
// while again() lets it (having done what a try more needs). A try without
// a stall is kept; when none came, the try whose slowest post (against its
// meeting's median) was the least: a cost that comes back in every try
// stays, and a stall of the machine over several tries is not taken for the
// meetings' own (the last try, kept before, was such a stall now and then:
// 14 and 39 ms against a median of 1.5 and 2.7). stalls counts, for each
// meeting, the tries its stalls set off.
template <typename Measure, typename Again>
void MeasureTurn(int round, bool counted, const Turns& kept, size_t op, std::array<int, 3>& stalls, double* ms,
                 Measure measure, Again again)
{
    double medians[3];
    for (int side = 0; side < 3; ++side) medians[side] = Summary(kept[size_t(side)][op]).median;
    double best[3] = {0, 0, 0};
    double bestWorst = 0;
    for (int tries = 0;; ++tries) {
        int turn[3];
        OrderOf(round + tries, turn);
        for (const int side : turn) ms[side] = measure(side);
        bool stalled[3] = {false, false, false};
        double worst = 0;
        for (int side = 0; side < 3 && counted; ++side) {
            stalled[side] = ms[side] > kStall * medians[side];
            worst = std::max(worst, ms[side] / medians[side]);
        }
        if (tries == 0 || worst < bestWorst) {
            std::copy(ms, ms + 3, best);
            bestWorst = worst;
        }
        if (!(stalled[0] || stalled[1] || stalled[2])) return;
        if (tries == kStallTries || !again()) break;
        for (int side = 0; side < 3; ++side) stalls[size_t(side)] += stalled[side];
    }
    std::copy(best, best + 3, ms);
}

// Keeps a turn's milliseconds: in kept always (they give the medians that
// tell a stall), in figures when counted, and in the samples file.
void Keep(bool counted, Turns& kept, Turns& figures, size_t op, const double* ms, FILE* samples, int size, int round,
          const int* order)
{
    for (size_t side = 0; side < 3; ++side) {
        kept[side][op].push_back(ms[side]);
        if (counted) figures[side][op].push_back(ms[side]);
    }
    if (samples)
        std::fprintf(samples, "%d %d %zu %d%d%d %.3f %.3f %.3f\n", size, round, op, order[0], order[1], order[2],
                     ms[0], ms[1], ms[2]);
}

// The ratios of ours' figures to the anchor's.
Figures Ratios(const std::vector<double>& ours, const std::vector<double>& anchors)
{
    const Figures a = Summary(ours);
    const Figures b = Summary(anchors);
    return {a.median / b.median, a.p95 / b.p95, a.max / b.max};
}

// True when ratios hold to a goal of median (and 95th percentile, where p95
// counts) and maximum.
bool Within(const Figures& ratios, double goal, double maxGoal, bool p95 = true)
{
    return ratios.median <= goal && (!p95 || ratios.p95 <= goal) && ratios.max <= maxGoal;
}

// Prints one row: the grown meeting's figures, the anchor's and their ratios,
// and where control is given, the control meeting's ratios to the anchor's.
// judged: the row's verdict on the growth is printed (the control's always).
// True when every verdict printed holds.
bool PrintRow(const char* name, const std::vector<double>& ours, const std::vector<double>& anchors,
              const std::vector<double>* control, bool judged, double goal = kGoal, double maxGoal = kMaxGoal,
              bool p95Goal = true, const int* stalls = nullptr)
{
    const Figures a = Summary(ours);
    const Figures b = Summary(anchors);
    const Figures r = Ratios(ours, anchors);
    std::printf("  %-40s %7.2f %7.2f %8.2f / %7.2f %7.2f %8.2f = %5.2f %5.2f %5.2f", name, a.median, a.p95, a.max,
                b.median, b.p95, b.max, r.median, r.p95, r.max);
    bool met = true;
    if (control) {
        const Figures c = Ratios(*control, anchors);
        const bool steady = Within(c, goal, maxGoal, p95Goal);
        std::printf("  control %5.2f %5.2f %5.2f (%s)", c.median, c.p95, c.max, steady ? "within" : "NOT within");
        met = steady;
    }
    if (judged) {
        const bool grown = Within(r, goal, maxGoal, p95Goal);
        std::printf("  (goal: %s)", grown ? "met" : "not met");
        met = met && grown;
    }
    if (stalls) {
        std::printf("  again %d/%d/%d", stalls[0], stalls[1], stalls[2]);
        if (judged && stalls[0] > kGoal * std::max(stalls[1], stalls[2]) + kStallSlack) {
            std::printf(" (stalls: not met)");
            met = false;
        }
    }
    std::printf("\n");
    return met;
}

// The milliseconds of an attendee's RaiseHand (or UnraiseHand) in meeting
// while a client of its own asks for the meeting's attendee list again and
// again, every list checked; the post starts once the first list came, so
// that it meets one in flight.
double PostBesideLists(Meeting& meeting)
{
    std::atomic<bool> stop{false};
    std::atomic<int> lists{0};
    std::string bad;
    std::thread host([&] {
        testsupport::LoopbackClient client;
        while (!stop) {
            const std::string list = client.Send(meeting.Script() + "ngetattendees&evtdir=evt&from=42", "127.0.0.1",
                                                 "Dravo", {{"key", testsupport::kTestMeetingKey}});
            if (list.size() < 16 || list.compare(list.size() - 16, 16, "</attendeelist>\n") != 0) bad = list;
            ++lists;
        }
    });
    while (!lists) std::this_thread::yield();
    std::string list;
    const double ms = meeting.Run(0, list);
    stop = true;
    host.join();
    if (!bad.empty()) Fail("a looping attendee list was not whole: " + bad.substr(0, 200));
    return ms;
}

// Ids whose attendee bucket is that of id under a digest of the id alone.
std::vector<std::string> IdsBeside(const std::string& id, int count)
{
    const char* script = R"(
        $want = substr(hash('sha256', "a\n" . $argv[1]), 0, 3);
        for ($i = 0, $n = 0; $n < (int)$argv[2]; $i++) {
            if (substr(hash('sha256', "a\nc" . $i), 0, 3) === $want) {
                echo 'c', $i, "\n";
                $n++;
            }
        }
    )";
    std::string out;
    if (testsupport::RunCommand({"php", "-r", script, id, std::to_string(count)}, &out) != 0) Fail(out);
    std::vector<std::string> ids;
    for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        ids.push_back(out.substr(at, end - at));
    return ids;
}

// The attack on the index (see the head of this file), against the anchor
// meeting; true when its goal holds.
bool Attack(Meeting& attacked, Meeting& anchor)
{
    for (Meeting* meeting : {&attacked, &anchor}) {
        meeting->Start();
        meeting->Grow(kSizes[0]);
    }
    const std::vector<std::string> ids = IdsBeside(attacked.Id(0), 2000);
    struct Crafted {
        std::string id;
        std::string address;
        bool hand;
    };
    std::vector<Crafted> crafted;
    testsupport::LoopbackClient client;
    for (int net = 0; net < 20 && crafted.size() < ids.size(); ++net) {
        for (int host = 1; host <= 6 && crafted.size() < ids.size(); ++host) {
            const std::string address = "127.250." + std::to_string(net) + "." + std::to_string(host);
            for (bool room = true; room && crafted.size() < ids.size();) {
                const std::string& id = ids[crafted.size()];
                const std::string reply = client.Send(
                    attacked.Script() + "npostevent&evtdir=evt&type=AddAttendee&from=" + id + "&id=1", address,
                    "attacker", {{"body", "<attendeeinfo fullname=\"" + std::string(256, 'x') + "\" email=\"" +
                                              std::string(256, 'y') + "\"/>"}});
                room = reply == "OK";
                if (room) crafted.push_back({id, address, false});
                else if (reply != "ERROR: too many attendees from this address") Fail("crafted join: " + reply);
            }
        }
    }
    std::printf("\nan attack on the index: %zu ids made to share attendee %s's bucket joined from 20 /24s\n",
                crafted.size(), attacked.Id(0).c_str());
    // Attendee 0 is the one attacked, attendee 1 another; both meetings' attendees 0 and 1.
    const char* names[] = {"attacked attendee RaiseHand", "other attendee RaiseHand", "host AllowDrawing",
                           "host SendSlide"};
    std::vector<std::vector<double>> ours(4), anchors(4);
    size_t next = 0;
    bool hands[2][2] = {{false, false}, {false, false}};
    for (int round = 0; round <= kAttackRounds; ++round) {
        // Four crafted ids raise or lower their hands: each address posts a few times a minute at most.
        for (int k = 0; k < 4; ++k) {
            Crafted& c = crafted[next++ % crafted.size()];
            c.hand = !c.hand;
            const std::string reply =
                client.Send(attacked.Script() + "npostevent&evtdir=evt&type=" + (c.hand ? "RaiseHand" : "UnraiseHand") +
                                "&from=" + c.id + "&id=2",
                            c.address, "attacker", {{"body", ""}});
            if (reply != "OK") Fail("crafted post: " + reply);
        }
        for (size_t op = 0; op < 4; ++op) {
            Meeting* order[2] = {&attacked, &anchor};
            if (round % 2) std::swap(order[0], order[1]);
            double ms[2] = {0, 0};
            for (Meeting* meeting : order) {
                const int side = meeting == &attacked ? 0 : 1;
                double& out = ms[side];
                if (op < 2) {
                    bool& hand = hands[side][op];
                    hand = !hand;
                    out = meeting->PostAs(hand ? "RaiseHand" : "UnraiseHand", meeting->Id(int(op)),
                                          meeting->Address(int(op)), "", "");
                } else {
                    std::string list;
                    out = meeting->Run(op, list);
                }
            }
            if (round > 0) {
                ours[op].push_back(ms[0]);
                anchors[op].push_back(ms[1]);
            }
        }
    }
    bool met = true;
    for (size_t op = 0; op < 4; ++op)
        met = PrintRow(names[op], ours[op], anchors[op], nullptr, true, kAttackGoal, kAttackGoal, false) && met;
    return met;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string scripts;
    std::string samplesPath;
    int largest = kSizes[3];
    bool busyOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--busy-only")) {
            busyOnly = true;
            continue;
        }
        if (i + 1 == argc) break;
        if (!std::strcmp(argv[i], "--scripts")) scripts = argv[++i];
        else if (!std::strcmp(argv[i], "--largest")) largest = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--samples")) samplesPath = argv[++i];
    }
    FILE* samples = samplesPath.empty() ? nullptr : std::fopen(samplesPath.c_str(), "w");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    testsupport::TestSite site;
    testsupport::TestSiteOptions options = testsupport::ScriptsOnly(testsupport::WebServer::Apache);
    bool ready = site.Start(options);
    // mt<size>: the anchor meeting at each size, mt<size + 1> its control; mt2: the grown one; mt3 and mt4:
    // the attack and its anchor.
    for (const int n : {kSizes[0], kSizes[1], kSizes[2], kSizes[3], kSizes[0] + 1, kSizes[1] + 1, kSizes[2] + 1,
                        kSizes[3] + 1, 2, 3, 4}) {
        const std::string folder = "room/nmeetings/mt" + std::to_string(n);
        ready = ready && site.WriteStub(folder) &&
                testsupport::WriteBytes(site.Path(folder + "/nmhost.php"), testsupport::MeetingHostScript(kHost)) &&
                testsupport::WriteBytes(site.Path(folder + "/nmeeting.xml"), "<meeting title=\"Scale\" hostname=\"Host\"/>");
    }
    if (!ready) {
        std::fprintf(stderr, "site did not start: %s\n", site.Error().c_str());
        return 1;
    }
    if (!scripts.empty()) {
        for (const auto& entry : fs::directory_iterator(scripts))
            fs::copy_file(entry.path(), site.Path(site.Settings().version) + "/" + entry.path().filename().string(),
                          fs::copy_options::overwrite_existing);
        std::printf("scripts of %s\n", scripts.c_str());
    }
    // Networks apart: the anchors' attendees in 127.1-5.x.x, the controls' in
    // 127.40-43.x.x, the grown meeting's from 127.10 on.
    Meeting grown(site, "room/nmeetings/mt2", 10);
    grown.Start();

    std::printf("ms over %d rounds (%d beside looping lists), the meetings' order turning: median, 95th percentile and maximum in the grown "
                "meeting / the same in a meeting of %d = their ratios; control: another meeting of %d in the same "
                "rounds / the meeting of %d; again: turns measured again after a stall (a post over %.0f times its "
                "median) in the grown meeting / the anchor / the control\n",
                kRounds, kBusyRounds, kSizes[0], kSizes[0], kSizes[0], kStall);
    std::printf("goal for the posts from %d attendees on: median and 95th percentile <= %.1f, maximum <= %.1f; the "
                "control within the same at every size\n",
                kJudgedFrom, kGoal, kMaxGoal);
    bool met = true;
    for (int k = 0; k < 4 && kSizes[k] <= largest; ++k) {
        const int size = kSizes[k];
        const bool judged = size >= kJudgedFrom;
        Meeting anchor(site, "room/nmeetings/mt" + std::to_string(size), 1 + k);
        Meeting control(site, "room/nmeetings/mt" + std::to_string(size + 1), 40 + k);
        // Each round a newcomer joins and an attendee leaves: the meetings
        // of 100 hold about their size through the rounds (turns measured
        // again add a newcomer or take an attendee more), and so does the
        // grown meeting at 100. From 1,000 on it is grown to its size in ids
        // less the rounds' newcomers and those of turns measured again (a
        // meeting takes 5,000 ids at most, those who left among them).
        for (Meeting* meeting : {&anchor, &control}) {
            meeting->Start();
            meeting->Grow(kSizes[0] - 1);
        }
        const double joining =
            size == kSizes[0]
                ? grown.Grow(size - 1)
                : grown.Grow(busyOnly ? size : size - (kRounds + kWarmRounds) - kSpareJoins, !busyOnly);
        std::printf("\nN = %d (joining and answering: %.2f ms a post)\n", size, joining);
        std::fflush(stdout);
        const std::string plainFile = "plain" + std::to_string(size) + ".xml";
        // ours: the grown meeting's figures, then the anchor's and the control's.
        Turns figures;
        Turns kept;
        for (int side = 0; side < 3; ++side) {
            figures[size_t(side)].resize(kOperationCount + 1);
            kept[size_t(side)].resize(kOperationCount + 1);
        }
        // The turns of each operation measured again, by the meeting whose stall set them off.
        std::vector<std::array<int, 3>> stalls(kOperationCount + 1, {0, 0, 0});
        int spareJoins = kSpareJoins;
        Meeting* const meetings[3] = {&grown, &anchor, &control};
        for (int round = 0; !busyOnly && round < kWarmRounds + kRounds; ++round) {
            int order[3];
            OrderOf(round, order);
            for (size_t k = 0; k < kOperationCount; ++k) {
                const size_t op = (k + size_t(round)) % kOperationCount;
                double ms[3] = {0, 0, 0};
                if (op == kPlainFile) {
                    // ngetattendees of the grown meeting beside a plain file of its bytes.
                    std::string list;
                    ms[0] = grown.Run(kListOp, list);
                    testsupport::WriteBytes(site.Path(plainFile), list);
                    if (grown.Fetch(site.Url(plainFile), &ms[1]) != list) Fail("the plain file came back changed");
                } else {
                    const bool joins = op == kJoinOp || op == kLeaveOp;
                    MeasureTurn(
                        round, round >= kWarmRounds, kept, op, stalls[op], ms,
                        [&](int side) {
                            std::string list;
                            return meetings[side]->Run(op, list);
                        },
                        [&] {
                            if (!joins) return true;
                            if (spareJoins == 0) return false;
                            --spareJoins;
                            for (Meeting* meeting : meetings) {
                                std::string list;
                                meeting->Run(op == kJoinOp ? kLeaveOp : kJoinOp, list);
                            }
                            return true;
                        });
                }
                Keep(round >= kWarmRounds, kept, figures, op, ms, samples, size, round, order);
            }
            if (round >= kWarmRounds && (round - kWarmRounds) % 30 == 0) {
                std::printf("  (round %d of %d)\n", round - kWarmRounds, kRounds);
                std::fflush(stdout);
            }
        }
        for (int round = 0; round < kBusyWarmRounds + kBusyRounds; ++round) {
            int order[3];
            OrderOf(round, order);
            double ms[3] = {0, 0, 0};
            MeasureTurn(
                round, round >= kBusyWarmRounds, kept, kBusyOp, stalls[kBusyOp], ms,
                [&](int side) { return PostBesideLists(*meetings[side]); }, [] { return true; });
            Keep(round >= kBusyWarmRounds, kept, figures, kBusyOp, ms, samples, size, round, order);
        }
        for (size_t op = 0; !busyOnly && op < kOperationCount; ++op) {
            const bool plain = op == kPlainFile;
            met = PrintRow(kOperations[op].name, figures[0][op], figures[1][op], plain ? nullptr : &figures[2][op],
                           judged && kOperations[op].post, kGoal, kMaxGoal, true, plain ? nullptr : stalls[op].data()) &&
                  met;
        }
        met = PrintRow("RaiseHand beside looping ngetattendees", figures[0][kBusyOp], figures[1][kBusyOp],
                       &figures[2][kBusyOp], judged, kGoal, kMaxGoal, true, stalls[kBusyOp].data()) &&
              met;
        std::fflush(stdout);
    }
    std::printf("\nposts from %d attendees on within %.1f (median, p95) and %.1f (maximum) of a meeting of %d, and "
                "the control within the same at every size (goal): %s\n",
                kJudgedFrom, kGoal, kMaxGoal, kSizes[0], met ? "met" : "not met");
    if (busyOnly) {
        curl_global_cleanup();
        return 0;
    }
    Meeting attacked(site, "room/nmeetings/mt3", 100);
    Meeting anchor(site, "room/nmeetings/mt4", 5);
    const bool withstood = Attack(attacked, anchor);
    std::printf("\nposts beside the attack within %.0fx of the same without it (goal): %s\n", kAttackGoal,
                withstood ? "met" : "not met");
    curl_global_cleanup();
    return 0;
}
