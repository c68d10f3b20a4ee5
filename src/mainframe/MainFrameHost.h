// What the main window needs of the application object: names, version,
// command-line options, deployment switches and the interface language.
// The application registers itself; until then a built-in host answers from
// the version record, so the window also stands on its own (tests).
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include "util/VersionNumber.h"

class InitFile;
class NMainFrm;

// The deployment configuration's switches that the main window reads.
struct DeploymentSwitches {
    bool canRecord = true;
    bool canAudio = true;
    bool canRegister = true;
    bool singleRoom = false;
    wxString roomName;
    wxString vendor;
};

class MainFrameHost {
public:
    virtual ~MainFrameHost() = default;

    // The product display name: window title and About box.
    virtual wxString GetDisplayName() const = 0;
    virtual VersionNumber GetVersion() const = 0;
    // The "response" and "userid" command-line options; empty when not given.
    virtual wxString GetResponseFile() const = 0;
    virtual wxString GetUserIDOption() const = 0;
    // The "login" command-line option (the host's display name); empty when not given.
    virtual wxString GetLoginName() const { return wxString(); }
    // The deployment configuration, or null when none was loaded. Owned by the host.
    virtual const DeploymentSwitches* GetDeployment() const = 0;
    // The interface language: current name, a user-loaded catalog (empty when
    // none) and the descriptions of the languages installed under "locale".
    virtual wxString GetLanguageName() const = 0;
    virtual wxString GetUserLanguageFile() const = 0;
    virtual wxArrayString ListInstalledLanguages() const = 0;
    // The interface language's locale name ("de_DE"); empty when none is set.
    virtual wxString GetLocaleName() const { return wxString(); }
    // The product initialisation file the web links take their addresses
    // from; null when none. Owned by the host.
    virtual const InitFile* GetInitFile() const { return nullptr; }
    // Switching the interface language while the program runs: the catalog
    // "dravo" from the folder "locale", or the user's own catalog file.
    // SelectLanguage tells the user itself when the language is not available.
    virtual bool SelectLanguage(const wxString& /*name*/, const wxString& /*userFile*/) { return false; }
    // The .po file a new translation starts from.
    virtual wxString GetLanguageSourceFile() const { return wxString(); }
    // The descriptions of every language the toolkit knows.
    virtual wxArrayString ListAllLanguages() const { return wxArrayString(); }
    // The language a .po file's header names; empty when none is known.
    virtual wxString ReadPoLanguage(const wxString& /*path*/) const { return wxString(); }
    // True when a catalog editor is installed; otherwise tells the user.
    virtual bool CheckPoEditor() const { return false; }
    // The main window is going: the host forgets its pointer to it.
    virtual void MainFrameDestroyed(NMainFrm* frame) = 0;
};

// Registers the application's host (not owned; null goes back to the built-in one).
// GUI thread only.
void SetMainFrameHost(MainFrameHost* host);
MainFrameHost& GetMainFrameHost();
