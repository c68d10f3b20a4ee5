#include "mainframe/ViewerProcess.h"

#include <vector>
#include <wx/utils.h>

#include "mainframe/MainFrm.h"
#include "platform/ExecutableSearch.h"
#include "util/Log.h"

wxString ViewerProcess::BrowserCommand()
{
    wxString browser;
    if (wxGetEnv("BROWSER", &browser))
        browser = browser.BeforeFirst(':').Trim().Trim(false);
    return browser.empty() ? wxString("x-www-browser") : browser;
}

long ViewerProcess::Start(const wxString& url)
{
    const wxString command = BrowserCommand();
    const std::string program = ExecutableSearch::Find(std::string(command.utf8_str()));
    if (program.empty()) {
        ReportError(_("Couldn't open '%s'."), url);
        return 0;
    }
    const std::string address(url.utf8_str());
    std::vector<const char*> argv{program.c_str(), address.c_str(), nullptr};
    const long pid = wxExecute(argv.data(), wxEXEC_ASYNC | wxEXEC_NODISABLE, this);
    if (pid == 0) {
        Log("Execution of '%s %s' failed.", command, url);
        return 0;
    }
    running_ = true;
    return pid;
}

ViewerProcess::ViewerProcess(NMainFrm* frame) : frame_(frame) {}

void ViewerProcess::OnTerminate(int pid, int)
{
    running_ = false;
    if (frame_)
        frame_->ViewerEnded(pid);
    delete this;
}
