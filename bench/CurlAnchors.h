// What the site benchmarks share for comparing our client with command-line
// anchors (curl, xmllint): the commands started from this process without
// copying it, their own start measured beside them and taken off, every reply
// of an anchor checked as ours is, and sides run in interleaved rounds whose
// medians are printed with their ratios. Header-only.
//
// Each row runs its sides round after round, in a rotating order, so that the
// load of a shared machine falls on every side alike; round 0 only warms up.
// The counted rounds are a whole number of turns of that rotation, so that
// each side runs as often in each place of a round (after the same sides).
// A command side's figure is its time less the median start of each command
// it runs (`curl file:///dev/null`, `xmllint --noout` of a one-element file,
// measured in the same rounds as more sides).
// A ratio is the ratio of the printed medians, ours / anchor: the order within
// a round changes from round to round and a side's preparation runs between
// the sides, so two figures of one round are no closer a pair than any two,
// and a median of the rounds' own ratios can land on either side of what the
// medians show. Every benchmark states its ratios this way.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Runs the command argv to its end, its standard output into the file out;
// true when it exits with 0. It starts through posix_spawnp, not a fork: a
// fork copies the page tables of this process, which holds the toolkit and
// the site's files, and costs more than the command's own start.
inline bool RunCommand(std::vector<std::string> argv, const std::string& out = "/dev/null")
{
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the curl command with args (after "curl -s -S --fail") to its end, its
// standard output into the file out.
inline bool Curl(std::vector<std::string> args, const std::string& out = "/dev/null")
{
    args.insert(args.begin(), {"curl", "-s", "-S", "--fail"});
    return RunCommand(std::move(args), out);
}

// A private file for a command's output, removed with the object.
class ScratchFile {
public:
    ScratchFile()
    {
        char path[] = "/tmp/quorvex-bench-XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0) close(fd);
        path_ = path;
    }
    ~ScratchFile() { unlink(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& Path() const { return path_; }
    std::string Read() const
    {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};

// The requests of one curl process, each of whose replies is checked as our
// client checks its own: an HTTP status of 2xx and no refusal (the scripts
// refuse with "ERROR: ..." at status 200, which --fail does not notice; and
// curl's exit code tells only of its last transfer). The replies go to one
// file, each followed by a mark with its status, so that the check costs the
// timed run nothing beyond writing them.
class CurlRequests {
public:
    // One request: its options (a form, a body) and its address.
    void Add(const std::vector<std::string>& options, const std::string& url)
    {
        if (count_ > 0) args_.insert(args_.end(), {"--next", "-s", "-S", "--fail"});
        args_.insert(args_.end(), options.begin(), options.end());
        args_.insert(args_.end(), {"-w", std::string(kMark) + "%{http_code}\n", url});
        ++count_;
    }
    size_t Count() const { return count_; }
    void Clear()
    {
        args_.clear();
        count_ = 0;
    }

    // Runs them in one curl process; false when curl could not run or failed.
    bool Run() const { return Curl(args_, replies_.Path()); }

    // True when the last run answered every request, each with a 2xx status
    // and no refusal; otherwise false, with the first fault on standard error.
    // expectOk: each reply must also begin with "OK" (the file service's
    // answer to a change).
    bool Check(bool expectOk = false) const
    {
        const std::string text = replies_.Read();
        size_t at = 0;
        for (size_t n = 0; n < count_; ++n) {
            const size_t mark = text.find(kMark, at);
            if (mark == std::string::npos) {
                std::fprintf(stderr, "curl answered %zu of %zu requests\n", n, count_);
                return false;
            }
            const std::string reply = text.substr(at, mark - at);
            const size_t status = mark + std::strlen(kMark);
            const size_t end = text.find('\n', status);
            const int code = std::atoi(text.substr(status, end - status).c_str());
            at = end == std::string::npos ? text.size() : end + 1;
            if (code < 200 || code > 299 || reply.rfind("ERROR", 0) == 0 || (expectOk && reply.rfind("OK", 0) != 0)) {
                std::fprintf(stderr, "request %zu of %zu was answered %d: %.200s\n", n + 1, count_, code,
                             reply.c_str());
                return false;
            }
        }
        return true;
    }

private:
    static constexpr const char* kMark = "\n--quorvex-bench-reply-end-- ";
    std::vector<std::string> args_;
    size_t count_ = 0;
    ScratchFile replies_;
};

// The rmdir rounds that calling the file service's rmdir at url (with the
// request's options, its secrets' form among them) until it answers "OK"
// takes to remove a folder (which it does); -1 on a failure.
inline int CountRmdirRounds(const std::string& url, std::vector<std::string> options = {})
{
    options.push_back(url);
    const ScratchFile reply;
    int rounds = 0;
    std::string text;
    while (text != "OK") {
        if (++rounds > 10000 || !Curl(options, reply.Path())) return -1;
        text = reply.Read();
        if (text != "OK" && text != "OK\nCONTINUE") {
            std::fprintf(stderr, "rmdir answered: %s\n", text.c_str());
            return -1;
        }
    }
    return rounds;
}

// One side of a row: prepare runs before each round's run and check after
// it, neither timed; a check that fails ends the benchmark as a failed run
// does, since a figure for work not done whole means nothing.
struct Side {
    std::string name;
    std::function<bool()> run;
    std::function<void()> prepare;
    // The commands each run starts, by name ("curl", "xmllint"; once per
    // start): their median starts are taken off its figures.
    std::vector<std::string> starts{};
    std::function<bool()> check{};
    // Where set, the seconds that the run's command measured itself, taken
    // instead of the run's time (an interpreter whose start outweighs the work
    // and varies more than it).
    std::function<double()> ownSeconds{};
};

struct RowFigures {
    std::vector<std::vector<double>> seconds;  // per side, per counted round (command starts taken off)
    std::vector<std::pair<std::string, double>> starts;  // the median start of each command
};

// The command lines whose time is a command's start: curl on an empty local
// file, xmllint on a one-element document (written to xml).
inline std::vector<std::string> StartCommand(const std::string& name, const std::string& xml)
{
    if (name == "curl") return {"curl", "-s", "-o", "/dev/null", "file:///dev/null"};
    if (name == "xmllint") return {"xmllint", "--noout", xml};
    std::fprintf(stderr, "no start measured for %s\n", name.c_str());
    std::exit(1);
}

// Runs the sides in at least rounds rounds (a whole number of turns) after a
// warm-up round; a failed run ends the benchmark with a message.
inline RowFigures RunRounds(const std::vector<Side>& sides, int rounds = kAnchorRounds)
{
    const ScratchFile xml;
    std::ofstream(xml.Path()) << "<a/>\n";
    std::vector<std::string> commands;
    for (const Side& side : sides)
        for (const std::string& command : side.starts)
            if (std::find(commands.begin(), commands.end(), command) == commands.end()) commands.push_back(command);
    std::vector<Side> startSides;
    for (const std::string& command : commands) {
        const std::vector<std::string> argv = StartCommand(command, xml.Path());
        startSides.push_back({command + " start", [argv] { return RunCommand(argv); }, nullptr});
    }
    std::vector<const Side*> all;
    for (const Side& side : sides) all.push_back(&side);
    for (const Side& side : startSides) all.push_back(&side);
    std::vector<std::vector<double>> seconds(all.size());
    const int turn = int(all.size());
    rounds = (rounds + turn - 1) / turn * turn;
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
            double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            if (side.ownSeconds) took = side.ownSeconds();
            if (side.check && !side.check()) {
                std::fprintf(stderr, "%s: the result is not whole\n", side.name.c_str());
                std::exit(1);
            }
            if (round > 0) seconds[index].push_back(took);
        }
    }
    RowFigures figures;
    for (size_t c = 0; c < commands.size(); ++c)
        figures.starts.emplace_back(commands[c], Median(seconds[sides.size() + c]));
    seconds.resize(sides.size());
    for (size_t i = 0; i < sides.size(); ++i) {
        double start = 0;
        for (const std::string& command : sides[i].starts)
            for (const auto& [name, median] : figures.starts)
                if (name == command) start += median;
        for (double& value : seconds[i]) value = std::max(1e-6, value - start);
    }
    figures.seconds = std::move(seconds);
    return figures;
}

// The ratio of two sides' figures: the ratio of their medians.
inline double Ratio(const std::vector<double>& ours, const std::vector<double>& anchor)
{
    return Median(ours) / Median(anchor);
}

// Prints the row: each side's median, the command starts, and ours (the
// first side) / each other side with the goal when one is given (goal <= 0:
// none).
inline void PrintRow(const char* title, const std::vector<Side>& sides, const RowFigures& figures,
                     const std::vector<double>& goals)
{
    std::printf("%s (median of %zu interleaved rounds)\n", title, figures.seconds[0].size());
    for (size_t i = 0; i < sides.size(); ++i)
        std::printf("  %-40s %8.3f s\n", sides[i].name.c_str(), Median(figures.seconds[i]));
    for (const auto& [command, seconds] : figures.starts)
        std::printf("  %-40s %8.3f s (taken off each start)\n", (command + " command start").c_str(), seconds);
    for (size_t i = 1; i < sides.size(); ++i) {
        const double ratio = Ratio(figures.seconds[0], figures.seconds[i]);
        const double goal = i - 1 < goals.size() ? goals[i - 1] : 0;
        std::printf("  ours / %-33s %8.2f", sides[i].name.c_str(), ratio);
        if (goal > 0) std::printf("  (goal <= %.2f: %s)", goal, ratio <= goal ? "met" : "not met");
        std::printf("\n");
    }
    // A long benchmark's rows show as they end, also when its output goes to a file.
    std::fflush(stdout);
}

}  // namespace bench
