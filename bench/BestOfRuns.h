// The timing that the site benchmarks share: the best wall time of a few runs
// of one job, each after its own preparation (which is not timed). A failed
// run ends the benchmark with a message. Header-only.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace bench {

// Seconds of the fastest of runs runs of run, prepare called before each.
inline double BestOfRuns(int runs, const char* what, const std::function<void()>& prepare,
                         const std::function<bool()>& run)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        if (prepare) prepare();
        const auto start = std::chrono::steady_clock::now();
        if (!run()) {
            std::fprintf(stderr, "%s failed\n", what);
            std::exit(1);
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace bench
