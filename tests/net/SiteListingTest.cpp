// What Apache with Debian's configuration ("Options Indexes") shows of the
// site's folders, driven with curl: every folder the scripts make carries a
// default page, a room made before is given them when it is renewed, a host's
// own page is never replaced, and nothing answers 500 where the host does not
// allow "Options" in ".htaccess".
#include "ScriptRequest.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// Parameter: what the host allows in ".htaccess".
class SiteListingTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        TestSiteOptions options = ScriptsOnly(WebServer::Apache);
        options.allowOverride = GetParam();
        ASSERT_TRUE(site.Start(options)) << site.Error();
        // The site folder as the host prepared it: his login's host file.
        ASSERT_TRUE(site.WriteHostFile("", "host1", "code1"));
    }
    std::string Call(const std::string& folder, const std::string& query) const
    {
        return Request(site.Url(folder + site.StubName() + "?" + query + "&id=host1&code=code1")).body;
    }
    std::string Version() const
    {
        return "version=" + site.Settings().version + "&ext=php&index=index.html";
    }
    // Every folder below the document root ("" for the root), ending in "/".
    std::vector<std::string> Folders() const
    {
        std::vector<std::string> folders = {""};
        for (const auto& entry : fs::recursive_directory_iterator(site.Root()))
            if (entry.is_directory() && !entry.is_symlink())
                folders.push_back(fs::relative(entry.path(), site.Root()).string() + "/");
        return folders;
    }
    // Each folder asked for by its address: a page or a refusal, never a listing.
    void ExpectNothingListed() const
    {
        for (const std::string& folder : Folders()) {
            const Reply r = Request(site.Url(folder));
            EXPECT_TRUE(r.status == 200 || r.status == 403) << folder << ": " << r.status << "\n" << r.body;
            EXPECT_EQ(r.body.find("Index of"), std::string::npos) << folder << " is listed:\n" << r.body;
        }
    }

    TestSite site;
};

INSTANTIATE_TEST_SUITE_P(Overrides, SiteListingTest, ::testing::Values("All", "AuthConfig FileInfo"),
                         [](const auto& info) { return std::string(info.param[0] == 'A' && info.param[1] == 'l'
                                                                           ? "all" : "without_options"); });

TEST_P(SiteListingTest, EveryFolderTheScriptsMakeHasADefaultPage)
{
    // A room as the program creates it in script mode.
    ASSERT_EQ("OK", Call("", "s=nftp&cmd=mkdir&arg1=room"));
    ASSERT_EQ("OK", Call("", "s=nftp&cmd=sendhost&arg1=room/nhhost1.php&newCode=code1"));
    ASSERT_EQ("OK", Call("", "s=nnewroom&dir=room&" + Version()));
    ASSERT_EQ("OK", Call("room/", "s=nnewmeeting&dir=nmeetings/mt1&" + Version()));
    ASSERT_EQ("OK", Call("room/", std::string("s=nsethost&dir=nmeetings/mt1/&hostId=42&ext=php&keyCode=") +
                                      kTestMeetingKey));
    ASSERT_EQ("OK", Call("room/", "s=nnewmeeting&dir=nmeetings/mt2&" + Version()));
    const std::string meeting = "room/nmeetings/mt1/";
    const std::string key = std::string("&key=") + kTestMeetingKey;
    // The host's first event makes the event folder; a screen piece its frame folder.
    ASSERT_EQ("OK", Request(site.Url(meeting + site.StubName() + "?s=npostevent&evtdir=evt5&type=StartMeeting"
                                                                  "&from=42&id=1" + key),
                            {"--data-binary", ""})
                        .body);
    TempDir dir;
    WriteBytes(dir.File("movie.swf"), "FWS" + std::string(20, 'x'));
    ASSERT_EQ("OK", Request(site.Url(meeting + site.StubName() + "?s=nuploadfile&dir=evt5/nframes&deleteOld=0"
                                                                  "&from=42" + key),
                            {"-Fuserfile=@" + dir.File("movie.swf")})
                        .body);
    // Folders the file service makes, with and without a page named.
    ASSERT_EQ("OK", Call("room/", "s=nftp&cmd=mkdir&arg1=nslides/deck/a&arg2=index.htm"));
    WriteBytes(dir.File("slide.jpg"), "jpeg");
    ASSERT_EQ("OK", Request(site.Url("room/" + site.StubName() + "?s=nftp&cmd=mpost&arg1=nslides/other/b/slide.jpg"
                                                                 "&id=host1&code=code1"),
                            {"-Fuserfile=@" + dir.File("slide.jpg")})
                        .body);
    // The recording copies the event folder beside the meeting.
    ASSERT_EQ("OK", Call("room/", "s=nnewmeeting&dir=nmeetings/mt3&" + Version()));
    ASSERT_TRUE(WriteBytes(site.Path("room/nmeetings/mt3/nmeeting.xml"),
                           "<?xml version=\"1.0\"?><meeting id=\"3\" status=\"recorded\"/>"));
    ASSERT_EQ("OK", Request(site.Url(meeting + site.StubName() + "?s=nsave&evtdir=evt5&from=42&to=mt3" + key)).body);

    for (const char* folder : {"", "room/", "room/nmeetings/", "room/nlogs/", "room/nslides/", "room/nmeetings/mt1/",
                               "room/nmeetings/mt1/evt5/", "room/nmeetings/mt1/evt5/nframes/",
                               "room/nmeetings/mt3/evt5/nframes/", "room/nslides/deck/", "room/nslides/other/b/"})
        EXPECT_TRUE(fs::is_directory(site.Path(folder))) << folder;
    // The page the program named, and no second one beside it.
    EXPECT_TRUE(fs::exists(site.Path("room/nslides/deck/a/index.htm")));
    EXPECT_FALSE(fs::exists(site.Path("room/nslides/deck/a/index.html")));
    ExpectNothingListed();
}

