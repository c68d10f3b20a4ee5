// The spool of what goes to the site (audio pieces, screen movies): blocks in
// their order whatever the site answers, blocks that wait on disk while the
// site is away, the end that waits for nothing, and the bound of the disk,
// with a scripted site answering the posts.
#include "net/UploadSpool.h"

#include "net/DataUploader.h"
#include "support/ProgramLogFile.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// A site that answers each post with the next of its answers (the last one
// for ever after), records what it was sent, and holds the posts while held.
class ScriptedSite {
public:
    explicit ScriptedSite(std::deque<int> answers) : answers_(std::move(answers)) {}
    UploadSpool::PostBlock Post()
    {
        return [this](const unsigned char* data, size_t size, const UploadTarget& target, const wxString& query) {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return !held; });
            const std::string piece(reinterpret_cast<const char*>(data), size);
            posts.push_back(piece + std::string(query.utf8_str()) + (target.url == "b" ? "@b" : ""));
            const int answer = answers_.front();
            if (answers_.size() > 1)
                answers_.pop_front();
            if (answer == DataUploader::kUploaded)
                stored.push_back(piece);
            return answer;
        };
    }
    void Hold(bool on)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held = on;
        changed_.notify_all();
    }
    std::vector<std::string> Posts()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return posts;
    }
    std::vector<std::string> Stored()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return stored;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<int> answers_;
    bool held = false;
    std::vector<std::string> posts;
    std::vector<std::string> stored;
};

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Waits until the site took or refused every piece, at most 60 seconds.
bool AllPosted(const UploadSpool& sender)
{
    return sender.WaitUntilSent(60000);
}

const auto kTargetA = std::make_shared<const UploadTarget>("a", "", "");
const auto kTargetB = std::make_shared<const UploadTarget>("b", "", "");

// Queues the piece with a query "(s)" when silent, for target a (or b).
bool Add(UploadSpool& sender, const std::string& piece, bool silent = false, bool targetB = false)
{
    return sender.Add(reinterpret_cast<const unsigned char*>(piece.data()), piece.size(), targetB ? kTargetB : kTargetA,
                      silent ? "(s)" : "");
}

// A sender posting to a scripted site, its spool in a folder of its own.
struct SenderOnScriptedSite {
    explicit SenderOnScriptedSite(std::deque<int> answers) : site(std::move(answers)) {}
    bool Start() { return sender.Start(site.Post(), wxString::FromUTF8(spool.Path())); }

    TempDir spool;
    ProgramLogFile log;
    ScriptedSite site;
    UploadSpool sender{"audio pieces"};  // posts to site: goes first
};

constexpr int kUp = DataUploader::kUploaded;
constexpr int kAway = DataUploader::kTransferFailed;
constexpr int kRefused = DataUploader::kNotAuthorized;

