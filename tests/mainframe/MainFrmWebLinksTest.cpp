// The Help, Check for Updates and Report a Problem commands open the links
// built from the product initialisation file in the user's browser (a
// recording xdg-open first on PATH).
#include <sys/stat.h>

#include <algorithm>
#include <vector>
#include <wx/menu.h>

#include "MainFrmFixture.h"
#include "net/InitFile.h"
#include "support/WxGuiTest.h"
#include "util/ReentryGuard.h"

namespace {

const char kInitFile[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<dravoInit vendor="Vendor Ltd" vendorId="R-42">
  <url getHelpUrl="http://help.example/h" checkUpdateUrl="http://upd.example/u"
      reportProblemUrl="http://rep.example/r" getVersionUrl="http://ver.example/v"/>
</dravoInit>
)";

class MainFrmWebLinksTest : public MainFrmTest {
protected:
    void SetUp() override
    {
        MainFrmTest::SetUp();
        const std::string fake = temp.File("bin/xdg-open");
        ASSERT_EQ(mkdir(temp.File("bin").c_str(), 0700), 0);
        ASSERT_TRUE(testsupport::WriteArgumentRecorder(fake, opened_, true));
        env_.Set("PATH", temp.File("bin") + ":" + getenv("PATH"));
    }

    // Runs the menu command and answers what the browser was handed, once it
    // has recorded it when a browser is expected; else at once.
    std::string Open(int id, bool expected = true)
    {
        std::remove(opened_.c_str());
        wxCommandEvent command(wxEVT_MENU, id);
        Send(command);
        if (expected)
            testsupport::WaitForRecord(opened_, {}, testsupport::PumpOnce);
        else
            testsupport::PumpEvents();
        return testsupport::FileExists(opened_) ? testsupport::ReadBytes(opened_) : "(nothing)";
    }

    std::string opened_ = temp.File("opened.txt");
    testsupport::EnvGuard env_;
};

}  // namespace

TEST_F(MainFrmWebLinksTest, HelpUpdateAndReportOpenTheConfiguredLinks)
{
    const std::string path = temp.File("init.xml");
    ASSERT_TRUE(testsupport::WriteBytes(path, kInitFile));
    InitFile init(path);
    ASSERT_TRUE(init.Load());
    host.initFile = &init;
    host.localeName = "de_DE";
    Build();
    frame->Initialize(false);

    struct Case {
        int id;
        std::string link;
    } cases[] = {
        {10079, "http://help.example/h?agent=dravop&locale=de_DE\n"},
        {10088, "http://upd.example/u?agent=dravop&locale=de_DE&version=2.0.31.0\n"},
        {10089, "http://rep.example/r?agent=dravop&locale=de_DE&version=2.0.31.0&reseller=R-42\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Open(c.id), c.link);
    }

    // Check for Updates waits for the busy flag like every guarded command.
    ReentryGuard busy(MainFrameBusy);
    EXPECT_EQ(Open(10088, false), "(nothing)");
    EXPECT_EQ(Open(10079), cases[0].link);
}

// The shipped configuration names the manual's pages and no update service:
// that one item is disabled, its help text saying why; the others lead to a page.
TEST_F(MainFrmWebLinksTest, ItemsOfServicesWithoutAnAddressAreDisabledWithTheReason)
{
    InitFile shipped(testsupport::SourceDir() + "/src/app/init.xml");
    ASSERT_TRUE(shipped.Load());
    shipped.ResolveManualPages(wxString::FromUTF8(testsupport::SourceDir() + "/doc/manual"));
    struct Case {
        const char* what;
        InitFile* init;
        std::vector<int> disabled;
    } cases[] = {
        {"shipped", &shipped, {10088}},
        {"none", nullptr, {10079, 10087, 10088, 10089, 10092}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.initFile = c.init;
        Build();
        frame->Initialize(false);
        for (int id : {10079, 10087, 10088, 10089, 10092}) {
            SCOPED_TRACE(id);
            wxMenuItem* item = frame->GetMenuBar()->FindItem(id);
            ASSERT_NE(item, nullptr);
            const bool disabled = std::find(c.disabled.begin(), c.disabled.end(), id) != c.disabled.end();
            EXPECT_EQ(item->IsEnabled(), !disabled);
            EXPECT_EQ(item->GetHelp().StartsWith("Not available in this installation"), disabled)
                << item->GetHelp();
        }
        frame->Destroy();
        testsupport::PumpEvents();
        frame = nullptr;
    }
}

TEST_F(MainFrmWebLinksTest, WithoutAddressesNothingIsOpenedAndTheUserHearsWhy)
{
    host.localeName = "en_US";
    Build();
    frame->Initialize(false);
    for (int id : {10079, 10088, 10089}) {
        SCOPED_TRACE(id);
        std::remove(opened_.c_str());
        testsupport::MessageBoxRecorder boxes;
        wxCommandEvent command(wxEVT_MENU, id);
        Send(command);
        testsupport::PumpEvents();
        EXPECT_FALSE(testsupport::FileExists(opened_));
        ASSERT_EQ(boxes.messages.size(), 1u);
        EXPECT_EQ(boxes.messages[0].rfind("This service is not available in this installation", 0), 0u);
    }
}
