// What the site benchmarks share for comparing our client with the curl
// command: the command started from this process without copying it, its own
// start measured beside it and taken off, and sides run in interleaved rounds
// whose medians are printed with their ratios. Header-only.
//
// Each row runs its sides round after round, in a rotating order, so that the
// load of a shared machine falls on every side alike; round 0 only warms up.
// A curl side's figure is its time less the median start of the command
// (`curl file:///dev/null`, measured in the same rounds as one more side).
// A ratio is the median of the rounds' own ratios, ours / anchor.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// At least nine rounds are counted for a median.
constexpr int kAnchorRounds = 9;

inline double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs the curl command with args (after "curl -s -S --fail") to its end, its
// standard output into the file out. It starts through posix_spawnp, not a
// fork: a fork copies the page tables of this process, which holds the toolkit
// and the site's files, and costs more than the command's own start.
inline bool Curl(std::vector<std::string> args, const std::string& out = "/dev/null")
{
    args.insert(args.begin(), {"curl", "-s", "-S", "--fail"});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "curl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The rmdir rounds that calling the file service's rmdir at url until it
// answers "OK" takes to remove a folder (which it does); -1 on a failure.
inline int CountRmdirRounds(const std::string& url)
{
    char path[] = "/tmp/quorvex-rmdir-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return -1;
    close(fd);
    int rounds = 0;
    std::string reply;
    while (reply != "OK") {
        if (++rounds > 10000 || !Curl({url}, path)) {
            rounds = -1;
            break;
        }
        std::ifstream in(path, std::ios::binary);
        reply.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (reply != "OK" && reply != "OK\nCONTINUE") {
            std::fprintf(stderr, "rmdir answered: %s\n", reply.c_str());
            rounds = -1;
            break;
        }
    }
    unlink(path);
    return rounds;
}

// One side of a row: prepare runs before each round's run and check after
// it, neither timed; a check that fails ends the benchmark as a failed run
// does, since a figure for work not done whole means nothing.
struct Side {
    std::string name;
    std::function<bool()> run;
    std::function<void()> prepare;
    bool curlCommand = false;  // its figures lose the command's start
    std::function<bool()> check{};
};

struct RowFigures {
    std::vector<std::vector<double>> seconds;  // per side, per counted round (curl start taken off)
    double curlStart = 0;                      // the median start of the curl command
};

// Runs the sides in rounds rounds after a warm-up round; a failed run ends the
// benchmark with a message.
inline RowFigures RunRounds(const std::vector<Side>& sides, int rounds = kAnchorRounds)
{
    const Side start{"curl start", [] { return Curl({"-o", "/dev/null", "file:///dev/null"}); }, nullptr, false};
    std::vector<const Side*> all;
    for (const Side& side : sides) all.push_back(&side);
    all.push_back(&start);
    std::vector<std::vector<double>> seconds(all.size());
    for (int round = 0; round <= rounds; ++round) {
        for (size_t k = 0; k < all.size(); ++k) {
            const size_t index = (k + size_t(round)) % all.size();
            const Side& side = *all[index];
            if (side.prepare) side.prepare();
            const auto begin = std::chrono::steady_clock::now();
            if (!side.run()) {
                std::fprintf(stderr, "%s failed\n", side.name.c_str());
                std::exit(1);
            }
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            if (side.check && !side.check()) {
                std::fprintf(stderr, "%s: the result is not whole\n", side.name.c_str());
                std::exit(1);
            }
            if (round > 0) seconds[index].push_back(took);
        }
    }
    RowFigures figures;
    figures.curlStart = Median(seconds.back());
    seconds.pop_back();
    for (size_t i = 0; i < sides.size(); ++i)
        if (sides[i].curlCommand)
            for (double& value : seconds[i]) value = std::max(1e-6, value - figures.curlStart);
    figures.seconds = std::move(seconds);
    return figures;
}

// Prints the row: each side's median, the curl start, and ours (the first
// side) / each other side with the goal when one is given (goal <= 0: none).
inline void PrintRow(const char* title, const std::vector<Side>& sides, const RowFigures& figures,
                     const std::vector<double>& goals)
{
    std::printf("%s (median of %zu interleaved rounds)\n", title, figures.seconds[0].size());
    for (size_t i = 0; i < sides.size(); ++i)
        std::printf("  %-40s %8.3f s\n", sides[i].name.c_str(), Median(figures.seconds[i]));
    std::printf("  %-40s %8.3f s (taken off the curl sides)\n", "curl command start", figures.curlStart);
    for (size_t i = 1; i < sides.size(); ++i) {
        std::vector<double> ratios;
        for (size_t r = 0; r < figures.seconds[0].size(); ++r)
            ratios.push_back(figures.seconds[0][r] / figures.seconds[i][r]);
        const double goal = i - 1 < goals.size() ? goals[i - 1] : 0;
        std::printf("  ours / %-33s %8.2f", sides[i].name.c_str(), Median(ratios));
        if (goal > 0) std::printf("  (goal <= %.1f: %s)", goal, Median(ratios) <= goal ? "met" : "not met");
        std::printf("\n");
    }
    // A long benchmark's rows show as they end, also when its output goes to a file.
    std::fflush(stdout);
}

}  // namespace bench
