// What a live meeting's posts cost as the meeting grows, on a test site under
// Apache with Debian's mod_php. Two meetings run side by side: the anchor
// meeting holds 100 attendees, the grown one 100, 1,000, 2,000 and 5,000 in
// turn; attendees join one by one, each from a loopback address of his own
// (127.a.b.1, a network of his own) and each answering the open question. At
// each size every operation runs in interleaved rounds on both meetings: an
// attendee's RaiseHand and SendAnswer, the host's AllowDrawing (tracked), and
// the host's ngetattendees and ngetpolls. Every post changes what the meeting
// holds of its attendee (a hand raised or lowered, drawing allowed or denied,
// another answer): a post that changes nothing writes less, and the anchor's
// attendees come round again at every size. Prints each operation's median in
// the grown meeting beside its anchor, the same operation in the anchor
// meeting of 100 in the same rounds, and the ratio of those medians, as every
// benchmark states its ratios (goal for the posts: at most 1.5 at every size). ngetattendees answers the
// whole list, so it is also set beside a plain file of its reply's bytes
// served by the same Apache.
//
// attendee_scale_bench [--scripts <folder>] [--largest <N>]: the PHP files of
// the folder replace the deployed scripts (tests/net/fixtures/attendance-before
// gives the scripts as they were before the attendee journal); the run stops
// after the given size.
#include "support/LoopbackClient.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSizes[] = {100, 1000, 2000, 5000};
constexpr int kRounds = 60;  // whole turns of the six operations and of the two orders
constexpr int kQuestion = 7;
const char kHost[] = "42";

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

class Meeting {
public:
    Meeting(testsupport::TestSite& site, const std::string& folder)
        : script_(site.Url(folder + "/" + site.StubName() + "?s="))
    {
    }

    // The attendee i's own address: one network each.
    static std::string Address(int i)
    {
        return "127." + std::to_string(1 + i / 256) + "." + std::to_string(i % 256) + ".1";
    }
    static std::string Id(int i) { return "u" + std::to_string(i); }
    int Joined() const { return joined_; }

    // Posts an event (as the host for attendee < 0); the run ends unless the script answers OK.
    double Post(const std::string& type, int attendee, const std::string& to, const std::string& body)
    {
        const bool host = attendee < 0;
        std::vector<std::pair<std::string, std::string>> fields = {{"body", body}};
        if (host) fields.push_back({"key", testsupport::kTestMeetingKey});
        const std::string from = host ? kHost : Id(attendee);
        double ms = 0;
        const std::string reply =
            client_.Send(script_ + "npostevent&evtdir=evt&type=" + type + "&from=" + from + "&to=" + to +
                             "&id=" + std::to_string(++eventId_),
                         host ? "127.0.0.1" : Address(attendee), "Mozilla/5.0 attendee " + from, fields, &ms);
        if (reply != "OK") {
            std::fprintf(stderr, "%s from %s: %s\n", type.c_str(), from.c_str(), reply.c_str());
            std::exit(1);
        }
        return ms;
    }
    // Starts the meeting and asks its question.
    void Start()
    {
        Post("StartMeeting", -1, "", "");
        Post("SendQuestion", -1, "",
             "<question id=\"7\" text=\"Which?\"><choice text=\"a\"/><choice text=\"b\"/><choice text=\"c\"/>"
             "</question>");
    }
    // Attendees join, each answering, up to size; the mean milliseconds of those posts.
    double Grow(int size)
    {
        double ms = 0;
        const int from = joined_;
        for (; joined_ < size; ++joined_) {
            ms += Post("AddAttendee", joined_, "",
                       "<attendeeinfo fullname=\"Attendee " + std::to_string(joined_) + "\" email=\"u" +
                           std::to_string(joined_) + "@example.org\" company=\"Acme\"/>");
            ms += Post("SendAnswer", joined_, "", Answer(joined_ % 3));
            attendees_.push_back({false, false, joined_ % 3});
        }
        return size > from ? ms / (2.0 * (size - from)) : 0;
    }
    // A request of the host's: its reply and its milliseconds.
    std::string Ask(const std::string& query, double* ms)
    {
        return client_.Send(script_ + query, "127.0.0.1", "Dravo", {{"key", testsupport::kTestMeetingKey}}, ms);
    }
    std::string Fetch(const std::string& url, double* ms) { return client_.Send(url, "127.0.0.1", "Dravo", {}, ms); }

    // The milliseconds of operation op in round round; the list ngetattendees
    // answered is kept in list.
    double Run(size_t op, int round, std::string& list)
    {
        // Attendees spread over the meeting, a new one each round.
        const int who = int((long(round) * 7919 + joined_ / 2) % joined_);
        double ms = 0;
        switch (op) {
        case 0: {
            Attendee& a = attendees_[size_t(who)];
            a.hand = !a.hand;
            return Post(a.hand ? "RaiseHand" : "UnraiseHand", who, "", "");
        }
        case 1: {
            Attendee& a = attendees_[size_t(who)];
            a.answer = (a.answer + 1) % 3;
            return Post("SendAnswer", who, "", Answer(a.answer));
        }
        case 2: {
            Attendee& a = attendees_[size_t(who)];
            a.drawing = !a.drawing;
            return Post(a.drawing ? "AllowDrawing" : "DenyDrawing", -1, Id(who), "");
        }
        case 3:
            list = Ask("ngetattendees&evtdir=evt&from=42", &ms);
            if (list.find("userid=\"" + Id(joined_ - 1) + "\"") == std::string::npos) {
                std::fprintf(stderr, "the attendee list lacks the last to join\n");
                std::exit(1);
            }
            return ms;
        case 4: {
            const std::string counts = Ask("ngetpolls&evtdir=evt", &ms);
            if (counts.rfind("total=" + std::to_string(joined_) + "&", 0) != 0) {
                std::fprintf(stderr, "ngetpolls: %s, not %d answers\n", counts.c_str(), joined_);
                std::exit(1);
            }
            return ms;
        }
        }
        return 0;
    }

