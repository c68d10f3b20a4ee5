// What the options dialog needs of the application: the product
// initialisation file and the help pages. The application registers its
// host; until then a built-in one answers that there is no initialisation
// file and opens no help, so the dialog also stands on its own (tests).
#pragma once

#include <wx/string.h>

class InitFile;

class OptionsHost {
public:
    virtual ~OptionsHost() = default;
    // The product initialisation file, or null when none was read. Owned by the host.
    virtual const InitFile* GetInitFile() const = 0;
    // Opens the help page of a topic; a new browser process while a meeting runs.
    virtual void OpenHelp(const wxString& topic) = 0;
};

// Registers the host (not owned; null goes back to the built-in one). GUI thread only.
void SetOptionsHost(OptionsHost* host);
OptionsHost& GetOptionsHost();
