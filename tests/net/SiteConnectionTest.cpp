// The site connection against the real site scripts (PHP built-in server) in
// both URL forms, against scripted replies, and against a real FTP server.
#include "SiteTestSupport.h"

#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>
#include <wx/mstream.h>

namespace fs = std::filesystem;
using namespace sitetest;
using testsupport::FileExists;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

TEST(SiteScriptUrlTest, NamesAndFormsOfScriptUrls)
{
    struct Case {
        const char* version;
        bool combined;
        const char* query;
        const char* url;
    } cases[] = {
        {"2.0.31.0", true, "cmd=rmfile&arg1=nlogs/old.xml", "http://s/r/nscript20310.php?s=nftp&cmd=rmfile&arg1=nlogs/old.xml"},
        {"2.0.31.0", false, "cmd=rmfile&arg1=nlogs/old.xml", "http://s/r/nftp.php?&cmd=rmfile&arg1=nlogs/old.xml"},
        {"2.0.24.0", true, "", "http://s/r/nscript.php?s=nftp"},
        {"", true, "", "http://s/r/nscript.php?s=nftp"},
        {"2.0.31.0", false, "", "http://s/r/nftp.php?"},
    };
    SitePhpExtension = "php";
    for (const auto& c : cases) {
        SiteScriptVersion = c.version;
        CombinedScriptMode = c.combined;
        EXPECT_EQ(c.url, MakeScriptUrl("http://s/r/", "nftp", c.query)) << c.version << " " << c.combined;
    }
    CombinedScriptMode = true;

    SiteConnection c;
    c.SetSiteUrl("http://s/r");
    EXPECT_EQ("http://s/r/", c.GetSiteUrl());
    c.SetScriptLogin("1", "a&b");
    EXPECT_EQ("&id=1&code=a%26b", c.GetAuthQuery());
}

// Private files are asked for with the room's login: a path is private when
// one of its components (before any query) is a folder of personal data.
TEST(SiteScriptUrlTest, PrivatePathsAreKnownByWholeComponents)
{
    const struct {
        const char* path;
        bool isPrivate;
    } cases[] = {
        {"nmeetings/mt3e8/evt/nattendees/1.swf", true}, {"NAttendees/x", true}, {"nlogs", true},
        {"/nregistrations/", true}, {"a/nlogs?x=1", true}, {"", false}, {"nattendeesx/y", false},
        {"xnlogs/y", false}, {"a?x/nlogs", false}, {"nmeetings/mt3e8/evt/nframes/1.swf", false}, {"n/logs", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPrivateSitePath(c.path), c.isPrivate) << c.path;
}

class SiteCommandsTest : public SiteFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { StartSite(GetParam()); }
};

