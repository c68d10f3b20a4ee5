// The proxy through which the program's HTTP requests go: the record the
// transfer client takes, and its storage under "/Options" in the settings.
#pragma once

#include <wx/string.h>

class wxConfigBase;

struct ProxySettings {
    int type = 0;             // 0 none, 1 HTTP, 2 SOCKS5
    wxString host;
    wxString port;            // as typed
    bool useLogin = false;
    wxString user;
    wxString password;
    bool bypassLocal = false; // requests to this computer go direct
};

// Reads the values present under "/Options" over the defaults (the password
// through the obscured form, a plain value still understood). The current
// group of config is the same afterwards. Writes nothing.
ProxySettings ReadProxySettings(wxConfigBase& config);

// Writes all seven values under "/Options", the password obscured; the current
// group of config is the same afterwards.
void WriteProxySettings(wxConfigBase& config, const ProxySettings& settings);

// Makes the settings the proxy of every later request and logs the proxy line
// (verbose log) for an HTTP or SOCKS5 proxy. GUI thread.
void ApplyProxySettings(const ProxySettings& settings);

// Start-up: reads the stored settings from the program's settings store
// (wxConfigBase::Get()) and applies them. Does nothing without a store.
void LoadProxySettings();
