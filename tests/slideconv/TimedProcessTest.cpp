// Outside programs run within their time limit and leave nothing running.
#include "slideconv/TimedProcess.h"

#include "ProcessCheck.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace slideconv;
using namespace std::chrono;

namespace {

TEST(TimedProcess, KillsTheWholeGroupOnTimeOutAndAfterTheLeaderEnds)
{
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        std::string script;  // starts a helper that writes its pid, then behaves
        bool ok;
    } cases[] = {
        // Runs past the limit: leader and helper are killed.
        {"hangs", "sleep 1000 & echo $! > \"$1\"; wait", false},
        // Ends in time but leaves a helper behind: the helper is killed too.
        {"leaves a helper", "sleep 1000 & echo $! > \"$1\"; exit 0", true},
        {"fails", "sleep 1000 & echo $! > \"$1\"; exit 3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string pidFile = dir.File(std::string(c.name) + ".pid");
        auto start = steady_clock::now();
        EXPECT_EQ(RunTimed({{"/bin/sh", "-c", c.script, "sh", pidFile}}, milliseconds(1500)), c.ok);
        EXPECT_LT(steady_clock::now() - start, seconds(10));
        pid_t helper = ReadPidFile(pidFile);
        ASSERT_GT(helper, 0);
        EXPECT_TRUE(ProcessGone(helper));
    }
}

TEST(TimedProcess, RunsCommandsSideBySideAndReportsAnyFailure)
{
    auto start = steady_clock::now();
    EXPECT_TRUE(RunTimed({{"sleep", "1"}, {"sleep", "1"}, {"true"}}, seconds(30)));
    EXPECT_LT(steady_clock::now() - start, milliseconds(1900));
    EXPECT_FALSE(RunTimed({{"true"}, {"false"}}, seconds(30)));
    EXPECT_FALSE(RunTimed({{"no-such-program-for-slidovar"}}, seconds(30)));
    EXPECT_FALSE(RunTimed({{}}, seconds(30)));
}

}  // namespace
