// What the site-profile wizard's pages share: the border, the way a page
// reaches the profile, the "?" buttons and the help box they open.
#pragma once

#include <wx/bmpbuttn.h>
#include <wx/msgdlg.h>

class FtpProfile;

constexpr int kWizardBorder = 5;

// The profile of the wizard that owns page.
FtpProfile& WizardProfile(wxWindow* page);
// A "?" picture button, left out of the Tab order.
wxBitmapButton* AddHelpButton(wxWindow* parent, wxWindowID id);
// The help box: the program's title, information icon, OK.
void ShowHelpText(wxWindow* parent, const wxString& text);
