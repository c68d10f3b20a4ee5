// "/ShareFrame" settings handed to a sharing frame from text, the way the
// main window loads them from the settings file. Header-only.
#pragma once

#include "sharing/SharedFrm.h"

#include <string>
#include <wx/fileconf.h>
#include <wx/sstream.h>

namespace sharingtest {

// Loads keys ("ShowHelp=0\nShowTool=0\n") as the frame's settings.
inline void LoadFrameSettings(NSharedFrm& frame, const std::string& keys)
{
    wxStringInputStream text(wxString::FromUTF8("[ShareFrame]\n" + keys));
    wxFileConfig store(text);
    frame.LoadSettings(&store);
}

// Keeps the hint dialog from running when the frame is shown.
inline void HideHint(NSharedFrm& frame)
{
    LoadFrameSettings(frame, "ShowHelp=0\n");
}

}  // namespace sharingtest
