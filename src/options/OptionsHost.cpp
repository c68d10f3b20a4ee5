/*
 * Keeps one replaceable host behind a file-level pointer; GetOptionsHost returns a reference to
 * the registered host, or to a static built-in one while the pointer is null.
 */
#include "options/OptionsHost.h"

bool OptionsHost::RunSiteProfileWizard(wxWindow*, FtpProfile&)
{
    return false;
}

bool OptionsHost::AskSiteLogin(wxWindow*, const wxString&, wxString&, wxString&, bool&)
{
    return false;
}

namespace {

class BuiltInOptionsHost : public OptionsHost {
public:
    const InitFile* GetInitFile() const override { return nullptr; }
    void OpenHelp(const wxString&) override {}
};

BuiltInOptionsHost g_builtInHost;
OptionsHost* g_host = nullptr;

}  // namespace

// Only the pointer is stored, so a host must be replaced or reset with null before it is
// destroyed.
void SetOptionsHost(OptionsHost* host)
{
    g_host = host;
}

OptionsHost& GetOptionsHost()
{
    return g_host ? *g_host : g_builtInHost;
}
