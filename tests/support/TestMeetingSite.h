// A test site serving one room folder to a test room: the site's servers
// started, the scripts reached through the combined stub, the room's host
// file written and the room's connection logged in. Header-only, for test
// programs that link the meeting library.
#pragma once

#include "net/SiteConnection.h"
#include "support/TestMeetingRoom.h"
#include "support/TestSite.h"

#include <gtest/gtest.h>
#include <string>

namespace testsupport {

inline ::testing::AssertionResult ServeMeetingRoom(TestSite& site, TestMeetingRoom& room, const std::string& folder,
                                                   const std::string& hostId, const std::string& code,
                                                   WebServer server = WebServer::Php)
{
    if (!site.Start(ScriptsOnly(server))) return ::testing::AssertionFailure() << site.Error();
    SitePhpExtension = "php";
    SiteScriptVersion = wxString::FromUTF8(site.Settings().version);
    CombinedScriptMode = true;
    if (!site.WriteStub(folder) || !site.WriteHostFile(folder, hostId, code))
        return ::testing::AssertionFailure() << "cannot write the room's stub or host file";
    room.site.SetSiteUrl(wxString::FromUTF8(site.Url(folder)));
    room.site.SetScriptLogin(wxString::FromUTF8(hostId), wxString::FromUTF8(code));
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
