// A main window built for each test, with a host that records what the
// window asks of the application.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/weakref.h>

#include "support/TestSupport.h"
#include "support/WxTestEnvironment.h"
#include "mainframe/MainFrameHost.h"
#include "mainframe/MainFrm.h"
#include "platform/SettingsStore.h"

class RecordingHost : public MainFrameHost {
public:
    wxString GetDisplayName() const override { return "Dravo"; }
    VersionNumber GetVersion() const override { return VersionNumber(2, 0, 31, 0); }
    wxString GetResponseFile() const override { return responseFile; }
    wxString GetUserIDOption() const override { return userIdOption; }
    wxString GetLoginName() const override { return loginName; }
    const DeploymentSwitches* GetDeployment() const override { return hasDeployment ? &deployment : nullptr; }
    wxString GetLanguageName() const override { return languageName; }
    wxString GetUserLanguageFile() const override { return userLanguageFile; }
    wxArrayString ListInstalledLanguages() const override { return languages; }
    wxString GetLocaleName() const override { return localeName; }
    const InitFile* GetInitFile() const override { return initFile; }
    void MainFrameDestroyed(NMainFrm*) override { ++destroyedFrames; }

    wxString responseFile;
    bool hasDeployment = false;
    DeploymentSwitches deployment;
    wxString languageName;
    wxString userLanguageFile;
    wxArrayString languages;
    wxString localeName;
    const InitFile* initFile = nullptr;
    int destroyedFrames = 0;
    wxString loginName;
    wxString userIdOption;
};

class MainFrmTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Builds the window (after a test has set up the host).
    NMainFrm* Build();
    // Sends an event the way its control would: command events climb from
    // the control with that id, others go to the window.
    void Send(wxEvent& event);
    bool Ran(const char* handler) const;
    std::string Response() const;

    RecordingHost host;
    testsupport::TempDir temp;
    wxWeakRef<NMainFrm> frame;
};

// A main window whose settings go to a store of the test's own, run from the
// program's folder (the scripts and pages it reads), with the transfer layer
// set up. TearDown destroys the window before the store goes.
class MainFrmStoreTest : public MainFrmTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<SettingsStore> store_;
    testsupport::EnvGuard env_;

private:
    wxString oldFolder_;
};
