/*
 * Follows a site profile through its two stores: FtpProfile saves to and loads from a group of the
 * settings, while FtpInfoFile saves and loads a file with one ftpinfo element. The longest test
 * chains both, from one settings store through a file into a second store, and compares the ends.
 * The others pin down the exact file text, the defaults for absent attributes, the refusals, and
 * the profile's own rules on access mode and completeness. In both stores the password must appear
 * in its obscured form only.
 */
#include "net/FtpInfoFile.h"
#include "net/FtpProfile.h"
#include "net/PasswordObscuring.h"

#include "SettingsFixture.h"

#include <gtest/gtest.h>
#include <cstdlib>

using namespace testsupport;

namespace {

// The values differ from the defaults seen in the tests below (passive true, "php", "index.html",
// no permission), so a field lost on the way cannot pass by falling back to its default.
FtpProfile SampleProfile()
{
    FtpProfile p("Sales & <Marketing>");
    p.server = "ftp.example.org";
    p.user = "host@example.org";
    // Holds the XML special characters, both kinds of quote and a two-byte UTF-8 letter, so
    // escaping and character encoding are both put to the test.
    p.password = "p&<ss>'\"w\xc3\xb6rd";
    p.folderPath = "/www/rooms";
    p.folderUrl = "http://example.org/rooms/?a=1&b=2";
    p.passive = false;
    p.phpExtension = "php5";
    p.defaultPage = "start.htm";
    p.permission = "755";
    return p;
}

// Leaves out name and id, which the callers compare themselves.
void ExpectSameSite(const FtpProfile& a, const FtpProfile& b)
{
    EXPECT_EQ(a.server, b.server);
    EXPECT_EQ(a.user, b.user);
    EXPECT_EQ(a.password, b.password);
    EXPECT_EQ(a.folderPath, b.folderPath);
    EXPECT_EQ(a.folderUrl, b.folderUrl);
    EXPECT_EQ(a.passive, b.passive);
    EXPECT_EQ(a.phpExtension, b.phpExtension);
    EXPECT_EQ(a.defaultPage, b.defaultPage);
    EXPECT_EQ(a.permission, b.permission);
}

// Saves the profile into a group of the settings, then reads it back as the
// next run of the program would.
FtpProfile SaveAndReload(const FtpProfile& profile, TempSettings& settings, const wxString& group)
{
    settings.Store().SetPath(group);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns one.
    EXPECT_TRUE(profile.Save(&settings.Store()));
    auto store = settings.Reopen();
    // The reopened store is another object, so the group has to be chosen again before loading.
    store->SetPath(group);
    // Built with an empty name, so that the name checked later can only come from the store.
    FtpProfile reread("");
    reread.Load(store.get());
    return reread;
}

class ProfileTest : public ::testing::Test {
protected:
    // Loads a profile file of the given text into a fresh FtpInfoFile.
    bool LoadText(const std::string& text, FtpInfoFile& file)
    {
        // Writes to the path the object was built with, so Load reads exactly this text.
        WriteBytes(file.GetPath().ToStdString(), text);
        return file.Load();
    }
    // Must stay declared before nfi_: members are initialised in this order, and nfi_ takes its
    // path from dir_.
    TempDir dir_;
    std::string nfi_ = dir_.File("site.nfi");
};

}  // namespace

// Saved in one settings store, exported to a profile file, imported on another
// computer and saved in its store: the same profile, with no plain password.
TEST_F(ProfileTest, ExportImportThroughFileAndSettings)
{
    TempSettings here;
    const FtpProfile original = SampleProfile();
    const FtpProfile loaded = SaveAndReload(original, here, "/FtpProfiles/Profile00");
    EXPECT_EQ(loaded.name, original.name);

    FtpInfoFile exported(nfi_);
    exported.SetFromProfile(loaded);
    ASSERT_TRUE(exported.Save());
    const std::string text = ReadBytes(nfi_);
    // Looks for the start of the password as XML would escape it; the next check looks for its
    // end, which needs no escaping.
    EXPECT_EQ(text.find("p&amp;&lt;ss"), std::string::npos) << text;
    EXPECT_EQ(text.find("w\xc3\xb6rd"), std::string::npos) << text;
    // The obscured attribute does not match here, because its name, passworde, has one more letter
    // before the equals sign.
    EXPECT_EQ(text.find(" password="), std::string::npos) << text;

    TempSettings there;
    FtpInfoFile imported(nfi_);
    ASSERT_TRUE(imported.Load());
    FtpProfile received(imported.name);
    received.SetFromFtpInfo(imported);
    const FtpProfile reread = SaveAndReload(received, there, "/FtpProfiles/Profile07");

    EXPECT_EQ(reread.name, original.name);
    // Compared with the received profile and not with the original: the import built a new object,
    // and its id is the one that has to survive the store.
    EXPECT_EQ(reread.id, received.id);
    ExpectSameSite(reread, original);
    EXPECT_EQ(ReadBytes(there.FilePath()).find("w\xc3\xb6rd"), std::string::npos);
}