TEST_P(SiteCommandsTest, EveryCommandAgainstTheSiteScripts)
{
    const std::string room = site.Path("room");
    ASSERT_TRUE(connection.ScriptMakeDir("sub/inner", "index.html", "750", false));
    EXPECT_TRUE(FileExists(room + "/sub/inner/index.html"));

    const std::string odd = "q &=#%.txt";
    ASSERT_TRUE(connection.ScriptUploadData("sub/" + odd, "hello", 5, "644", false));
    EXPECT_EQ("hello", ReadBytes(room + "/sub/" + odd));
    WriteBytes(logDir.File("local.bin"), std::string("\0\1\2", 3));
    ASSERT_TRUE(connection.ScriptUploadFile(logDir.File("local.bin"), "sub/local.bin", "", false));
    EXPECT_EQ(std::string("\0\1\2", 3), ReadBytes(room + "/sub/local.bin"));

    int32_t size = -1;
    EXPECT_TRUE(connection.ScriptGetSize("sub/" + odd, size));
    EXPECT_EQ(5, size);
    bool writable = false;
    EXPECT_TRUE(connection.ScriptIsWritable("sub", writable));
    EXPECT_TRUE(writable);

    wxArrayString names;
    ASSERT_TRUE(connection.ScriptListDir(names, "sub", "", 0));
    EXPECT_NE(wxNOT_FOUND, names.Index(wxString::FromUTF8(odd.c_str())));
    EXPECT_NE(wxNOT_FOUND, names.Index("inner/"));
    wxArrayString sized;
    ASSERT_TRUE(connection.ScriptListDir(sized, "sub", "local", 1));
    ASSERT_EQ(1u, sized.size());
    EXPECT_EQ("local.bin 3", sized[0]);

    EXPECT_TRUE(connection.ScriptGet("sub/" + odd, nullptr, false));
    EXPECT_EQ("hello", connection.GetReplyText());
    wxMemoryOutputStream stream;
    EXPECT_TRUE(connection.ScriptGet("sub/local.bin", &stream, false));
    EXPECT_EQ(3, stream.GetLength());
    // A refusal never lands in the stream as if it were the file.
    wxMemoryOutputStream missing;
    EXPECT_FALSE(connection.ScriptGet("sub/none.txt", &missing, false));
    EXPECT_EQ(0, missing.GetLength());

    wxString text;
    EXPECT_TRUE(connection.ReadSiteFile("sub/local.bin", text, false));
    size_t length = 0;
    EXPECT_NE(nullptr, connection.ReadSiteData("sub/local.bin", &length, false));
    EXPECT_EQ(3u, length);

    EXPECT_TRUE(connection.ScriptRename("sub/local.bin", "sub/renamed.bin", false));
    EXPECT_TRUE(FileExists(room + "/sub/renamed.bin"));
    EXPECT_TRUE(connection.RmFile("sub/renamed.bin", false));
    EXPECT_FALSE(FileExists(room + "/sub/renamed.bin"));
    EXPECT_TRUE(connection.RmDir("sub/", false));
    EXPECT_FALSE(fs::exists(room + "/sub"));

    // A new host code replaces the old one.
    EXPECT_TRUE(connection.ScriptSendHost(wxString("nh") + kHostId + ".php", "new code"));
    EXPECT_FALSE(connection.ScriptMakeDir("again", "", "", false));
    connection.SetScriptLogin(kHostId, "new code");
    EXPECT_TRUE(connection.ScriptMakeDir("again", "", "", false));

    // The room's code and the new host code went in the bodies of the
    // changing commands, never into an address the access log keeps.
    std::istringstream log(site.HttpLog());
    int changing = 0;
    for (std::string line; std::getline(log, line);) {
        if (!std::regex_search(line, std::regex("cmd=(mkdir|rename|rmfile|rmdir|sendhost|iswritable)"))) continue;
        ++changing;
        for (const std::string& secret : SecretQueryNames())
            EXPECT_EQ(std::string::npos, line.find(secret + "=")) << line;
    }
    EXPECT_GE(changing, 7) << site.HttpLog();
    EXPECT_EQ(std::string::npos, site.HttpLog().find("new%20code"));
}

TEST_P(SiteCommandsTest, RefusedCommandsFailAndLogNoCredentials)
{
    connection.SetScriptLogin(kHostId, "wrong");
    EXPECT_FALSE(connection.ScriptMakeDir("x", "", "", false));
    EXPECT_FALSE(connection.ScriptUploadData("x.txt", "a", 1, "", false));
    EXPECT_FALSE(fs::exists(site.Path("room/x")));
    const std::string log = LogText();
    EXPECT_NE(std::string::npos, log.find("ERROR: not authorized")) << log;
    EXPECT_EQ(std::string::npos, log.find("wrong")) << log;
    EXPECT_EQ(std::string::npos, log.find("cmd=")) << log;

    connection.SetScriptLogin(kHostId, kHostCode);
    EXPECT_FALSE(connection.ScriptUploadData("evil.php", "<?php", 5, "", false));
    EXPECT_FALSE(connection.ScriptGet("../nh4711.php", nullptr, false));
    EXPECT_FALSE(FileExists(site.Path("room/evil.php")));
}

