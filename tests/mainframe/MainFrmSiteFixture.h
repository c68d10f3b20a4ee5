// The main window beside a test site running the real scripts: the settings
// in a private store, the program's temp folder private to the test, and
// rooms published on the site and stored in the settings.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <wx/modalhook.h>

#include "MainFrmFixture.h"
#include "platform/SettingsStore.h"
#include "support/TestSite.h"

namespace mainframetest {

// Answers every modal dialog through one function: its code ends the dialog
// at once; wxID_NONE lets the dialog run (the function may have queued work
// into it with CallAfter).
class DialogAnswers : public wxModalDialogHook {
public:
    explicit DialogAnswers(std::function<int(wxDialog*)> answer) : answer_(std::move(answer)) { Register(); }
    ~DialogAnswers() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override { return answer_(dialog); }
    void Exit(wxDialog*) override {}

private:
    std::function<int(wxDialog*)> answer_;
};

class MainFrmSiteTest : public MainFrmStoreTest {
protected:
    void SetUp() override;

    // A published room in script mode: its folder, host file, working folders
    // and room document on the site, and its settings group.
    void PublishRoom(const std::string& folder, int id, const std::string& name);
    // Builds the window, loads the rooms, selects the room of the id and enters it.
    void EnterRoom(int id);
    // The program's temp folder, with its trailing "/".
    std::string TempFolder() const;

    testsupport::TestSite site;
};

}  // namespace mainframetest
