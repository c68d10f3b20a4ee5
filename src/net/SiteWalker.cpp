#include "net/SiteWalker.h"

#include "net/SiteConnection.h"
#include "util/Log.h"
#include "util/TextUtil.h"

#include <set>
#include <wx/arrstr.h>

namespace {

bool IsNumber(const wxString& text)
{
    if (text.empty()) return false;
    for (wxChar c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

unsigned LeadingNumber(const wxString& text)
{
    unsigned long long value = 0;
    for (wxChar c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > UINT32_MAX) return UINT32_MAX;
    }
    return static_cast<unsigned>(value);
}

// A listed name names one entry of its folder: not empty, no "." or "..", no
// "/" but a folder's trailing one. Anything else would lead the walk elsewhere.
// A control character (a NUL, a line break) is never part of a name that a
// server lists faithfully, and the site's script lists no such names.
bool IsPlainEntryName(wxString name)
{
    if (name.EndsWith("/")) name.RemoveLast();
    for (wxUniChar c : name)
        if (c < 0x20 || c == 0x7f) return false;
    return !name.empty() && name != "." && name != ".." && !name.Contains("/");
}

// Reads a level-2 line: the path, its size and the script's second number,
// each number after one blank at the line's end (0 when missing). Names may
// hold blanks, runs of them too: the path is everything before the numbers,
// byte for byte.
bool ParseScriptLine(const wxString& line, wxString& name, unsigned& size, unsigned& second)
{
    size = second = 0;
    name = line;
    unsigned numbers[2] = {0, 0};
    int found = 0;
    while (found < 2) {
        const int blank = name.Find(' ', true);
        if (blank == wxNOT_FOUND || !IsNumber(name.Mid(size_t(blank) + 1))) break;
        numbers[found++] = LeadingNumber(name.Mid(size_t(blank) + 1));
        name.Truncate(size_t(blank));
    }
    if (found == 2) {
        size = numbers[1];
        second = numbers[0];
    } else if (found == 1) {
        size = numbers[0];
    }
    return !name.empty() && name.length() <= 255;
}

// The entry's name exactly as the server listed it, with a trailing "/" for
// a folder and for a link that is walked as one. False when the listing
// does not give it exactly (bytes that are no UTF-8 text, a link whose name
// and target cannot be told apart, a name that points outside its folder).
bool ReadFtpName(const FtpListLine& line, bool linkAsFolder, wxString& name)
{
    std::string bytes = line.name;
    if (line.isLink) {
        const size_t arrow = bytes.find(" -> ");
        if (arrow != std::string::npos) {
            if (bytes.find(" -> ", arrow + 1) != std::string::npos) return false;
            bytes.erase(arrow);
        }
    }
    // A listed name holds no "/" at all: "x/" would be walked as the folder x.
    if (bytes.find('/') != std::string::npos) return false;
    name = TextFromUtf8(bytes.data(), bytes.size());
    if (name.empty() || name.utf8_string() != bytes || !IsPlainEntryName(name)) return false;
    if (line.isFolder || (line.isLink && linkAsFolder)) name += "/";
    return true;
}

}  // namespace

int SiteWalker::OnScriptFile(SiteConnection&, const wxString&, unsigned, unsigned) { return kGoOn; }
int SiteWalker::OnScriptFolder(SiteConnection&, const wxString&) { return kDescend; }
int SiteWalker::OnScriptFolderDone(SiteConnection&, const wxString&) { return kGoOn; }
int SiteWalker::OnFtpFile(SiteConnection&, const wxString&, uint32_t) { return kGoOn; }
int SiteWalker::OnFtpFolder(SiteConnection&, const wxString&) { return kDescend; }
int SiteWalker::OnFtpFolderDone(SiteConnection&, const wxString&) { return kGoOn; }

bool SiteWalker::WalkScriptFolder(SiteConnection& site, const wxString& folder, bool start)
{
    if (stop_) return false;
    if (start) startFolder_ = folder;
    return WalkScript(site, folder, 0);
}

bool SiteWalker::WalkScript(SiteConnection& site, const wxString& folder, int depth)
{
    if (stop_ || depth > kMaxDepth) return false;
    currentFolder_ = folder;
    wxArrayString lines;
    if (!site.ScriptListDir(lines, folder, wxString(), 2)) return false;

    // The script gives each entry as the listed folder followed by its name.
    wxString prefix = folder;
    while (prefix.EndsWith("/")) prefix.RemoveLast();
    if (!folder.empty()) prefix += "/";

    for (const auto& line : lines) {
        wxString name;
        unsigned size = 0;
        unsigned second = 0;
        if (line.empty()) continue;
        if (!ParseScriptLine(line, name, size, second) || !name.StartsWith(prefix) ||
            !IsPlainEntryName(name.Mid(prefix.length()))) {
            Log("Script walk of '%s' passed over the line '%s': it names no entry of the folder", folder, line);
            continue;
        }
        if (!resumeName_.empty()) {
            if (resumeName_ != name) continue;
            resumeName_.clear();
        }
        if (name.EndsWith("/")) {
            const int answer = OnScriptFolder(site, name);
            if (answer == kDescend) {
                if (!WalkScript(site, name, depth + 1)) stop_ = true;
            } else if (answer == kStop) {
                resumeName_ = name;
                stop_ = true;
            }
        } else if (OnScriptFile(site, name, second, size) == kStop) {
            resumeName_ = name;
            stop_ = true;
        }
        if (stop_) break;
    }
    if (stop_) return false;
    return OnScriptFolderDone(site, folder) != kStop;
}

bool SiteWalker::WalkFtpFolder(SiteConnection& site, const wxString& folder, bool start)
{
    SiteBusyCursor busy;
    if (stop_) return false;
    if (start) startFolder_ = folder;
    return WalkFtp(site, folder, 0);
}

bool SiteWalker::WalkFtp(SiteConnection& site, const wxString& folder, int depth)
{
    if (stop_ || depth > kMaxDepth) return false;
    std::vector<FtpListLine> lines;
    if (!site.FtpListLines(folder, lines)) return false;
    std::set<wxString> foldersSeen;
    for (const FtpListLine& line : lines) {
        wxString entry;
        if (!ReadFtpName(line, followFtpLinks_, entry)) {
            Log("FTP walk of '%s' passed over '%s': the name cannot be read exactly", folder,
                wxString::From8BitData(line.name.data(), line.name.size()));
            continue;
        }
        const wxString path = JoinPath(folder, entry);
        if (entry.EndsWith("/")) {
            // A server may list a folder twice; it is walked once.
            if (!foldersSeen.insert(entry).second) continue;
            const int answer = OnFtpFolder(site, path);
            if (answer == kDescend) {
                if (!WalkFtp(site, path, depth + 1)) stop_ = true;
            } else if (answer == kStop) {
                stop_ = true;
            }
        } else if (OnFtpFile(site, path, line.isLink ? 0 : LeadingNumber(wxString(line.size))) == kStop) {
            stop_ = true;
        }
        if (stop_) break;
    }
    return !stop_ && OnFtpFolderDone(site, folder) != kStop;
}
