// The host's meeting viewer: a browser process started for the host page and
// kept as the main window's child, so that its end is noticed and only this
// process is ever killed.
#pragma once

#include <wx/process.h>

class NMainFrm;

class ViewerProcess : public wxProcess {
public:
    explicit ViewerProcess(NMainFrm* frame) : frame_(frame) {}
    // Starts the browser with the address; the process id, 0 when it could not start.
    long Start(const wxString& url);
    // True while the child runs.
    bool IsRunning() const { return running_; }
    // The window is going: the process ends on its own and frees itself.
    void Detach();

    // The browser command: $BROWSER (its first entry), else x-www-browser.
    static wxString BrowserCommand();

protected:
    void OnTerminate(int pid, int status) override;

private:
    NMainFrm* frame_;
    bool running_ = false;
};
