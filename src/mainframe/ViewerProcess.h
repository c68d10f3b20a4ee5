// The host's meeting viewer: a browser process started for the host page and
// kept as the main window's child, so that its end is noticed and only this
// process is ever killed.
#pragma once

#include <wx/process.h>
#include <wx/weakref.h>

class NMainFrm;

class ViewerProcess : public wxProcess {
public:
    explicit ViewerProcess(NMainFrm* frame);
    // Starts the browser with the address; the process id, 0 when it could
    // not start (the caller tells the user).
    long Start(const wxString& url);
    // True while the child runs.
    bool IsRunning() const { return running_; }
    // The setting that names the viewer's browser command.
    static constexpr const char* kBrowserSetting = "/Options/ViewerBrowser";
    // The browser command: the setting, else $BROWSER (its first entry), else
    // x-www-browser. It may carry options; the page's address follows them.
    static wxString BrowserCommand();
    // That the browser command did not start, and where it is chosen: the
    // first line says what failed, the second where the browser is chosen.
    static wxString StartFailureText();
    // Tells the user StartFailureText() in a box.
    static void ReportStartFailure();

protected:
    void OnTerminate(int pid, int status) override;

private:
    wxWeakRef<NMainFrm> frame_;  // forgotten when the window goes first
    bool running_ = false;
};