TEST_P(SiteCommandsTest, RmDirRepeatsWhileTheScriptDeletesInBatches)
{
    const std::string big = site.Path("room/big");
    fs::create_directories(big + "/inner");
    for (int i = 0; i < 1200; ++i) WriteBytes(big + (i % 2 ? "/inner/f" : "/f") + std::to_string(i), "x");
    const size_t mark = site.HttpLog().size();
    int rounds = 0;
    EXPECT_TRUE(connection.RmDir("big", false, [&](int) { return ++rounds > 0; }));
    EXPECT_FALSE(fs::exists(big));
    // The batches: 500 entries first, then each as large as the one before or
    // twice that, never more than the file service takes.
    std::vector<int> batches;
    for (int wait = 0; wait < 3000 && int(batches.size()) < rounds; ++wait) {
        if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        batches.clear();
        const std::string log = site.HttpLog().substr(mark);
        const std::regex rmdir("cmd=rmdir&arg1=big&arg2=([0-9]+)");
        for (auto it = std::sregex_iterator(log.begin(), log.end(), rmdir); it != std::sregex_iterator(); ++it)
            batches.push_back(std::stoi((*it)[1]));
    }
    ASSERT_EQ(int(batches.size()), rounds);
    ASSERT_GE(rounds, 2) << "1,200 entries take more than the first batch";
    EXPECT_EQ(batches[0], SiteConnection::kFirstRmDirBatch);
    for (size_t i = 1; i < batches.size(); ++i) {
        EXPECT_TRUE(batches[i] == batches[i - 1] || batches[i] == 2 * batches[i - 1]) << batches[i];
        EXPECT_LE(batches[i], SiteConnection::kMostRmDirBatch);
    }
    EXPECT_FALSE(connection.RmDir("", false));
    EXPECT_TRUE(fs::exists(site.Path("room")));
}

INSTANTIATE_TEST_SUITE_P(UrlForms, SiteCommandsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Combined" : "Plain";
                         });

// A stand-in file service that answers whatever the test put into reply.txt.
class ScriptedRepliesTest : public SiteFixture {
protected:
    void SetUp() override
    {
        StartSite(false);
        WriteBytes(site.Path("room/nftp.php"), "<?php echo file_get_contents(__DIR__ . '/reply.txt');");
    }
    void Reply(const std::string& text) { WriteBytes(site.Path("room/reply.txt"), text); }
};

TEST_F(ScriptedRepliesTest, RepliesAreJudgedAsTheProgramExpects)
{
    struct Case {
        std::string reply;
        bool sizeOk;
        int32_t size;
        bool writableOk;
        bool writable;
        bool listOk;
        size_t listed;
    } cases[] = {
        {"OK\n1234", true, 1234, true, true, true, 1},
        {"OK\nabc", false, -1, true, true, true, 1},
        {"OK\n12x", false, -1, true, true, true, 1},
        {"OK", false, -1, true, true, true, 0},
        {"OK\nYES", false, -1, true, true, true, 1},
        {"OK\nNO", false, -1, true, false, true, 1},
        {"ERROR: x", false, -1, false, true, false, 0},
        {" OK", false, -1, false, true, false, 0},
        {"ok", false, -1, false, true, false, 0},
        {"", false, -1, false, true, false, 0},
    };
    for (const auto& c : cases) {
        Reply(c.reply);
        int32_t size = -1;
        EXPECT_EQ(c.sizeOk, connection.ScriptGetSize("f", size)) << c.reply;
        EXPECT_EQ(c.size, size) << c.reply;
        bool writable = true;
        EXPECT_EQ(c.writableOk, connection.ScriptIsWritable("f", writable)) << c.reply;
        EXPECT_EQ(c.writable, writable) << c.reply;
        wxArrayString lines;
        EXPECT_EQ(c.listOk, connection.ScriptListDir(lines, "f", "", 2)) << c.reply;
        EXPECT_EQ(c.listed, lines.size()) << c.reply;
        EXPECT_EQ(c.reply.rfind("OK", 0) == 0, connection.ScriptMakeDir("d", "", "", false)) << c.reply;
    }
    Reply("OK\nERROR is only mentioned");
    EXPECT_TRUE(connection.ScriptGet("f", nullptr, false));
    Reply("ERROR: no such file");
    EXPECT_FALSE(connection.ScriptGet("f", nullptr, false));
    Reply("OK\n");
    EXPECT_FALSE(connection.RmDir("nmeetings/mt12/", false));
}

