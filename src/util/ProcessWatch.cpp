#include "util/ProcessWatch.h"

#include <poll.h>
#include <sys/pidfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <wx/app.h>
#include <wx/process.h>
#include <wx/utils.h>

#include "util/WindowThreadBusy.h"

namespace {

// The longest the windows go without handling their events.
constexpr int kEventsEveryMs = 100;

// The windows paint, and nothing else runs inside the wait: the input of a
// dialog that waits for the program reaches it through that dialog's own
// updates, as a progress display's Cancel does.
void HandleEvents()
{
    if (wxTheApp)
        LetWindowsPaint();
}

}  // namespace

ProcessWatch::ProcessWatch(long pid) : pid_(pid)
{
    if (pid > 0)
        handle_ = pidfd_open(static_cast<pid_t>(pid), 0);
}

ProcessWatch::~ProcessWatch()
{
    if (handle_ >= 0)
        close(handle_);
}

bool ProcessWatch::Running() const
{
    if (handle_ < 0)
        return pid_ > 0 && wxProcess::Exists(static_cast<int>(pid_));
    pollfd ended = {handle_, POLLIN, 0};
    return poll(&ended, 1, 0) == 0;
}

bool ProcessWatch::WaitForEnd(int milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // The toolkit also collects the ended child here.
        HandleEvents();
        if (!Running())
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            return false;
        const int slice = static_cast<int>(std::min<long long>(left, kEventsEveryMs));
        if (handle_ >= 0) {
            pollfd ended = {handle_, POLLIN, 0};
            poll(&ended, 1, slice);
        } else {
            wxMilliSleep(slice);
        }
    }
}
