// Runs the readers of the meeting site's replies on arbitrary bytes (the
// format and the checks are in SiteReplies.h). The bytes enter through the
// transfer layer's reply source, so every byte passes the same receiving code
// as a server's. A fault ends the run with its description.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/log.h>

#include "site/SiteReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        wxLog::EnableLogging(false);
        return true;
    }();
    (void)quiet;

    const std::string fault = sitereplies::RunSiteReplies(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
