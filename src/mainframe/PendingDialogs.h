// Stand-ins for the dialogs that the main window keeps for the whole run and
// whose subsystems are not built yet: the audio devices dialog. The poll
// editor is the real one.
// Each is a hidden dialog with just what the main window reads of it; the
// real dialogs replace this file.
#pragma once

#include "features/NPollDlg.h"
#include "options/NProfileDlg.h"
#include "options/OptionsDlg.h"

#include <wx/dialog.h>

class NMikeCheckDlg : public wxDialog {
public:
    NMikeCheckDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
};
