/*
 * Exercises SettingsStore on a user file and a system file inside a temporary folder. Most cases
 * write through one store and read through a freshly opened one, so a value counts only if it
 * passed through the file. Others look at the raw bytes or the permission bits, which the store's
 * own readers would not reveal. The last case opens no store and checks only the standard paths
 * worked out from the environment.
 */
#include "platform/SettingsStore.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace testsupport;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<SettingsStore> Open()
    {
        return std::make_unique<SettingsStore>("dravo", "Olvessa", local_, global_);
    }
    TempDir dir_;
    // Both paths are built from dir_, which must stay declared before them because members are
    // initialised in order of declaration.
    std::string local_ = dir_.Path() + "/config/Olvessa/dravo.conf";
    std::string global_ = dir_.Path() + "/etc/dravo.conf";
};

TEST_F(SettingsStoreTest, WritesAreOnDiskAtOnceAndPrivate)
{
    auto store = Open();
    ASSERT_TRUE(store->Write("/Options/Host", "example.org"));
    ASSERT_TRUE(store->Write("/Options/Port", 8080L));
    // Without closing the first store, a second one sees the values.
    auto other = Open();
    EXPECT_EQ(other->Read("/Options/Host", ""), "example.org");
    EXPECT_EQ(other->ReadLong("/Options/Port", 0), 8080);
    struct stat st;
    ASSERT_EQ(stat(local_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The case never makes this folder itself: the store creates it on writing, closed to other
    // users.
    ASSERT_EQ(stat((dir_.Path() + "/config/Olvessa").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(SettingsStoreTest, DeletionsReachTheFile)
{
    {
        // The block closes this store first, so the deletions below act on values loaded from
        // disk.
        auto store = Open();
        store->Write("Language", "de");
        store->Write("/FtpProfiles/a/Pass1", 5L);
    }
    auto store = Open();
    ASSERT_TRUE(store->DeleteEntry("Language"));
    ASSERT_TRUE(store->DeleteGroup("/FtpProfiles"));
    auto other = Open();
    EXPECT_FALSE(other->HasEntry("Language"));
    EXPECT_FALSE(other->HasGroup("/FtpProfiles"));
    // Searches the raw text, since a leftover key could stay in the file even when the group reads
    // as gone.
    EXPECT_EQ(ReadBytes(local_).find("Pass1"), std::string::npos);
}

TEST_F(SettingsStoreTest, SystemFileIsAReadOnlyFallback)
{
    mkdir((dir_.Path() + "/etc").c_str(), 0755);
    // Keys above the first section header are read without a group; those under [Options] are read
    // as /Options/name.
    WriteBytes(global_, "AppPath=/opt/dravo/quorvex\n[Options]\nProxyType=1\n");
    auto store = Open();
    EXPECT_EQ(store->Read("AppPath", ""), "/opt/dravo/quorvex");
    EXPECT_EQ(store->ReadLong("/Options/ProxyType", 0), 1);
    store->Write("/Options/ProxyType", 2L);
    // The user's 2 now hides the system file's 1, while the system file stays the same byte for
    // byte.
    EXPECT_EQ(Open()->ReadLong("/Options/ProxyType", 0), 2);
    EXPECT_EQ(ReadBytes(global_), "AppPath=/opt/dravo/quorvex\n[Options]\nProxyType=1\n");
}

TEST_F(SettingsStoreTest, ValuesAreNotExpanded)
{
    Open()->Write("/Options/Password", "pa$HOME%PATH%${USER}");
    EXPECT_EQ(Open()->Read("/Options/Password", ""), "pa$HOME%PATH%${USER}");
}

TEST_F(SettingsStoreTest, RecordedDefaultsAreWrittenBack)
{
    auto store = Open();
    store->SetRecordDefaults(true);
    EXPECT_EQ(store->Read("/MainFrame/UserID", "u123"), "u123");
    // The empty default here shows that u123 was stored by the earlier Read, not merely returned
    // by it.
    EXPECT_EQ(Open()->Read("/MainFrame/UserID", ""), "u123");
}

TEST_F(SettingsStoreTest, IntegersAreThirtyTwoBit)
{
    auto store = Open();
    store->Write("Negative", -123456789L);
    // 33 one bits: only the low 32 are kept, and all ones read as a signed number give -1.
    store->Write("Big", 0x1FFFFFFFFL);
    auto other = Open();
    EXPECT_EQ(other->ReadLong("Negative", 0), -123456789);
    EXPECT_EQ(other->ReadLong("Big", 0), -1);
}

TEST_F(SettingsStoreTest, StandardPlaces)
{
    EnvGuard env;
    env.Set("XDG_CONFIG_HOME", "/home/u/.cfg");
    EXPECT_EQ(SettingsStore::UserFilePath("dravo", "Olvessa"), "/home/u/.cfg/Olvessa/dravo.conf");
    EXPECT_EQ(SettingsStore::SystemFilePath("dravo", "Olvessa"), "/etc/xdg/Olvessa/dravo.conf");
    // A relative path is ignored, and the result falls back to .config below HOME.
    env.Set("XDG_CONFIG_HOME", "relative");
    env.Set("HOME", "/home/u");
    EXPECT_EQ(SettingsStore::UserFilePath("dravo", "Olvessa"), "/home/u/.config/Olvessa/dravo.conf");
}

}  // namespace
