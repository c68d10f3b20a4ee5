// Fixtures of the options dialog tests: a product initialisation file read
// from XML text, a host that hands it to the dialog and records help
// requests, and the dialog built under a private settings file.
#pragma once

#include "net/InitFile.h"
#include "net/SettingsFixture.h"
#include "options/OptionsDlg.h"
#include "options/OptionsHost.h"
#include "support/TestSupport.h"

#include <wx/modalhook.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Every list and switch the dialog reads, the own-server switches off.
extern const char kFullInitFile[];
// Neither relays nor video: both optional pages go.
extern const char kPlainInitFile[];
// Three relays, two video servers and the service vendor; own servers allowed.
extern const char kServersInitFile[];

// The dialog's host while it lives; init is read from XML text (none: no file).
class TestOptionsHost : public OptionsHost {
public:
    explicit TestOptionsHost(const char* initXml = nullptr);
    ~TestOptionsHost() override;
    const InitFile* GetInitFile() const override { return init_.get(); }
    void OpenHelp(const wxString& topic) override { helpTopics.push_back(topic); }
    // Where the initialisation file was written (empty without one).
    std::string InitPath() const { return init_ ? dir_.File("init.xml") : std::string(); }

    std::vector<wxString> helpTopics;

private:
    testsupport::TempDir dir_;
    std::unique_ptr<InitFile> init_;
};

// While it lives, modal dialogs other than "Options" are answered with Cancel
// and their titles kept.
class AnswerOtherDialogs : public wxModalDialogHook {
public:
    AnswerOtherDialogs() { Register(); }
    ~AnswerOtherDialogs() override { Unregister(); }
    std::vector<std::string> titles;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}
};

// Runs act inside the dialog's modal loop; the answer of ShowModal.
int ShowAndAct(wxDialog* dialog, std::function<void()> act);

// Sends the command event a click or selection of the control sends.
void Click(wxWindow* control, wxEventType type);

// The dialog as the main window builds it.
NOptionsDlg* MakeOptionsDialog();

// The titles of the notebook's pages, in order.
std::vector<std::string> PageTitles(const NOptionsDlg& dialog);

// The text of the open "Connection Logs" window; empty when none is open.
std::string ConnectionLogText();
