// Fixtures of the profile tests: a private HOME with its own settings file and
// temp folder, the profile dialog built as the main window builds it, and
// pictures drawn by ImageMagick.
#pragma once

#include "options/NProfileDlg.h"
#include "platform/SettingsStore.h"
#include "support/TestSupport.h"
#include "support/WxGuiTest.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wx/image.h>
#include <wx/modalhook.h>

// While it lives, a modal dialog other than the profile dialog (an error box,
// a file selector) fails the test and is cancelled.
class OnlyProfileDialogs : public wxModalDialogHook {
public:
    OnlyProfileDialogs() { Register(); }
    ~OnlyProfileDialogs() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}
};

// HOME, the config folder and the run-time folder in a fresh temporary folder,
// with the settings store there as the application's configuration.
class PrivateHome : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A second store on the same file, as the next run of the program reads it.
    std::unique_ptr<SettingsStore> Reopen() const;
    // The stored value of "/Profile/<key>", or "(missing)".
    std::string Stored(const char* key) const;
    std::string TempFolder() const { return home_.Path() + "/run/dravo_tmp/"; }
    std::string DataFolder() const { return home_.Path() + "/data/Olvessa/dravo/"; }
    // The profile picture, kept with the user's data.
    std::string PictureFile() const { return DataFolder() + "mypict.jpg"; }
    std::string File(const std::string& name) const { return home_.File(name); }

    // Error boxes are kept here; a test that expects some says how many.
    testsupport::LogCapture log_;
    size_t expectedErrors_ = 0;
    OnlyProfileDialogs noDialogs_;
    testsupport::TempDir home_;
    testsupport::EnvGuard env_;
    std::unique_ptr<SettingsStore> store_;
    wxConfigBase* previous_ = nullptr;
};

// The dialog as the main window builds it.
NProfileDlg* MakeProfileDialog();

// Runs act inside the dialog's modal loop; the answer of ShowModal.
int ShowAndAct(wxDialog* dialog, std::function<void()> act);

// Sends the button command of id to the dialog, as a click does.
void ClickButton(wxDialog* dialog, int id);

// Draws a width x height picture with ImageMagick: blue, with the rectangles
// (x0, y0, x1, y1, colour) drawn over it in order. The format follows the
// file name's extension.
struct Block {
    int x0, y0, x1, y1;
    const char* colour;
};
void DrawPicture(const std::string& path, int width, int height, const std::vector<Block>& blocks);

// A 24-bit BMP of one column: lime rows firstLime to lastLime, red above, blue
// below (for heights beyond ImageMagick's limits).
void WriteColumnBmp(const std::string& path, int height, int firstLime, int lastLime);
