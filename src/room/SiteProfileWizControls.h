// What the site-profile wizard's pages share: the border, the way a page
// reaches the profile, the "?" buttons and the help box they open.
#pragma once

#include <wx/bmpbuttn.h>
#include <wx/msgdlg.h>

class FtpProfile;

constexpr int kWizardBorder = 5;

// The profile of the wizard that owns page.
FtpProfile& WizardProfile(wxWindow* page);
// A "?" picture button.
wxBitmapButton* AddHelpButton(wxWindow* parent, wxWindowID id);
// The help box: caption "Message", information icon, OK.
void ShowHelpText(wxWindow* parent, const wxString& text);
