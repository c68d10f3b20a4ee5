#include "net/ProxySettings.h"

#include "net/PasswordObscuring.h"
#include "net/UrlTransfer.h"
#include "util/Log.h"

#include <wx/config.h>

namespace {

const char kOptionsGroup[] = "/Options";

// Switches the store to "/Options" and back to the caller's group on leaving.
class OptionsGroup {
public:
    explicit OptionsGroup(wxConfigBase& config)
        : config_(config), oldPath_(config.GetPath())
    {
        config_.SetPath(kOptionsGroup);
    }
    ~OptionsGroup() { config_.SetPath(oldPath_.empty() ? wxString("/") : oldPath_); }
    OptionsGroup(const OptionsGroup&) = delete;
    OptionsGroup& operator=(const OptionsGroup&) = delete;

private:
    wxConfigBase& config_;
    wxString oldPath_;
};

}  // namespace

ProxySettings ReadProxySettings(wxConfigBase& config)
{
    ProxySettings settings;
    OptionsGroup group(config);
    long type = settings.type;
    if (config.Read("ProxyType", &type))
        settings.type = int(type);
    config.Read("ProxyHost", &settings.host);
    config.Read("ProxyPort", &settings.port);
    config.Read("ProxyAuth", &settings.useLogin);
    config.Read("ProxyUser", &settings.user);
    ReadPassword(config, "ProxyPwd", settings.password);
    config.Read("ProxyBypass", &settings.bypassLocal);
    return settings;
}

void WriteProxySettings(wxConfigBase& config, const ProxySettings& settings)
{
    OptionsGroup group(config);
    config.Write("ProxyType", long(settings.type));
    config.Write("ProxyHost", settings.host);
    config.Write("ProxyPort", settings.port);
    config.Write("ProxyAuth", settings.useLogin);
    config.Write("ProxyUser", settings.user);
    WritePassword(config, "ProxyPwd", settings.password);
    config.Write("ProxyBypass", settings.bypassLocal);
}

void ApplyProxySettings(const ProxySettings& settings)
{
    UrlTransfer::SetProxy(settings);
    if (settings.type == 1)
        LogVerbose("Proxy server type=HTTP host=%s port=%s", settings.host, settings.port);
    else if (settings.type == 2)
        LogVerbose("Proxy server type=SOCKS5 host=%s port=%s", settings.host, settings.port);
}

void LoadProxySettings()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    ApplyProxySettings(ReadProxySettings(*config));
}