TEST_F(ScriptedRepliesTest, ALoginInTheSiteAddressIsNeverLogged)
{
    wxString address = wxString::FromUTF8(site.Url("room"));
    ASSERT_TRUE(address.StartsWith("http://"));
    address.Replace("http://", "http://web:Site-Pass-3@");
    connection.SetSiteUrl(address);
    Reply("ERROR: refused");
    bool writable = false;
    EXPECT_FALSE(connection.ScriptIsWritable("f", writable));
    EXPECT_FALSE(connection.ScriptMakeDir("d", "", "", false));
    const std::string log = LogText();
    EXPECT_NE(std::string::npos, log.find("returns an invalid response")) << log;
    EXPECT_NE(std::string::npos, log.find("ERROR: refused")) << log;
    for (const char* secret : {"Site-Pass-3", "cmd=", "code="})
        EXPECT_EQ(std::string::npos, log.find(secret)) << log;
}

TEST_F(ScriptedRepliesTest, RmDirGivesUpOnAServerThatNeverFinishes)
{
    WriteBytes(site.Path("room/nftp.php"),
               "<?php $n = (int)@file_get_contents(__DIR__ . '/count.txt') + 1;"
               " file_put_contents(__DIR__ . '/count.txt', $n); echo $n < 3 ? \"OK\\nCONTINUE\" : 'OK';");
    EXPECT_TRUE(connection.RmDir("nmeetings/mt12/", false));
    EXPECT_EQ("3", ReadBytes(site.Path("room/count.txt")));

    Reply("OK\nCONTINUE");
    WriteBytes(site.Path("room/nftp.php"), "<?php echo \"OK\\nCONTINUE\";");
    EXPECT_FALSE(connection.RmDir("forever", false));
}

class SiteFtpTest : public SiteFixture {
protected:
    void SetUp() override { StartSite(true); }
};

TEST_F(SiteFtpTest, FtpOperationsOnTheRealServer)
{
    EXPECT_TRUE(connection.GetFtpUrl("x").empty());
    EXPECT_FALSE(connection.FtpLogin(site.FtpUrl(), site.Settings().ftpUser, "bad", false));
    EXPECT_FALSE(connection.IsFtpLoggedIn());
    ASSERT_TRUE(LoginFtp());
    EXPECT_TRUE(connection.FtpLogin(site.FtpUrl(), site.Settings().ftpUser, site.Settings().ftpPassword, false));
    EXPECT_EQ("/", connection.GetFtpPath(""));
    EXPECT_EQ("/room/a", connection.GetFtpPath("room/a"));

    const std::string odd = "ftp dir/a b#%.txt";
    ASSERT_TRUE(connection.FtpUploadData(odd, "data", 4, false));
    EXPECT_EQ("data", ReadBytes(site.Path(odd)));
    wxArrayString entries;
    ASSERT_TRUE(connection.FtpListDir("ftp dir", entries, true));
    EXPECT_NE(wxNOT_FOUND, entries.Index("a b#%.txt 4"));
    EXPECT_TRUE(connection.FtpMakeDir("made"));
    EXPECT_TRUE(fs::is_directory(site.Path("made")));
    EXPECT_TRUE(connection.FtpChmod(odd, "600"));
    EXPECT_TRUE(connection.FtpRmFile(odd));
    EXPECT_FALSE(FileExists(site.Path(odd)));
    EXPECT_TRUE(connection.FtpRmDir("ftp dir"));
    EXPECT_FALSE(fs::exists(site.Path("ftp dir")));

    EXPECT_TRUE(connection.FtpLogin(wxString(), wxString(), wxString(), false));
    EXPECT_FALSE(connection.IsFtpLoggedIn());
}

}  // namespace
