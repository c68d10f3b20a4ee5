// The meeting site as the program reaches it: the file-service commands of the
// site's scripts, site-relative reads and the FTP file operations, each carried
// by one of the connection's two transfer clients. GUI thread only.
#pragma once

#include "net/UrlTransfer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <wx/arrstr.h>
#include <wx/string.h>

class wxInputStream;
class wxOutputStream;

// Process-wide values that shape every script URL (GUI thread only).
extern wxString SitePhpExtension;   // extension of the site's scripts, without the dot
extern wxString SiteScriptVersion;  // "%d.%d.%d.%d" of the scripts this program deploys
extern bool CombinedScriptMode;     // true: scripts are reached through the combined script

// "nscript" followed by the script version without its dots ("nscript" alone for 2.0.24.0).
wxString GetSiteScriptName();
// The URL of one script call in a folder URL (see CombinedScriptMode); a non-empty
// query is appended after "&".
wxString MakeScriptUrl(const wxString& folder, const wxString& script, const wxString& query);

// True when a site-relative path (a query after "?" ignored) lies in one of the
// folders of personal data ("nregistrations", "nattendees", "nlogs"), which the
// file service lists and serves only with the room's id and code.
bool IsPrivateSitePath(const wxString& path);

// Shows the busy cursor for its lifetime when a GUI is running.
class SiteBusyCursor {
public:
    SiteBusyCursor();
    ~SiteBusyCursor();
    SiteBusyCursor(const SiteBusyCursor&) = delete;
    SiteBusyCursor& operator=(const SiteBusyCursor&) = delete;

private:
    bool shown_;
};

class SiteConnection {
public:
    // Most CONTINUE answers one RmDir accepts (each a batch of at least 500
    // entries) before it gives up on a server that never finishes.
    static constexpr int kMaxRmDirRounds = 10000;
    // The entries RmDir's first request removes; the batch doubles after each
    // request answered within kQuickRmDirRoundMs, up to the file service's
    // most, so that a large folder takes few round trips on a quick server
    // while each request stays short on a slow one.
    static constexpr int kFirstRmDirBatch = 500;
    static constexpr int kMostRmDirBatch = 10000;
    static constexpr int kQuickRmDirRoundMs = 1000;

    SiteConnection() = default;
    SiteConnection(const SiteConnection&) = delete;
    SiteConnection& operator=(const SiteConnection&) = delete;

    // The two clients; callers read their error texts and codes after a failure.
    UrlTransfer& GetHttp() { return http_; }
    UrlTransfer& GetFtp() { return ftp_; }

    void SetSiteUrl(const wxString& url);
    wxString GetSiteUrl() const { return siteUrl_; }
    void SetScriptFolder(const wxString& folder);
    wxString GetScriptFolder() const { return scriptFolder_; }
    void SetScriptLogin(const wxString& id, const wxString& code);
    // "&id=<id>&code=<code>", both encoded, for a request's address: the
    // transfer layer sends the code in the body (RequestSecrets.h).
    wxString GetAuthQuery() const;

    // File-service commands. Paths are relative to the site URL and use "/".
    // The URLs of a get and of an mpost upload, for transfers that run beside
    // the connection's own (TransferBatch).
    wxString ScriptGetUrl(const wxString& path) const;
    wxString ScriptUploadUrl(const wxString& remotePath, const wxString& permission) const;
    // GET of a file into out (or into the HTTP client's reply when out is null).
    bool ScriptGet(const wxString& path, wxOutputStream* out, bool askResume);
    bool ScriptIsWritable(const wxString& path, bool& writable);
    // The size is taken only when the reply gives a number.
    bool ScriptGetSize(const wxString& path, int32_t& size);
    bool ScriptUploadFile(const wxString& localPath, const wxString& remotePath, const wxString& permission,
                          bool askResume);
    bool ScriptUploadData(const wxString& remotePath, const void* data, size_t size, const wxString& permission,
                          bool askResume);
    // Appends the reply's lines after its "OK" line.
    bool ScriptListDir(wxArrayString& out, const wxString& folder, const wxString& filter, int level);
    bool ScriptSendHost(const wxString& hostFile, const wxString& hostCode);
    // True when the connection's id and code open the site folder (its host
    // file, or one above it, holds the code); the host files are never served.
    bool ScriptCheckLogin();
    bool ScriptRename(const wxString& oldPath, const wxString& newPath, bool askResume);
    bool RmFile(const wxString& path, bool askResume);
    bool ScriptMakeDir(const wxString& folder, const wxString& defaultPage, const wxString& permission,
                       bool askResume);
    // Removes the folder with everything in it, one batch per request.
    // beforeRound, when given, runs before each request with the number of
    // requests made so far; false from it (the user's Cancel) stops the
    // removal, which then fails quietly.
    bool RmDir(const wxString& folder, bool askResume, const std::function<bool(int)>& beforeRound = {});
    // True when the HTTP client's reply begins with "OK"; otherwise logs the URL
    // (without its query, which holds the credentials) and the reply.
    bool CheckScriptReply(const wxString& url);
    // The HTTP client's last reply decoded as UTF-8.
    wxString GetReplyText() const;
    // The message for the HTTP client's last failed request (SiteFailureMessage):
    // its cause at address, then action.
    wxString FailureMessage(const wxString& address, const wxString& action) const;

    // GET of the site URL joined with the path; a file of a private folder is
    // read through the file service with the room's id and code.
    bool ReadSiteFile(const wxString& path, wxString& out, bool askResume);
    // The same file's bytes as they came, held by the connection until its
    // next request; null when it could not be read.
    const char* ReadSiteBytes(const wxString& path, size_t& length, bool askResume);
    // The reply bytes (owned by the HTTP client, valid until its next request), or null.
    const char* ReadSiteData(const wxString& path, size_t* length, bool askResume);
    // True when a read of the path goes through the file service.
    bool ReadsThroughScript(const wxString& path) const;

    // FTP. Paths are relative to the account's home folder.
    bool FtpLogin(const wxString& serverUrl, const wxString& user, const wxString& password, bool force);
    bool IsFtpLoggedIn() const { return !ftpServer_.empty(); }
    wxString GetFtpPath(const wxString& relative) const;
    // Empty while no FTP log-in is in place.
    wxString GetFtpUrl(const wxString& relative) const;
    bool FtpUploadFile(const wxString& relative, wxInputStream& input, bool askResume);
    bool FtpUploadData(const wxString& relative, const void* data, size_t size, bool askResume);
    bool FtpListDir(const wxString& relative, wxArrayString& out, bool withSizes);
    bool FtpListLines(const wxString& relative, std::vector<FtpListLine>& lines);
    bool FtpMakeDir(const wxString& relative);
    bool FtpChmod(const wxString& relative, const wxString& mode);
    bool FtpRmFile(const wxString& relative);
    // Deletes the files in one exchange, stopping at the first refused;
    // removed tells how many went.
    bool FtpRmFiles(const std::vector<wxString>& relative, size_t& removed);
    bool FtpRmDir(const wxString& relative);

private:
    wxString NftpUrl(const wxString& query, bool auth) const;
    // A changing command, posted with the room's id and code; secrets in the
    // query travel in the body (UrlTransfer). True on an "OK" reply.
    bool ScriptCommand(const wxString& query, bool askResume);

    UrlTransfer http_;
    wxString siteUrl_;
    wxString siteId_;
    wxString siteCode_;
    UrlTransfer ftp_;
    wxString ftpServer_;
    wxString homeFolder_;
    wxString ftpUser_;
    wxString ftpPassword_;
    wxString scriptFolder_;
};
