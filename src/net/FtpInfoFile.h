// The site profile file (".nfi"): one "ftpinfo" element through which a site
// profile is exported to another computer and imported again. The password
// is stored obscured, never in the clear.
#pragma once

#include "net/XmlFile.h"

#include <wx/string.h>

class FtpProfile;

// Copies what a profile and its file share besides the name: the login, the
// folders and the site's conventions.
template <typename From, typename To>
void CopySiteFields(const From& from, To& to)
{
    to.server = from.server;
    to.user = from.user;
    to.password = from.password;
    to.folderPath = from.folderPath;
    to.folderUrl = from.folderUrl;
    to.passive = from.passive;
    to.phpExtension = from.phpExtension;
    to.defaultPage = from.defaultPage;
    to.permission = from.permission;
}

class FtpInfoFile : public XmlFile {
public:
    explicit FtpInfoFile(const wxString& path) : XmlFile(path, nullptr, false) {}

    // Takes every field from the profile.
    void SetFromProfile(const FtpProfile& profile);

    // Appends the "ftpinfo" element. False, reported, when the password cannot
    // be obscured: the file is then not written rather than written without it.
    bool Write(XmlNode& root) override;
    // Reads the first "ftpinfo" element met depth-first; false, logged as
    // "Invalid init file", when there is none.
    bool Read(XmlNode& root) override;

    bool passive = true;
    wxString name;
    wxString server;
    wxString user;
    wxString password;
    wxString folderPath;
    wxString folderUrl;
    wxString phpExtension = "php";
    wxString defaultPage = "index.html";
    wxString permission;
};
