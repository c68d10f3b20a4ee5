// Copying recordings off the site and back, against a test site running the
// real site scripts: the counting walker, and the viewer placeholder shipped
// beside the program as real SWF readers see it.
#include "meeting/SizeCountWalker.h"
#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "support/TestMeetingRoom.h"
#include "support/TestMeetingSite.h"
#include "support/TestSite.h"
#include "support/WxGuiTest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

auto* const gui = AddWxGuiEnvironment();

const char kRoom[] = "room";
const char kRoomId[] = "host1";
const char kRoomCode[] = "code-1";

class RecordingSiteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UrlTransfer::GlobalInit("quorvex-test"); }
    static void TearDownTestSuite() { UrlTransfer::GlobalCleanup(); }

    void SetUp() override { ASSERT_TRUE(ServeMeetingRoom(site, room, kRoom, kRoomId, kRoomCode)); }

    // Writes a file below the room folder, making its folders.
    void PutFile(const std::string& relative, const std::string& bytes)
    {
        const fs::path path = site.Path(std::string(kRoom) + "/" + relative);
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(WriteBytes(path.string(), bytes));
    }

    TestSite site;
    TestMeetingRoom room;
};

TEST_F(RecordingSiteTest, CountWalkerCountsFilesAndOnRequestFolders)
{
    for (const char* file : {"nmeetings/mt1/nmeeting.xml", "nmeetings/mt1/index.html", "nmeetings/mt1/evt77/a.swf",
                             "nmeetings/mt1/evt77/b.swf", "nmeetings/mt1/evt77/naudio/p1.mp3",
                             "nmeetings/mt2/other.txt"})
        PutFile(file, "x");
    fs::create_directories(site.Path(std::string(kRoom) + "/nmeetings/mt1/empty"));

    const struct {
        bool countFolders;
        int expected;
    } cases[] = {
        {false, 5},  // files only: the other meeting's file is outside
        {true, 8},   // and evt77/, evt77/naudio/, empty/
    };
    for (const auto& c : cases) {
        SizeCountWalker walker(c.countFolders);
        EXPECT_TRUE(walker.WalkScriptFolder(room.site, "nmeetings/mt1/", true));
        EXPECT_EQ(walker.GetCount(), c.expected) << "count folders " << c.countFolders;
    }

    SizeCountWalker missing(false);
    EXPECT_FALSE(missing.WalkScriptFolder(room.site, "nmeetings/none/", true));
    EXPECT_EQ(missing.GetCount(), 0);
}

// The movie deployment and export take from the program's folder.
TEST(ViewerPlaceholderTest, IsAValidMovieOfSomeTensOfKilobytes)
{
    const std::string path = RuntimeDir() + "/dravo.swf";
    const std::string bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 20000u) << path;
    EXPECT_LT(bytes.size(), 100000u);
    ASSERT_EQ(bytes.substr(0, 3), "FWS");
    const uint32_t length = uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8 | uint8_t(bytes[6]) << 16 |
                            uint32_t(uint8_t(bytes[7])) << 24;
    EXPECT_EQ(length, bytes.size());

    // swfparser walks every tag to the end.
    std::string listing;
    ASSERT_EQ(RunCommand({"swfparser", "-e", path}, &listing), 0) << listing.substr(0, 2000);
    for (const char* tag : {"DefineBitsLossless", "DefineShape", "PlaceObject2", "ShowFrame"})
        EXPECT_NE(listing.find(tag), std::string::npos) << tag;
    EXPECT_NE(listing.find("BitmapId: 1"), std::string::npos);

    // ffmpeg decodes the bitmap: a light picture with dark writing on it.
    TempDir dir;
    const std::string raw = dir.File("frame.gray");
    std::string messages;
    ASSERT_EQ(RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path, "-frames:v", "1", "-f", "rawvideo",
                          "-pix_fmt", "gray", raw},
                         &messages),
              0)
        << messages;
    const std::string pixels = ReadBytes(raw);
    ASSERT_EQ(pixels.size(), 480u * 96u);
    size_t dark = 0;
    for (char p : pixels) dark += uint8_t(p) < 128;
    EXPECT_GT(dark, pixels.size() / 50);
    EXPECT_LT(dark, pixels.size() / 2);
}

}  // namespace
