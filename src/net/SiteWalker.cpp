#include "net/SiteWalker.h"

#include "net/SiteConnection.h"
#include "util/TextUtil.h"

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
bool IsPlainEntryName(wxString name)
{
    if (name.EndsWith("/")) name.RemoveLast();
    return !name.empty() && name != "." && name != ".." && !name.Contains("/");
}

// Reads a level-2 line: the path, its size and the script's second number.
// Names may hold blanks: when the line ends in two numbers, everything before
// them is the path.
bool ParseScriptLine(const wxString& line, wxString& name, unsigned& size, unsigned& second)
{
    wxArrayString words;
    SplitString(line, words, ' ', true, false);
    if (words.empty()) return false;
    size = second = 0;
    if (words.size() >= 3 && IsNumber(words[words.size() - 1]) && IsNumber(words[words.size() - 2])) {
        size = LeadingNumber(words[words.size() - 2]);
        second = LeadingNumber(words[words.size() - 1]);
        words.RemoveAt(words.size() - 2, 2);
        name = words[0];
        for (size_t i = 1; i < words.size(); ++i) name += " " + words[i];
    } else {
        name = words[0];
        if (words.size() > 1) size = LeadingNumber(words[1]);
        if (words.size() > 2) second = LeadingNumber(words[2]);
    }
    return !name.empty() && name.length() <= 255;
}

}  // namespace

int SiteWalker::OnScriptFile(SiteConnection&, const wxString&, unsigned, unsigned) { return 1; }
int SiteWalker::OnScriptFolder(SiteConnection&, const wxString&) { return 1; }
int SiteWalker::OnScriptFolderDone(SiteConnection&, const wxString&) { return 1; }
int SiteWalker::OnFtpFile(SiteConnection&, const wxString&, uint32_t) { return 1; }
int SiteWalker::OnFtpFolder(SiteConnection&, const wxString&) { return 1; }
int SiteWalker::OnFtpFolderDone(SiteConnection&, const wxString&) { return 1; }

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
        if (!ParseScriptLine(line, name, size, second)) continue;
        if (!name.StartsWith(prefix) || !IsPlainEntryName(name.Mid(prefix.length()))) continue;
        if (!resumeName_.empty()) {
            if (resumeName_ != name) continue;
            resumeName_.clear();
        }
        if (name.EndsWith("/")) {
            const int answer = OnScriptFolder(site, name);
            if (answer == 1) {
                if (!WalkScript(site, name, depth + 1)) stop_ = true;
            } else if (answer == 0) {
                resumeName_ = name;
                stop_ = true;
            }
        } else if (OnScriptFile(site, name, second, size) == 0) {
            resumeName_ = name;
            stop_ = true;
        }
        if (stop_) break;
    }
    if (stop_) return false;
    return OnScriptFolderDone(site, folder) != 0;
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
    wxArrayString entries;
    if (!site.FtpListDir(folder, entries, true)) return false;
    for (wxString entry : entries) {
        if (entry.empty()) continue;
        const int arrow = entry.Find("->");
        const bool isLink = arrow >= 2;
        if (isLink) {
            entry = entry.Left(arrow - 1);
            if (followFtpLinks_) entry += "/";
        }
        if (entry.EndsWith("/")) {
            if (!IsPlainEntryName(entry)) continue;
            const wxString path = JoinPath(folder, entry);
            const int answer = OnFtpFolder(site, path);
            if (answer == 1) {
                if (!WalkFtp(site, path, depth + 1)) stop_ = true;
            } else if (answer == 0) {
                stop_ = true;
            }
        } else if (isLink) {
            if (IsPlainEntryName(entry) && OnFtpFile(site, JoinPath(folder, entry), 0) == 0) stop_ = true;
        } else {
            wxArrayString pieces;
            SplitString(entry, pieces, ' ', true, false);
            if (pieces.size() < 2) continue;
            wxString name = pieces[0];
            for (size_t i = 1; i + 1 < pieces.size(); ++i) name += " " + pieces[i];
            if (!IsPlainEntryName(name)) continue;
            if (OnFtpFile(site, JoinPath(folder, name), LeadingNumber(pieces.Last())) == 0) stop_ = true;
        }
        if (stop_) break;
    }
    return !stop_ && OnFtpFolderDone(site, folder) != 0;
}
