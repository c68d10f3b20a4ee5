// The process list: a child's parent, descent through a shell that starts a
// program of its own, and a child's environment.
#include "platform/ProcessList.h"
#include "support/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(ProcessListTest, AGrandchildDescendsFromTheProcessAndNotTheOtherWay)
{
    testsupport::ChildProcess shell;
    // The shell forks the sleep instead of replacing itself by it.
    ASSERT_TRUE(shell.Start({"sh", "-c", "sleep 30; true"}));
    int grandchild = 0;
    for (int i = 0; i < 200 && grandchild == 0; ++i) {
        for (int pid : ProcessList::Ids())
            if (ProcessList::ParentId(pid) == shell.Pid())
                grandchild = pid;
        if (grandchild == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(grandchild, 0);
    EXPECT_EQ(ProcessList::ParentId(shell.Pid()), getpid());
    EXPECT_TRUE(ProcessList::IsDescendant(grandchild, getpid()));
    EXPECT_TRUE(ProcessList::IsDescendant(grandchild, shell.Pid()));
    EXPECT_TRUE(ProcessList::IsDescendant(shell.Pid(), shell.Pid()));
    EXPECT_FALSE(ProcessList::IsDescendant(getpid(), shell.Pid()));
    EXPECT_FALSE(ProcessList::IsDescendant(grandchild, 0));
    shell.Stop();
    EXPECT_EQ(ProcessList::ParentId(-1), 0);
}

TEST(ProcessListTest, AVariableOfTheEnvironmentAProcessStartedWith)
{
    testsupport::ChildProcess child;
    ASSERT_TRUE(child.Start({"sleep", "30"}, {}, {"QV_MARK=a=b c", "QV_EMPTY="}));
    // Until the child has started the program, it shows our environment.
    std::string value;
    for (int i = 0; i < 600 && !ProcessList::EnvironmentValue(child.Pid(), "QV_MARK", value); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(value, "a=b c");
    EXPECT_TRUE(ProcessList::EnvironmentValue(child.Pid(), "QV_EMPTY", value));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(ProcessList::EnvironmentValue(child.Pid(), "QV_MAR", value));
    child.Stop();
    EXPECT_FALSE(ProcessList::EnvironmentValue(child.Pid(), "QV_MARK", value));
    EXPECT_FALSE(ProcessList::EnvironmentValue(-1, "PATH", value));
}

}  // namespace
