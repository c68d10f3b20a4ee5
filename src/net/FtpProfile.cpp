/*
 * Keeps one site profile in step with its stored form and with imported profile files, and tells
 * what it still lacks. Load and Save are mirror images: they must use the same keys, and both work
 * in the store's current group, which the caller selects. Each way of taking in a folder address
 * here ends in TakeLoginFromAddress, so a login inside it moves to the site login fields.
 */
#include "net/FtpProfile.h"

#include "net/FtpInfoFile.h"
#include "net/PasswordObscuring.h"
#include "util/TextUtil.h"

#include <cstdlib>
#include <wx/config.h>
#include <wx/arrstr.h>
#include <wx/intl.h>

namespace {

const char kPasswordKey[] = "Password";
const char kSiteUserKey[] = "SiteLogin";
const char kSitePasswordKey[] = "SitePassword";

}  // namespace

// The id may be negative: where rand reaches 2147483647, two such values add up to 4294967294,
// which is kept as -2.
FtpProfile::FtpProfile(const wxString& profileName)
    : name(profileName),
      // Wrapped in unsigned arithmetic: two values of rand can pass INT32_MAX.
      id(int32_t(uint32_t(std::rand()) + uint32_t(std::rand())))
{
}

const char FtpProfile::kScriptsOnly[] = "nftp";

bool FtpProfile::IsFtp() const
{
    return !server.empty() && server != kScriptsOnly;
}

bool FtpProfile::HasFolderAddress() const
{
    const int scheme = folderUrl.Find("://");
    const wxString rest = scheme == wxNOT_FOUND ? folderUrl : folderUrl.Mid(size_t(scheme) + 3);
    return !rest.empty() && !rest.StartsWith("/");
}

bool FtpProfile::IsIncomplete() const
{
    return !MissingFields().empty();
}

wxString FtpProfile::MissingFields(bool serverNeeded) const
{
    wxArrayString missing;
    if (!HasFolderAddress())
        missing.Add(_("the Web address of the meeting folder"));
    if (serverNeeded && server.empty())
        missing.Add(_("the FTP server address"));
    if (user.empty())
        missing.Add(_("the login name"));
    if (password.empty())
        missing.Add(_("the password"));
    // An empty server makes IsFtp false, so the folder is not asked for until a server is given,
    // even with serverNeeded.
    if (IsFtp() && folderPath.empty())
        missing.Add(_("the folder on the FTP server"));
    // The zero turns off wxJoin's escaping, so the items come out unchanged.
    return wxJoin(missing, '\n', 0);
}

void FtpProfile::Load(wxConfigBase* store)
{
    if (!store)
        return;
    long number;
    // Save widens the id to long, so narrowing it restores the same value; without a stored id the
    // random one stays.
    if (store->Read("ProfileID", &number))
        id = int32_t(number);
    store->Read("ProfileName", &name);
    store->Read("Server", &server);
    store->Read("UserName", &user);
    store->Read("DirURL", &folderUrl);
    store->Read("DirPath", &folderPath);
    store->Read("UsePasv", &passive);
    store->Read("PhpExt", &phpExtension);
    store->Read("index.html", &defaultPage);
    store->Read("Permission", &permission);
    ReadStoredPassword(*store, kPasswordKey, password);
    store->Read(kSiteUserKey, &siteUser);
    ReadStoredPassword(*store, kSitePasswordKey, sitePassword);
    // Has to come last: it needs the folder address, and a login found there replaces the stored
    // site login read just above.
    TakeLoginFromAddress();
}

bool FtpProfile::Save(wxConfigBase* store) const
{
    if (!store)
        return true;
    // The call stands left of && from here on, so one failed write does not keep the later values
    // from being tried.
    bool saved = WritePassword(*store, kPasswordKey, password);
    saved = store->Write("ProfileID", long(id)) && saved;
    saved = store->Write("ProfileName", name) && saved;
    saved = store->Write("Server", server) && saved;
    saved = store->Write("UserName", user) && saved;
    saved = store->Write("DirURL", folderUrl) && saved;
    saved = store->Write("DirPath", folderPath) && saved;
    saved = store->Write("UsePasv", passive) && saved;
    saved = store->Write("PhpExt", phpExtension) && saved;
    saved = store->Write("index.html", defaultPage) && saved;
    saved = store->Write("Permission", permission) && saved;
    if (rememberSiteLogin && !siteUser.empty()) {
        saved = store->Write(kSiteUserKey, siteUser) && saved;
        saved = WritePassword(*store, kSitePasswordKey, sitePassword) && saved;
    } else {
        // Removes a login stored earlier, which would otherwise come back at the next Load. False
        // keeps the group even if this was its last entry.
        store->DeleteEntry(kSiteUserKey, false);
        DeletePassword(*store, kSitePasswordKey);
    }
    return saved;
}

void FtpProfile::TakeLoginFromAddress()
{
    // Read into locals so that the present site login survives an address that carries none.
    wxString user, secret;
    if (TakeUrlLogin(folderUrl, user, secret)) {
        siteUser = user;
        sitePassword = secret;
    }
}

void FtpProfile::SetFromFtpInfo(const FtpInfoFile& file)
{
    CopySiteFields(file, *this);
    TakeLoginFromAddress();
}

wxString SitePermission(const wxString& setting)
{
    return setting == "Default" || setting == wxGetTranslation("Default") ? wxString() : setting;
}
