#include "net/InitFile.h"

#include "SettingsFixture.h"

#include <gtest/gtest.h>
#include <functional>
#include <wx/translation.h>

using namespace testsupport;

namespace {

// Every element and attribute the reader knows, each switch set away from its
// default.
const char kFullFile[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<dravoInit vendor="Vendor Ltd" vendorId="R-42" drleName="Dravo LE" drName="Dravo" drpName="Dravo Pro"
    useOwnSite="true" autoInvite="yes" canRecord="false" singleRoom="1" roomName="Main room"
    canAudio="0" canVoip="n" canRegister="N" maxMeetingTime="90">
  <ftpProfile allowEdit="false" profileName="Preset &amp; Co" serverAddress="ftp.example.org"
      loginName="host&lt;1&gt;" password="pa&amp;ss" ftpDirPath="/www/a&amp;b" ftpDirURL="http://example.org/?a=1&amp;b=2"
      usepasv="false" phpext="php5" defpage="home.htm" permission="755"/>
  <audioVendors>
    <audioVendor name="Conf One" description="Dial-in" getUrl="http://one.example/?a=1&amp;b=2"/>
    <other name="skipped"/>
    <audioVendor/>
  </audioVendors>
  <relayServers allowOwn="false" enabled="true">
    <relayServer name="Relay" serverUrl="rtmp://relay.example/s" clientUrl="http://relay.example/c" password="relaypw"/>
  </relayServers>
  <videoServers allowOwn="f" enabled="T">
    <videoServer name="Video" url="http://video.example/" type="flash" windowWidth="320" windowHeight="240"
        bandwidth="256" maxWindows="-4"/>
    <videoServer name="Odd" bandwidth="fast" windowWidth="640px" windowHeight="99999999999"/>
  </videoServers>
  <templates allowEdit="false" roomTemplate="room.html" meetingTemplate="meeting.html"
      registrationTemplate="register.html" enable="true"/>
  <user regName="host1" fullName="Hanna Host" title="Dr" company="Host Inc" email="hanna@example.org"
      phone="+1 555" acNumber="555-0100" acModcode="1234" acAttcode="5678"/>
  <viewer endPage="http://example.org/end" logo="logo.png" aboutUrl="http://example.org/about"
      helpUrl="http://example.org/vhelp" editLogo="true" editMusic="false" editEndPage="true" shareMedia="y"/>
  <url welcomeUrl="http://w.example/" getHelpUrl="http://help.example/" purchaseUrl="http://buy.example/"
      getVersionUrl="http://ver.example/" checkUpdateUrl="http://upd.example/" reportProblemUrl="http://rep.example/"
      signupUrl="http://sign.example/" feedbackUrl="http://fb.example/" faqUrl="http://faq.example/"
      downloadUrl="http://dl.example/" invitationUrl="http://inv.example/" startUrl="http://start.example/"/>
  <unknown vendor="ignored"/>
</dravoInit>
)";

class InitFileTest : public ::testing::Test {
protected:
    bool LoadText(const std::string& text)
    {
        WriteBytes(path_, text);
        return file_.Load();
    }
    TempDir dir_;
    std::string path_ = dir_.File("init.xml");
    InitFile file_{path_};
};

}  // namespace

