#include "platform/SettingsStore.h"

#include "platform/PrivateFolder.h"

#include <cstdlib>
#include <wx/filename.h>
#include <wx/utils.h>

static wxString ConfigHome()
{
    wxString home;
    if (wxGetEnv("XDG_CONFIG_HOME", &home) && !home.empty() && wxIsAbsolutePath(home))
        return home;
    return wxGetHomeDir() + "/.config";
}

wxString SettingsStore::UserFolder(const wxString& vendorName)
{
    return ConfigHome() + "/" + vendorName;
}

wxString SettingsStore::UserFilePath(const wxString& appName, const wxString& vendorName)
{
    return UserFolder(vendorName) + "/" + appName + ".conf";
}

wxString SettingsStore::SystemFilePath(const wxString& appName, const wxString& vendorName)
{
    return "/etc/xdg/" + vendorName + "/" + appName + ".conf";
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const wxString& appName, const wxString& vendorName)
{
    return std::make_unique<SettingsStore>(appName, vendorName, UserFilePath(appName, vendorName),
                                           SystemFilePath(appName, vendorName));
}

// The folder must exist before the base class reads the file; it is made here
// so that the constructor's member initialisation order cannot get in the way.
static const wxString& PrepareFolder(const wxString& localPath)
{
    wxString folder = wxFileName(localPath).GetPath();
    if (!folder.empty() && !wxFileName::DirExists(folder))
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    return localPath;
}

SettingsStore::SettingsStore(const wxString& appName, const wxString& vendorName,
                             const wxString& localPath, const wxString& globalPath)
    : wxFileConfig(appName, vendorName, PrepareFolder(localPath), globalPath,
                   wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE),
      userFilePath_(localPath)
{
    // Passwords (obscured) and logins live here: only the user may read the file.
    SetUmask(0077);
    // Values are stored as given: "$" in a password or a path is not a variable.
    SetExpandEnvVars(false);
}

SettingsStore::~SettingsStore() = default;

bool SettingsStore::Flushed(bool result)
{
    if (result)
        Flush();
    return result;
}

bool SettingsStore::DoWriteString(const wxString& key, const wxString& value)
{
    return Flushed(wxFileConfig::DoWriteString(key, value));
}

bool SettingsStore::DoWriteLong(const wxString& key, long value)
{
    // Values are 32-bit signed, as the program has always stored them.
    return Flushed(wxFileConfig::DoWriteLong(key, static_cast<long>(static_cast<int32_t>(value))));
}

bool SettingsStore::DoWriteDouble(const wxString& key, double value)
{
    return Flushed(wxFileConfig::DoWriteDouble(key, value));
}

bool SettingsStore::DoWriteBool(const wxString& key, bool value)
{
    return Flushed(wxFileConfig::DoWriteBool(key, value));
}

#if wxUSE_BASE64
bool SettingsStore::DoWriteBinary(const wxString& key, const wxMemoryBuffer& buf)
{
    return Flushed(wxFileConfig::DoWriteBinary(key, buf));
}
#endif

bool SettingsStore::DeleteEntry(const wxString& key, bool deleteGroupIfEmpty)
{
    return Flushed(wxFileConfig::DeleteEntry(key, deleteGroupIfEmpty));
}

bool SettingsStore::DeleteGroup(const wxString& key)
{
    return Flushed(wxFileConfig::DeleteGroup(key));
}

bool SettingsStore::DeleteAll()
{
    return wxFileConfig::DeleteAll();
}

bool SettingsStore::RenameEntry(const wxString& oldName, const wxString& newName)
{
    return Flushed(wxFileConfig::RenameEntry(oldName, newName));
}

bool SettingsStore::RenameGroup(const wxString& oldName, const wxString& newName)
{
    return Flushed(wxFileConfig::RenameGroup(oldName, newName));
}
