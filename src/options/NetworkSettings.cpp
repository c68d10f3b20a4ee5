/*
 * Carries the proxy settings from the store into the public fields of a modal dialog and, once it
 * is confirmed, back out into a fresh ProxySettings that is applied and then stored.
 */
#include "options/NetworkSettings.h"

#include "net/ProxySettings.h"
#include "options/NNetworkDlg.h"

#include <wx/config.h>
#include <wx/intl.h>

bool RunNetworkSettingsDialog()
{
    NNetworkDlg dialog(nullptr, 10002, _("Network"), wxDefaultPosition, wxSize(400, 300),
                       wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER);
    // Get(false) does not create a store. Without one the dialog opens with default settings, and
    // OK still applies the chosen ones but writes nothing.
    wxConfigBase* config = wxConfigBase::Get(false);
    const ProxySettings stored = config ? ReadProxySettings(*config) : ProxySettings();
    dialog.proxyType = stored.type;
    dialog.host = stored.host;
    dialog.port = stored.port;
    dialog.authentication = stored.useLogin;
    dialog.user = stored.user;
    dialog.password = stored.password;
    dialog.bypass = stored.bypassLocal;
    if (dialog.ShowModal() != wxID_OK)
        return false;

    ProxySettings chosen;
    chosen.type = dialog.proxyType;
    chosen.host = dialog.host;
    chosen.port = dialog.port;
    chosen.useLogin = dialog.authentication;
    chosen.user = dialog.user;
    chosen.password = dialog.password;
    chosen.bypassLocal = dialog.bypass;
    ApplyProxySettings(chosen);
    if (config)
        WriteProxySettings(*config, chosen);
    return true;
}
