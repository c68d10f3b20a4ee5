/*
 * Builds and takes down the main window that tests drive. SetUp installs the recording host, so it
 * must run before Build; Send and Ran use the built window and need Build first. The store fixture
 * wraps the same steps in a settings store and a changed working directory.
 */
#include "MainFrmFixture.h"

#include <algorithm>

#include <wx/config.h>
#include <wx/utils.h>

#include "net/UrlTransfer.h"
#include "util/ReentryGuard.h"

namespace {
const bool registered = testsupport::RegisterWxEnvironment(true);
}

void MainFrmTest::SetUp()
{
    ASSERT_TRUE(registered);
    MainFrameBusy = false;
    host.responseFile = temp.File("response.txt");
    SetMainFrameHost(&host);
}

void MainFrmTest::TearDown()
{
    if (frame)
        frame->Destroy();
    // Destroy only queues a top-level window for deletion, so events are pumped while the host is
    // still installed.
    testsupport::PumpEvents();
    SetMainFrameHost(nullptr);
    MainFrameBusy = false;
}

void MainFrmStoreTest::SetUpTestSuite()
{
    UrlTransfer::GlobalInit("quorvex-test");
}

void MainFrmStoreTest::TearDownTestSuite()
{
    UrlTransfer::GlobalCleanup();
}

void MainFrmStoreTest::SetUp()
{
    MainFrmTest::SetUp();
    oldFolder_ = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(testsupport::RuntimeDir())));
    env_.Set("XDG_CONFIG_HOME", temp.File("config"));
    store_ = SettingsStore::Open("dravo", "Olvessa");
    wxConfigBase::Set(store_.get());
}

void MainFrmStoreTest::TearDown()
{
    if (frame)
        frame->Destroy();
    testsupport::PumpEvents();
    // The global configuration must stop pointing at store_ before that member is destroyed.
    wxConfigBase::Set(nullptr);
    wxSetWorkingDirectory(oldFolder_);
    // The weak reference is null by now, so the base destroys nothing twice.
    MainFrmTest::TearDown();
}

NMainFrm* MainFrmTest::Build()
{
    frame = new NMainFrm(nullptr, wxID_ANY, "Dravo", wxDefaultPosition, wxSize(400, 500));
    return frame.get();
}

void MainFrmTest::Send(wxEvent& event)
{
    event.SetEventObject(frame.get());
    // Ids of zero or below, such as wxID_ANY, name no control.
    wxWindow* source = event.GetId() > 0 ? frame->FindWindow(event.GetId()) : nullptr;
    if (source && source != frame.get() && event.IsCommandEvent()) {
        event.SetEventObject(source);
        source->GetEventHandler()->ProcessEvent(event);
    } else {
        frame->ProcessWindowEvent(event);
    }
}

bool MainFrmTest::Ran(const char* handler) const
{
    const auto& calls = frame->GetPendingCalls();
    return std::find(calls.begin(), calls.end(), wxString(handler)) != calls.end();
}

std::string MainFrmTest::Response() const
{
    const std::string path = host.responseFile.utf8_string();
    return testsupport::FileExists(path) ? testsupport::ReadBytes(path) : "(none)";
}