TEST_F(ProfileTest, FileHoldsEscapedAttributesInOrder)
{
    FtpProfile p("A & B");
    p.server = "nftp";
    p.user = "u<1>";
    p.password = "pw";
    p.folderUrl = "http://h/x";
    FtpInfoFile file(nfi_);
    file.SetFromProfile(p);
    ASSERT_TRUE(file.Save());
    wxString obscured;
    // The expected text is built with a second call, so this test relies on EncodePassword giving
    // the same result for the same password.
    ASSERT_TRUE(EncodePassword("pw", obscured));
    EXPECT_EQ(ReadBytes(nfi_), "<ftpinfo profile=\"A &amp; B\" server=\"nftp\" login=\"u&lt;1&gt;\" passworde=\"" +
                                   obscured.ToStdString() +
                                   "\" ftpdir=\"\" ftpurl=\"http://h/x\" usepasv=\"true\" phpext=\"php\" "
                                   "defpage=\"index.html\" permission=\"\"/>\n");
}

TEST_F(ProfileTest, ReadingAttributes)
{
    wxString hex;
    ASSERT_TRUE(EncodePassword("hidden", hex));
    const std::string obscured = hex.ToStdString();
    // The rows set out the rules: a missing usepasv means passive, an empty one does not; a plain
    // password wins over an obscured one; and the ftpinfo element is found at any of the depths
    // tried.
    struct Case {
        std::string text;
        bool passive;
        const char* password;
        const char* name;
    } cases[] = {
        {"<ftpinfo profile='P'/>", true, "", "P"},
        {"<ftpinfo usepasv='true'/>", true, "", ""},
        {"<ftpinfo usepasv='1'/>", true, "", ""},
        {"<ftpinfo usepasv='Yes'/>", true, "", ""},
        {"<ftpinfo usepasv='t'/>", true, "", ""},
        {"<ftpinfo usepasv='false'/>", false, "", ""},
        {"<ftpinfo usepasv='no'/>", false, "", ""},
        {"<ftpinfo usepasv='0'/>", false, "", ""},
        {"<ftpinfo usepasv=''/>", false, "", ""},
        {"<ftpinfo passworde='" + obscured + "'/>", true, "hidden", ""},
        {"<ftpinfo password='plain &amp; simple' passworde='" + obscured + "'/>", true, "plain & simple", ""},
        {"<?xml version='1.0'?><outer><inner profile='x'/><inner><ftpinfo profile='deep'/></inner></outer>", true,
         "", "deep"},
    };
    for (const Case& c : cases) {
        // A new object for each row, so that no value of the row before can linger.
        FtpInfoFile file(nfi_);
        ASSERT_TRUE(LoadText(c.text, file)) << c.text;
        EXPECT_EQ(file.passive, c.passive) << c.text;
        EXPECT_EQ(file.password, c.password) << c.text;
        EXPECT_EQ(file.name, c.name) << c.text;
        // No row gives phpext or defpage, so both must come out as the defaults.
        EXPECT_EQ(file.phpExtension, "php") << c.text;
        EXPECT_EQ(file.defaultPage, "index.html") << c.text;
    }
}

TEST_F(ProfileTest, FileWithoutProfileIsRefused)
{
    testsupport::ProgramLogFile log;
    FtpInfoFile file(nfi_);
    EXPECT_FALSE(LoadText("<dravoInit vendor='x'/>", file));
    EXPECT_NE(log.Text().find("Invalid init file"), std::string::npos);
    EXPECT_FALSE(FtpInfoFile(dir_.File("missing.nfi")).Load());
}

