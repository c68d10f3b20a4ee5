// Keeps the toolkit's error boxes out of a test run and remembers their texts.
// Installed as the active log target for its lifetime. Header-only, so test
// programs without windows can use it too.
#pragma once

#include <string>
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

// Keeps every message the user would see (information boxes too) out of a
// test run and remembers their texts as UTF-8. Installed for its lifetime.
class MessageCapture : public wxLog {
public:
    MessageCapture() : previous_(wxLog::SetActiveTarget(this)) {}
    ~MessageCapture() override { wxLog::SetActiveTarget(previous_); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::vector<std::string> texts;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Message)
            texts.push_back(msg.utf8_string());
    }

private:
    wxLog* previous_;
};

}  // namespace testsupport
