// The toolkit on a display of the test program's own, started before it, so
// that what a test reads from the screen is only its own windows; with a
// window manager when asked.
#pragma once

#include "SharingDesk.h"

#include "support/VirtualDisplay.h"
#include "support/WxGuiTest.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include <wx/utils.h>

namespace sharingtest {

class PrivateDisplayEnvironment : public testsupport::WxGuiEnvironment {
public:
    explicit PrivateDisplayEnvironment(bool windowManager = false)
        : WxGuiEnvironment(windowManager ? testsupport::WxGuiDisplay::kOwnWithWindowManager
                                         : testsupport::WxGuiDisplay::kOwn)
    {
    }
};

// Drives the mouse (or keyboard) of the display with xdotool.
inline void Mouse(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_EQ(testsupport::RunCommand(argv), 0);
}

// Lets the X server deliver what xdotool sent.
inline void Pump()
{
    for (int i = 0; i < 10; ++i) {
        testsupport::RunPendingEvents();
        wxMilliSleep(20);
    }
}

// Moves the pointer to (x, y) and one step on, then presses the left button:
// a warp alone may bring the window there no motion, the step does.
inline void PressAt(int x, int y)
{
    Mouse({"mousemove", std::to_string(x), std::to_string(y)});
    Pump();
    Mouse({"mousemove_relative", "1", "1"});
    Pump();
    Mouse({"mousedown", "1"});
}

// The bound on a wait for what the display, the window manager or a peer
// brings: far past anything a loaded machine takes, never the thing checked.
constexpr int kSafetySeconds = 180;

// Runs the toolkit until done holds, at most the seconds.
inline bool Settle(const std::function<bool()>& done, int seconds = kSafetySeconds)
{
    return WaitFor(
        [&] {
            testsupport::RunPendingEvents();
            return done();
        },
        seconds);
}

}  // namespace sharingtest
