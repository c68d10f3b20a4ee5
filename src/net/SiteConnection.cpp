/*
 * Turns file operations on the site into script calls over one transfer client and FTP commands
 * over the other. A script command builds a query from encoded arguments, NftpUrl makes it an
 * address with or without the room's id and code, http_ sends it, and the reply is judged from the
 * client's buffer. That buffer holds one reply, so it must be read before the next request on
 * http_. The FTP methods work only after FtpLogin has succeeded, since it sets the server address
 * and home folder from which their URLs and paths are built.
 */
#include "net/SiteConnection.h"

#include "net/RequestSecrets.h"
#include "net/SiteFailure.h"

#include "util/Log.h"
#include "util/TextUtil.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/thread.h>
#include <wx/utils.h>

wxString SitePhpExtension;
wxString SiteScriptVersion;
bool CombinedScriptMode = true;

wxString GetSiteScriptName()
{
    if (SiteScriptVersion == wxS("2.0.24.0")) return wxS("nscript");
    wxString name = wxS("nscript") + SiteScriptVersion;
    name.Replace(wxS("."), wxString());
    return name;
}

wxString MakeScriptUrl(const wxString& folder, const wxString& script, const wxString& query)
{
    wxString url;
    if (CombinedScriptMode)
        url = JoinPath(folder, GetSiteScriptName()) + wxS(".") + SitePhpExtension + wxS("?s=") + script;
    else
        url = JoinPath(folder, script) + wxS(".") + SitePhpExtension + wxS("?");
    if (!query.empty()) url += wxS("&") + query;
    return url;
}

bool IsPrivateSitePath(const wxString& path)
{
    // One pass over the components: an export asks this of every file.
    static const wxString kPrivate[] = {wxS("nregistrations"), wxS("nattendees"), wxS("nlogs")};
    // Without a "?" find gives npos, which min cuts down to the path's length.
    const size_t end = std::min(path.find('?'), path.length());
    for (size_t start = 0; start < end;) {
        const size_t stop = std::min(path.find('/', start), end);
        // A whole component must match, in any case of letters: in "a/NLogs/x.txt" the second pass
        // compares positions 2 to 7 and matches, while "nlogs2" fails on length before a substring
        // is made.
        for (const wxString& name : kPrivate)
            if (stop - start == name.length() && path.Mid(start, stop - start).IsSameAs(name, false)) return true;
        // Steps over the slash; after the last component start passes end and the loop stops. A
        // doubled slash gives an empty component, which matches no name.
        start = stop + 1;
    }
    return false;
}

// The cursor belongs to the GUI, so it is touched only with an application object and on the main
// thread. The decision is kept in shown_ so that the destructor ends exactly what was begun;
// wxWidgets counts nested calls, so these objects may overlap.
SiteBusyCursor::SiteBusyCursor() : shown_(wxTheApp != nullptr && wxThread::IsMain())
{
    if (shown_) wxBeginBusyCursor();
}

SiteBusyCursor::~SiteBusyCursor()
{
    if (shown_) wxEndBusyCursor();
}

namespace {

// The reply split at line feeds, empty lines dropped.
wxArrayString ReplyLines(const wxString& reply)
{
    wxArrayString lines;
    SplitString(reply, lines, '\n', false, false);
    return lines;
}

}  // namespace

void SiteConnection::SetSiteUrl(const wxString& url) { siteUrl_ = AddTrailingSlash(url); }

void SiteConnection::SetScriptFolder(const wxString& folder)
{
    // An empty folder stays empty rather than becoming "/": NftpUrl appends it straight to the
    // site URL, and ReadsThroughScript tests it for emptiness.
    scriptFolder_ = folder.empty() ? wxString() : AddTrailingSlash(folder);
}

void SiteConnection::SetScriptLogin(const wxString& id, const wxString& code)
{
    siteId_ = id;
    siteCode_ = code;
}

wxString SiteConnection::GetAuthQuery() const
{
    return wxS("&id=") + EncodeUrlText(siteId_) + wxS("&code=") + EncodeUrlText(siteCode_);
}

wxString SiteConnection::NftpUrl(const wxString& query, bool auth) const
{
    const wxString url = MakeScriptUrl(siteUrl_ + scriptFolder_, wxS("nftp"), query);
    return auth ? url + GetAuthQuery() : url;
}

