// Stand-ins for the dialogs that the main window keeps for the whole run and
// whose subsystems are not built yet: the audio devices, profile and poll
// dialogs. Each is a hidden dialog with just what the main window reads
// of it; the real dialogs replace this file.
#pragma once

#include "audio/NMikeCheckDlg.h"
#include "options/OptionsDlg.h"

#include <wx/dialog.h>

class NProfileDlg : public wxDialog {
public:
    NProfileDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);

    // The profile's full name, from the settings group /Profile.
    wxString GetName() const override { return fullName; }

private:
    wxString fullName;
};

class NPollDlg : public wxDialog {
public:
    NPollDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
             long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
};