TEST_F(InitFileTest, ReadsEveryElementAndAttribute)
{
    ASSERT_TRUE(LoadText(kFullFile));
    const InitFile& f = file_;

    const std::pair<wxString InitFile::*, const char*> texts[] = {
        {&InitFile::vendor, "Vendor Ltd"},
        {&InitFile::vendorId, "R-42"},
        {&InitFile::productName1, "Dravo LE"},
        {&InitFile::productName2, "Dravo"},
        {&InitFile::productName3, "Dravo Pro"},
        {&InitFile::roomName, "Main room"},
        {&InitFile::roomTemplate, "room.html"},
        {&InitFile::meetingTemplate, "meeting.html"},
        {&InitFile::registrationTemplate, "register.html"},
        {&InitFile::userRegName, "host1"},
        {&InitFile::userFullName, "Hanna Host"},
        {&InitFile::userTitle, "Dr"},
        {&InitFile::userCompany, "Host Inc"},
        {&InitFile::userEmail, "hanna@example.org"},
        {&InitFile::userPhone, "+1 555"},
        {&InitFile::acNumber, "555-0100"},
        {&InitFile::acModeratorCode, "1234"},
        {&InitFile::acAttendeeCode, "5678"},
        {&InitFile::endPage, "http://example.org/end"},
        {&InitFile::logo, "logo.png"},
        {&InitFile::aboutUrl, "http://example.org/about"},
        {&InitFile::helpUrl, "http://example.org/vhelp"},
        {&InitFile::welcomeUrl, "http://w.example/"},
        {&InitFile::getHelpUrl, "http://help.example/"},
        {&InitFile::purchaseUrl, "http://buy.example/"},
        {&InitFile::getVersionUrl, "http://ver.example/"},
        {&InitFile::checkUpdateUrl, "http://upd.example/"},
        {&InitFile::reportProblemUrl, "http://rep.example/"},
        {&InitFile::signupUrl, "http://sign.example/"},
        {&InitFile::feedbackUrl, "http://fb.example/"},
        {&InitFile::faqUrl, "http://faq.example/"},
        {&InitFile::downloadUrl, "http://dl.example/"},
        {&InitFile::invitationUrl, "http://inv.example/"},
        {&InitFile::startUrl, "http://start.example/"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(f.*t.first, t.second);

    const std::pair<bool InitFile::*, bool> switches[] = {
        {&InitFile::autoInvite, true},     {&InitFile::useOwnSite, false},   // "allowEdit" comes later
        {&InitFile::relayAllowOwn, false}, {&InitFile::videoAllowOwn, false}, {&InitFile::videoEnabled, true},
        {&InitFile::singleRoom, true},     {&InitFile::canRecord, false},     {&InitFile::relayEnabled, true},
        {&InitFile::canAudio, false},      {&InitFile::canVoip, false},       {&InitFile::canRegister, false},
        {&InitFile::shareMedia, true},
    };
    for (size_t i = 0; i < std::size(switches); ++i)
        EXPECT_EQ(f.*switches[i].first, switches[i].second) << "switch " << i;
    EXPECT_EQ(f.maxMeetingTime, 90);

    ASSERT_EQ(f.profiles.size(), 1u);
    const FtpProfile& p = f.profiles[0];
    EXPECT_TRUE(p.fromInit);
    EXPECT_EQ(p.name, "Preset & Co");
    EXPECT_EQ(p.server, "ftp.example.org");
    EXPECT_EQ(p.user, "host<1>");
    EXPECT_EQ(p.password, "pa&ss");
    EXPECT_EQ(p.folderPath, "/www/a&b");
    EXPECT_EQ(p.folderUrl, "http://example.org/?a=1&b=2");
    EXPECT_FALSE(p.passive);
    EXPECT_EQ(p.phpExtension, "php5");
    EXPECT_EQ(p.defaultPage, "home.htm");
    EXPECT_EQ(p.permission, "755");

    ASSERT_EQ(f.audioVendors.size(), 2u);
    EXPECT_EQ(f.audioVendors[0].name, "Conf One");
    EXPECT_EQ(f.audioVendors[0].description, "Dial-in");
    EXPECT_EQ(f.audioVendors[0].getUrl, "http://one.example/?a=1&amp;b=2");  // as written
    EXPECT_EQ(f.audioVendors[1].name + f.audioVendors[1].description + f.audioVendors[1].getUrl, "");

    ASSERT_EQ(f.relayServers.size(), 1u);
    EXPECT_EQ(f.relayServers[0].name, "Relay");
    EXPECT_EQ(f.relayServers[0].serverUrl, "rtmp://relay.example/s");
    EXPECT_EQ(f.relayServers[0].clientUrl, "http://relay.example/c");
    EXPECT_EQ(f.relayServers[0].password, "relaypw");

    ASSERT_EQ(f.videoServers.size(), 2u);
    const VideoServer& v = f.videoServers[0];
    EXPECT_EQ(v.name + "|" + v.url + "|" + v.type, "Video|http://video.example/|flash");
    EXPECT_EQ(v.windowWidth, 320);
    EXPECT_EQ(v.windowHeight, 240);
    EXPECT_EQ(v.bandwidth, 256);
    EXPECT_EQ(v.maxWindows, -4);
    const VideoServer& odd = f.videoServers[1];
    EXPECT_EQ(odd.bandwidth, 0);
    EXPECT_EQ(odd.windowWidth, 640);
    EXPECT_EQ(odd.windowHeight, 2147483647);
    EXPECT_EQ(odd.maxWindows, 0);
}

TEST_F(InitFileTest, DefaultsWithoutFile)
{
    EXPECT_FALSE(file_.Load());
    EXPECT_TRUE(file_.useOwnSite && file_.relayAllowOwn && file_.videoAllowOwn && file_.canRecord &&
                file_.canAudio && file_.canVoip && file_.canRegister);
    EXPECT_FALSE(file_.autoInvite || file_.videoEnabled || file_.singleRoom || file_.relayEnabled ||
                 file_.shareMedia);
    EXPECT_EQ(file_.maxMeetingTime, 0);
    EXPECT_TRUE(file_.vendor.empty() && file_.getHelpUrl.empty() && file_.profiles.empty());
}

TEST_F(InitFileTest, EdgeCases)
{
    struct Case {
        const char* name;
        std::string text;
        std::function<void(const InitFile&)> check;
    } cases[] = {
        {"profile without name still sets the own-site switch",
         "<dravoInit useOwnSite='true'><ftpProfile allowEdit='false' serverAddress='s'/><ftpProfile profileName=''/>"
         "</dravoInit>",
         [](const InitFile& f) {
             EXPECT_TRUE(f.profiles.empty());
             EXPECT_FALSE(f.useOwnSite);
         }},
        {"preset keeps profile defaults",
         "<dravoInit><ftpProfile profileName='P'/></dravoInit>",
         [](const InitFile& f) {
             ASSERT_EQ(f.profiles.size(), 1u);
             EXPECT_TRUE(f.profiles[0].passive);
             EXPECT_EQ(f.profiles[0].phpExtension, "php");
             EXPECT_EQ(f.profiles[0].defaultPage, "index.html");
             EXPECT_TRUE(f.useOwnSite);
         }},
        {"switch values",
         "<dravoInit autoInvite='Yes' singleRoom='t' canRecord='f' canAudio='no' canVoip='' canRegister='2'>"
         "<viewer shareMedia='TRUE'/></dravoInit>",
         [](const InitFile& f) {
             EXPECT_TRUE(f.autoInvite);
             EXPECT_TRUE(f.singleRoom);
             EXPECT_FALSE(f.canRecord);
             EXPECT_FALSE(f.canAudio);
             EXPECT_FALSE(f.canVoip);  // an empty switch is off
             EXPECT_FALSE(f.canRegister);
             EXPECT_TRUE(f.shareMedia);
         }},
        {"numbers",
         "<dravoInit maxMeetingTime=' -30 minutes'/>",
         [](const InitFile& f) { EXPECT_EQ(f.maxMeetingTime, -30); }},
        {"nested root, repeated elements",
         "<wrapper><dravoInit><url getHelpUrl='first'/><url getHelpUrl='second'/>"
         "<audioVendors><audioVendor name='a'/></audioVendors><audioVendors><audioVendor name='b'/></audioVendors>"
         "<ftpProfile profileName='one'/><ftpProfile profileName='two'/></dravoInit></wrapper>",
         [](const InitFile& f) {
             EXPECT_EQ(f.getHelpUrl, "second");
             ASSERT_EQ(f.audioVendors.size(), 2u);
             EXPECT_EQ(f.audioVendors[1].name, "b");
             ASSERT_EQ(f.profiles.size(), 2u);
             EXPECT_EQ(f.profiles[1].name, "two");
         }},
        {"names are case-sensitive",
         "<dravoInit Vendor='no'><URL getHelpUrl='no'/><url GetHelpUrl='no'/></dravoInit>",
         [](const InitFile& f) {
             EXPECT_EQ(f.vendor, "");
             EXPECT_EQ(f.getHelpUrl, "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitFile file(path_);
        WriteBytes(path_, c.text);
        ASSERT_TRUE(file.Load());
        c.check(file);
    }
}

// A second file empties the lists and keeps every other field it leaves out.
// The profile that the local try-it site's script writes reads in the user's
// language; a deployer's own profile names stay as written.
TEST_F(InitFileTest, LocalSiteProfileReadsInTheUsersLanguage)
{
    std::string text;
    ASSERT_EQ(RunCommand({"bash", "-c", ". \"$0/scripts/lib.sh\"; qv_local_site_config host secret http://127.0.0.1:8080/",
                          SourceDir()},
                         &text),
              0)
        << text;
    auto* german = new wxTranslations;
    wxTranslations::Set(german);  // the program's catalogs, as a German user has them
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(RuntimeDir() + "/locale"));
    german->SetLanguage("de");
    const bool catalog = german->AddCatalog("dravo");
    const bool loaded = LoadText(text);
    const wxString local = file_.profiles.empty() ? wxString() : file_.profiles[0].name;
    const bool full = LoadText(kFullFile);
    wxTranslations::Set(nullptr);

    ASSERT_TRUE(catalog && full);

    EXPECT_TRUE(loaded);
    EXPECT_EQ(local.utf8_string(), "Lokale Besprechungs-Website");
    ASSERT_EQ(file_.profiles.size(), 1u);
    EXPECT_EQ(file_.profiles[0].name, "Preset & Co");
}

TEST_F(InitFileTest, SecondFileKeepsUnmentionedFields)
{
    ASSERT_TRUE(LoadText(kFullFile));
    ASSERT_TRUE(LoadText("<dravoInit vendor='Other'><url faqUrl='http://faq2/'/></dravoInit>"));
    EXPECT_EQ(file_.vendor, "Other");
    EXPECT_EQ(file_.faqUrl, "http://faq2/");
    EXPECT_EQ(file_.getHelpUrl, "http://help.example/");
    EXPECT_FALSE(file_.canRecord);
    EXPECT_EQ(file_.maxMeetingTime, 90);
    EXPECT_TRUE(file_.profiles.empty());
    EXPECT_TRUE(file_.audioVendors.empty());
    EXPECT_TRUE(file_.relayServers.empty());
    EXPECT_TRUE(file_.videoServers.empty());
}

// Files that cannot be read leave the object as it was.
// Files as deployers write them: saved with a byte-order mark, a link taken
// as written with a raw "&", a line of text before the root element.
TEST_F(InitFileTest, FieldFilesLoad)
{
    const std::string body = "<dravoInit vendor='Field'><url getHelpUrl='http://help.example/?a=1&b=2'/>"
                             "</dravoInit>";
    const struct {
        const char* title;
        std::string text;
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>\n" + body},
        {"byte-order mark without declaration", "\xEF\xBB\xBF" + body},
        {"text before the root", "Dravo deployment settings\n<?xml version='1.0'?>\n" + body},
        {"plain", body},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        InitFile file(path_);
        WriteBytes(path_, c.text);
        ASSERT_TRUE(file.Load());
        EXPECT_EQ(file.vendor, "Field");
        EXPECT_EQ(file.getHelpUrl, "http://help.example/?a=1&b=2");  // taken as written
    }
}

TEST_F(InitFileTest, RefusedFilesChangeNothing)
{
    testsupport::ProgramLogFile log;
    struct Case {
        const char* text;
        const char* logged;  // the log line it gives, or none
    } cases[] = {
        {"", nullptr},
        {"<", nullptr},
        {"this is not XML", "is not well-formed XML"},
        {"<dravoInit vendor='Cut'><user regName='y", "is not well-formed XML"},
        {"<other vendor='x'/>", "Invalid init file"},
        {"ï»¿<dravoInit vendor='Cut'><url getHelpUrl='http://a/?b=1&c=2'", "is not well-formed XML"},
        {"<dravoInit vendor='Broken'><user></url></dravoInit>", "is not well-formed XML"},
        {"<dravoInit vendor='&#xZ;'/>", "is not well-formed XML"},
        {"<dravoinit vendor='x'/>", "Invalid init file"},
        {"\xff\xfe<\x00d\x00", nullptr},  // not UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(LoadText(kFullFile));
        std::string before = log.Text();
        WriteBytes(path_, c.text);
        EXPECT_FALSE(file_.Load());
        EXPECT_EQ(file_.vendor, "Vendor Ltd");
        EXPECT_EQ(file_.profiles.size(), 1u);
        EXPECT_EQ(file_.videoServers.size(), 2u);
        std::string added = log.Text().substr(before.size());
        if (c.logged)
            EXPECT_NE(added.find(c.logged), std::string::npos) << added;
        else
            EXPECT_EQ(added.find("Invalid init file"), std::string::npos) << added;
    }
}

TEST_F(InitFileTest, WritesNothing)
{
    InitFile file("");
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(file.GetLastText(), "");
}