wxString SiteConnection::GetReplyText() const
{
    size_t length = 0;
    const char* data = http_.GetResponseData(length);
    return TextFromUtf8(data, length);
}

wxString SiteConnection::FailureMessage(const wxString& address, const wxString& action) const
{
    return SiteFailureMessage(http_, address, action, GetReplyText());
}

bool SiteConnection::CheckScriptReply(const wxString& url)
{
    // The bytes are checked first: most replies are a bare "OK".
    size_t length = 0;
    const char* data = http_.GetResponseData(length);
    // Only the first two bytes are compared, so "OK\nCONTINUE" passes as well; RmDir therefore
    // compares the full text itself. The entire reply must also be exact UTF-8.
    if (data && length >= 2 && data[0] == 'O' && data[1] == 'K' && IsExactUtf8(data, length)) return true;
    AppendLog(UrlTransfer::AddressForLog(url) + "\n" + GetReplyText());
    return false;
}

bool SiteConnection::ScriptCommand(const wxString& query, bool askResume)
{
    SiteBusyCursor busy;
    // The transfer layer sends the room's code and the other secrets in the body.
    const wxString url = NftpUrl(query, true);
    // The posted text is empty because the arguments are already in the URL. The reply is judged
    // only after the transfer succeeded.
    return http_.PostFields(url, std::string(), askResume) && CheckScriptReply(url);
}

wxString SiteConnection::ScriptGetUrl(const wxString& path) const
{
    // Only a private path gets the id and code: "nlogs/a.txt" carries them, "index.htm" does not.
    return NftpUrl("cmd=get&arg1=" + EncodeUrlText(path), IsPrivateSitePath(path));
}

wxString SiteConnection::ScriptUploadUrl(const wxString& remotePath, const wxString& permission) const
{
    return NftpUrl(wxS("cmd=mpost&arg1=") + EncodeUrlText(remotePath) + wxS("&arg2=") + EncodeUrlText(permission),
                   true);
}

bool SiteConnection::ScriptGet(const wxString& path, wxOutputStream* out, bool askResume)
{
    const wxString url = ScriptGetUrl(path);
    // The script refuses with an HTTP error status, so a refusal never reaches
    // the stream as if it were the file.
    if (out) return http_.GetToStream(url, out, askResume);
    if (!http_.Get(url, askResume)) return false;
    // The file's bytes are looked at first: a refusal begins with "ERROR", and
    // converting a whole file only to find that it does not costs as much as
    // reading it.
    size_t length = 0;
    const char* data = http_.GetResponseData(length);
    // A reply that is missing or shorter than five bytes cannot hold the word, so it counts as the
    // file; this is how an empty file succeeds.
    if (!data || length < 5 || std::memcmp(data, "ERROR", 5) != 0) return true;
    const wxString reply = GetReplyText();
    if (reply.StartsWith("ERROR")) {
        AppendLog(reply);
        return false;
    }
    return true;
}

// Sets writable only when an "OK" reply also holds YES or NO. In other cases the caller's value
// stands, so give it a sensible one beforehand.
bool SiteConnection::ScriptIsWritable(const wxString& path, bool& writable)
{
    SiteBusyCursor busy;
    // The site answers the room's host only: for others the answer would tell
    // which folders exist.
    const wxString url = NftpUrl("cmd=iswritable&arg1=" + EncodeUrlText(path), true);
    if (!http_.PostFields(url, std::string(), false)) return false;
    const wxString reply = GetReplyText();
    if (!reply.StartsWith("OK")) {
        AppendLog(wxString::Format("%s returns an invalid response:\n%s", UrlTransfer::AddressForLog(url), reply));
        return false;
    }
    if (reply.Contains("YES"))
        writable = true;
    else if (reply.Contains("NO"))
        writable = false;
    return true;
}

// Expects "OK" and then the number on the next non-empty line: "OK\n1234" sets size to 1234. On
// failure size is left as it was.
bool SiteConnection::ScriptGetSize(const wxString& path, int32_t& size)
{
    const wxString url = NftpUrl("cmd=getsize&arg1=" + EncodeUrlText(path), IsPrivateSitePath(path));
    if (!http_.Get(url, false)) return false;
    const wxArrayString lines = ReplyLines(GetReplyText());
    if (lines.size() < 2 || lines[0] != "OK") return false;
    // A reply without a number is no answer: reporting success would leave the
    // caller with a size the site never gave.
    long long value = 0;
    // The number is parsed as 64 bits so that one too large is noticed instead of wrapping:
    // 2147483647 is accepted, 2147483648 refused.
    if (lines[1].empty() || !lines[1].ToLongLong(&value) || value < 0 || value > INT32_MAX) return false;
    size = static_cast<int32_t>(value);
    return true;
}

