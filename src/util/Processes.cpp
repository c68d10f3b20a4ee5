/*
 * Finds processes by listing the ids, then asking for each one's name.
 */
#include "util/Processes.h"

#include "platform/ProcessList.h"

wxString GetProcessName(long pid)
{
    std::string name;
    // The upper bound keeps the cast to int from changing the id.
    if (pid <= 0 || pid > 0x7FFFFFFF || !ProcessList::ExecutableName(static_cast<int>(pid), name))
        return "<unknown>";
    return wxString::FromUTF8(name.c_str());
}

int CountProcesses(const wxString& name, long pid)
{
    int count = 0;
    for (int id : ProcessList::Ids())
        if ((pid <= 0 || pid == id) && GetProcessName(id) == name)
            ++count;
    return count;
}
