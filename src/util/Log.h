// Error reporting and the program log: one report road for failures the user
// must see, log lines for everything else, and the protocol trace window.
#pragma once

#include <wx/debug.h>
#include <wx/string.h>

class wxWindow;

// Names the log file; an empty path switches logging off. Call before any
// worker thread exists.
void SetLogFile(const wxString& path);
wxString GetLogFile();

// Writes one dated line ("MM/DD/YY HH:MM:SS text") to the log file. Lines are
// written whole; a very long text is cut and marked rather than lost. Any thread.
void AppendLog(const wxString& text);
// True while a log file is named.
bool IsLogOn();

// Turns LogVerbose on or off.
void SetVerboseLog(bool on);
bool IsVerboseLog();

// Makes every failed toolkit assertion, from any thread, a log line instead
// of the toolkit's dialog in front of the user. Returns the handler it replaced.
wxAssertHandler_t LogToolkitAssertions();

// When a failure happened: in answer to what the user just did, or on its
// own (a program started earlier ended, a timer) while he may be typing in
// another window, whose keyboard its box then leaves alone.
enum class ReportWhen { Answer, Unasked };

// The finished-text forms: the text is never read as a format again.
void ReportErrorText(const wxString& text, ReportWhen when = ReportWhen::Answer);
[[noreturn]] void FatalErrorText(const wxString& text);

// printf-style forms. ReportError shows the message to the user at once (the
// program's log target, ReportLog, gives it a box of its own; from another
// thread, the GUI thread shows it when it next looks) and logs it; Log only logs, and does not even format while no log
// file is named; LogVerbose likewise while verbose logging is off; FatalError
// shows, logs and ends the process at once.
template <typename... Args>
void ReportError(const wxFormatString& format, Args... args)
{
    ReportErrorText(wxString::Format(format, args...));
}

template <typename... Args>
void Log(const wxFormatString& format, Args... args)
{
    if (IsLogOn())
        AppendLog(wxString::Format(format, args...));
}

template <typename... Args>
void LogVerbose(const wxFormatString& format, Args... args)
{
    if (IsVerboseLog() && IsLogOn())
        AppendLog(wxString::Format(format, args...));
}

template <typename... Args>
[[noreturn]] void FatalError(const wxFormatString& format, Args... args)
{
    FatalErrorText(wxString::Format(format, args...));
}

// The "Connection Logs" window: opens it when needed and writes the text into
// it (an empty text only shows it). GUI thread only.
void ShowConnectionLog(const wxString& text, const wxString& title, wxWindow* parent);
// Closes and deletes the window, if there is one. GUI thread only.
void CloseConnectionLog();
