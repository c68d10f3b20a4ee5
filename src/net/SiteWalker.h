// Walks over folder trees on the meeting site, through the file service's
// level-2 listings or through FTP listings, handing every entry to callbacks
// whose answers steer the walk. GUI thread only.
#pragma once

#include <cstdint>
#include <wx/string.h>

class SiteConnection;

class SiteWalker {
public:
    // Deepest folder nesting a walk enters; deeper trees (a link loop, a server
    // that lists a folder inside itself) make the walk fail.
    static constexpr int kMaxDepth = 100;

    SiteWalker() = default;
    virtual ~SiteWalker() = default;

    // Callback answers. Folder: kDescend, kStop the walk, kPass over it (or any
    // other value). File: kStop the walk, kGoOn (or anything else) goes on.
    // Folder done: kStop fails that folder, kGoOn (or anything else) succeeds.
    static constexpr int kDescend = 1;
    static constexpr int kGoOn = 1;
    static constexpr int kStop = 0;
    static constexpr int kPass = -1;
    virtual int OnScriptFile(SiteConnection& site, const wxString& path, unsigned second, unsigned size);
    virtual int OnScriptFolder(SiteConnection& site, const wxString& path);
    virtual int OnScriptFolderDone(SiteConnection& site, const wxString& path);
    virtual int OnFtpFile(SiteConnection& site, const wxString& path, uint32_t size);
    virtual int OnFtpFolder(SiteConnection& site, const wxString& path);
    virtual int OnFtpFolderDone(SiteConnection& site, const wxString& path);

    // True when the folder and everything below were walked and its done
    // callback succeeded. The script walk starts at "." or "./".
    bool WalkScriptFolder(SiteConnection& site, const wxString& folder, bool start);
    bool WalkFtpFolder(SiteConnection& site, const wxString& folder, bool start);

    bool IsStopped() const { return stop_; }
    void ClearStop() { stop_ = false; }
    const wxString& GetStartFolder() const { return startFolder_; }
    const wxString& GetCurrentFolder() const { return currentFolder_; }
    const wxString& GetResumeName() const { return resumeName_; }

protected:
    // False: an FTP link is handed to OnFtpFile as the link itself (size 0)
    // instead of being walked as the folder it may point at.
    bool followFtpLinks_ = true;

private:
    bool WalkScript(SiteConnection& site, const wxString& folder, int depth);
    bool WalkFtp(SiteConnection& site, const wxString& folder, int depth);

    bool stop_ = false;
    wxString startFolder_;
    wxString currentFolder_;
    wxString resumeName_;
};
