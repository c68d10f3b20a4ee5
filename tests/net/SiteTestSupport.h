// Shared set-up of the site tests: a log file to read back and a test site with
// a room folder whose host file holds the test credentials. The toolkit and the
// transfer layer are started once for the program (SiteTestSupport.cpp).
#pragma once

#include "net/SiteConnection.h"
#include "support/TestSite.h"
#include "support/TestSupport.h"
#include "util/Log.h"

#include <gtest/gtest.h>

namespace sitetest {

constexpr const char* kHostId = "4711";
constexpr const char* kHostCode = "c0de&=#";

// A site with "room/" holding its host file; the connection points at the
// room, through its own stub (combined form) or the scripts copied into it.
class SiteFixture : public ::testing::Test {
protected:
    void StartSite(bool combined)
    {
        ASSERT_TRUE(testsupport::HaveProgram("php")) << "php is needed";
        ASSERT_TRUE(site.Start()) << site.Error();
        ASSERT_TRUE(site.WriteHostFile("room", kHostId, kHostCode));
        SiteScriptVersion = "2.0.31.0";
        SitePhpExtension = "php";
        CombinedScriptMode = combined;
        ASSERT_TRUE(combined ? site.WriteStub("room") : site.CopyScripts("room"));
        connection.SetSiteUrl(site.Url("room"));
        connection.SetScriptLogin(kHostId, kHostCode);
        SetLogFile(logDir.File("site.log"));
    }

    void TearDown() override
    {
        SetLogFile(wxString());
        CombinedScriptMode = true;
    }

    bool LoginFtp()
    {
        return connection.FtpLogin(site.FtpUrl(), site.Settings().ftpUser, site.Settings().ftpPassword, true);
    }

    std::string LogText() const { return testsupport::ReadBytes(logDir.File("site.log")); }

    testsupport::TempDir logDir;
    testsupport::TestSite site;
    SiteConnection connection;
};

}  // namespace sitetest
