/*
 * Checks how the base for private folders is picked from the environment, and that
 * EnsurePrivateFolder either leaves a folder with mode 0700 or refuses and gives a reason.
 */
#include "platform/PrivateFolder.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

TEST(PrivateFolder, BaseFollowsTheEnvironment)
{
    EnvGuard env;
    env.Set("XDG_RUNTIME_DIR", "/run/user/1000/");
    EXPECT_EQ(UserRuntimeBase(), "/run/user/1000");
    // The variable just checked is removed before the next is set, so each result can come only
    // from the new one.
    env.Unset("XDG_RUNTIME_DIR");
    env.Set("XDG_CACHE_HOME", "/c");
    EXPECT_EQ(UserRuntimeBase(), "/c");
    env.Unset("XDG_CACHE_HOME");
    env.Set("HOME", "/home/u");
    EXPECT_EQ(UserRuntimeBase(), "/home/u/.cache");
}

TEST(PrivateFolder, CreatedAndTightened)
{
    TempDir dir;
    wxString why;
    std::string path = dir.File("a/b/dravo_tmp");
    // The parents a and b are not made here, so the call has to create the whole chain.
    ASSERT_TRUE(EnsurePrivateFolder(path, &why)) << why;
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // An existing folder with loose permissions is tightened.
    chmod(path.c_str(), 0777);
    ASSERT_TRUE(EnsurePrivateFolder(path, &why));
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST(PrivateFolder, RefusesWhatIsNotOurs)
{
    TempDir dir, target;
    wxString why;
    std::string link = dir.File("link");
    // The link leads to a real folder of the same user, so the refusal is due to the link itself.
    ASSERT_EQ(symlink(target.Path().c_str(), link.c_str()), 0);
    EXPECT_FALSE(EnsurePrivateFolder(link, &why));
    EXPECT_FALSE(why.empty());

    std::string file = dir.File("file");
    WriteBytes(file, "x");
    EXPECT_FALSE(EnsurePrivateFolder(file, &why));

    if (getuid() == 0) {
        std::string foreign = dir.File("foreign");
        mkdir(foreign.c_str(), 0777);
        // The umask cuts the mode given to mkdir, for example to 0755 under 022, and the final
        // check for 0777 would then fail.
        chmod(foreign.c_str(), 0777);
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(EnsurePrivateFolder(foreign, &why));
        EXPECT_EQ(why, "it belongs to another user");
        struct stat st;
        stat(foreign.c_str(), &st);
        EXPECT_EQ(st.st_mode & 0777, 0777u) << "someone else's folder is left alone";
    }
}

}  // namespace
