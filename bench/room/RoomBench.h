// What the room benchmarks share: the toolkit brought up for the room's
// dialogs, and the best of several timed runs. Header-only.
#pragma once

#include <wx/app.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace roombench {

// Brings the toolkit's GUI up; false (reported) without a display.
inline bool StartGui(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display (run under xvfb-run)\n");
        return false;
    }
    return true;
}

// The shortest of runs timed runs, in seconds; a failed run ends the benchmark.
inline double Best(const char* what, int runs, const std::function<bool()>& run)
{
    using Clock = std::chrono::steady_clock;
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        if (!run()) {
            std::fprintf(stderr, "%s failed\n", what);
            std::exit(1);
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

}  // namespace roombench
