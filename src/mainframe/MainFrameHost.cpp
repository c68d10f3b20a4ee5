/*
 * Keeps the pointer to the registered host and falls back to a built-in one, whose answers are
 * mostly empty or null, so callers must cope with a null deployment.
 */
#include "mainframe/MainFrameHost.h"

#include <wx/dir.h>
#include <wx/intl.h>

#include "platform/VersionInfo.h"

namespace {

// Answers from the compiled-in version record and the "locale" folder.
class BuiltInHost : public MainFrameHost {
public:
    wxString GetDisplayName() const override { return BuiltInVersionInfo().ProductName; }
    VersionNumber GetVersion() const override
    {
        return VersionNumber::FromResourceText(BuiltInVersionInfo().FileVersion);
    }
    wxString GetResponseFile() const override { return wxString(); }
    wxString GetUserIDOption() const override { return wxString(); }
    const DeploymentSwitches* GetDeployment() const override { return nullptr; }
    wxString GetLanguageName() const override { return wxString(); }
    wxString GetUserLanguageFile() const override { return wxString(); }
    wxArrayString ListInstalledLanguages() const override
    {
        wxArrayString names;
        // Asked first because opening a missing folder with wxDir would log an error. The path is
        // relative to the current directory.
        if (!wxDir::Exists("locale"))
            return names;
        wxDir dir("locale");
        wxString name;
        if (!dir.IsOpened())
            return names;
        for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_DIRS); more; more = dir.GetNext(&name)) {
            const wxLanguageInfo* info = wxLocale::FindLanguageInfo(name);
            // Folders whose names wxWidgets does not know as a language are left out; "de" is
            // listed as "German".
            if (info)
                names.Add(info->Description);
        }
        return names;
    }
    void MainFrameDestroyed(NMainFrm*) override {}
};

BuiltInHost builtInHost;
MainFrameHost* registeredHost = nullptr;

}  // namespace

void SetMainFrameHost(MainFrameHost* host)
{
    registeredHost = host;
}

MainFrameHost& GetMainFrameHost()
{
    // Looked up on each call, so a host must be unregistered with null before it is destroyed.
    return registeredHost ? *registeredHost : builtInHost;
}
