// What a meeting needs of the main window: the installation's user id, the
// user profile's name and the parent of the windows it opens. The main window
// registers itself; until then a built-in host answers with empty values (tests).
#pragma once

#include "meeting/AttendeeInfo.h"
#include "net/InitFile.h"

#include <optional>
#include <wx/string.h>

class NProfileDlg;
class wxWindow;

// The options a meeting's viewer parameters read (the options dialog's store).
struct MeetingHostOptions {
    // Stored sound choices: 0 is the default sound.
    int attendeeSoundIndex = 0;
    int raiseHandSoundIndex = 0;
    int messageSoundIndex = 0;
    wxString videoServerUrl;
    int enableVideoChoice = 0;  // 0 when the meeting starts, 1 manually
    bool videoHost = true;
    // The chosen video server entry of the initialisation file, when one is chosen.
    std::optional<::VideoServer> videoServer;
};

class MeetingHost {
public:
    virtual ~MeetingHost() = default;

    // This installation's user id ("UserID" of "/MainFrame").
    virtual wxString GetUserID() const = 0;
    // The user profile's full name; empty when none is set.
    virtual wxString GetProfileFullName() const = 0;
    // The parent of the meeting's dialogs and messages, or null.
    virtual wxWindow* GetParentWindow() const = 0;

    // What published pages and viewer parameters read of the application.
    // The defaults answer as a program without options, profile picture or
    // initialisation file would.
    virtual MeetingHostOptions GetOptions() const { return {}; }
    // The profile picture file, empty when the profile has none.
    virtual wxString GetProfilePicturePath() const { return {}; }
    // The user's profile, or null when the main window has none.
    virtual const NProfileDlg* GetProfile() const { return nullptr; }
    // The profile's card (name, job title, company, e-mail, telephones); empty without a profile.
    virtual AttendeeInfo GetProfileCard() const { return {}; }
    // The help address of a topic; empty without the main window.
    virtual wxString GetHelpUrl(const wxString& topic) const
    {
        (void)topic;
        return {};
    }
    // A web login the user entered for the room at roomUrl, with Remember
    // ticked or not: a ticked one becomes the login of the site profile that
    // holds the room, for its next room and Verify Login. GUI thread only.
    virtual void KeepSiteLogin(const wxString& roomUrl, const wxString& user, const wxString& password,
                               bool remember)
    {
        (void)roomUrl, (void)user, (void)password, (void)remember;
    }
    // True while a meeting runs (web pages then open in the browser program).
    virtual bool IsMeetingRunning() const { return false; }
    // The product initialisation file when one was loaded, else null.
    virtual const InitFile* GetInitFile() const { return nullptr; }
    // The program's display name and its version "%d.%d.%d.%d".
    virtual wxString GetDisplayName() const { return "quorvex"; }
    virtual wxString GetVersionText() const;
    // The interface language's locale name ("pt_BR"; empty when none).
    virtual wxString GetLocaleName() const { return {}; }
    // The "Created with" footer of generated pages (HTML).
    virtual wxString GetCreatedWithFooter() const { return {}; }
    // True when a client's user agent names this program. Without the
    // application no agent is known as ours.
    virtual bool IsDravoAgent(const wxString& agent) const
    {
        (void)agent;
        return false;
    }
};

// Registers the main window's host (not owned; null goes back to the built-in
// one). GUI thread only.
void SetMeetingHost(MeetingHost* host);
MeetingHost& GetMeetingHost();

// The program's built-in version as "%d.%d.%d.%d", which files, pages and
// script requests carry.
wxString ProgramVersionText();
