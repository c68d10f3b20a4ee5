// trovamel: sets the X screen to a width and height.
// Usage: trovamel W, H   (also "W,H" or "W H" as one or two arguments)
// The size goes to xrandr as an argument, never through a shell. Exit code 0
// when the screen has the size, 1 on bad arguments (the screen is left
// alone), 2 when xrandr cannot be run, else xrandr's own code.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr long kMaxSide = 32767;  // the X protocol's limit
constexpr int kBadArguments = 1;
constexpr int kCannotRun = 2;

// One positive decimal number of at most kMaxSide, digits only.
bool ParseSide(const std::string& text, long& value)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = strtol(text.c_str(), nullptr, 10);
    return value > 0 && value <= kMaxSide;
}

// The arguments joined by blanks must be two numbers apart by a comma and/or
// blanks: "1024, 768", "1024,768", "1024 768"; nothing before or after.
bool ParseSize(int argc, char** argv, long& width, long& height)
{
    std::string text;
    for (int i = 1; i < argc; ++i)
        text += std::string(i > 1 ? " " : "") + argv[i];
    const size_t widthEnd = std::min(text.find_first_not_of("0123456789"), text.size());
    size_t at = widthEnd;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at < text.size() && text[at] == ',')
        ++at;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at == widthEnd)
        return false;  // nothing between the numbers
    return ParseSide(text.substr(0, widthEnd), width) && ParseSide(text.substr(at), height);
}

}  // namespace

int main(int argc, char** argv)
{
    long width = 0, height = 0;
    if (argc < 2 || argc > 3 || !ParseSize(argc, argv, width, height)) {
        fprintf(stderr, "usage: trovamel WIDTH, HEIGHT\n");
        return kBadArguments;
    }
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const pid_t pid = fork();
    if (pid < 0) {
        perror("trovamel: fork");
        return kCannotRun;
    }
    if (pid == 0) {
        execlp("xrandr", "xrandr", "-s", size.c_str(), static_cast<char*>(nullptr));
        perror("trovamel: xrandr");
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return kCannotRun;
    }
    if (!WIFEXITED(status))
        return kCannotRun;
    return WEXITSTATUS(status) == 127 ? kCannotRun : WEXITSTATUS(status);
}
