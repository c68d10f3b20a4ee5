#include "VirtualDisplay.h"

#include <cerrno>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

int MillisecondsUntil(std::chrono::steady_clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

VirtualDisplay::~VirtualDisplay()
{
    Stop();
}

bool VirtualDisplay::Start(const std::string& screen, bool withWindowManager, std::chrono::seconds deadline)
{
    Stop();
    error_.clear();
    const auto end = std::chrono::steady_clock::now() + deadline;
    // On a busy machine the window manager now and then cannot open a fresh
    // server's display although the server named it: such a start is tried
    // again with a new server while time is left.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (StartServer(screen, end) && (!withWindowManager || StartWindowManager(end)))
            return true;
        Stop();
        if (std::chrono::steady_clock::now() >= end)
            break;
    }
    return false;
}

bool VirtualDisplay::StartServer(const std::string& screen, std::chrono::steady_clock::time_point end)
{
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "no pipe for the display number";
        return false;
    }
    // The server inherits the write end and writes the display number to it
    // once it accepts connections.
    const bool started = server_.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                        "-nolisten", "tcp"});
    close(fds[1]);
    std::string number;
    while (started && number.find('\n') == std::string::npos) {
        pollfd wait{fds[0], POLLIN, 0};
        const int ready = poll(&wait, 1, MillisecondsUntil(end));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[32];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    if (!started || number.find('\n') == std::string::npos) {
        error_ = "Xvfb did not come up: " + server_.Output();
        return false;
    }
    name_ = ":" + number.substr(0, number.find('\n'));
    return true;
}

bool VirtualDisplay::StartWindowManager(std::chrono::steady_clock::time_point end)
{
    if (!windowManager_.Start({"openbox", "--sm-disable"}, {}, {"DISPLAY=" + name_})) {
        error_ = "openbox could not be started";
        return false;
    }
    // A window manager that follows the EWMH names its check window on the
    // root once it manages the screen.
    while (std::chrono::steady_clock::now() < end && windowManager_.Running()) {
        std::string output;
        if (RunCommand({"xprop", "-display", name_, "-root", "_NET_SUPPORTING_WM_CHECK"}, &output) == 0 &&
            output.find("window id #") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    error_ = "openbox did not come up: " + windowManager_.Output() + "\nXvfb: " + server_.Output();
    return false;
}

void VirtualDisplay::Stop()
{
    windowManager_.Stop();
    server_.Stop();
    name_.clear();
}

}  // namespace testsupport
