// One meeting-site profile: how the program logs in to a host's site (by FTP,
// or only through the site's scripts), where the site's folder lies on the
// FTP server and on the web, and the site's small conventions.
#pragma once

#include <cstdint>
#include <wx/string.h>

class wxConfigBase;
class FtpInfoFile;

class FtpProfile {
public:
    // The server value that marks script mode (the site's scripts only).
    static const char kScriptsOnly[];

    // A profile with the defaults and a fresh random id.
    explicit FtpProfile(const wxString& name);

    // True when the site is reached by FTP as well as by its scripts: the
    // server is neither empty nor the script-only marker "nftp".
    bool IsFtp() const;
    // True when a field that the access mode needs is empty.
    bool IsIncomplete() const;
    // True when the folder's web address names a host ("http://" alone does not).
    bool HasFolderAddress() const;
    // What the profile lacks, one translated item a line ("the Web address of
    // the meeting folder", ...); empty when nothing is missing. The wizard
    // asks for an FTP server too (serverNeeded).
    wxString MissingFields(bool serverNeeded = false) const;

    // Reads the profile from the store's current group; a missing value leaves
    // its field as it is. Nothing happens without a store.
    void Load(wxConfigBase* store);
    // Writes the profile into the store's current group, the password obscured.
    // False when a value could not be stored (a password too long for the
    // store is reported and not stored); true without a store.
    bool Save(wxConfigBase* store) const;
    // Takes everything but the name, the id and the from-init flag from a
    // profile file.
    void SetFromFtpInfo(const FtpInfoFile& file);
    // Moves a login written into the folder address into the site login, so
    // that the address shown, stored and published carries none.
    void TakeLoginFromAddress();

    bool fromInit = false;       // a preset from the product initialisation file
    wxString name;
    wxString server;             // empty or "nftp": the site's scripts only
    wxString user;
    wxString password;           // plain in memory only
    wxString folderPath;         // the site's folder on the FTP server
    wxString folderUrl;          // the same folder on the web
    bool passive = true;
    wxString phpExtension = "php";
    wxString defaultPage = "index.html";
    wxString permission;         // handed to the site with uploads, as "777" (see SitePermission)
    // The web server's own login (HTTP authentication) for a site behind one;
    // stored obscured like the password, and only when it is to be remembered.
    wxString siteUser;
    wxString sitePassword;       // plain in memory only
    bool rememberSiteLogin = true;
    int32_t id;
};

// The permission text sent to the site for a permission setting: empty for
// "Default" (the choice's first entry, in English or translated), which
// leaves the server's own; the setting itself otherwise.
wxString SitePermission(const wxString& setting);
