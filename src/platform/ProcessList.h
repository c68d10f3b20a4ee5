// The running processes as /proc shows them: their ids and the base names of
// their executables. Processes of other users usually cannot be read.
#pragma once

#include <string>
#include <vector>

class ProcessList {
public:
    // Ids of all running processes, in /proc's order (empty when /proc is unreadable).
    static std::vector<int> Ids();

    // Base name of the process's executable (from /proc/<pid>/exe). False when
    // the process is gone, has no executable (kernel threads) or may not be read.
    static bool ExecutableName(int pid, std::string& name);

    // The value of a variable in the environment the process started with.
    // False when the process is gone, may not be read or has no such variable.
    static bool EnvironmentValue(int pid, const std::string& variable, std::string& value);

    // Id of the process's parent; 0 when the process is gone or unreadable.
    static int ParentId(int pid);
    // True when pid is ancestor itself or one of its descendants.
    static bool IsDescendant(int pid, int ancestor);
};