bool SiteConnection::ScriptUploadFile(const wxString& localPath, const wxString& remotePath,
                                      const wxString& permission, bool askResume)
{
    const wxString url = ScriptUploadUrl(remotePath, permission);
    return http_.PostFile(url, localPath, askResume) && CheckScriptReply(url);
}

bool SiteConnection::ScriptUploadData(const wxString& remotePath, const void* data, size_t size,
                                      const wxString& permission, bool askResume)
{
    const wxString url = ScriptUploadUrl(remotePath, permission);
    return http_.PostData(url, data, size, askResume) && CheckScriptReply(url);
}

// Adds to out without clearing it. A false return leaves out untouched, because lines are added
// only after the "OK" line was seen.
bool SiteConnection::ScriptListDir(wxArrayString& out, const wxString& folder, const wxString& filter, int level)
{
    SiteBusyCursor busy;
    // Listings always carry the room's id and code: without them the site
    // leaves out event folders named from a meeting password.
    const wxString url = NftpUrl(wxString::Format("cmd=listdir&arg1=%s&arg2=%s&arg3=%d", EncodeUrlText(folder),
                                                  EncodeUrlText(filter), level),
                                 true);
    if (!http_.Get(url, false)) return false;
    // Each line is read from the reply's bytes on its own: a name that is not
    // exactly UTF-8 is passed over, and never reaches a caller altered or
    // empty, where a deleter would take it for the folder itself.
    size_t length = 0;
    const char* data = http_.GetResponseData(length);
    // Copied with a null check, since a std::string must not be built from a null pointer.
    const std::string reply = data ? std::string(data, length) : std::string();
    bool first = true;
    size_t start = 0;
    while (start < reply.size()) {
        size_t end = reply.find('\n', start);
        // The last line may lack a line feed. With "OK\na.txt\nb" the passes cover 0-2, 3-8 and
        // 9-10; start then becomes 11, beyond the size of 10, and the loop ends.
        if (end == std::string::npos) end = reply.size();
        const std::string bytes = reply.substr(start, end - start);
        start = end + 1;
        if (bytes.empty()) continue;
        if (first) {
            if (bytes != "OK") return false;
            first = false;
            continue;
        }
        const wxString line = TextFromUtf8(bytes);
        if (line.empty()) {
            Log("The listing of '%s' passed over the line '%s': it is not UTF-8 text", folder,
                wxString::From8BitData(bytes.data(), bytes.size()));
            continue;
        }
        out.Add(line);
    }
    // Still true here means there was no status line at all. A lone "OK" is a success with nothing
    // listed.
    return !first;
}

bool SiteConnection::ScriptSendHost(const wxString& hostFile, const wxString& hostCode)
{
    // The code to be written has its own name because ScriptCommand appends the current one as
    // "code". This connection goes on using the current code until SetScriptLogin is called.
    return ScriptCommand("cmd=sendhost&arg1=" + EncodeUrlText(hostFile) + "&newCode=" + EncodeUrlText(hostCode), false);
}

bool SiteConnection::ScriptCheckLogin() { return ScriptCommand("cmd=login", false); }

bool SiteConnection::ScriptRename(const wxString& oldPath, const wxString& newPath, bool askResume)
{
    return ScriptCommand("cmd=rename&arg1=" + EncodeUrlText(oldPath) + "&arg2=" + EncodeUrlText(newPath), askResume);
}

bool SiteConnection::RmFile(const wxString& path, bool askResume)
{
    return ScriptCommand("cmd=rmfile&arg1=" + EncodeUrlText(path), askResume);
}

bool SiteConnection::ScriptMakeDir(const wxString& folder, const wxString& defaultPage, const wxString& permission,
                                   bool askResume)
{
    return ScriptCommand("cmd=mkdir&arg1=" + EncodeUrlText(folder) + "&arg2=" + EncodeUrlText(defaultPage) +
                             "&arg3=" + EncodeUrlText(permission),
                         askResume);
}

