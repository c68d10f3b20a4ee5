// The start the site benchmarks share: the toolkit (they run under a
// display), the transfer layer, and a test site on loopback (php -S, or Apache
// with Debian's mod_php) whose rooms have a stub and a host file, reached
// through the combined script. Header-only.
#pragma once

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "net/SiteConnection.h"
#include "net/UrlTransfer.h"
#include "support/TestSite.h"

namespace bench {

// Rooms to make on the site: folder, host id, host code.
struct BenchRoomLogin {
    const char* folder;
    const char* hostId;
    const char* hostCode;
};

// Starts a test site under server, with the rooms, for the combined script;
// false, with the reason on standard error, when it does not come up.
// workers: requests php -S answers at once (Apache serves in parallel anyway).
inline bool StartBenchSite(testsupport::TestSite& site, const std::vector<BenchRoomLogin>& rooms, int workers,
                           testsupport::WebServer server)
{
    testsupport::TestSiteOptions options;
    options.ftp = false;
    options.workers = workers;
    options.server = server;
    bool ready = site.Start(options);
    for (const BenchRoomLogin& room : rooms)
        ready = ready && site.WriteStub(room.folder) && site.WriteHostFile(room.folder, room.hostId, room.hostCode);
    if (!ready) {
        std::fprintf(stderr, "site did not start: %s\n", site.Error().c_str());
        return false;
    }
    SitePhpExtension = "php";
    SiteScriptVersion = wxString::FromUTF8(site.Settings().version);
    CombinedScriptMode = true;
    return true;
}

// Starts the toolkit and the transfer layer; false, with the reason on
// standard error, without a display.
inline bool StartBenchToolkit(int argc, char** argv, const char* agent)
{
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display (run under xvfb-run)\n");
        return false;
    }
    UrlTransfer::GlobalInit(agent);
    return true;
}

// Both starts, the site under php -S.
inline bool StartSiteBench(int argc, char** argv, const char* agent, testsupport::TestSite& site,
                           const std::vector<BenchRoomLogin>& rooms, int workers = 1)
{
    return StartBenchToolkit(argc, argv, agent) &&
           StartBenchSite(site, rooms, workers, testsupport::WebServer::Php);
}

}  // namespace bench
