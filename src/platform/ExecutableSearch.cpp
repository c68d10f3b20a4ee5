/*
 * Resolves a program name to a file this process may run, testing each candidate with
 * IsExecutable; the first match in folder order wins. OwnFolder stands apart and asks the Linux
 * /proc file system where this process was started from.
 */
#include "platform/ExecutableSearch.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

bool ExecutableSearch::IsExecutable(const std::string& path)
{
    struct stat st;
    // The file type is tested because folders can carry the execute permission too; stat follows
    // symbolic links, so a link to a program passes.
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

std::string ExecutableSearch::Find(const std::string& name, const std::vector<std::string>& firstFolders)
{
    if (name.empty())
        return {};
    if (name.find('/') != std::string::npos)
        return IsExecutable(name) ? name : std::string();

    std::vector<std::string> folders = firstFolders;
    const char* path = getenv("PATH");
    std::string list = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The "<=" lets a trailing colon count as an empty entry: "/bin:" gives "/bin" and ".".
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        // An empty entry is the working folder, as the shell reads it.
        std::string folder = list.substr(start, end - start);
        folders.push_back(folder.empty() ? "." : folder);
        start = end + 1;
    }
    for (const auto& folder : folders) {
        // An empty folder from the caller would otherwise turn into a search in "/".
        if (folder.empty())
            continue;
        std::string candidate = folder + (folder.back() == '/' ? "" : "/") + name;
        if (IsExecutable(candidate))
            return candidate;
    }
    return {};
}

std::string ExecutableSearch::OwnFolder()
{
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}
