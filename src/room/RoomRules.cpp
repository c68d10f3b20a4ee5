/*
 * Turns room addresses, host replies and file values into checked results, with plain functions
 * that keep no state of their own. Replies are read tolerantly: ParsePhpLimits passes over lines
 * it can't use, while ParseServerTime and MeetingFolderOfEntry answer 0 or an empty text when the
 * input doesn't fit. The three checks at the end decide whether RoomInfoFile::Read accepts a file.
 * PickMeetingId draws on the shared std::rand sequence.
 */
#include "room/RoomRules.h"

#include "net/ShippedScripts.h"
#include "util/TextUtil.h"

#include <cstdlib>
#include <set>
#include <wx/tokenzr.h>

namespace roomrules {

wxString SiteUrlOf(const wxString& roomUrl)
{
    wxString url = roomUrl;
    if (url.EndsWith("/")) url.RemoveLast();
    const int slash = url.Find('/', true);
    return slash == wxNOT_FOUND ? wxString() : url.Left(slash + 1);
}

wxString MediaUrl(const wxString& roomUrl, const wxString& value, const wxString& baseName)
{
    if (value.empty()) return wxString();
    if (IsUrl(value)) return value;
    const int dot = value.Find('.', true);
    const wxString extension = dot == wxNOT_FOUND ? wxString() : value.Mid(dot + 1);
    return wxString::Format("%s/%s.%s", roomUrl, baseName, extension);
}

wxString ScriptFileName(const wxString& name, const wxString& phpExt)
{
    if (IsSharedInclude(name)) return name;
    return name + "." + (phpExt.empty() ? wxString("php") : phpExt);
}

bool ParsePhpSize(const wxString& value, int64_t& bytes)
{
    wxString text = value;
    // Blanks, tabs and the CR of a CR LF reply.
    for (const char* blank : {" ", "\t", "\r"}) text.Replace(blank, "");
    if (text.empty()) return false;
    int shift = 0;
    const wxUniChar unit = text.Last();
    if (unit == 'K' || unit == 'k') shift = 10;
    else if (unit == 'M' || unit == 'm') shift = 20;
    else if (unit == 'G' || unit == 'g') shift = 30;
    // For "8M" the unit sets shift to 20 and is cut off here, leaving 8 << 20 = 8388608. A unit
    // alone leaves an empty text, refused next.
    if (shift) text.RemoveLast();
    if (text.empty() || text.length() > 12) return false;
    for (wxUniChar c : text)
        if (c < '0' || c > '9') return false;
    long long number = 0;
    if (!text.ToLongLong(&number)) return false;
    bytes = static_cast<int64_t>(number) << shift;
    return true;
}

void ParsePhpLimits(const wxString& reply, int64_t& uploadMax, int64_t& postMax)
{
    wxStringTokenizer lines(reply, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens()) {
        // '\0' turns off wxSplit's escape character, so a backslash in a line is ordinary text.
        const wxArrayString parts = wxSplit(lines.GetNextToken(), '=', '\0');
        if (parts.size() != 2) continue;
        int64_t bytes = 0;
        if (parts[0] == "upload_max_filesize" && ParsePhpSize(parts[1], bytes))
            uploadMax = bytes;
        else if (parts[0] == "post_max_size" && ParsePhpSize(parts[1], bytes))
            postMax = bytes;
    }
}

VersionNumber ParseSiteVersion(const wxString& reply)
{
    return reply.empty() ? VersionNumber() : VersionNumber(reply);
}

long ParseServerTime(const wxString& reply)
{
    wxString text = reply;
    text.Trim(true).Trim(false);
    long seconds = 0;
    if (text.empty() || !text.ToLong(&seconds, 10)) return 0;
    return seconds;
}

wxString MeetingFolderOfEntry(const wxString& entry)
{
    // The file service sends "<folder>/<name>/ size mtime", folders ending in
    // "/"; older ones sent the bare folder name.
    wxString path = entry;
    // "nmeetings/mt3e8/ 0 1700" is cut at its last two spaces to "nmeetings/mt3e8/". An entry
    // whose remaining path lacks the final slash is not a folder and gives an empty result.
    const int last = entry.Find(' ', true);
    if (last != wxNOT_FOUND) {
        path = entry.Left(last).BeforeLast(' ');
        if (!path.EndsWith(wxS("/"))) return wxString();
    }
    if (path.EndsWith(wxS("/"))) path.RemoveLast();
    const wxString name = path.AfterLast('/');
    // A length of 3 to 10 means "mt" and one to eight hex digits.
    if (!name.StartsWith(wxS("mt")) || name.length() < 3 || name.length() > 10) return wxString();
    for (size_t i = 2; i < name.length(); ++i) {
        const wxUniChar c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return wxString();
    }
    return wxS("nmeetings/") + name;
}

bool IsRecordMissingOrBroken(int httpStatus)
{
    constexpr int notFound = 404, gone = 410;
    return httpStatus == notFound || httpStatus == gone || (httpStatus >= 200 && httpStatus < 300);
}

int PickMeetingId(const std::vector<int>& ids)
{
    constexpr int first = 1000, last = 9999;
    std::set<int> taken;
    // Ids out of range and duplicates don't count as taken; otherwise the test below could report
    // a full range while free ids remain. That test also keeps the loop from searching for an id
    // that doesn't exist.
    for (int id : ids)
        if (id >= first && id <= last) taken.insert(id);
    if (taken.size() >= size_t(last - first + 1)) return 0;
    for (;;) {
        const int id = std::rand() % 32768;
        if (id >= first && id <= last && !taken.count(id)) return id;
    }
}

bool IsValidPhpExt(const wxString& ext)
{
    if (ext.empty() || ext.length() > 8) return false;
    for (wxUniChar c : ext)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

bool IsPlainFileName(const wxString& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    for (wxUniChar c : name)
        if (c == '/' || c == '\\' || c == ':' || c < ' ') return false;
    return true;
}

bool IsWebAddress(const wxString& url)
{
    const wxString lower = url.Lower();
    return (lower.StartsWith("http://") && lower.length() > 7) || (lower.StartsWith("https://") && lower.length() > 8);
}

}  // namespace roomrules
