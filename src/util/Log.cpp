#include "util/Log.h"

#include "util/ReportBox.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <wx/log.h>

namespace {

std::mutex g_logMutex;
wxString g_logPath;
std::atomic<bool> g_logOn{false};
int g_verbose = 0;

// Longer texts (a whole server reply, say) are cut here and marked, so one
// message cannot swamp the log, yet the line is never lost.
constexpr size_t kMaxLogLine = 8192;

}  // namespace

void SetLogFile(const wxString& path)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logPath = path;
    g_logOn = !path.empty();
}

bool IsLogOn() { return g_logOn; }

wxString GetLogFile()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    return g_logPath;
}

void SetVerboseLog(bool on) { g_verbose = on ? 1 : 0; }

bool IsVerboseLog() { return g_verbose > 0; }

void AppendLog(const wxString& text)
{
    if (!IsLogOn())
        return;
    wxString line = text;
    if (line.length() > kMaxLogLine)
        line = line.Left(kMaxLogLine) + " [...]";

    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S", &local);

    const wxScopedCharBuffer utf8 = line.utf8_str();
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_logPath.empty())
        return;
    // Opened and closed per line: the log is complete up to the last line even
    // when the process ends abnormally.
    FILE* f = std::fopen(g_logPath.fn_str(), "a");
    if (!f)
        return;
    std::fprintf(f, "%s %s\n", stamp, utf8.data());
    std::fclose(f);
}

wxAssertHandler_t LogToolkitAssertions()
{
    return wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                                 const wxString& msg) {
        // Writing the line may itself fail an assertion; that one is dropped.
        static thread_local bool inside = false;
        if (inside) return;
        inside = true;
        AppendLog(wxString::Format("Toolkit assertion \"%s\" failed in %s (%s:%d): %s", cond, func, file, line, msg));
        inside = false;
    });
}

void ReportErrorText(const wxString& text, ReportWhen when)
{
    wxMAKE_LOGGER(Error).Store(kUnaskedReportKey, wxUIntPtr(when == ReportWhen::Unasked ? 1 : 0)).Log("%s", text);
    AppendLog(text);
}

void FatalErrorText(const wxString& text)
{
    wxLogError("%s", text);
    AppendLog(text);
    std::abort();
}