bool SiteConnection::RmDir(const wxString& folder, bool askResume, const std::function<bool(int)>& beforeRound)
{
    SiteBusyCursor busy;
    // Paths are relative to the site, so an empty one would stand for the site folder itself.
    if (folder.empty()) return false;
    wxString target = folder;
    if (target.EndsWith("/")) target.RemoveLast();
    int batch = kFirstRmDirBatch;
    // A server that keeps answering CONTINUE would hold the program forever.
    for (int round = 0; round < kMaxRmDirRounds; ++round) {
        // Asked before each request, the first included, so a Cancel at round 0 removes nothing; a
        // later one leaves the folder partly removed.
        if (beforeRound && !beforeRound(round)) return false;
        const wxString url =
            NftpUrl(wxString::Format("cmd=rmdir&arg1=%s&arg2=%d", EncodeUrlText(target), batch), true);
        const auto sent = std::chrono::steady_clock::now();
        // A failed transfer may still have brought the server's explanation, which is shown when
        // there is one.
        if (!http_.PostFields(url, std::string(), askResume)) {
            const wxString reply = GetReplyText();
            if (!reply.empty()) ReportErrorText(reply);
            return false;
        }
        const wxString reply = GetReplyText();
        if (reply == "OK") return true;
        // Compared in full: only this exact text asks for another round, and anything else ends
        // the removal as a failure.
        if (reply != "OK\nCONTINUE") {
            if (!reply.empty()) ReportErrorText(reply);
            return false;
        }
        // Quick answers take the batch through 500, 1000, 2000, 4000 and 8000 to 10000, where min
        // holds it instead of 16000. A slow answer leaves the size as it is. The steady clock
        // keeps changes of the system time out of the measurement.
        if (std::chrono::steady_clock::now() - sent < std::chrono::milliseconds(kQuickRmDirRoundMs))
            batch = std::min(2 * batch, kMostRmDirBatch);
    }
    // Reached only when each permitted round was answered with CONTINUE.
    ReportError(_("Couldn't delete folder '%s'."), target);
    return false;
}

bool SiteConnection::ReadSiteFile(const wxString& path, wxString& out, bool askResume)
{
    size_t length = 0;
    const char* data = ReadSiteBytes(path, length, askResume);
    // Null means failure only; an empty file arrives as "" and gives an empty text with true.
    if (!data) return false;
    out = TextFromUtf8(data, length);
    return true;
}

// A file of a private folder, or of a password meeting's event folder, is
// read through the file service: the path then travels in the body
// (RequestSecrets.h), never in an address that the server's log keeps.
bool SiteConnection::ReadsThroughScript(const wxString& path) const
{
    return scriptFolder_.empty() && (IsPrivateSitePath(path) || NamesSecretFolder(path.utf8_string()));
}

const char* SiteConnection::ReadSiteBytes(const wxString& path, size_t& length, bool askResume)
{
    // The null stream makes ScriptGet leave the file in http_, so both ways end with the bytes in
    // the same buffer.
    const bool got = ReadsThroughScript(path) ? ScriptGet(path, nullptr, askResume)
                                              : http_.Get(JoinPath(siteUrl_, path), askResume);
    if (!got) return nullptr;
    const char* data = http_.GetResponseData(length);
    // Replaces a null buffer of a successful read, so that callers can take null as failure.
    return data ? data : "";
}

// Unlike ReadSiteBytes, this hands on the client's pointer unchanged, so null need not mean that
// the request failed. The length is written only after a successful request, and may be left out
// by passing null.
const char* SiteConnection::ReadSiteData(const wxString& path, size_t* length, bool askResume)
{
    if (!(ReadsThroughScript(path) ? ScriptGet(path, nullptr, askResume) : http_.Get(JoinPath(siteUrl_, path), askResume)))
        return nullptr;
    size_t count = 0;
    const char* data = http_.GetResponseData(count);
    if (length) *length = count;
    return data;
}

