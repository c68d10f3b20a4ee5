/*
 * Checks the web addresses that WebLinks hands out, the version text it fetches and the "Created
 * with" footer. Most tests fill an InitFile, pass it to Setup with an agent name and a locale, and
 * compare what the getters return with whole expected strings. The version test instead runs a
 * local PHP server and fetches from it, so it needs the transfer library initialised and the
 * server started first. The footer test needs no WebLinks object, because it calls a free function
 * with the InitFile.
 */
#include "net/WebLinks.h"

#include "net/InitFile.h"
#include "net/UrlTransfer.h"

#include "support/PhpServer.h"
#include "support/TestSupport.h"
#include "support/WxGuiTest.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Initialising a namespace-scope constant makes the registration run before the tests start.
const auto* const kGui = AddWxGuiEnvironment();

// The four addresses differ in their last word, so a getter that reads the wrong field gives a
// visibly wrong link. The base must end with a slash, as none is added; an empty base leaves the
// fields as InitFile built them.
InitFile Addresses(const wxString& base)
{
    InitFile init("");
    if (!base.empty()) {
        init.getHelpUrl = base + "help";
        init.checkUpdateUrl = base + "update";
        init.getVersionUrl = base + "version";
        init.reportProblemUrl = base + "report";
    }
    return init;
}

}  // namespace

// The table fixes which parameters may vanish. An empty topic, reseller or log file drops its
// parameter, while an empty locale stays as "locale=". An empty version is dropped from the update
// link but kept as "version=" in the report link. An address that was not given, or a null
// InitFile, yields an empty string rather than a bare query.
TEST(WebLinks, LinksForVersionsLocalesAndSettings)
{
    const InitFile full = Addresses("http://svc.example/");
    InitFile helpOnly("");
    helpOnly.getHelpUrl = "http://docs.example/h";
    struct Case {
        const InitFile* init;
        const char* locale;
        const char* topic;
        const char* version;
        // Goes into the report link alone.
        const char* reseller;
        const char* help;
        const char* update;
        const char* report;
        const char* latest;
    } cases[] = {
        {&full, "en_US", "", "2.0.31.0", "",
         "http://svc.example/help?agent=dravop&locale=en_US",
         "http://svc.example/update?agent=dravop&locale=en_US&version=2.0.31.0",
         "http://svc.example/report?agent=dravop&locale=en_US&version=2.0.31.0",
         "http://svc.example/version?agent=dravop&locale=en_US"},
        {&full, "de_DE", "EditMeeting", "", "R-42",
         "http://svc.example/help?agent=dravop&locale=de_DE&topic=EditMeeting",
         "http://svc.example/update?agent=dravop&locale=de_DE",
         "http://svc.example/report?agent=dravop&locale=de_DE&version=&reseller=R-42",
         "http://svc.example/version?agent=dravop&locale=de_DE"},
        {&full, "", "Options", "3.1.0.7", "",
         "http://svc.example/help?agent=dravop&locale=&topic=Options",
         "http://svc.example/update?agent=dravop&locale=&version=3.1.0.7",
         "http://svc.example/report?agent=dravop&locale=&version=3.1.0.7",
         "http://svc.example/version?agent=dravop&locale="},
        {&helpOnly, "fr_FR", "Polling", "2.0.31.0", "R-1",
         "http://docs.example/h?agent=dravop&locale=fr_FR&topic=Polling", "", "", ""},
        {nullptr, "en_US", "Profile", "2.0.31.0", "R-1", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.topic + " " + c.version);
        // A new object for each case, since Setup keeps earlier addresses: with a shared one, the
        // help-only and null cases would still return the links of the full set.
        WebLinks links;
        links.Setup("dravop", c.locale, c.init);
        EXPECT_EQ(links.GetHelpUrl(c.topic), c.help);
        EXPECT_EQ(links.GetUpdateUrl(c.version), c.update);
        EXPECT_EQ(links.GetReportProblemUrl(c.version, c.reseller, ""), c.report);
        EXPECT_EQ(links.GetLatestVersionUrl(), c.latest);
    }

    // The table passes no log file, so this call covers it and fixes its place after the reseller.
    WebLinks links;
    links.Setup("dravop", "en_US", &full);
    EXPECT_EQ(links.GetReportProblemUrl("2.0.31.0", "R-42", "dravo.log"),
              "http://svc.example/report?agent=dravop&locale=en_US&version=2.0.31.0&reseller=R-42&log_file=dravo.log");
}

