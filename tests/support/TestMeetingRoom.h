// A room for meeting tests: plain values the test sets, and a site connection
// pointed at a room folder of a test site. Header-only, for test programs that
// link the meeting library.
#pragma once

#include "meeting/MeetingRoom.h"
#include "net/ShippedScripts.h"
#include "net/SiteConnection.h"

#include <set>

namespace testsupport {

class TestMeetingRoom : public MeetingRoom {
public:
    int GetRoomId() const override { return roomId; }
    bool IsLoginAsHost() const override { return loginAsHost; }
    long long GetUploadLimit() const override { return uploadLimit; }
    SiteConnection& GetSite() override { return site; }
    // The address as the test set it, else the connection's site URL without its closing "/".
    wxString GetRoomURL() const override
    {
        if (!roomUrl.empty()) return roomUrl;
        wxString url = site.GetSiteUrl();
        if (url.EndsWith("/")) url.RemoveLast();
        return url;
    }
    wxString GetLogin() const override { return login; }
    wxString GetPassword() const override { return password; }
    int NewMeetingID() override
    {
        int id = 1000;
        while (ids.count(id)) ++id;
        ids.insert(id);
        return id;
    }
    wxString GetDefaultPage() const override { return defaultPage; }
    wxString GetPhpExt() const override { return phpExt; }
    wxString GetFilePermissions() const override { return permissions; }
    wxString GetScriptFileName(const wxString& name) const override
    {
        return IsSharedInclude(name) ? name : name + "." + (phpExt.empty() ? wxString("php") : phpExt);
    }
    RoomPublishing GetPublishing() const override { return publishing; }

    int roomId = 0x5eed;
    bool loginAsHost = true;
    long long uploadLimit = 0;
    wxString roomUrl;
    wxString login;
    wxString password;
    wxString defaultPage = "index.html";
    wxString phpExt = "php";
    wxString permissions;
    RoomPublishing publishing;
    std::set<int> ids;
    SiteConnection site;
};

}  // namespace testsupport
