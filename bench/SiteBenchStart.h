// The start the site benchmarks share: the toolkit (they run under a
// display), the transfer layer, and a test site on loopback whose rooms have
// a stub and a host file, reached through the combined script. Header-only.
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

// False, with the reason on standard error, when the display or the site is
// missing. workers: requests the site's server answers at once.
inline bool StartSiteBench(int argc, char** argv, const char* agent, testsupport::TestSite& site,
                           const std::vector<BenchRoomLogin>& rooms, int workers = 1)
{
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display (run under xvfb-run)\n");
        return false;
    }
    UrlTransfer::GlobalInit(agent);
    testsupport::TestSiteOptions options;
    options.ftp = false;
    options.workers = workers;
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

}  // namespace bench
