/*
 * Runs the viewer's browser as a child process and tells the main window when it ends. Start takes
 * the command from BrowserCommand, looks up its program and launches it with this object as the
 * process callback. OnTerminate deletes the object, so it has to be created with new.
 */
#include "mainframe/ViewerProcess.h"

#include <string>
#include <vector>
#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/utils.h>

#include "mainframe/MainFrm.h"
#include "platform/ExecutableSearch.h"
#include "platform/SettingsStore.h"
#include "util/Log.h"

wxString ViewerProcess::BrowserCommand()
{
    wxString browser;
    // Get(false) does not create a configuration when none is set. A setting of blanks only counts
    // as empty.
    if (wxConfigBase* settings = wxConfigBase::Get(false))
        browser = settings->Read(kBrowserSetting, wxString()).Trim().Trim(false);
    // "viewer-a --new:viewer-b" gives "viewer-a --new".
    if (browser.empty() && wxGetEnv("BROWSER", &browser))
        browser = browser.BeforeFirst(':').Trim().Trim(false);
    return browser.empty() ? wxString("x-www-browser") : browser;
}

wxString ViewerProcess::StartFailureText()
{
    wxString file;
    // With another kind of configuration the message shows an empty file name.
    if (auto* store = dynamic_cast<SettingsStore*>(wxConfigBase::Get(false)))
        file = store->GetUserFilePath();
    return wxString::Format(_("Couldn't start the viewer browser '%s'."), BrowserCommand()) + "\n" +
           wxString::Format(_("The meeting viewer's browser is the command in the setting 'ViewerBrowser' "
                              "of the group [Options] in '%s'; without it, $BROWSER, else "
                              "x-www-browser."),
                            file);
}

void ViewerProcess::ReportStartFailure()
{
    ReportErrorText(StartFailureText());
}

long ViewerProcess::Start(const wxString& url)
{
    // The command may carry options of its own; the page comes last.
    const wxString command = BrowserCommand();
    // Split by Unix rules, so a quoted path with blanks stays one word.
    const wxArrayString words = wxCmdLineParser::ConvertStringToArgs(command, wxCMD_LINE_SPLIT_UNIX);
    const std::string program =
        words.empty() ? std::string() : ExecutableSearch::Find(std::string(words[0].utf8_str()));
    if (program.empty())
        return 0;
    std::vector<std::string> arguments{program};
    for (size_t i = 1; i < words.size(); ++i)
        arguments.push_back(std::string(words[i].utf8_str()));
    arguments.push_back(std::string(url.utf8_str()));
    // Filled only once arguments is complete: the pointers refer to its strings, and a later
    // push_back could move them. No shell is involved, so characters such as "&" in the address
    // need no quoting.
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    const long pid = wxExecute(argv.data(), wxEXEC_ASYNC | wxEXEC_NODISABLE, this);
    if (pid == 0) {
        Log("Execution of '%s %s' failed.", command, url);
        return 0;
    }
    running_ = true;
    return pid;
}

ViewerProcess::ViewerProcess(NMainFrm* frame) : frame_(frame) {}

void ViewerProcess::OnTerminate(int pid, int status)
{
    // Cleared first, so IsRunning is already false inside ViewerEnded.
    running_ = false;
    if (frame_)
        frame_->ViewerEnded(pid, status);
    // Nothing may use the object after this.
    delete this;
}
