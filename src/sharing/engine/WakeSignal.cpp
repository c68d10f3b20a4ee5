/*
 * Pairs an atomic flag, which code can test at any time, with an eventfd that wakes waits in poll;
 * nothing here resets either.
 */
#include "sharing/engine/WakeSignal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

WakeSignal::WakeSignal() : handle_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeSignal::~WakeSignal()
{
    if (handle_ >= 0)
        ::close(handle_);
}

void WakeSignal::Raise()
{
    // The exchange lets only the first caller write, and sets the flag before the descriptor turns
    // readable, so a woken waiter finds it set.
    if (raised_.exchange(true) || handle_ < 0)
        return;
    const uint64_t one = 1;
    // Never read back: the descriptor stays readable.
    while (::write(handle_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool WakeSignal::Sleep(int milliseconds) const
{
    using Clock = std::chrono::steady_clock;
    // A fixed end keeps an interrupted poll from lengthening the sleep: each round waits only for
    // what is left.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (IsRaised())
            return false;
        // The cast cuts fractions off, so less than a millisecond left counts as 0 and ends the
        // sleep.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            return true;
        pollfd wake{handle_, POLLIN, 0};
        // Without a descriptor the flag is looked at every few milliseconds.
        if (handle_ < 0)
            poll(nullptr, 0, int(std::min<int64_t>(left, 10)));
        else
            poll(&wake, 1, int(left));
    }
}

bool SleepUnlessWoken(const WakeSignal* wake, int milliseconds)
{
    if (wake)
        return wake->Sleep(milliseconds);
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return true;
}
