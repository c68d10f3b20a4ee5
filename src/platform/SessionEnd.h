// The end of the desktop session as it reaches an X client here: the session's
// scope is stopped with SIGTERM, and a closed terminal sends SIGHUP. (The
// toolkit speaks to no session manager on GTK, so no end-of-session event
// arrives.) The signals are taken through GLib's own self-pipe, never acted on
// in the handler. GUI thread only.
#pragma once

#include <functional>

// From now on SIGTERM and SIGHUP no longer end the program at once: each one
// calls onEnd with the signal's number on the GUI thread, from the toolkit's
// loop (a modal one too).
// A signal the program was started to ignore (nohup) stays ignored. Called
// once, before the first window opens.
void WatchSessionEnd(std::function<void(int signal)> onEnd);