TEST_P(SiteListingTest, RenewingARoomGivesItsOlderFoldersPagesAndKeepsTheHostsOwn)
{
    // A room made before default pages: meeting, event and frame folders bare.
    ASSERT_TRUE(site.MakeRoomFolder("room", "host1", "code1"));
    for (const char* folder : {"room/nmeetings/mt7/evt9/nframes", "room/nlogs", "room/nslides/deck"})
        fs::create_directories(site.Path(folder));
    ASSERT_TRUE(WriteBytes(site.Path("room/nmeetings/mt7/evt9/nframes/0001k.swf"), "FWS"));
    // The host's own site page in the site folder.
    ASSERT_TRUE(WriteBytes(site.Path("index.php"), "<?php echo 'my own site';"));
    ASSERT_EQ("OK", Call("", "s=nnewroom&dir=room&" + Version()));
    EXPECT_EQ("my own site", Request(site.Url("")).body);
    EXPECT_FALSE(fs::exists(site.Path("index.html")));
    ExpectNothingListed();
}

// Pages a host may have that Debian's Apache does not answer a folder's
// address with: a site folder with the host's own default.html, and a room
// whose settings name default.htm as the page of the folders the program
// makes. Each such folder gets an empty index.html beside its page, and the
// password meeting's event folder is not listed.
TEST_P(SiteListingTest, FoldersWhosePageApacheDoesNotServeAreNotListed)
{
    ASSERT_TRUE(WriteBytes(site.Path("default.html"), "<p>my own site</p>"));
    ASSERT_EQ("OK", Call("", "s=nftp&cmd=mkdir&arg1=room&arg2=default.htm"));
    ASSERT_EQ("OK", Call("", "s=nftp&cmd=sendhost&arg1=room/nhhost1.php&newCode=code1"));
    const std::string page = "version=" + site.Settings().version + "&ext=php&index=default.htm";
    ASSERT_EQ("OK", Call("", "s=nnewroom&dir=room&" + page));
    ASSERT_EQ("OK", Call("room/", "s=nnewmeeting&dir=nmeetings/mt1&" + page));
    fs::create_directories(site.Path("room/nmeetings/mt1/evt_0123456789abcdef0123456789abcdef"));
    ASSERT_EQ("OK", Call("", "s=nnewroom&dir=room&" + page));
    for (const char* folder : {"", "room/", "room/nmeetings/", "room/nmeetings/mt1/"})
        EXPECT_TRUE(fs::exists(site.Path(std::string(folder) + "index.html"))) << folder;
    EXPECT_TRUE(fs::exists(site.Path("room/nmeetings/mt1/default.htm")));
    EXPECT_EQ("<p>my own site</p>", ReadBytes(site.Path("default.html")));
    ExpectNothingListed();
}

}  // namespace
