// Log lines of the screen-sharing engine. The engine links no GUI library, so
// the program hands it the function that writes the program log.
#pragma once

#include <wx/string.h>

using EngineLogSink = void (*)(const wxString& line);

// Sets where engine log lines go (nowhere until set); returns the previous sink.
EngineLogSink SetEngineLogSink(EngineLogSink sink);

// Writes one line through the sink. Any thread.
void EngineLogText(const wxString& line);

template <typename... Args>
void EngineLog(const wxFormatString& format, Args... args)
{
    EngineLogText(wxString::Format(format, args...));
}
