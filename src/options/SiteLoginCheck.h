// The login test of a site profile, as "Verify Login" of the options and the
// site-profile wizard's Finish run it. Defined beside the options' button in
// OptionsDlgVerifyLogin.cpp. GUI thread only.
#pragma once

#include <wx/string.h>

class FtpProfile;
class wxWindow;

struct SiteLoginCheck {
    wxString error;             // the failure in the host's words; empty when the test passed or was cancelled
    bool cancelled = false;     // the user pressed Cancel in the test's progress
    bool loginChanged = false;  // the site asked for its web login and profile took the answer
};

// Logs in to profile's site, writes a test file into a fresh folder, reads it
// back over HTTP and removes what it made. The web server's login dialog opens
// over parent; with takeFolderPath, an FTP folder path given from the server's
// root is written back below the account's home folder.
SiteLoginCheck CheckSiteLogin(wxWindow* parent, FtpProfile& profile, bool takeFolderPath);
