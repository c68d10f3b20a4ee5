// Test fixtures for code that reads the application's settings and reports
// errors: a private settings file made the application's configuration, with
// testsupport::ProgramLogFile (the program log in a temporary file) and
// testsupport::ErrorCapture (the error boxes kept instead of shown).
#pragma once

#include "platform/SettingsStore.h"
#include "support/ErrorCapture.h"
#include "support/ProgramLogFile.h"
#include "support/TestSupport.h"
#include "util/Log.h"

#include <memory>
#include <string>
#include <wx/config.h>

// A settings store in a temporary folder, wxConfigBase::Get() while it lives.
class TempSettings {
public:
    TempSettings() { previous_ = wxConfigBase::Set(store_.get()); }
    ~TempSettings() { wxConfigBase::Set(previous_); }
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    SettingsStore& Store() { return *store_; }
    const std::string& FilePath() const { return path_; }
    // A second store on the same file, as another run of the program sees it.
    std::unique_ptr<SettingsStore> Reopen() const { return Open(path_); }

private:
    static std::unique_ptr<SettingsStore> Open(const std::string& path)
    {
        return std::make_unique<SettingsStore>("dravo", "Olvessa", path, path + ".system");
    }
    testsupport::TempDir dir_;
    std::string path_ = dir_.File("Olvessa/dravo.conf");
    std::unique_ptr<SettingsStore> store_ = Open(path_);
    wxConfigBase* previous_ = nullptr;
};
