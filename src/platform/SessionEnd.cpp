/*
 * Hands the end signals to one stored callback, which is set before the signal sources are added
 * so that none finds it empty.
 */
#include "platform/SessionEnd.h"

#include <csignal>
#include <glib-unix.h>
#include <utility>

namespace {

std::function<void(int)> g_onEnd;

gboolean OnEndSignal(gpointer signal)
{
    if (g_onEnd)
        g_onEnd(GPOINTER_TO_INT(signal));
    // Keeps the source, so a repeated signal is reported again.
    return G_SOURCE_CONTINUE;
}

bool Ignored(int signal)
{
    struct sigaction current = {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void WatchSessionEnd(std::function<void(int signal)> onEnd)
{
    g_onEnd = std::move(onEnd);
    for (int signal : {SIGTERM, SIGHUP}) {
        if (!Ignored(signal))
            g_unix_signal_add(signal, OnEndSignal, GINT_TO_POINTER(signal));
    }
}
