/*
 * Holds the log function in an atomic pointer, loaded once per line, so no lock is needed.
 */
#include "sharing/engine/EngineLog.h"

#include <atomic>

namespace {
std::atomic<EngineLogSink> sink{nullptr};
}  // namespace

EngineLogSink SetEngineLogSink(EngineLogSink newSink)
{
    return sink.exchange(newSink);
}

void EngineLogText(const wxString& line)
{
    if (EngineLogSink current = sink.load())
        current(line);
}
