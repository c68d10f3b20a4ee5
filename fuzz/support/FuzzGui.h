// The toolkit's GUI for the fuzz targets whose readers fill records that are
// windows (a meeting's or a room's properties). They need a display:
// scripts/fuzz runs them under Xvfb.
#pragma once

#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

namespace fuzzgui {

// Starts the GUI once; call from LLVMFuzzerInitialize. Reports the readers
// make are kept quiet (a message box would stop the run).
inline void StartGui()
{
    static char name[] = "quorvex-fuzz";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "the fuzz target needs a display\n");
        std::abort();
    }
    wxLog::EnableLogging(false);
}

}  // namespace fuzzgui
