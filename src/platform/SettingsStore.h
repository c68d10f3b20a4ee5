// The settings store: the toolkit's file configuration in the user's XDG config
// folder (mode 0600), with a read-only system file as fallback. Every change is
// flushed at once, as a registry would keep it.
#pragma once

#include <memory>
#include <wx/fileconf.h>

class SettingsStore : public wxFileConfig {
public:
    // localPath and globalPath are full file paths; the local one's folder is
    // created (mode 0700) when missing.
    SettingsStore(const wxString& appName, const wxString& vendorName,
                  const wxString& localPath, const wxString& globalPath);
    ~SettingsStore() override;

    // The standard places: $XDG_CONFIG_HOME (else ~/.config)/<vendor>/<app>.conf
    // and /etc/xdg/<vendor>/<app>.conf.
    static wxString UserFilePath(const wxString& appName, const wxString& vendorName);
    // The vendor's folder of the user's configuration files (no trailing "/").
    static wxString UserFolder(const wxString& vendorName);
    static wxString SystemFilePath(const wxString& appName, const wxString& vendorName);
    static std::unique_ptr<SettingsStore> Open(const wxString& appName, const wxString& vendorName);
    // The user's file that this store writes, for messages that send the user there.
    const wxString& GetUserFilePath() const { return userFilePath_; }

    bool DeleteEntry(const wxString& key, bool deleteGroupIfEmpty = true) override;
    bool DeleteGroup(const wxString& key) override;
    bool DeleteAll() override;
    bool RenameEntry(const wxString& oldName, const wxString& newName) override;
    bool RenameGroup(const wxString& oldName, const wxString& newName) override;

protected:
    bool DoWriteString(const wxString& key, const wxString& value) override;
    bool DoWriteLong(const wxString& key, long value) override;
    bool DoWriteDouble(const wxString& key, double value) override;
    bool DoWriteBool(const wxString& key, bool value) override;
#if wxUSE_BASE64
    bool DoWriteBinary(const wxString& key, const wxMemoryBuffer& buf) override;
#endif

private:
    bool Flushed(bool result);

    wxString userFilePath_;
};
