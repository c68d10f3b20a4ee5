/*
 * Carries the proxy record between the settings store and the transfer client: LoadProxySettings
 * reads it and passes it to ApplyProxySettings, which hands it to UrlTransfer. Writing only stores
 * the record, so a change made while the program runs needs its own call of ApplyProxySettings to
 * reach the requests.
 */
#include "net/ProxySettings.h"

#include "net/PasswordObscuring.h"
#include "net/UrlTransfer.h"
#include "util/Log.h"

#include <wx/config.h>

namespace {

// Keys are given with their whole path, so the caller's group stays as it was.
wxString Key(const char* name)
{
    return wxString("/Options/") + name;
}

}  // namespace

ProxySettings ReadProxySettings(wxConfigBase& config)
{
    ProxySettings settings;
    // The store reads a long where the record has an int, hence the detour. Here and below, Read
    // leaves its target alone when the value is absent, so the initialisers of ProxySettings serve
    // as the defaults.
    long type = settings.type;
    if (config.Read(Key("ProxyType"), &type))
        settings.type = int(type);
    config.Read(Key("ProxyHost"), &settings.host);
    config.Read(Key("ProxyPort"), &settings.port);
    config.Read(Key("ProxyAuth"), &settings.useLogin);
    config.Read(Key("ProxyUser"), &settings.user);
    ReadPassword(config, Key("ProxyPwd"), settings.password);
    config.Read(Key("ProxyBypass"), &settings.bypassLocal);
    return settings;
}

void WriteProxySettings(wxConfigBase& config, const ProxySettings& settings)
{
    config.Write(Key("ProxyType"), long(settings.type));
    config.Write(Key("ProxyHost"), settings.host);
    config.Write(Key("ProxyPort"), settings.port);
    config.Write(Key("ProxyAuth"), settings.useLogin);
    config.Write(Key("ProxyUser"), settings.user);
    WritePassword(config, Key("ProxyPwd"), settings.password);
    config.Write(Key("ProxyBypass"), settings.bypassLocal);
}

void ApplyProxySettings(const ProxySettings& settings)
{
    UrlTransfer::SetProxy(settings);
    // Other types, 0 included, have been handed over above as well but log nothing. The login is
    // left out of the log lines.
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
