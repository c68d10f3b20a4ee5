#include "options/OptionsHost.h"

namespace {

class BuiltInOptionsHost : public OptionsHost {
public:
    const InitFile* GetInitFile() const override { return nullptr; }
    void OpenHelp(const wxString&) override {}
};

BuiltInOptionsHost g_builtInHost;
OptionsHost* g_host = nullptr;

}  // namespace

void SetOptionsHost(OptionsHost* host)
{
    g_host = host;
}

OptionsHost& GetOptionsHost()
{
    return g_host ? *g_host : g_builtInHost;
}
