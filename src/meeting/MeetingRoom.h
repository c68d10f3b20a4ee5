// The room as its meetings see it: the values and the site connection that a
// meeting reads from the room that owns it. The room class implements it, so
// the meeting library never links the room library; tests use a room of their own.
#pragma once

#include "meeting/AttendeeInfo.h"

#include <functional>
#include <wx/string.h>

class NMeetingInfoDlg;
class SiteConnection;

// The room settings that its meetings' pages and viewer parameters show.
struct RoomPublishing {
    // The room's own templates: empty or "Default" for the built-in choice.
    wxString meetingTemplate;
    wxString registrationTemplate;
    // The room host's card (name, job title, e-mail address, company).
    AttendeeInfo host;
    bool hasLogo = false;
    wxString logoUrl;
    bool redirect = false;
    wxString redirectUrl;
    bool hasMusic = false;
    wxString musicUrl;
    wxString background;  // file name of the viewer background, empty for none
    bool sendAll = false;
    bool seeAll = false;
    bool hostPicture = false;
};

class MeetingRoom {
public:
    virtual ~MeetingRoom() = default;

    // The room's id; its settings group under "/MeetingRooms" is this in "%x".
    virtual int GetRoomId() const = 0;
    // The user is the room's host, not a visitor: only then are passwords set.
    virtual bool IsLoginAsHost() const = 0;
    // The site's largest upload in bytes, 0 when none was read.
    virtual long long GetUploadLimit() const = 0;
    // The connection the room's meetings use for every request; owned by the room.
    virtual SiteConnection& GetSite() = 0;
    // The URL of the room folder (empty when unset).
    virtual wxString GetRoomURL() const = 0;
    // The login of the room's password-protected web site, in the clear; empty when none.
    virtual wxString GetLogin() const = 0;
    virtual wxString GetPassword() const = 0;
    // A random meeting id from 1000 to 9999 that no other meeting of the room holds.
    virtual int NewMeetingID() = 0;
    // True when a listed meeting of the room other than except has the title.
    virtual bool HasMeetingTitled(const wxString& title, const NMeetingInfoDlg* except) const
    {
        (void)title, (void)except;
        return false;
    }
    // The room's default page name (may be empty) and PHP extension without the dot.
    virtual wxString GetDefaultPage() const = 0;
    virtual wxString GetPhpExt() const = 0;
    // The meeting file permission text; empty when the room uses the server's default.
    virtual wxString GetFilePermissions() const = 0;
    // The script or page name with "." and the room's PHP extension ("php" when unset).
    virtual wxString GetScriptFileName(const wxString& name) const = 0;
    // Templates, host card and viewer settings; a room without them answers the defaults.
    virtual RoomPublishing GetPublishing() const { return {}; }
    // Runs a request of the room's site (step answers whether it worked); when
    // the web server refused the site's login, asks for it and runs the step
    // again. False when the step failed or the question was cancelled: the
    // site's transfer then says why. A room that cannot ask runs the step once.
    // GUI thread only.
    virtual bool WithSiteLogin(const std::function<bool()>& step) { return step(); }
};