// A password that cannot be obscured is never written, and an existing file
// stays as it was.
TEST_F(ProfileTest, UnstorablePasswordLeavesOldFile)
{
    testsupport::ErrorCapture errors;
    FtpProfile p = SampleProfile();
    FtpInfoFile file(nfi_);
    file.SetFromProfile(p);
    ASSERT_TRUE(file.Save());
    // A Save that emptied the file before it found the password unfit would change this content.
    const std::string before = ReadBytes(nfi_);

    file.password = std::string(128, 'p');  // one byte past what the store holds
    EXPECT_FALSE(file.Save());
    EXPECT_EQ(ReadBytes(nfi_), before);
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_TRUE(errors.errors[0].StartsWith("Couldn't store the password in file"));
}

// An empty server or exactly "nftp" means no FTP, and then no folder path is needed; "NFTP" in
// capitals is taken as the name of an FTP server.
TEST(FtpProfile, AccessModeAndCompleteness)
{
    struct Case {
        const char* server;
        const char* folderPath;
        const char* password;
        bool ftp;
        bool incomplete;
    } cases[] = {
        {"", "", "pw", false, false},
        {"nftp", "", "pw", false, false},
        {"nftp", "", "", false, true},
        {"ftp.example.org", "/www", "pw", true, false},
        {"ftp.example.org", "", "pw", true, true},
        {"NFTP", "/www", "pw", true, false},
    };
    for (const Case& c : cases) {
        FtpProfile p("p");
        p.server = c.server;
        p.folderPath = c.folderPath;
        p.password = c.password;
        // Filled in for each row, so that only server, folder path and password can make it
        // incomplete.
        p.user = "u";
        p.folderUrl = "http://h/";
        EXPECT_EQ(p.IsFtp(), c.ftp) << c.server;
        EXPECT_EQ(p.IsIncomplete(), c.incomplete) << c.server << " " << c.folderPath;
    }
    FtpProfile noUrl("p");
    noUrl.user = "u";
    noUrl.password = "pw";
    EXPECT_TRUE(noUrl.IsIncomplete());
}

TEST(FtpProfile, SettingsKeysAndMissingValues)
{
    TempSettings settings;
    SettingsStore& store = settings.Store();
    store.SetPath("/FtpProfiles/Profile10");
    store.Write("ProfileName", "Old site");
    store.Write("Server", "ftp.old.example");
    // The key of the default page is itself called "index.html"; renaming it would lose the value
    // in settings already stored.
    store.Write("index.html", "home.php");
    store.Write("ProfileID", -5L);

    FtpProfile p("before");
    // The store has no password entry yet, so Load must leave this one alone.
    p.password = "kept";
    p.Load(&store);
    EXPECT_EQ(p.name, "Old site");
    EXPECT_EQ(p.server, "ftp.old.example");
    EXPECT_EQ(p.defaultPage, "home.php");
    EXPECT_EQ(p.phpExtension, "php");
    EXPECT_TRUE(p.passive);
    EXPECT_EQ(p.id, -5);
    EXPECT_EQ(p.password, "kept");

    p.password = "secret";
    p.passive = false;
    ASSERT_TRUE(p.Save(&store));
    // The password is stored in two entries, Password0 and Password1, and none is called just
    // Password.
    for (const char* key : {"ProfileID", "ProfileName", "Server", "UserName", "DirURL", "DirPath", "UsePasv",
                            "PhpExt", "index.html", "Permission", "Password0", "Password1"})
        EXPECT_TRUE(store.HasEntry(key)) << key;
    EXPECT_FALSE(store.HasEntry("Password"));
    EXPECT_EQ(ReadBytes(settings.FilePath()).find("secret"), std::string::npos);

    FtpProfile q("");
    q.Load(&store);
    EXPECT_EQ(q.password, "secret");
    EXPECT_FALSE(q.passive);

    // A null store is allowed: Load returns, and Save counts as successful.
    p.Load(nullptr);
    EXPECT_TRUE(p.Save(nullptr));
}

TEST(FtpProfile, FreshProfilesGetDifferentIds)
{
    std::srand(7);
    FtpProfile a("a"), b("b");
    EXPECT_NE(a.id, b.id);
    EXPECT_TRUE(a.passive);
    EXPECT_FALSE(a.fromInit);
}