// With the shipped manual as help, a dialog's Help button opens the manual's
// page of that dialog; the menu's Help Contents opens the start page.
TEST(WebLinks, DialogHelpOpensTheManualPageOfTheDialog)
{
    const std::string manual = SourceDir() + "/doc/manual/";
    InitFile init("");
    // A bare page name, which ResolveManualPages has to turn into a file address before Setup
    // reads it. The expected links carry no agent or locale query.
    init.getHelpUrl = "index.html";
    // The folder is passed without its final slash, which the expected links below still contain.
    init.ResolveManualPages(wxString::FromUTF8(manual.substr(0, manual.size() - 1)));
    WebLinks links;
    links.Setup("dravop", "en_US", &init);
    const struct {
        const char* topic;
        const char* page;
    } cases[] = {
        {"", "index.html"},
        {"EditMeetingRoom", "rooms.html"},
        {"CheckMeetingRoom", "rooms.html"},
        {"EditMeeting", "meetings.html"},
        {"Polling", "meetings.html"},
        {"AudioDevices", "sharing.html"},
        {"Options", "site.html"},
        {"Profile", "index.html#first-start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topic);
        const std::string link = links.GetHelpUrl(c.topic).utf8_string();
        EXPECT_EQ(link, "file://" + manual + c.page);
        // Cuts off the fragment to get a file name: "index.html#first-start" gives "index.html".
        // Without a "#", find returns npos and substr keeps the whole name.
        const std::string page = std::string(c.page).substr(0, std::string(c.page).find('#'));
        const std::string text = ReadBytes(manual + page);
        EXPECT_FALSE(text.empty()) << page;
        const size_t anchor = std::string(c.page).find('#');
        if (anchor != std::string::npos) {
            // The fragment must exist as an id in the page; for "index.html#first-start" the text
            // searched for is id="first-start".
            EXPECT_NE(text.find("id=\"" + std::string(c.page).substr(anchor + 1) + "\""), std::string::npos);
        }
    }
}

// A later set-up keeps every address the new initialisation file leaves empty.
TEST(WebLinks, SetupKeepsAddressesItIsNotGiven)
{
    const InitFile first = Addresses("http://one.example/");
    InitFile second("");
    second.checkUpdateUrl = "http://two.example/update";
    WebLinks links;
    links.Setup("dravop", "en_US", &first);
    links.Setup("dravop", "de_DE", &second);
    // The address comes from the first Setup but the locale from the second, so a kept address
    // must not bring its old locale along.
    EXPECT_EQ(links.GetHelpUrl(""), "http://one.example/help?agent=dravop&locale=de_DE");
    EXPECT_EQ(links.GetUpdateUrl(""), "http://two.example/update?agent=dravop&locale=de_DE");
}

// Success needs an answer of 1 to 15 characters: the 15-digit file is accepted, while the 16-digit
// one, the empty one and a missing page all fail.
TEST(WebLinks, LatestVersionFromServer)
{
    ASSERT_TRUE(UrlTransfer::GlobalInit("Olvessa Dravo/2.0.31.0 (Linux test)"));
    PhpServer server;
    ASSERT_TRUE(server.AddFile("version.php", ReadBytes(SourceDir() + "/tests/app/weblinks_www/version.php")));
    // The same script under a folder with spaces; the address is handed over unescaped, so the
    // fetch has to cope with it.
    ASSERT_TRUE(server.AddFile("dir with space/version.php", ReadBytes(SourceDir() + "/tests/app/weblinks_www/version.php")));
    ASSERT_TRUE(server.AddFile("v15.txt", "123456789012345"));
    ASSERT_TRUE(server.AddFile("v16.txt", "1234567890123456"));
    ASSERT_TRUE(server.AddFile("empty.txt", ""));
    ASSERT_TRUE(server.Start());
    const std::string base = server.Url();
    struct Case {
        std::string address;
        bool result;
        const char* version;
    } cases[] = {
        {base + "version.php", true, "2.0.32.0"},
        {base + "dir with space/version.php", true, "2.0.32.0"},
        {base + "v15.txt", true, "123456789012345"},
        {base + "v16.txt", false, ""},
        {base + "empty.txt", false, ""},
        {base + "missing.php", false, ""},
    };
    ForbidDialogs noDialogs;
    LogCapture errors;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        InitFile init("");
        init.getVersionUrl = wxString::FromUTF8(c.address.c_str());
        WebLinks links;
        links.Setup("dravop", "de_DE", &init);
        // A marker value that shows a failed fetch leaves the caller's string untouched.
        wxString version = "unchanged";
        EXPECT_EQ(links.GetLatestVersion(version), c.result);
        EXPECT_EQ(version, c.result ? wxString(c.version) : wxString("unchanged"));
    }

    // With no InitFile there is no address to ask, and the call must report failure.
    WebLinks none;
    none.Setup("dravop", "de_DE", nullptr);
    wxString version;
    EXPECT_FALSE(none.GetLatestVersion(version));
}

// The product name becomes a link only when a purchase address is set; a null InitFile and one
// without that address give the same plain text. The version stays outside the link.
TEST(WebLinks, CreatedWithFooter)
{
    InitFile withProduct("");
    withProduct.purchaseUrl = "http://buy.example/dravo";
    InitFile withoutProduct("");
    EXPECT_EQ(FormatCreatedWithFooter("Dravo", "2.0.31.0", nullptr), "Created with Dravo 2.0.31.0");
    EXPECT_EQ(FormatCreatedWithFooter("Dravo", "2.0.31.0", &withoutProduct), "Created with Dravo 2.0.31.0");
    EXPECT_EQ(FormatCreatedWithFooter("Dravo", "2.0.31.0", &withProduct),
              "Created with <a href=\"http://buy.example/dravo\">Dravo</a> 2.0.31.0");
}