TEST(UploadSpoolTest, PiecesGoInTheirOrderWhateverTheSiteAnswers)
{
    const struct {
        const char* name;
        std::deque<int> answers;
        std::vector<std::string> posts, stored;
        size_t away, back;  // log lines
        int failure;        // the spool's and target a's
    } cases[] = {
        {"site up", {kUp}, {"a", "b(s)", "c@b"}, {"a", "b", "c"}, 0, 0, kUp},
        {"site away, then back", {kAway, kAway, kUp}, {"a", "a", "a", "b(s)", "c@b"}, {"a", "b", "c"}, 1, 1, kAway},
        {"a piece refused for good", {kUp, kRefused, kUp}, {"a", "b(s)", "c@b"}, {"a", "c"}, 0, 0, kRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SenderOnScriptedSite run(c.answers);
        auto& [spool, log, site, sender] = run;
        site.Hold(true);
        ASSERT_TRUE(run.Start());
        EXPECT_TRUE(Add(sender, "a"));
        EXPECT_TRUE(Add(sender, "b", true));
        // Each block goes where it was meant to, whatever came before it.
        EXPECT_TRUE(Add(sender, "c", false, true));
        EXPECT_EQ(sender.Waiting(), 3u);
        EXPECT_TRUE(fs::is_empty(spool.Path())) << "the spool file has no name";
        site.Hold(false);
        EXPECT_TRUE(AllPosted(sender));
        EXPECT_EQ(sender.Abandon(), 0u);
        EXPECT_EQ(site.Posts(), c.posts);
        EXPECT_EQ(site.Stored(), c.stored);
        EXPECT_EQ(sender.TakeFailure(), c.failure);
        EXPECT_EQ(sender.TakeFailure(), kUp) << "reported once";
        EXPECT_EQ(kTargetA->TakeFailure(), c.failure);
        EXPECT_EQ(kTargetB->TakeFailure(), kUp) << "the failures of a are not b's";
        EXPECT_EQ(Count(log.Text(), "The site does not answer"), c.away) << log.Text();
        EXPECT_EQ(Count(log.Text(), "The site answers again: 2 audio pieces"), c.back) << log.Text();
        EXPECT_FALSE(Add(sender, "late")) << "nothing is queued after the end";
    }
}

// Blocks wait as long as the site stays away, however long that is; the end
// of the spool waits for nothing and says what it drops.
TEST(UploadSpoolTest, BlocksWaitForASiteThatStaysAwayUntilTheSpoolIsAbandoned)
{
    SenderOnScriptedSite run({kAway});
    auto& [spool, log, site, sender] = run;
    ASSERT_TRUE(run.Start());
    EXPECT_TRUE(Add(sender, "a"));
    EXPECT_TRUE(Add(sender, "b"));
    // Tried, and tried again after the pause.
    EXPECT_TRUE(WaitForReport([&s = site] { return s.Posts().size() >= 3; }));
    EXPECT_EQ(sender.Waiting(), 2u);
    EXPECT_EQ(sender.Abandon(), 2u);
    EXPECT_TRUE(site.Stored().empty());
    EXPECT_EQ(Count(log.Text(), "Couldn't send 2 audio pieces: the site did not take them."), 1u) << log.Text();
    EXPECT_FALSE(Add(sender, "late")) << "nothing is queued after the end";
    kTargetA->TakeFailure();
}

// The program's end gives what waits its chance while the site answers, and
// gives up on a site that does not once it has been tried again.
TEST(UploadSpoolTest, TheProgramsEndSendsWhatWaitsWhileTheSiteAnswers)
{
    const struct {
        const char* name;
        std::deque<int> answers;
        size_t left;
        std::vector<std::string> stored;
    } cases[] = {
        {"site up", {kUp}, 0, {"a", "b"}},
        {"site away", {kAway}, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SenderOnScriptedSite run(c.answers);
        auto& [spool, log, site, sender] = run;
        ASSERT_TRUE(run.Start());
        EXPECT_TRUE(Add(sender, "a"));
        EXPECT_TRUE(Add(sender, "b"));
        EXPECT_EQ(sender.Finish(300000), c.left);
        EXPECT_EQ(site.Stored(), c.stored);
        kTargetA->TakeFailure();
    }
}

// A disk that refuses the spool loses only the pieces it refused, says so
// once, and keeps taking pieces once the site has made room.
TEST(UploadSpoolTest, AFullDiskLosesOnlyWhatItRefused)
{
    SenderOnScriptedSite run({kUp});
    auto& [spool, log, site, sender] = run;
    ASSERT_TRUE(run.Start());
    site.Hold(true);
    // The spool file may not grow past 10,000 bytes: the disk is full.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 10000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string a(4000, 'a'), b(4000, 'b'), c(4000, 'c'), d(4000, 'd'), e(4000, 'e');
    EXPECT_TRUE(Add(sender, a));
    EXPECT_TRUE(Add(sender, b));
    EXPECT_FALSE(Add(sender, c));
    EXPECT_FALSE(Add(sender, d));
    EXPECT_NE(sender.TakeFailure(), kUp);
    site.Hold(false);
    // Once both have gone the spool starts over and has room again.
    EXPECT_TRUE(AllPosted(sender));
    EXPECT_TRUE(Add(sender, e));
    EXPECT_TRUE(AllPosted(sender));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(site.Stored(), (std::vector<std::string>{a, b, e}));
    EXPECT_EQ(Count(log.Text(), "Couldn't keep audio pieces for the site"), 1u) << log.Text();
}

}  // namespace
