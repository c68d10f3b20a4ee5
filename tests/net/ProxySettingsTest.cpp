/*
 * Checks how proxy settings pass between a settings file, the ProxySettings struct and
 * UrlTransfer. The first three tests call ReadProxySettings and WriteProxySettings on a store in a
 * temporary folder and compare the values read back, and also search the raw file bytes. The last
 * test calls LoadProxySettings, which takes no store, so its store is first installed as the
 * global wxConfigBase.
 */
#include "TransferTestSupport.h"

#include "net/ProxySettings.h"
#include "net/UrlTransfer.h"
#include "platform/SettingsStore.h"
#include "util/Log.h"

#include <gtest/gtest.h>

using namespace transfertest;
using testsupport::ReadBytes;

namespace {

class ProxySettingsTest : public ::testing::Test {
protected:
    // Each call makes a new store over the same file, so a later store sees what an earlier one
    // left on disk.
    std::unique_ptr<SettingsStore> Open()
    {
        return std::make_unique<SettingsStore>("dravo", "Olvessa", path_, dir_.File("none.conf"));
    }
    testsupport::TempDir dir_;
    // Must stay below dir_: members are initialized in declaration order and this initializer
    // calls dir_.File.
    std::string path_ = dir_.File("config/Olvessa/dravo.conf");
};

bool operator==(const ProxySettings& a, const ProxySettings& b)
{
    return a.type == b.type && a.host == b.host && a.port == b.port && a.useLogin == b.useLogin && a.user == b.user &&
           a.password == b.password && a.bypassLocal == b.bypassLocal;
}

TEST_F(ProxySettingsTest, FreshSettingsMeanNoProxyAndWriteNothing)
{
    auto store = Open();
    // A path other than the one holding the proxy entries, so a read that moves the store and does
    // not move it back is noticed.
    store->SetPath("/MainFrame");
    EXPECT_TRUE(ReadProxySettings(*store) == ProxySettings());
    EXPECT_EQ(store->GetPath(), "/MainFrame");
    store->Write("/Other/Value", 1L);  // makes the store write its file
    EXPECT_EQ(ReadBytes(path_).find("Options"), std::string::npos) << ReadBytes(path_);
}

TEST_F(ProxySettingsTest, RoundTripKeepsThePasswordObscured)
{
    ProxySettings saved;
    saved.type = 2;
    saved.host = "proxy.example";
    saved.port = "1080";
    saved.useLogin = true;
    saved.user = "me";
    saved.password = "pr0xy-pw";
    saved.bypassLocal = true;
    {
        // The block destroys this store before the file is examined, so the comparison below rests
        // on the file and not on values held in memory.
        auto store = Open();
        store->SetPath("/MainFrame");
        WriteProxySettings(*store, saved);
        EXPECT_EQ(store->GetPath(), "/MainFrame");
    }
    EXPECT_EQ(ReadBytes(path_).find("pr0xy-pw"), std::string::npos);
    auto store = Open();
    EXPECT_TRUE(ReadProxySettings(*store) == saved);
}

TEST_F(ProxySettingsTest, PlainPasswordOfAnEarlierVersionIsReadThenReplaced)
{
    auto store = Open();
    store->Write("/Options/ProxyType", 1L);
    store->Write("/Options/ProxyHost", "proxy");
    store->Write("/Options/ProxyPort", "8080");
    store->Write("/Options/ProxyPwd", "plain-pw");
    ProxySettings read = ReadProxySettings(*store);
    EXPECT_EQ(read.type, 1);
    EXPECT_EQ(read.port, "8080");
    EXPECT_EQ(read.password, "plain-pw");
    WriteProxySettings(*store, read);
    EXPECT_FALSE(store->HasEntry("/Options/ProxyPwd"));
    EXPECT_EQ(ReadBytes(path_).find("plain-pw"), std::string::npos);
    EXPECT_EQ(ReadProxySettings(*store).password, "plain-pw");
}

TEST_F(ProxySettingsTest, LoadingAppliesAndLogsTheProxy)
{
    UrlTransfer::GlobalInit(kUserAgent);
    auto site = StartRecordingSite();
    ASSERT_TRUE(site);
    auto store = Open();
    // Set hands back the previous global object and does not take ownership; the unique_ptr still
    // owns the store, so the old object must return before the store is destroyed.
    wxConfigBase* old = wxConfigBase::Set(store.get());
    testsupport::ProgramLogFile log;
    SetVerboseLog(true);

    const wxString url = wxString::FromUTF8(site->Url("record.php"));
    LoadProxySettings();  // nothing stored: direct
    EXPECT_TRUE(UrlTransfer().Get(url, false));
    EXPECT_EQ(log.Text(), "");

    // Nothing listens on this port. The same address was just fetched directly, so a failing Get
    // shows that the loaded proxy is in use.
    ProxySettings dead;
    dead.type = 1;
    dead.host = "127.0.0.1";
    dead.port = wxString::Format("%d", testsupport::FreeLoopbackPort());
    WriteProxySettings(*store, dead);
    LoadProxySettings();
    EXPECT_FALSE(UrlTransfer().Get(url, false));
    EXPECT_NE(log.Text().find("Proxy server type=HTTP host=127.0.0.1 port=" + dead.port.ToStdString() + "\n"),
              std::string::npos)
        << log.Text();

    SetVerboseLog(false);
    wxConfigBase::Set(old);
    UrlTransfer::SetProxy(ProxySettings());
    UrlTransfer::GlobalCleanup();
}

}  // namespace
