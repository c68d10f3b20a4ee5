#include "platform/VersionInfo.h"

#include "platform/VersionResource.h"

#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>

VersionInfo BuiltInVersionInfo()
{
    VersionInfo info;
    info.Comments = QV_RES_COMMENTS;
    info.CompanyName = QV_RES_COMPANY_NAME;
    info.FileVersion = QV_RES_FILE_VERSION;
    info.InternalName = QV_RES_INTERNAL_NAME;
    info.OriginalFilename = QV_RES_ORIGINAL_FILENAME;
    info.ProductName = QV_RES_PRODUCT_NAME;
    return info;
}

namespace {

// True when path is the file this process runs from, under whatever name or
// link it was started.
bool IsRunningProgram(const wxString& path)
{
    struct stat running {}, named {};
    return !path.empty() && stat("/proc/self/exe", &running) == 0 && stat(path.utf8_str(), &named) == 0 &&
        running.st_dev == named.st_dev && running.st_ino == named.st_ino;
}

}  // namespace

wxString RunningProgramPath()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return wxString();
    return wxString::FromUTF8(buffer, static_cast<size_t>(length));
}

bool ReadExecutableVersion(const wxString& path, VersionInfo& info)
{
    if (IsRunningProgram(path)) {
        info = BuiltInVersionInfo();
        return true;
    }
    wxFileName name(path);
    wxString base = name.GetName();
    if (base != "quorvex" && base != "slidovar")
        return false;
    // A bare name is found the way the system finds programs; a path must exist.
    if (name.GetDirCount() > 0 || name.IsAbsolute()) {
        if (!name.FileExists())
            return false;
    }
    info = BuiltInVersionInfo();
    return true;
}
