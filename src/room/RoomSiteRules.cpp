/*
 * Works out folder names, script texts and file names for a room's site, and compares what the
 * site answers with what the program ships. The functions keep no state and transfer nothing
 * themselves. Some have to agree with each other: NewHostFileName builds names that
 * IsHostFileNameOf recognises, and ScriptStubText writes the version folder that IsStubCurrent
 * looks for in a reply.
 */
#include "room/RoomSiteRules.h"

#include "net/HiddenSiteFile.h"
#include "net/ShippedScripts.h"
#include "platform/SecureRandom.h"
#include "util/TextUtil.h"

#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <map>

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
    // The slash in the comparison keeps "/www/myroom" from matching "room". For "/www/room" the
    // parent is the first 9 - 4 = 5 characters, "/www/", slash included.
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
    // An empty folder would be found in any reply, so it is ruled out.
    return reply.StartsWith("OK") && !versionFolder.empty() && reply.find(versionFolder, 1) != wxString::npos;
}

wxArrayString DifferingScripts(const wxString& reply, const wxString& phpExt)
{
    constexpr size_t kDigestLength = 64;
    std::map<wxString, wxString> onSite;
    wxStringTokenizer lines(reply, "\n");
    while (lines.HasMoreTokens()) {
        const wxString line = lines.GetNextToken();
        // A usable line is a 64-character digest, one space, and a name from position 65 on; other
        // lines are skipped.
        if (line.length() > kDigestLength + 1 && line[kDigestLength] == ' ')
            onSite[line.Mid(kDigestLength + 1)] = line.Left(kDigestLength);
    }
    wxArrayString differing;
    // The shipped list decides: a script the reply doesn't name counts as differing, and site
    // files that aren't shipped are ignored.
    for (size_t i = 0; i < kShippedScriptCount; ++i) {
        const wxString name = DeployedScriptName(wxString::FromUTF8(kShippedScripts[i].path), phpExt);
        const auto found = onSite.find(name);
        if (found == onSite.end() || found->second != kShippedScripts[i].sha256) differing.Add(name);
    }
    return differing;
}

wxString HostFileText(const wxString& code)
{
    wxString literal = code;
    // Backslashes are doubled first; otherwise the ones added before quotes would be doubled too,
    // and the quote in it's would end the PHP literal.
    literal.Replace("\\", "\\\\");
    literal.Replace("'", "\\'");
    return wxString::Format("<?php $code='%s'; ?>", literal) + kHostFileAnswer;
}

wxString NewHostFileName(const wxString& login)
{
    unsigned char bytes[16];
    if (!SecureRandomBytes(bytes, sizeof bytes)) return wxString();
    return "nh" + login + "~" + HexText(bytes, sizeof bytes) + ".php";
}

bool IsHostFileNameOf(const wxString& name, const wxString& login, bool& random)
{
    random = false;
    const wxString stem = "nh" + login;
    if (name == stem + ".php") return true;
    // 37 is "~", 32 hex digits for the 16 random bytes, and ".php": 1 + 32 + 4.
    if (!name.StartsWith(stem + "~") || !name.EndsWith(".php") || name.length() != stem.length() + 37) return false;
    for (size_t i = stem.length() + 1; i < stem.length() + 33; ++i) {
        const wxUniChar c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    random = true;
    return true;
}

wxString MediaSiteName(const wxString& baseName, const wxString& localPath)
{
    return wxString::Format("%s.%s", baseName, wxFileName(localPath).GetExt());
}

bool FitsUploadLimit(int64_t size, int64_t limit)
{
    // A limit of 0 stands for none; a file of exactly the limit's size doesn't fit.
    return limit == 0 || size < limit;
}

}  // namespace roomrules
