// Waiting for a started program's end with the windows painted meanwhile:
// the wait ends with the program, or when its time runs out, and nothing
// queued runs inside it.
#include "DesktopEnvironment.h"

#include "util/ProcessWatch.h"
#include "util/Shell.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/utils.h>

using namespace desktoptest;

namespace {

long Start(std::initializer_list<wxString> args)
{
    wxArrayString command;
    for (const wxString& arg : args)
        command.push_back(arg);
    return RunProgram(command, 0);
}

TEST(ProcessWatchTest, TheWaitEndsWithTheProgram)
{
    // A program that ends by itself.
    const long quick = Start({"sh", "-c", "exit 3"});
    ASSERT_GT(quick, 0);
    ProcessWatch quickWatch(quick);
    EXPECT_TRUE(quickWatch.WaitForEnd(60000));
    EXPECT_FALSE(quickWatch.Running());

    // One that runs until it is ended: the time given runs out first.
    const long sleeper = Start({"sleep", "600"});
    ASSERT_GT(sleeper, 0);
    ProcessWatch watch(sleeper);
    EXPECT_TRUE(watch.Running());
    EXPECT_FALSE(watch.WaitForEnd(50));
    EXPECT_TRUE(watch.Running());
    KillProcess(sleeper, wxSIGTERM);
    EXPECT_TRUE(watch.WaitForEnd(60000));
    EXPECT_FALSE(watch.Running());
    EXPECT_TRUE(WaitFor([&] { return ProcessEnded(sleeper); }));

    // Nothing started: nothing to wait for.
    ProcessWatch none(0);
    EXPECT_FALSE(none.Running());
    EXPECT_TRUE(none.WaitForEnd(60000));
}

// A call queued before the wait (a forwarded command, a thread's report) runs
// after it, not in the middle of the work that waits.
TEST(ProcessWatchTest, NothingQueuedRunsInsideTheWait)
{
    bool ran = false;
    wxTheApp->CallAfter([&ran] { ran = true; });
    const long quick = Start({"sh", "-c", "exit 0"});
    ASSERT_GT(quick, 0);
    ProcessWatch watch(quick);
    EXPECT_TRUE(watch.WaitForEnd(60000));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(WaitFor([&] { return ran; }));
}

}  // namespace
