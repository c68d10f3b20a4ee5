#include "platform/VersionInfo.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(VersionInfo, BuiltInRecord)
{
    VersionInfo info = BuiltInVersionInfo();
    EXPECT_EQ(info.CompanyName, "Olvessa");
    EXPECT_EQ(info.InternalName, "dravo");
    EXPECT_EQ(info.ProductName, "Dravo");
    EXPECT_EQ(info.FileVersion, "2, 0, 31, 0");
}

TEST(VersionInfo, OnlyOurProgramsHaveOne)
{
    testsupport::TempDir dir;
    testsupport::WriteBytes(dir.File("quorvex"), "");
    // The running program answers under any name or link: a packaging name,
    // a link to it. A copy of it is not the running program.
    const std::string running = RunningProgramPath().utf8_string();
    ASSERT_FALSE(running.empty());
    ASSERT_EQ(symlink(running.c_str(), dir.File("dravo").c_str()), 0);
    testsupport::WriteBytes(dir.File("copy"), testsupport::ReadBytes(running));
    struct Case {
        std::string path;
        bool ok;
    } cases[] = {
        {"quorvex", true},
        {"/proc/self/exe", true},
        {running, true},
        {dir.File("dravo"), true},
        {dir.File("copy"), false},
        {dir.File("quorvex"), true},
        {dir.File("slidovar"), false},  // named like ours but not there
        {"/bin/sh", false},
        {"", false},
    };
    for (const auto& c : cases) {
        VersionInfo info;
        EXPECT_EQ(ReadExecutableVersion(c.path, info), c.ok) << c.path;
    }
}

}  // namespace
