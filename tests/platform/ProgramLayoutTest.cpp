// Where the program finds its files: beside the binaries in the build folder,
// in the tree's folders when installed, whatever the working folder is.
#include "platform/ProgramLayout.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testsupport;
namespace fs = std::filesystem;

TEST(ProgramLayoutTest, BuildAndInstalledLayouts)
{
    TempDir root;
    const std::string prefix = root.File("usr");
    for (const char* folder : {"usr/bin", "usr/libexec/quorvex", "usr/share/quorvex/res", "build/bin/res",
                               "half/bin", "half/share/quorvex"})
        fs::create_directories(root.File(folder));

    for (const std::string& from : {prefix + "/bin", prefix + "/libexec/quorvex"}) {
        SCOPED_TRACE(from);
        const ProgramLayout installed = ProgramLayout::Around(from);
        EXPECT_TRUE(installed.installed);
        EXPECT_EQ(installed.programs, prefix + "/bin");
        EXPECT_EQ(installed.helpers, prefix + "/libexec/quorvex");
        EXPECT_EQ(installed.data, prefix + "/share/quorvex");
        EXPECT_EQ(installed.locale, prefix + "/share/locale");
        EXPECT_EQ(installed.manual, prefix + "/share/doc/quorvex");
    }
    // A build folder (also named bin), and a tree without the program's data.
    for (const std::string& from : {root.File("build/bin"), root.File("half/bin")}) {
        SCOPED_TRACE(from);
        const ProgramLayout beside = ProgramLayout::Around(from);
        EXPECT_FALSE(beside.installed);
        EXPECT_EQ(beside.programs, from);
        EXPECT_EQ(beside.helpers, from);
        EXPECT_EQ(beside.data, from);
        EXPECT_EQ(beside.locale, from + "/locale");
        EXPECT_EQ(beside.manual, from + "/doc");
    }
}
