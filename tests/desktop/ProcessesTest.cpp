/*
 * Checks how running processes are named and counted. The fixture copies the sleep program to a
 * file with the test's process id in its name, so a count by that name sees only the children
 * started here. The last test asks about the test program itself and about ids that name no
 * process.
 */
#include "DesktopEnvironment.h"

#include "util/Processes.h"

#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace testsupport;
using namespace desktoptest;

namespace {

// A private copy of sleep under a name no other process has.
class SleeperCopies : public ::testing::Test {
protected:
    void SetUp() override
    {
        name_ = "qv sleep;$(x)&" + std::to_string(getpid());
        path_ = dir_.File(name_);
        ASSERT_TRUE(WriteBytes(path_, ReadBytes(SleepBinary())));
        chmod(path_.c_str(), 0755);
    }
    static std::string SleepBinary() { return FileExists("/bin/sleep") ? "/bin/sleep" : "/usr/bin/sleep"; }
    long Start()
    {
        children_.push_back(std::make_unique<ChildProcess>());
        EXPECT_TRUE(children_.back()->Start({path_, "60"}));
        long pid = children_.back()->Pid();
        // A new child carries its parent's name until it has loaded its own program; counting
        // before that would come out short.
        WaitFor([&] { return GetProcessName(pid) == wxString::FromUTF8(name_.c_str()); });
        return pid;
    }

    TempDir dir_;
    std::string name_;
    std::string path_;
    std::vector<std::unique_ptr<ChildProcess>> children_;
};

TEST_F(SleeperCopies, CountsRunningCopiesByExactName)
{
    long first = Start();
    Start();
    Start();
    wxString name = wxString::FromUTF8(name_.c_str());
    EXPECT_EQ(GetProcessName(first), name);
    // 0 and -1 count all processes of the name; a process id limits the count to that one, so the
    // result is 1 or 0.
    EXPECT_EQ(CountProcesses(name, 0), 3);
    EXPECT_EQ(CountProcesses(name, -1), 3);
    EXPECT_EQ(CountProcesses(name, first), 1);
    EXPECT_EQ(CountProcesses(name, getpid()), 0);
    EXPECT_EQ(CountProcesses(name.Upper(), 0), 0);
    EXPECT_EQ(CountProcesses(name + "x", 0), 0);
    EXPECT_EQ(CountProcesses(name.Left(name.length() - 1), 0), 0);

    children_[0]->Stop();
    EXPECT_EQ(CountProcesses(name, 0), 2);
    EXPECT_EQ(CountProcesses(name, first), 0);
}

TEST(ProcessNames, OwnProcessAndImpossibleIds)
{
    EXPECT_EQ(GetProcessName(getpid()), "desktop_tests");
    EXPECT_GE(CountProcesses("desktop_tests", getpid()), 1);
    // The last id does not fit in 32 bits; cut down to them it would become -1.
    for (long pid : {0L, -5L, 0x7FFFFFF0L, 0x1FFFFFFFFL})
        EXPECT_EQ(GetProcessName(pid), "<unknown>") << pid;
}

}  // namespace
