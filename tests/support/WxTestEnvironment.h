// The toolkit for GoogleTest programs with windows: started once before the
// first test, toolkit assertions and unexpected modal dialogs fail the test,
// and error boxes are captured instead of shown.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/log.h>

#include "TestSupport.h"

namespace testsupport {

// Registers the environment. The program gets an Xvfb display of its own, with
// openbox when asked (for minimising, restoring and raising). Call once, from
// a static initialiser of the test program.
bool RegisterWxEnvironment(bool withWindowManager);

// Runs the toolkit until done() or the time is up; by default only a hung
// run reaches it (kReportWait).
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kReportWait);
// Runs what is pending: queued events, then one idle round.
void PumpEvents();
// One round of PumpUntil: what the display and the system sent (a child's
// end among it), then PumpEvents.
void PumpOnce();

// Collects the toolkit's log messages (error boxes included) while it exists.
class CapturedLog : public wxLog {
public:
    CapturedLog();
    ~CapturedLog() override;
    const std::vector<std::string>& Errors() const { return errors_; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    wxLog* previous_;
    std::vector<std::string> errors_;
};

}  // namespace testsupport
