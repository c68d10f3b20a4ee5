// The world the desktop tests run in: a private Xvfb display with openbox,
// the toolkit started on it, ALSA writing to a file instead of a sound card,
// and helpers to capture what the code logs and reports.
#pragma once

#include "support/TestSupport.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>
#include <wx/log.h>

namespace desktoptest {

// The display name (":N") of the private X server.
std::string DisplayName();

// The raw samples the ALSA default device received on its last playback.
std::string AlsaOutputPath();

// Polls until done() holds; false on time-out. The default deadline is
// generous: on a busy machine the window manager and X programs are slow.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = testsupport::kReportWait);

// True when the process has ended (gone, or a zombie nobody reaped yet).
bool ProcessEnded(long pid);

// Captures log lines (through a log file of its own) and messages shown to
// the user for the lifetime of the object.
class Capture : public wxLog {
public:
    Capture();
    ~Capture() override;
    std::vector<std::string> LogLines() const;  // the text after the date
    std::vector<std::string> errors;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override;

private:
    testsupport::TempDir dir_;
    wxLog* previous_ = nullptr;
};

}  // namespace desktoptest
