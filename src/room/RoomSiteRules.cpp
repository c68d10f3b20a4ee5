#include "room/RoomSiteRules.h"

#include "net/HiddenSiteFile.h"

#include <wx/filename.h>

namespace roomrules {

namespace {

wxString WithoutTrailingSlash(const wxString& path)
{
    wxString text = path;
    if (text.EndsWith("/")) text.RemoveLast();
    return text;
}

}  // namespace

wxString RoomFolderNameOf(const wxString& roomUrl)
{
    wxString rest = WithoutTrailingSlash(roomUrl);
    const int scheme = rest.Find("://");
    if (scheme != wxNOT_FOUND) rest = rest.Mid(size_t(scheme) + 3);
    const int slash = rest.Find('/', true);
    if (slash == wxNOT_FOUND) return wxString();
    const wxString name = rest.Mid(size_t(slash) + 1);
    return name == "." || name == ".." ? wxString() : name;
}

bool SplitRoomFolder(const wxString& path, const wxString& roomFolder, wxString& parent)
{
    if (roomFolder.empty()) return false;
    const wxString folder = WithoutTrailingSlash(path);
    if (folder == roomFolder) {
        parent.clear();
        return true;
    }
    if (!folder.EndsWith("/" + roomFolder)) return false;
    parent = folder.Left(folder.length() - roomFolder.length());
    return true;
}

wxString FolderBelowHome(const wxString& folder, const wxString& home)
{
    const wxString base = WithoutTrailingSlash(home);
    if (base.empty()) return folder;
    if (WithoutTrailingSlash(folder) == base) return "/";
    // Only a whole leading part: "/home/u" is no part of "/home/user/www".
    if (folder.StartsWith(base + "/")) return folder.Mid(base.length());
    return folder;
}

wxString ScriptStubText(const wxString& phpExt, const wxString& versionFolder)
{
    const wxString effective = phpExt.empty() ? wxString("php") : phpExt;
    return wxString::Format("<?php $ext='.%s'; $gScriptDir='%s'; require '%s%s'; ?>", phpExt, versionFolder,
                            versionFolder, "nscript." + effective);
}

bool IsStubCurrent(const wxString& reply, const wxString& versionFolder)
{
    return reply.StartsWith("OK") && !versionFolder.empty() && reply.find(versionFolder, 1) != wxString::npos;
}

wxString HostFileText(const wxString& code)
{
    wxString literal = code;
    literal.Replace("\\", "\\\\");
    literal.Replace("'", "\\'");
    return wxString::Format("<?php $code='%s'; ?>", literal) + kHostFileAnswer;
}

wxString MediaSiteName(const wxString& baseName, const wxString& localPath)
{
    return wxString::Format("%s.%s", baseName, wxFileName(localPath).GetExt());
}

bool FitsUploadLimit(int64_t size, int64_t limit)
{
    return limit == 0 || size < limit;
}

}  // namespace roomrules
