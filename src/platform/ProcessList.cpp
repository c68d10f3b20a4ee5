#include "platform/ProcessList.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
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
    ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return false;
    std::string path(buffer, static_cast<size_t>(n));
    // A program replaced on disk while running keeps its old name with this mark.
    static const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    size_t slash = path.rfind('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    return !name.empty();
}
