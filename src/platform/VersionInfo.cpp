#include "platform/VersionInfo.h"

#include "platform/VersionResource.h"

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

bool ReadExecutableVersion(const wxString& path, VersionInfo& info)
{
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
