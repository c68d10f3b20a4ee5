/*
 * Answers questions about running processes by reading /proc afresh on each call, with nothing
 * kept between calls. A process may end at any moment, so a file that cannot be read is an
 * ordinary result, told by false, 0 or an empty list. IsDescendant climbs the tree through
 * repeated calls of ParentId.
 */
#include "platform/ProcessList.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <memory>
#include <unistd.h>

std::vector<int> ProcessList::Ids()
{
    std::vector<int> ids;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("/proc"), closedir);
    if (!dir)
        return ids;
    while (dirent* entry = readdir(dir.get())) {
        const char* name = entry->d_name;
        char* end = nullptr;
        long pid = strtol(name, &end, 10);
        // The first character must be a digit from 1 to 9 because strtol would also take blanks or
        // a sign; "self" and "12a" fail, "120" passes.
        if (*name >= '1' && *name <= '9' && *end == '\0' && pid > 0 && pid <= INT_MAX)
            ids.push_back(static_cast<int>(pid));
    }
    return ids;
}

bool ProcessList::ExecutableName(int pid, std::string& name)
{
    if (pid <= 0)
        return false;
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buffer[PATH_MAX];
    // readlink writes no closing null, so the string below is built from the returned length n.
    ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return false;
    std::string path(buffer, static_cast<size_t>(n));
    // A program replaced on disk while running keeps its old name with this mark.
    static const std::string deleted = " (deleted)";
    // "/usr/bin/foo (deleted)" loses its last 10 characters here and gives "foo" below.
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    size_t slash = path.rfind('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    return !name.empty();
}

bool ProcessList::EnvironmentValue(int pid, const std::string& variable, std::string& value)
{
    if (pid <= 0)
        return false;
    std::ifstream environ("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    const std::string prefix = variable + "=";
    // Entries end in null bytes, not newlines. The "=" in prefix keeps a search for HOME from
    // matching HOMEPATH.
    for (std::string entry; std::getline(environ, entry, '\0');)
        if (entry.compare(0, prefix.size(), prefix) == 0) {
            value = entry.substr(prefix.size());
            return true;
        }
    return false;
}

int ProcessList::ParentId(int pid)
{
    if (pid <= 0)
        return 0;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    // Starting after the last ")" skips any in the name: "42 (a) b) S 7" leaves " S 7", so the
    // parent is 7.
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    int parent = 0;
    return rest >> state >> parent ? parent : 0;
}

bool ProcessList::IsDescendant(int pid, int ancestor)
{
    if (ancestor <= 0)
        return false;
    // The chain ends at the first process (1) or at one that has gone; the
    // step limit guards against a chain read while processes come and go.
    for (int step = 0; pid > 0 && step < 64; ++step) {
        if (pid == ancestor)
            return true;
        // ParentId gives 0 for a process that has gone, which ends the loop with false.
        pid = ParentId(pid);
    }
    return false;
}