    static std::string Answer(int choice)
    {
        return "<answer questionid=\"" + std::to_string(kQuestion) + "\" choice=\"" + std::to_string(choice) + "\"/>";
    }

private:
    // What the meeting holds of an attendee, as the posts left it.
    struct Attendee {
        bool hand;
        bool drawing;
        int answer;
    };

    std::string script_;
    std::vector<Attendee> attendees_;
    testsupport::LoopbackClient client_;
    int eventId_ = 0;
    int joined_ = 0;
};

struct Operation {
    const char* name;
    bool post;  // held to the goal
};
const Operation kOperations[] = {{"attendee RaiseHand (or UnraiseHand)", true},
                                 {"attendee SendAnswer (another choice)", true},
                                 {"host AllowDrawing (or DenyDrawing)", true},
                                 {"host ngetattendees", false},
                                 {"host ngetpolls", false},
                                 {"ngetattendees / plain file of its bytes", false}};
constexpr size_t kPlainFile = 5;
constexpr size_t kOperationCount = sizeof(kOperations) / sizeof(kOperations[0]);

}  // namespace

int main(int argc, char** argv)
{
    std::string scripts;
    int largest = kSizes[3];
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--scripts")) scripts = argv[i + 1];
        else if (!std::strcmp(argv[i], "--largest")) largest = std::atoi(argv[i + 1]);
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    testsupport::TestSite site;
    testsupport::TestSiteOptions options = testsupport::ScriptsOnly(testsupport::WebServer::Apache);
    bool ready = site.Start(options);
    for (const char* folder : {"room/nmeetings/mt1", "room/nmeetings/mt2"})
        ready = ready && site.WriteStub(folder) &&
                testsupport::WriteBytes(site.Path(std::string(folder) + "/nmhost.php"),
                                        testsupport::MeetingHostScript(kHost)) &&
                testsupport::WriteBytes(site.Path(std::string(folder) + "/nmeeting.xml"),
                                        "<meeting title=\"Scale\" hostname=\"Host\"/>");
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
    Meeting anchor(site, "room/nmeetings/mt1");
    Meeting grown(site, "room/nmeetings/mt2");
    anchor.Start();
    grown.Start();
    anchor.Grow(kSizes[0]);

    std::printf("median of %d interleaved rounds, ms: the grown meeting / the anchor, the same operation in a "
                "meeting of %d in the same rounds (the ratio of the medians)\n",
                kRounds, kSizes[0]);
    bool met = true;
    for (int size : kSizes) {
        if (size > largest) break;
        const double joining = grown.Grow(size);
        std::printf("\nN = %d (joining and answering: %.2f ms a post)\n", size, joining);
        const std::string plainFile = "plain" + std::to_string(size) + ".xml";
        std::vector<std::vector<double>> ours(kOperationCount), anchors(kOperationCount);
        for (int round = 0; round <= kRounds; ++round) {
            for (size_t k = 0; k < kOperationCount; ++k) {
                const size_t op = (k + size_t(round)) % kOperationCount;
                std::string list;
                double mine = 0;
                double theirs = 0;
                if (op == kPlainFile) {
                    // ngetattendees of the grown meeting beside a plain file of its bytes.
                    if (!testsupport::FileExists(site.Path(plainFile))) continue;
                    mine = grown.Run(3, round, list);
                    grown.Fetch(site.Url(plainFile), &theirs);
                } else if (round % 2) {
                    mine = grown.Run(op, round, list);
                    theirs = anchor.Run(op, round, list);
                } else {
                    theirs = anchor.Run(op, round, list);
                    mine = grown.Run(op, round, list);
                    if (op == 3) testsupport::WriteBytes(site.Path(plainFile), list);
                }
                if (round > 0) {  // round 0 warms up
                    ours[op].push_back(mine);
                    anchors[op].push_back(theirs);
                }
            }
        }
        for (size_t op = 0; op < kOperationCount; ++op) {
            const double ratio = Median(ours[op]) / Median(anchors[op]);
            std::printf("  %-44s %8.2f / %8.2f = %6.2f", kOperations[op].name, Median(ours[op]), Median(anchors[op]),
                        ratio);
            if (kOperations[op].post) {
                std::printf("  (goal <= 1.5: %s)", ratio <= 1.5 ? "met" : "not met");
                met = met && ratio <= 1.5;
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    std::printf("\nposts at every size within 1.5x of a meeting of %d (goal): %s\n", kSizes[0], met ? "met" : "not met");
    curl_global_cleanup();
    return 0;
}
