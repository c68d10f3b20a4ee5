// Waiting for a process to be gone, as the slide converter's tests check that
// nothing they started survives.
#pragma once

#include "support/TestSupport.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

// True once pid has ended: it no longer exists, or it is a zombie waiting for
// init to reap it. Waits up to five seconds.
inline bool ProcessGone(pid_t pid)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        if (kill(pid, 0) != 0 && errno == ESRCH)
            return true;
        std::string stat = testsupport::ReadBytes("/proc/" + std::to_string(pid) + "/stat");
        size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z')
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The pid a helper script wrote into path, or -1.
inline pid_t ReadPidFile(const std::string& path)
{
    std::string text = testsupport::ReadBytes(path);
    return text.empty() ? -1 : static_cast<pid_t>(std::stol(text));
}
