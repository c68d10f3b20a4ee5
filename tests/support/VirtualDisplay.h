// A private X display for GUI tests: Xvfb picks a free display number itself
// and says which (-displayfd), so tests never guess one from lock files; the
// window manager counts as up once it has announced itself on the root window.
#pragma once

#include "TestSupport.h"

#include <chrono>
#include <string>

namespace testsupport {

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts Xvfb with a screen of that geometry ("1024x768x24") and, when
    // asked, openbox on it; waits for both up to the deadline, which is
    // generous because a busy machine may be slow to start them. False, with
    // a reason in Error(), when either does not come up.
    bool Start(const std::string& screen, bool withWindowManager,
               std::chrono::seconds deadline = std::chrono::seconds(60));
    void Stop();

    // ":N", empty until started.
    const std::string& Name() const { return name_; }
    const std::string& Error() const { return error_; }

private:
    bool StartServer(const std::string& screen, std::chrono::steady_clock::time_point end);
    bool StartWindowManager(std::chrono::steady_clock::time_point end);

    ChildProcess server_;
    ChildProcess windowManager_;
    std::string name_;
    std::string error_;
};

}  // namespace testsupport
