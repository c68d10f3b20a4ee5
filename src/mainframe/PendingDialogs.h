// The dialogs that the main window keeps for the whole run, and a stand-in for
// the one whose subsystem is not built yet: the poll dialog, a hidden dialog
// with just what the main window reads of it; the real dialog replaces it.
#pragma once

#include "audio/NMikeCheckDlg.h"
#include "options/NProfileDlg.h"
#include "options/OptionsDlg.h"

#include <wx/dialog.h>

class NPollDlg : public wxDialog {
public:
    NPollDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
             long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
};