bool SiteConnection::FtpLogin(const wxString& serverUrl, const wxString& user, const wxString& password, bool force)
{
    // The same log-in is not tried again unless forced. A failed one clears ftpServer_, so
    // repeating it does reach the server.
    if (!force && serverUrl == ftpServer_ && user == ftpUser_ && password == ftpPassword_ && !serverUrl.empty())
        return true;
    ftpServer_ = serverUrl;
    ftpUser_ = user;
    ftpPassword_ = password;
    // An empty address logs out: it counts as success, but IsFtpLoggedIn is false afterwards.
    if (serverUrl.empty()) return true;
    ftp_.SetLogin(user, password);
    wxArrayString entries;
    bool ok;
    {
        // The scope ends before the home folder is asked for, so the guard covers the trial
        // listing alone. The listed entries are not used; what matters is whether the server
        // accepts the log-in.
        ExpectedRefusal refused(ftp_);
        ok = ftp_.FtpListDir(serverUrl, entries, false);
    }
    wxString home;
    ok = ok && ftp_.FtpGetHomeDir(AddTrailingSlash(serverUrl), home);
    if (!ok) {
        // A non-empty ftpServer_ is what marks the connection as logged in, so it must not outlast
        // a failed attempt.
        ftpServer_.clear();
        return false;
    }
    homeFolder_ = home;
    return true;
}

// The full path on the server, left unescaped because it is passed to FTP commands beside the URL;
// GetFtpUrl escapes the name for transfers.
wxString SiteConnection::GetFtpPath(const wxString& relative) const { return JoinPath(homeFolder_, relative); }

wxString SiteConnection::GetFtpUrl(const wxString& relative) const
{
    // The transfer client escapes nothing: a name with a blank, "#" or "%" must
    // reach the server as itself, not end the URL or be read as an escape.
    return ftpServer_.empty() ? wxString() : JoinPath(ftpServer_, EncodeUrlText(relative, UrlEncoding::Path));
}

bool SiteConnection::FtpUploadFile(const wxString& relative, wxInputStream& input, bool askResume)
{
    // The log-in is checked first because GetFtpUrl returns an empty address without one.
    return IsFtpLoggedIn() && ftp_.FtpUploadFile(GetFtpUrl(relative), input, askResume);
}

bool SiteConnection::FtpUploadData(const wxString& relative, const void* data, size_t size, bool askResume)
{
    return IsFtpLoggedIn() && ftp_.FtpUploadData(GetFtpUrl(relative), data, size, askResume);
}

bool SiteConnection::FtpListDir(const wxString& relative, wxArrayString& out, bool withSizes)
{
    return IsFtpLoggedIn() && ftp_.FtpListDir(GetFtpUrl(relative), out, withSizes);
}

bool SiteConnection::FtpListLines(const wxString& relative, std::vector<FtpListLine>& lines)
{
    return IsFtpLoggedIn() && ftp_.FtpListLines(GetFtpUrl(relative), lines);
}

bool SiteConnection::FtpMakeDir(const wxString& relative)
{
    // The URL names just the server, while the folder to create is given separately as a full
    // path; FtpChmod and the removals work the same way.
    return IsFtpLoggedIn() && ftp_.FtpMakeDir(AddTrailingSlash(ftpServer_), GetFtpPath(relative));
}

bool SiteConnection::FtpChmod(const wxString& relative, const wxString& mode)
{
    return IsFtpLoggedIn() && ftp_.FtpChmod(AddTrailingSlash(ftpServer_), GetFtpPath(relative), mode);
}

bool SiteConnection::FtpRmFile(const wxString& relative)
{
    return IsFtpLoggedIn() && ftp_.FtpDelete(AddTrailingSlash(ftpServer_), GetFtpPath(relative));
}

bool SiteConnection::FtpRmFiles(const std::vector<wxString>& relative, size_t& removed)
{
    // Set before the log-in check, so the count is valid even when nothing was sent.
    removed = 0;
    if (!IsFtpLoggedIn()) return false;
    std::vector<wxString> paths;
    // The order is kept, so after a refusal the caller can use removed as the index of the refused
    // file; SiteDeleter does so for its log.
    for (const wxString& path : relative) paths.push_back(GetFtpPath(path));
    return ftp_.FtpDeleteFiles(AddTrailingSlash(ftpServer_), paths, removed);
}

bool SiteConnection::FtpRmDir(const wxString& relative)
{
    return IsFtpLoggedIn() && ftp_.FtpRemoveDir(AddTrailingSlash(ftpServer_), GetFtpPath(relative));
}
