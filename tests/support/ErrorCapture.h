// Keeps the toolkit's error boxes out of a test run and remembers their texts.
// Installed as the active log target for its lifetime. Header-only, so test
// programs without windows can use it too.
#pragma once

#include <vector>
#include <wx/log.h>

namespace testsupport {

class ErrorCapture : public wxLog {
public:
    ErrorCapture() : previous_(wxLog::SetActiveTarget(this)) {}
    ~ErrorCapture() override { wxLog::SetActiveTarget(previous_); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    std::vector<wxString> errors;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        if (level == wxLOG_Error)
            errors.push_back(msg);
    }

private:
    wxLog* previous_;
};

}  // namespace testsupport
