// The live meeting fixture for sharing the host's screen from the main
// window: the sharing server on a free port with a run-time folder of its
// own, the sharing hint off, and no server left behind. Shared by the
// sharing test programs of the main window.
#pragma once

#include "MainFrmLiveFixture.h"

#include "../sharing/SharingDesk.h"
#include "sharing/ServerControl.h"

class MainFrmSharingFixture : public MainFrmLiveTest {
protected:
    void SetUp() override
    {
        MainFrmLiveTest::SetUp();
        const std::string runtime = temp.File("run");
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        env_.Set("XDG_RUNTIME_DIR", runtime);
        SetServerPort(testsupport::FreeLoopbackPort());
        // The sharing hint, shown with the frame until it is ticked off,
        // would wait for an answer.
        wxConfigBase::Get()->Write("/ShareFrame/ShowHelp", false);
    }
    void TearDown() override
    {
        MainFrmLiveTest::TearDown();
        if (IsServerRunning())
            KillServer();
        EXPECT_TRUE(sharingtest::SharingDesk::WaitForNone("Tessrel"));
    }
};
