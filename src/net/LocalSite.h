// The meeting site that quorvex-local-site (scripts/run in a source checkout)
// runs on this computer, as the program finds it: the command that starts it
// here and the port it last ran on. What the host is told about a site on
// this computer names what is true on this machine.
#pragma once

#include <wx/string.h>

// The command that starts the local site: "quorvex-local-site" when the
// program is installed beside it, the path of scripts/run when it runs from
// a build inside a source checkout, else empty. Any thread.
wxString LocalSiteCommand();

// The port the local site last ran on, from its settings beside the site
// folder in the user's data folder; 0 when it never ran. GUI thread only.
int LocalSitePort();

// True when something accepts connections on the loopback port. Any thread.
bool LoopbackPortAnswers(int port);

// The advice for the local site at address when it did not answer: the
// local site runs at another port (its address is named), or the command
// that starts it, or that its web server must be started. Empty when the
// local site runs at that very address, and for any site that the local
// site does not serve (a host's own web server on 127.0.0.1 included).
// GUI thread only.
wxString LocalSiteAdvice(const wxString& address);
