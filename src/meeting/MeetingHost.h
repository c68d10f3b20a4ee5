// What a meeting needs of the main window: the installation's user id, the
// user profile's name and the parent of the windows it opens. The main window
// registers itself; until then a built-in host answers with empty values (tests).
#pragma once

#include <wx/string.h>

class wxWindow;

class MeetingHost {
public:
    virtual ~MeetingHost() = default;

    // This installation's user id ("UserID" of "/MainFrame").
    virtual wxString GetUserID() const = 0;
    // The user profile's full name; empty when none is set.
    virtual wxString GetProfileFullName() const = 0;
    // The parent of the meeting's dialogs and messages, or null.
    virtual wxWindow* GetParentWindow() const = 0;
};

// Registers the main window's host (not owned; null goes back to the built-in
// one). GUI thread only.
void SetMeetingHost(MeetingHost* host);
MeetingHost& GetMeetingHost();
