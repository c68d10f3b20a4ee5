// Finds a program by bare name the way a launcher would: in given folders
// first, then along $PATH. Names with a "/" are taken as paths.
#pragma once

#include <string>
#include <vector>

class ExecutableSearch {
public:
    // Full path of the executable file, or empty when there is none.
    static std::string Find(const std::string& name, const std::vector<std::string>& firstFolders = {});

    // True when path is a regular file this process may execute.
    static bool IsExecutable(const std::string& path);

    // Folder of this process's own executable (no trailing "/"), empty when unknown.
    static std::string OwnFolder();
};
