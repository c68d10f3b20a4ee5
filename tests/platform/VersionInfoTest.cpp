#include "platform/VersionInfo.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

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
    struct Case {
        std::string path;
        bool ok;
    } cases[] = {
        {"quorvex", true},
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
